/*
 * Runs a modal wizard that steps through the screen rows of one named wizard, showing each middle
 * screen's items in up to SlotCount editor slots and passing every edit to the parameter rules.
 * OpenWizard loads the window, runs it and, when Next was pressed on the last page, calls the
 * registered list refresher after unloading it. Screen changes go through Navigate and
 * ScreenChange, which hide every slot, select the list row and redraw the current screen.
 * m_drawing counts the redraws under way; while it is above zero, list selections and focus
 * arrivals do not count as user actions. m_enteredText names the text slot being typed in, and
 * LeavePendingEntry applies that entry before any other action, so a value typed and never left
 * still reaches the rules.
 */
#include "wizards/frmConfigureWizard.h"

#include "core/modErrorHandling.h"
#include "core/modNumbers.h"
#include "platform/Display.h"
#include "rules/modBaseparam.h"
#include "rules/modKnockOn.h"
#include "rules/modRecalculatedValues.h"
#include "rules/modWarning.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "widgets/WindowKit.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <cmath>
#include <utility>

namespace {

// One refresher for all windows, kept in a function-local static so that it outlives every
// instance of the wizard.
frmConfigureWizard::WizardListRefresher& Refresher() {
    static frmConfigureWizard::WizardListRefresher refresher;
    return refresher;
}

const QString kHelpTopic = QStringLiteral("WizardPage.html");
const QString kUnitsItem = QStringLiteral("Engineering_units");
// Maximum lengths of a text slot: values get kValueLength characters, the engineering-units item
// only kUnitsLength while it is being typed in.
constexpr int kValueLength = 16;
constexpr int kUnitsLength = 10;

bool IsUnitsItem(const QString& id) {
    return id.compare(kUnitsItem, Qt::CaseInsensitive) == 0;
}

// The item at position p (1..7) of a screen row: identifier, caption and hint.
struct ScreenItem {
    QString ParameterID;
    QString Text;
    QString Hint;
};
// Positions outside 1..7 give an empty item, whose identifier matches no parameter that has an
// identifier.
ScreenItem ItemOf(const cls_WIZ_Screens& row, int p) {
    switch (p) {
    case 1:
        return {row.ItemOneParameterID, row.ItemOneText, row.ItemOneHint};
    case 2:
        return {row.ItemTwoParameterID, row.ItemTwoText, row.ItemTwoHint};
    case 3:
        return {row.ItemThreeParameterID, row.ItemThreeText, row.ItemThreeHint};
    case 4:
        return {row.ItemFourParameterID, row.ItemFourText, row.ItemFourHint};
    case 5:
        return {row.ItemFiveParameterID, row.ItemFiveText, row.ItemFiveHint};
    case 6:
        return {row.ItemSixParameterID, row.ItemSixText, row.ItemSixHint};
    case 7:
        return {row.ItemSevenParameterID, row.ItemSevenText, row.ItemSevenHint};
    default:
        return {};
    }
}

// The screen number a row's ScreenID holds, or nothing when it holds no number.
std::optional<double> ScreenNumber(const cls_WIZ_Screens& row) {
    return Numbers::TryLocaleNumber(row.ScreenID);
}

// The first recipe row with this base parameter, or null when none has it.
clsRecipe* RecipeItem(const QString& id) {
    for (clsRecipe& item : *Drivers().CurrentRecipe)
        if (item.BaseParameterID == id) return &item;
    return nullptr;
}

} // namespace

// dropDown is emitted before the list opens, so its handler can leave a pending entry and show the
// hint first.
void WizardCombo::showPopup() {
    emit dropDown();
    QComboBox::showPopup();
}

// Returns the refresher in place before, so a caller can put it back later.
frmConfigureWizard::WizardListRefresher
frmConfigureWizard::SetWizardListRefresher(WizardListRefresher refresher) {
    return std::exchange(Refresher(), std::move(refresher));
}

frmConfigureWizard::frmConfigureWizard()
    : FixedDialog(nullptr, "frmConfigureWizard", 9960, 6390, SystemMenuFrame) {
    setModal(true);

    Image1 = MakeControl<QLabel>(this, "Image1", 0, 0, 10095, 975);
    Image1->setAutoFillBackground(true);
    {
        QPalette p = Image1->palette();
        p.setColor(QPalette::Window, Qt::white);
        Image1->setPalette(p);
    }
    lblDescription = MakeControl<QLabel>(this, "lblDescription", 240, 120, 7335, 375);
    {
        QFont f = lblDescription->font();
        f.setBold(true);
        f.setPointSizeF(9);
        lblDescription->setFont(f);
    }
    lblDescText = MakeControl<QLabel>(this, "lblDescText", 720, 480, 6735, 255 + 200);
    lblDescText->setWordWrap(true);
    lblDescText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Line2 = MakeControl<QFrame>(this, "Line2", 0, 960, 9960, 15);
    Line2->setFrameShape(QFrame::HLine);
    lstScreens = MakeControl<QListWidget>(this, "lstScreens", 120, 1080, 2175, 3375);
    Shape1 = MakeControl<QFrame>(this, "Shape1", 2640, 1080, 7215, 4095);
    Shape1->setFrameShape(QFrame::Box);
    lblStartText = MakeControl<QLabel>(this, "lblStartText", 2760, 1320, 6975, 3735);
    {
        QFont f = lblStartText->font();
        f.setBold(true);
        f.setPointSizeF(11.25);
        lblStartText->setFont(f);
    }
    lblStartText->setWordWrap(true);
    lblStartText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblStartText->hide();

    // Tops of each slot's controls, indexed by slot number; entry 0 is unused because slots count
    // from 1.
    static constexpr std::array<int, SlotCount + 1> labelTop{0, 1320, 1800, 2280, 2760, 3240, 3720, 4200};
    static constexpr std::array<int, SlotCount + 1> editTop{0, 1200, 1680, 2280, 2760, 3240, 3720, 4200};
    static constexpr std::array<int, SlotCount + 1> checkTop{0, 1320, 1680, 2280, 2760, 3240, 3720, 4200};
    for (int k = 1; k <= SlotCount; ++k) {
        Label[k] = MakeControl<QLabel>(this, QStringLiteral("Label%1").arg(k), 2760, labelTop[k], 4095, 375);
        // LabelId is a tiny label that holds the parameter identifier of its slot; the handlers
        // read the parameter to change from its text.
        LabelId[k] = MakeControl<QLabel>(this, QStringLiteral("Label1%1").arg(k), 2760, labelTop[k], 15, 15);
        Text[k] = MakeControl<QLineEdit>(this, QStringLiteral("Text%1").arg(k), 6960, editTop[k], 2775,
                                         k == 1 ? 330 : 345);
        Text[k]->setMaxLength(kValueLength);
        // The list of slot 7 is as wide as the others, so that its options read in full.
        Combo[k] =
            MakeControl<WizardCombo>(this, QStringLiteral("Combo%1").arg(k), 6960, editTop[k], 2775, 315);
        Check[k] =
            MakeControl<QCheckBox>(this, QStringLiteral("Check%1").arg(k), 6960, checkTop[k], 2775, 345);
        for (QWidget* w : {static_cast<QWidget*>(Label[k]), static_cast<QWidget*>(LabelId[k]),
                           static_cast<QWidget*>(Text[k]), static_cast<QWidget*>(Combo[k]),
                           static_cast<QWidget*>(Check[k])})
            w->hide();
        connect(Check[k], &QCheckBox::clicked, this, [this, k] { Check_Click(k); });
        connect(Combo[k], &WizardCombo::dropDown, this, [this, k] { Combo_DropDown(k); });
        connect(Combo[k], &QComboBox::activated, this, [this, k] { Combo_Click(k); });
    }

    Label8 = MakeControl<QLabel>(this, "Label8", 2640, 5280, 6615, 375);
    Label8->setWordWrap(true);
    {
        QPalette p = Label8->palette();
        p.setColor(QPalette::WindowText, p.color(QPalette::Highlight));
        Label8->setPalette(p);
    }
    Line1 = MakeControl<QFrame>(this, "Line1", 0, 5760, 9960, 15);
    Line1->setFrameShape(QFrame::HLine);
    cmdPrevious = MakeControl<QPushButton>(this, QStringLiteral("cmdPrevious"), 3600, 5880, 1215, 375);
    cmdPrevious->setText(QStringLiteral("<&Previous"));
    cmdNext = MakeControl<QPushButton>(this, QStringLiteral("cmdNext"), 4920, 5880, 1335, 375);
    cmdNext->setText(QStringLiteral("&Next  >"));
    cmdCancel = MakeControl<QPushButton>(this, QStringLiteral("cmdCancel"), 6480, 5880, 1335, 375);
    cmdCancel->setText(QStringLiteral("&Cancel"));
    cmdHelp = MakeControl<QPushButton>(this, QStringLiteral("cmdHelp"), 8040, 5880, 1335, 375);
    cmdHelp->setText(QStringLiteral("&Help"));
    for (QPushButton* b : {cmdPrevious, cmdNext, cmdCancel, cmdHelp}) b->setAutoDefault(false);

    // Zero-sized controls that are created and hidden here; nothing else in this file shows them.
    txtEngUnit = MakeControl<QLineEdit>(this, QStringLiteral("txtEngUnit"), 0, 0, 0, 0);
    lblEngUnit = MakeControl<QLabel>(this, QStringLiteral("lblEngUnit"), 0, 0, 0, 0);
    Text8 = MakeControl<QLineEdit>(this, QStringLiteral("Text8"), 0, 0, 0, 0);
    Text8->setMaxLength(kValueLength);
    Label9 = MakeControl<QLabel>(this, QStringLiteral("Label9"), 0, 0, 0, 0);
    Label10 = MakeControl<QLabel>(this, QStringLiteral("Label10"), 0, 0, 0, 0);
    lblKnockOnStatus = MakeControl<QLabel>(this, QStringLiteral("lblKnockOnStatus"), 0, 0, 0, 0);
    for (QWidget* w : {static_cast<QWidget*>(txtEngUnit), static_cast<QWidget*>(lblEngUnit),
                       static_cast<QWidget*>(Text8), static_cast<QWidget*>(Label9),
                       static_cast<QWidget*>(Label10), static_cast<QWidget*>(lblKnockOnStatus)})
        w->hide();

    // Tab order: the screen list, the slots from the top, the buttons.
    QWidget* previous = lstScreens;
    for (int k = 1; k <= SlotCount; ++k)
        for (QWidget* w : {static_cast<QWidget*>(Text[k]), static_cast<QWidget*>(Combo[k]),
                           static_cast<QWidget*>(Check[k])}) {
            setTabOrder(previous, w);
            previous = w;
        }
    for (QWidget* w : {static_cast<QWidget*>(cmdPrevious), static_cast<QWidget*>(cmdNext),
                       static_cast<QWidget*>(cmdCancel), static_cast<QWidget*>(cmdHelp)}) {
        setTabOrder(previous, w);
        previous = w;
    }

    // The window sees every key before its controls.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);

    connect(cmdNext, &QPushButton::clicked, this, [this] { cmdNext_Click(); });
    connect(cmdPrevious, &QPushButton::clicked, this, [this] { cmdPrevious_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this,
            Trapped("ErrcmdCancelClickHandler", [this] { cmdCancel_Click(); }));
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
    // A row change made while the window draws, such as setCurrentRow in LoadWindow or
    // ScreenChange, is not a click.
    connect(lstScreens, &QListWidget::currentRowChanged, this, [this](int row) {
        if (m_drawing == 0 && row >= 0) lstScreens_Click(row);
    });
}

// m_closing is set before the filters go, so focus-outs raised while the children are destroyed
// apply no entry.
frmConfigureWizard::~frmConfigureWizard() {
    m_closing = true;
    for (QWidget* w : findChildren<QWidget*>()) w->removeEventFilter(this);
}

// The window is centred on its own screen's available area, or moved to the origin when it has no
// screen.
void frmConfigureWizard::OpenWizard(const QString& wizardName) {
    frmConfigureWizard* w = Instance();
    w->PresentWizard = wizardName;
    w->LoadWindow();
    w->move(w->screen() ? w->screen()->availableGeometry().center() - w->rect().center() : QPoint());
    w->exec();
    // m_finished is copied before Unload; the refresher runs only once the window has been
    // unloaded and only when Next finished the last page.
    const bool finished = w->m_finished;
    Unload();
    if (finished && Refresher()) ErrorTrap(QStringLiteral("ErrcmdNextClickHandler"), [] { Refresher()(); });
}

// ---------------------------------------------------------------------------------------------
// Screens and navigation

void frmConfigureWizard::LoadWindow() {
    // The Done guard lowers m_drawing on every way out, including the early return for a wizard
    // without screens.
    ErrorTrap(QStringLiteral("ErrFormLoadHandler"), [this] {
        ++m_drawing;
        struct Done {
            int& n;
            ~Done() { --n; }
        } done{m_drawing};
        Label8->clear();
        CurrentScreen = 1;
        // Should several menu rows carry the same trimmed name, the last one supplies the
        // identifier and the screen count.
        for (const cls_WIZ_Menu& row : *Drivers().WIZ_MenuRows)
            if (row.WizardName.trimmed() == PresentWizard.trimmed()) {
                PresentWizID = row.WizardID;
                TotalScreenCount = int16_t(row.NumberOfScreens);
            }
        LoadFirstScreen();
        lstScreens->clear();
        // One list entry per screen row of the wizard, in table order; the title ends up as the
        // TopBarText of the last such row.
        for (const cls_WIZ_Screens& row : *Drivers().WIZ_ScreensRows)
            if (row.WizardID == PresentWizID) {
                lstScreens->addItem(row.HeadingText);
                setWindowTitle(row.TopBarText);
            }
        // An unknown wizard has no screens: the loading ends here and the buttons keep their
        // own captions.
        if (lstScreens->count() == 0) return;
        // Selected while m_drawing is raised, so no lstScreens_Click runs and CurrentScreen stays
        // 1.
        lstScreens->setCurrentRow(0);
        cmdPrevious->setText(Caption("COMM9"));
        cmdNext->setText(Caption("COMM10"));
        cmdCancel->setText(Caption("COMM2"));
        cmdHelp->setText(Caption("COMM5"));
    });
}

// The first page shows the heading and description of the wizard's first screen row in table
// order, whatever ScreenID that row holds.
void frmConfigureWizard::LoadFirstScreen() {
    ErrorTrap(QStringLiteral("ErrLoadFirstScreen"), [this] {
        DisableControls();
        cmdPrevious->setEnabled(false);
        lblStartText->show();
        for (const cls_WIZ_Screens& row : *Drivers().WIZ_ScreensRows)
            if (row.WizardID == PresentWizID) {
                lblDescription->setText(row.HeadingText);
                lblDescription->show();
                lblStartText->setText(row.HeadingText);
                lblDescText->setText(row.DescriptionText);
                return;
            }
    });
}

// blnVisible true means a refresh in place after an applied entry; false means a full drawing, in
// which every slot is hidden first and the focus is restored afterwards.
void frmConfigureWizard::ScreenChange() {
    QWidget* focused = QApplication::focusWidget();
    if (focused && focused->window() != this) focused = nullptr;
    const bool full = !blnVisible;
    {
        ++m_drawing;
        struct Done {
            int& n;
            ~Done() { --n; }
        } done{m_drawing};
        ErrorTrap(QStringLiteral("ErrScreenChange"), [this] {
            m_lastPageShown = false;
            if (!blnVisible) DisableControls();
            // A screen number outside the list, such as 0 after Previous on the first page, draws
            // nothing.
            if (CurrentScreen < 1 || CurrentScreen > lstScreens->count()) return;
            lstScreens->setCurrentRow(CurrentScreen - 1);
            for (int k = 1; k <= SlotCount; ++k) Combo[k]->clear();
            Label8->clear();
            // For screen 1 and middle screens only the first row of the wizard is looked at; it
            // just makes the loop reach the right branch.
            for (const cls_WIZ_Screens& row : *Drivers().WIZ_ScreensRows) {
                if (row.WizardID != PresentWizID) continue;
                if (CurrentScreen == 1) {
                    cmdPrevious->setEnabled(false);
                    LoadFirstScreen();
                    return;
                }
                // Example: with TotalScreenCount 5, screens 2 to 4 show item slots; screen 5 falls
                // through to the last-page search below.
                if (CurrentScreen < TotalScreenCount) {
                    cmdNext->setEnabled(true);
                    cmdPrevious->setEnabled(true);
                    ShowControls();
                    return;
                }
                // The last page is the row whose ScreenID reads as TotalScreenCount; its Next
                // button becomes the finish button, and pressing it closes the window.
                const std::optional<double> n = ScreenNumber(row);
                if (n && *n == TotalScreenCount) {
                    cmdNext->setText(Caption("COMM13"));
                    m_lastPageShown = true;
                    lblStartText->setText(row.DescriptionText);
                    lblStartText->show();
                    lblDescription->setText(row.HeadingText);
                    lblDescText->setText(row.DescriptionText);
                    return;
                }
            }
        });
    }
    // A close raised during the drawing ends the work here, before any focus moves or entry
    // starts.
    if (m_closing) return;
    // A full drawing gives the focus back to the control that held it, while that is shown.
    if (full && focused && focused->isVisible() && focused->isEnabled() &&
        QApplication::focusWidget() != focused)
        focused->setFocus(Qt::OtherFocusReason);
    // Whatever box holds the focus now is the one being entered.
    const int k = SlotOfText(QApplication::focusWidget());
    // Keeps m_enteredText in step with the focused box, since focus arrivals during the drawing
    // were not handled by the event filter.
    if (k != m_enteredText) {
        if (k != 0) {
            Text_GotFocus(k);
        } else {
            m_enteredText = 0;
            G.FixedDecimalEdit = false;
        }
    }
}

// Every move hides all slots and clears the hidden-item marks, so the next screen is drawn in
// full.
void frmConfigureWizard::Navigate(const std::function<void()>& step) {
    step();
    DisableControls();
    UnVisiable.fill(0);
    ScreenChange();
}

// The typed entry is applied first; its rule changes can alter which screen comes next or whether
// it still exists.
void frmConfigureWizard::cmdNext_Click() {
    LeavePendingEntry();
    if (m_closing) return;
    ErrorTrap(QStringLiteral("ErrcmdNextClickHandler"), [this] {
        // On the last page Next finishes: m_finished makes OpenWizard call the refresher after the
        // window closes.
        if (m_lastPageShown) {
            m_finished = true;
            m_closing = true;
            accept();
            return;
        }
        Navigate([this] { ++CurrentScreen; });
    });
}

void frmConfigureWizard::cmdPrevious_Click() {
    LeavePendingEntry();
    if (m_closing) return;
    ErrorTrap(QStringLiteral("ErrcmdPreviousClickHandler"), [this] {
        // Leaving the last page restores Next's ordinary caption, which ScreenChange does not
        // reset on its own.
        if (m_lastPageShown) cmdNext->setText(Caption("COMM10"));
        Navigate([this] { --CurrentScreen; });
    });
}

void frmConfigureWizard::lstScreens_Click(int row) {
    LeavePendingEntry();
    if (m_closing) return;
    ErrorTrap(QStringLiteral("ErrlstScreensClickHandler"), [this, row] {
        // List rows are 0-based, screens 1-based: row 2 shows screen 3.
        CurrentScreen = int16_t(row + 1);
        if (CurrentScreen < TotalScreenCount) cmdNext->setText(Caption("COMM10"));
        Navigate([] {});
    });
}

// Unlike Esc and the close box, Cancel applies a typed entry before closing.
void frmConfigureWizard::cmdCancel_Click() {
    LeavePendingEntry();
    CloseAtOnce();
}

void frmConfigureWizard::cmdHelp_Click() {
    ErrorTrap(QStringLiteral("ErrcmdHelpClickHandler"), [] { OpenHelpTopic(kHelpTopic); });
}

// m_closing and a cleared m_enteredText stop the focus-outs of the closing window from applying
// the entry.
void frmConfigureWizard::CloseAtOnce() {
    m_closing = true;
    m_enteredText = 0;
    QDialog::reject();
}

void frmConfigureWizard::reject() {
    // Esc, or a close request: an entry not applied yet is dropped.
    CloseAtOnce();
}

void frmConfigureWizard::closeEvent(QCloseEvent* event) {
    m_closing = true;
    m_enteredText = 0;
    QDialog::closeEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Item slots

void frmConfigureWizard::DisableControls() {
    ErrorTrap(QStringLiteral("ErrDisableControls"), [this] {
        for (int k = 1; k <= SlotCount; ++k) HideSlot(k);
        lblStartText->hide();
    });
}

void frmConfigureWizard::HideSlot(int k) {
    for (QWidget* w :
         {static_cast<QWidget*>(Text[k]), static_cast<QWidget*>(Combo[k]), static_cast<QWidget*>(Check[k]),
          static_cast<QWidget*>(Label[k]), static_cast<QWidget*>(LabelId[k])})
        w->hide();
}

// Picks the wizard row whose ScreenID reads as CurrentScreen and keeps its 1-based table index in
// m_screenRow for WizardLinkedRelation and DisplayHint; with no such row, m_screenRow stays 0 and
// no slot is filled.
void frmConfigureWizard::ShowControls() {
    ErrorTrap(QStringLiteral("ErrShowControls"), [this] {
        const cls_WIZ_Screens* screen = nullptr;
        for (const cls_WIZ_Screens& row : *Drivers().WIZ_ScreensRows) {
            if (row.WizardID != PresentWizID) continue;
            const std::optional<double> n = ScreenNumber(row);
            if (n && *n == CurrentScreen) {
                screen = &row;
                break;
            }
        }
        m_screenRow = 0;
        if (!screen) return;
        for (int i = 1; i <= Drivers().WIZ_ScreensRows->Count(); ++i)
            if (&Drivers().WIZ_ScreensRows->Item(i) == screen) m_screenRow = i;
        lblDescription->setText(screen->HeadingText);
        lblDescText->setText(screen->DescriptionText);
        // Items that pass their linked relations fill slots from 1 with no gaps. Example: of four
        // items, item 2 fails, so items 1, 3 and 4 land in slots 1, 2 and 3 and slots 4 onward are
        // hidden.
        int slot = 1;
        const int items = std::min<int>(screen->NoOfItems, SlotCount);
        for (int p = 1; p <= items; ++p)
            if (WizardLinkedRelation(p, slot)) ++slot;
        // No stale slot: every slot after the last one placed is hidden.
        for (int k = slot; k <= SlotCount; ++k) HideSlot(k);
    });
}

// ControlID is the item's position on the screen row, ControlNo the slot it would occupy; returns
// true only when the item was placed.
bool frmConfigureWizard::WizardLinkedRelation(int ControlID, int ControlNo) {
    bool placed = false;
    ErrorTrap(QStringLiteral("ErrWizardLinkedRelation%1").arg(ControlID), [&] {
        if (m_screenRow < 1 || m_screenRow > Drivers().WIZ_ScreensRows->Count()) return;
        const ScreenItem item = ItemOf(Drivers().WIZ_ScreensRows->Item(m_screenRow), ControlID);
        const QString& P = item.ParameterID;
        if (ControlID == 1) {
            // The auxiliary-option rule, whenever the first item of a screen is placed.
            if ((P == QStringLiteral("Aux_Option_Type") && getParamValue(P) == 3.0f) ||
                (P == QStringLiteral("Aux_Option_Type_B") && getParamValue(P) == 2.0f)) {
                // These recipe values are set before LinkedRelations runs below, so they can
                // decide which items of the screen show.
                SetRecipeValue(QStringLiteral("Aux_Temp"), 1);
                const bool bothUsed = getParamValue(QStringLiteral("Aux_Option_Usage_A")) != 0.0f &&
                                      getParamValue(QStringLiteral("Aux_Option_Usage_B")) != 0.0f;
                SetRecipeValue(QStringLiteral("Tree_Temp"), bothUsed ? 0 : 1);
            }
        }
        // An item that fails its relations takes no slot and turns off the in-place refresh, so
        // every later item of this drawing is drawn in full.
        if (!LinkedRelations(P)) {
            UnVisiable[ControlID] = 1;
            blnVisible = false;
            return;
        }
        const int k = ControlNo;
        UnVisiable[k] = 0;
        // A refresh in place keeps the editor of a slot that keeps its item; a slot that
        // receives another item shows only that item's editor.
        const bool keeps = blnVisible && !Label[k]->isHidden() && LabelId[k]->text() == P;
        const bool refreshInPlace = blnVisible;
        if (!keeps) {
            blnVisible = false;
            Text[k]->hide();
            Combo[k]->hide();
            Check[k]->hide();
        }
        // getDisplayType shows an editor only when blnVisible is false, which is why blnVisible
        // was cleared above for a slot that changes item.
        getDisplayType(P, k, true);
        // The in-place state is restored for the next item.
        blnVisible = refreshInPlace;
        Label[k]->setText(item.Text);
        Label[k]->show();
        LabelId[k]->setText(P);
        placed = true;
    });
    return placed;
}

// blnEnable false hides the editor instead of filling it; the calls in this file always pass true.
void frmConfigureWizard::getDisplayType(const QString& P, int ControlID, bool blnEnable) {
    ErrorTrap(QStringLiteral("ErrgetDisplayType"), [&] {
        const int k = ControlID;
        QString lastKind;
        bool found = false;
        // Several recipe rows may share the identifier; each fills its editor kind, and the last
        // row's kind decides whether the combo selection is set.
        for (const clsRecipe& item : *Drivers().CurrentRecipe) {
            if (item.BaseParameterID != P) continue;
            found = true;
            lastKind = item.DisplayType;
            if (item.DisplayType == QStringLiteral("Text")) {
                if (!blnEnable) {
                    Text[k]->hide();
                    continue;
                }
                if (!blnVisible) Text[k]->show();
                QString shown = item.ScreenText;
                // Example: ScreenText "12.5" with units "mA" shows "12.5 mA"; units "NA" or empty
                // show "12.5".
                if (item.ParameterUnits != QStringLiteral("NA") && !item.ParameterUnits.isEmpty())
                    shown += QLatin1Char(' ') + item.ParameterUnits;
                Text[k]->setText(shown);
            } else if (item.DisplayType == QStringLiteral("Combo")) {
                if (!blnEnable) {
                    Combo[k]->hide();
                    continue;
                }
                for (const cls_DAT_BaseParameter& option : *Drivers().DAT_BaseParameterRows) {
                    if (option.BaseParameterID != P) continue;
                    if (!blnVisible) Combo[k]->show();
                    // Only options whose value passes LinkedValueRelations are offered; the combo
                    // was cleared by ScreenChange beforehand.
                    if (LinkedValueRelations(P, option.Value)) Combo[k]->addItem(option.ScreenText);
                }
            } else if (item.DisplayType == QStringLiteral("Check")) {
                if (!blnEnable) {
                    Check[k]->hide();
                    continue;
                }
                // A refresh in place leaves the check box, its state and caption untouched.
                if (blnVisible) continue;
                Check[k]->show();
                // Any value that rounds to something other than 0 shows ticked.
                Check[k]->setChecked(std::nearbyint(item.Value) != 0.0);
                Check[k]->setText(item.ScreenText);
            }
        }
        // Also run during refreshes in place, so the combo follows the recipe value after the
        // rules have run.
        if (found && lastKind.compare(QStringLiteral("Combo"), Qt::CaseInsensitive) == 0)
            ComboBoxSetFocus(P, k);
    });
}

void frmConfigureWizard::ComboBoxSetFocus(const QString& ComboParamID, int ControlID) {
    ErrorTrap(QStringLiteral("ErrComboBoxSetFocus"), [&] {
        const clsRecipe* item = RecipeItem(ComboParamID);
        if (!item || UnVisiable[ControlID] != 0) return;
        QComboBox* box = Combo[ControlID];
        // With no exact case-sensitive match, findText gives -1 and the combo shows no selection.
        box->setCurrentIndex(box->findText(item->ScreenText, Qt::MatchExactly | Qt::MatchCaseSensitive));
    });
}

// Searches the wizard's rows from the current screen's row onward; the first item with this
// identifier gives the hint, and with none the hint line keeps its text.
void frmConfigureWizard::DisplayHint(const QString& P) {
    ErrorTrap(QStringLiteral("ErrDisplayHint"), [&] {
        if (m_screenRow < 1) return;
        for (int i = m_screenRow; i <= Drivers().WIZ_ScreensRows->Count(); ++i) {
            const cls_WIZ_Screens& row = Drivers().WIZ_ScreensRows->Item(i);
            if (row.WizardID != PresentWizID) continue;
            for (int p = 1; p <= SlotCount; ++p) {
                const ScreenItem item = ItemOf(row, p);
                if (item.ParameterID == P) {
                    Label8->setText(item.Hint);
                    return;
                }
            }
        }
    });
}

// ---------------------------------------------------------------------------------------------
// Editors

QString frmConfigureWizard::DisplayValue(const QString& DisplayParamId) {
    QString result;
    ErrorTrap(QStringLiteral("ErrDisplayValue"), [&] {
        if (const clsRecipe* item = RecipeItem(DisplayParamId)) result = item->ScreenText;
    });
    return result;
}

void frmConfigureWizard::SetEngineeringUnits(const QString& units) {
    ::SetEngineeringUnits(units);
}

bool frmConfigureWizard::fn_chkLinear(const QString& BaseParameterID) {
    return ::fn_chkLinear(BaseParameterID);
}

void frmConfigureWizard::SetUnitsEditLength(QLineEdit* box) {
    box->setMaxLength(kUnitsLength);
}

void frmConfigureWizard::SetValueEditLength(QLineEdit* box) {
    box->setMaxLength(kValueLength);
}

// Returns the typed text in locale form when it reads as a number, or nothing when it is blank or
// does not.
std::optional<QString> frmConfigureWizard::EnteredNumberText(const QString& typed) {
    const QLocale locale = Numbers::CurrentLocale();
    QString text = typed.trimmed();
    if (text.isEmpty()) return std::nullopt;
    // A typed point always counts as the decimal mark: in a locale with a decimal comma, "1.5"
    // becomes "1,5".
    text.replace(QLatin1Char('.'), locale.decimalPoint());
    // Text with a group separator is refused, so "1,000" in an English locale is not taken as a
    // thousand.
    if (text.contains(locale.groupSeparator())) return std::nullopt;
    if (!Numbers::TryLocaleNumber(text)) return std::nullopt;
    return text;
}

// The check box caption becomes the screen text of the option whose value is the new state (1
// ticked, 0 not); with several such options, the last one wins.
void frmConfigureWizard::Check_Click(int k) {
    ErrorTrap(QStringLiteral("ErrCheck%1ClickHandler").arg(k), [this, k] {
        LeavePendingEntry();
        if (m_closing) return;
        ParamID = LabelId[k]->text();
        const int state = Check[k]->isChecked() ? 1 : 0;
        // ApplyParameterChange receives the caption, not the state, so a state without a matching
        // option passes the old caption on.
        for (const cls_DAT_BaseParameter& option : *Drivers().DAT_BaseParameterRows)
            if (option.BaseParameterID == ParamID && option.Value == state)
                Check[k]->setText(option.ScreenText);
        // The caption goes to the rules engine as the option row gives it, blanks and all.
        ApplyParameterChange(ParamID, Check[k]->text(), QStringLiteral("CHECK"));
        ScreenChange();
        DisplayHint(ParamID);
    });
}

void frmConfigureWizard::Combo_DropDown(int k) {
    ErrorTrap(QStringLiteral("ErrCombo%1DropDownHandler").arg(k), [this, k] {
        // Opening the list takes the focus to it: a pending entry is left first.
        if (!Combo[k]->hasFocus()) Combo[k]->setFocus(Qt::MouseFocusReason);
        // A focus-out with the popup reason does not leave the box in the event filter, so the
        // entry is left here explicitly.
        LeavePendingEntry();
        if (m_closing) return;
        ParamID = LabelId[k]->text();
        DisplayHint(ParamID);
    });
}

void frmConfigureWizard::Combo_Click(int k) {
    ErrorTrap(QStringLiteral("ErrCombo%1ClickHandler").arg(k), [this, k] {
        LeavePendingEntry();
        if (m_closing) return;
        ParamID = LabelId[k]->text();
        ApplyParameterChange(ParamID, Combo[k]->currentText(), QStringLiteral("COMBO"));
        ScreenChange();
    });
}

// The value is shown bare while being typed: "12.5 mA" becomes the recipe ScreenText "12.5", with
// no units.
void frmConfigureWizard::Text_GotFocus(int k) {
    ErrorTrap(QStringLiteral("ErrText%1GotFocusHandler").arg(k), [this, k] {
        m_enteredText = k;
        ParamID = LabelId[k]->text();
        const clsRecipe* item = RecipeItem(ParamID);
        // FixedDecimalEdit is read by Text_KeyPress to allow a decimal point; it is cleared when
        // the entry is left.
        G.FixedDecimalEdit = item && item->MasterCategory.contains(QStringLiteral("FixedDecimal"));
        Text[k]->setText(DisplayValue(ParamID));
        DisplayHint(ParamID);
        // The shorter length applies only while the box is being entered; Text_Leave sets the
        // value length back.
        if (IsUnitsItem(ParamID)) SetUnitsEditLength(Text[k]);
    });
}

// Returns false when the key must be swallowed; keyAscii is 13 for Enter, 8 for Backspace,
// otherwise the character code.
bool frmConfigureWizard::Text_KeyPress(int k, int keyAscii) {
    bool passes = true;
    ErrorTrap(QStringLiteral("ErrText%1KeyPressHandler").arg(k), [&] {
        QLineEdit* box = Text[k];
        // Enter applies the entry at once and is not passed on to the box.
        if (keyAscii == 13) {
            passes = false;
            Text_Leave(k);
            return;
        }
        if (IsUnitsItem(ParamID)) return;
        // A point is refused when the box already has one, or when a temperature range without
        // decimals is being entered outside a fixed-decimal item.
        if (keyAscii == '.') {
            if (!G.RangeHasDecimal && !G.FixedDecimalEdit && G.IsTemperatureRange) passes = false;
            if (box->text().contains(QLatin1Char('.'))) passes = false;
            if (!passes) return;
        }
        // A second minus is refused unless the selection holds the first one, which the new one
        // replaces.
        if (keyAscii == '-' && box->text().contains(QLatin1Char('-')) &&
            !box->selectedText().contains(QLatin1Char('-'))) {
            passes = false;
            return;
        }
        if (keyAscii == 8) return;
        // Only codes 44 to 57 pass: comma, minus, point, slash and the digits.
        if (keyAscii < 44 || keyAscii > 57) passes = false;
    });
    return passes;
}

// Applies the entry of slot k: the units item goes straight to SetEngineeringUnits, a number goes
// to the rules, anything else is dropped by a full redraw that shows the recipe value again.
void frmConfigureWizard::Text_Leave(int k) {
    ErrorTrap(QStringLiteral("ErrText%1LostFocusHandler").arg(k), [this, k] {
        QLineEdit* box = Text[k];
        SetValueEditLength(box);
        const QString id = LabelId[k]->text();
        if (IsUnitsItem(id)) {
            SetEngineeringUnits(box->text());
            return;
        }
        const std::optional<QString> number = EnteredNumberText(box->text());
        if (!number) {
            ScreenChange();
            return;
        }
        ParamID = id;
        ApplyParameterChange(ParamID, *number, QStringLiteral("TEXT"));
        // The redraw after a change is in place, so slots that keep their item keep their editors
        // and the focus stays where the user moved it.
        blnVisible = true;
        ScreenChange();
        blnVisible = false;
    });
}

// Does nothing while closing or when no box is entered; m_enteredText is cleared before the leave,
// so a focus-out raised during its redraw does not apply the entry twice.
void frmConfigureWizard::LeavePendingEntry() {
    const int k = m_enteredText;
    if (k == 0 || m_closing) return;
    m_enteredText = 0;
    G.FixedDecimalEdit = false;
    Text_Leave(k);
}

// Returns the slot whose text box is o, or 0 when o is no slot's text box.
int frmConfigureWizard::SlotOfText(QObject* o) const {
    for (int k = 1; k <= SlotCount; ++k)
        if (Text[k] == o) return k;
    return 0;
}

bool frmConfigureWizard::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Esc from any control closes at once; the typed entry is dropped, as m_enteredText is
        // cleared by CloseAtOnce.
        if (key->key() == Qt::Key_Escape) {
            CloseAtOnce();
            return true;
        }
        if (key->key() == Qt::Key_F1) {
            cmdHelp_Click();
            return true;
        }
        const int k = SlotOfText(watched);
        if (k == 0) break;
        int code = 0;
        // Delete, Tab, Backtab and keys with no text reach the box unfiltered; other keys are
        // checked by their first character.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            code = 13;
        else if (key->key() == Qt::Key_Backspace)
            code = 8;
        else if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ||
                 key->text().isEmpty())
            break; // not a character: no key filter
        else
            code = key->text().at(0).unicode();
        if (!Text_KeyPress(k, code)) return true;
        break;
    }
    case QEvent::FocusIn: {
        const int k = SlotOfText(watched);
        // Focus arriving during a drawing is handled at the end of ScreenChange instead.
        if (k != 0 && m_drawing == 0 && !m_closing) Text_GotFocus(k);
        break;
    }
    case QEvent::FocusOut: {
        const int k = SlotOfText(watched);
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Only a focus move the user makes leaves the box; a window switch keeps the entry.
        if (k != 0 && k == m_enteredText && m_drawing == 0 && !m_closing &&
            reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // The entry is applied before the control gaining the focus sees any further event.
            LeavePendingEntry();
            // Should the leave have hidden the control the user moved to, the focus stays in
            // the window.
            QWidget* now = QApplication::focusWidget();
            if (now && !now->isVisible() && isVisible()) lstScreens->setFocus(Qt::OtherFocusReason);
        }
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}
