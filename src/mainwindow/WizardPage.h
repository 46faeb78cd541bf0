#pragma once
// The Configuration Wizards page of the main window: the summary grids flxConfiguration and
// FlxSetUp (the recipe's configuration and setup parameters), the driver's name, the wizard list
// lstWizards, and the device summary built from the two grids, saved as a text file (Save
// Summary) or shown in the recipe print window (Show Summary).
//
// The summaries pad the name cells of both grids in place (40 characters for the file, 45 for
// the shown text); the padding stays until the page is filled again.

#include <QFrame>
#include <QString>

class CellGrid;
class CommonDialog;
class QLabel;
class QListWidget;
class QPushButton;
class TabControl;
class frmMain;
struct clsRecipe;

struct coll_WIZ_Menu;

// Which window a double-click on the wizard list opens: the last entry opens the operator
// display; an entry whose text equals the WizardName of a wizard row whose WizardID is exactly
// "WIZCalibration" (the first such row, case counting) opens the calibration wizard; any other
// entry the configuration wizard.
enum class WizardWindow { OperatorDisplay, Calibration, Configure };
WizardWindow WizardWindowFor(int selectedIndex, int entryCount, const QString& entryText,
                             const coll_WIZ_Menu& rows);

class WizardPage : public QFrame {
public:
    // The page of the main window; Build makes its controls.
    explicit WizardPage(frmMain& main);
    void Build();
    void SetCaptions();

    QLabel* lblConfigWizards1 = nullptr;
    QLabel* lblConfigWizards2 = nullptr;
    TabControl* SSTabConfiguration = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* lblConfigurationWizard = nullptr;
    QPushButton* cmdSaveSummary = nullptr;
    QPushButton* cmdShowSummary = nullptr;
    CellGrid* flxConfiguration = nullptr;
    CellGrid* FlxSetUp = nullptr;
    QListWidget* lstWizards = nullptr;
    CommonDialog* cdlgSaveSummary = nullptr;

    // Fills the page: tab 0 of the summary, the driver's name, both grids, and the wizard list,
    // to which it appends without emptying it first.
    void LoadViewWizards();
    // Empties the wizard list and fills the page again.
    void RefillWizardList();
    // The summary grids' column shares when the main window is resized.
    void ResizeColumns();

    void cmdSaveSummary_Click();
    void cmdShowSummary_Click();
    // Opens the wizard the double-clicked entry names (see WizardWindowFor).
    void lstWizards_DblClick();

private:
    frmMain& m_main;
};

// True when the parameter's MasterCategory holds the word, in any letter case and place.
bool InSummaryCategory(const clsRecipe& item, const QString& word);
// Column 3 of a summary grid: for display kind "TEXT" (any letter case, not trimmed) the screen
// text followed by a blank and the units, unless the trimmed units are exactly "NA"; for every
// other kind the screen text alone.
QString SummaryShownValue(const clsRecipe& item);

// Pads every name cell (column 2) below the header with trailing blanks to length characters;
// longer names stay as they are.
void PadSummaryNames(CellGrid& grid, int length);

// The title line: the text of "SUM2", the driver name, " : " and the time.
QString SummaryTitle(const QString& driverName, const QString& time);
// The saved summary (names padded to 40 in both grids), lines ended by CR LF.
QString SummaryFileText(CellGrid& configuration, CellGrid& setup, const QString& title);
// The shown summary (names padded to 45 in both grids), with the recipe comment, lines ended by
// CR LF. Its rows and the column headings of "SUM4" and "SUM6" (words apart by two blanks or
// more) are fields separated by one tab, which the summary window sets in columns.
QString ShownSummaryText(CellGrid& configuration, CellGrid& setup, const QString& title,
                         const QString& comment);

// Writes the summary text to path in UTF-8, whole or not at all, replacing a file there (the file
// at the end of a link the user chose); false with the reason in *error.
bool WriteSummaryFile(const QString& path, const QString& text, QString* error = nullptr);
