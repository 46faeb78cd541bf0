#pragma once
// The configuration wizard: a modal window that walks the user through one of the wizards the
// driver defines (its WIZ_MenuRows row and that wizard's WIZ_ScreensRows rows). Screen 1 and the
// last screen are text pages; every screen between them shows up to seven parameter items,
// packed into seven slots, each in the editor its display kind names ("Text", "Combo",
// "Check", compared exactly). A value typed, chosen or ticked enters the recipe at once through
// ApplyParameterChange and the screen is drawn again; leaving the wizard undoes nothing.
//
// Opening: OpenWizard(name) sets PresentWizard, loads the window, runs it modally and releases
// it when it closes, so every opening starts at screen 1 with fresh state. Next on the last page
// finishes: the window closes and the main window's wizard list and summaries are rebuilt
// through the installed refresher.
//
// Slot k (1..7) consists of Label<k> (caption), Label1<k> (hidden; the item's BaseParameterID),
// Text<k>, Combo<k> and Check<k>. The window sees keys before its controls: Esc closes it at
// once (an entry not yet applied is dropped), F1 opens the help topic "WizardPage.html".

#include "widgets/FormInstance.h"
#include "widgets/WindowKit.h"

#include <QComboBox>
#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// A drop-down list that tells when its list is opened (the DropDown event).
class WizardCombo : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;
signals:
    void dropDown();
};

class frmConfigureWizard : public FixedDialog, public DefaultInstance<frmConfigureWizard> {
    Q_OBJECT
public:
    frmConfigureWizard();
    ~frmConfigureWizard() override;

    static constexpr int SlotCount = 7;

    // Opens the wizard whose WizardName is `wizardName` (as the wizard list shows it) modally
    // and returns when it has closed. A finish rebuilds the main window's wizard list.
    static void OpenWizard(const QString& wizardName);

    // Rebuilds the main window's wizard list and summaries after a finish: the main window
    // installs it (it empties its list and refills it). Returns the refresher it replaces.
    using WizardListRefresher = std::function<void()>;
    static WizardListRefresher SetWizardListRefresher(WizardListRefresher refresher);

    // Window state.
    QString PresentWizard;                           // WizardName of the wizard to run; set before loading
    QString PresentWizID;                            // its WizardID
    int16_t TotalScreenCount = 0;                    // its NumberOfScreens: the last page
    int16_t CurrentScreen = 1;                       // number of the screen shown
    QString ParamID;                                 // BaseParameterID of the item being edited
    bool blnVisible = false;                         // the drawing under way is a refresh in place
    std::array<int16_t, SlotCount + 1> UnVisiable{}; // [1..7] hidden marks by item position
    bool LastPageShown() const { return m_lastPageShown; }

    // Drawing.
    void LoadWindow();      // the window's load: wizard, first page, screen list, captions
    void LoadFirstScreen(); // draws screen 1
    void ScreenChange();    // draws CurrentScreen (first page, item screen or last page)
    void ShowControls();    // draws the item screen CurrentScreen
    bool WizardLinkedRelation(int ControlID, int ControlNo);
    void getDisplayType(const QString& P, int ControlID, bool blnEnable);
    void ComboBoxSetFocus(const QString& ComboParamID, int ControlID);
    void DisplayHint(const QString& P);
    void DisableControls();

    // Editors.
    QString DisplayValue(const QString& DisplayParamId);
    void SetEngineeringUnits(const QString& units);
    bool fn_chkLinear(const QString& BaseParameterID);
    void SetUnitsEditLength(QLineEdit* box);
    void SetValueEditLength(QLineEdit* box);

    // The text to hand to the rules engine for an entry typed into a value box, or nothing when
    // the entry is refused: the number test of the expert view (a locale number without a
    // grouping sign, once a point is turned into the locale's decimal sign).
    static std::optional<QString> EnteredNumberText(const QString& typed);

    // Controls.
    QLabel* Image1 = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* lblDescText = nullptr;
    QFrame* Line2 = nullptr;
    QListWidget* lstScreens = nullptr;
    QFrame* Shape1 = nullptr;
    QLabel* lblStartText = nullptr;
    std::array<QLabel*, SlotCount + 1> Label{};   // [1..7] Label1..Label7
    std::array<QLabel*, SlotCount + 1> LabelId{}; // [1..7] Label11..Label17
    std::array<QLineEdit*, SlotCount + 1> Text{};
    std::array<WizardCombo*, SlotCount + 1> Combo{};
    std::array<QCheckBox*, SlotCount + 1> Check{};
    QLabel* Label8 = nullptr;
    QFrame* Line1 = nullptr;
    QPushButton* cmdPrevious = nullptr;
    QPushButton* cmdNext = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdHelp = nullptr;
    // Kept hidden; nothing uses them.
    QLineEdit* txtEngUnit = nullptr;
    QLabel* lblEngUnit = nullptr;
    QLineEdit* Text8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* lblKnockOnStatus = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void cmdNext_Click();
    void cmdPrevious_Click();
    void cmdCancel_Click();
    void cmdHelp_Click();
    void lstScreens_Click(int row);
    void Check_Click(int k);
    void Combo_DropDown(int k);
    void Combo_Click(int k);
    void Text_GotFocus(int k);
    bool Text_KeyPress(int k, int keyAscii); // false: the key is swallowed
    void Text_Leave(int k);
    void LeavePendingEntry();
    void CloseAtOnce();
    void HideSlot(int k);
    int SlotOfText(QObject* o) const;
    void Navigate(const std::function<void()>& step);

    int m_screenRow = 0; // 1-based position in WIZ_ScreensRows of the item screen's row
    bool m_lastPageShown = false;
    bool m_finished = false;
    bool m_closing = false;
    int m_drawing = 0;     // drawings under way: focus moves they make are no user's
    int m_enteredText = 0; // slot whose text box the user entered and has not left yet
};
