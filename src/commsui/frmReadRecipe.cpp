/*
 * Gives the shared RecipeWizard base the read wizard's own parts: its layout record, captions
 * taken from the language texts, a transfer step that calls ReadDeviceRecipe, and its two exits.
 * Finish checks G.RecipeReadOK. When it is set, the wizard closes as Accepted, the selection
 * dialog is hidden and the main window is shown; otherwise Finish takes the cancel path. The
 * selection dialog is reached only through a callback stored by SetSelectionDialogShower, so
 * nothing happens to it until one is installed.
 */
#include "commsui/frmReadRecipe.h"

#include "comms/Delay.h"
#include "comms/modReadRecipe.h"
#include "commsui/frmSendRecipe.h"
#include "core/modErrorHandling.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "widgets/WindowKit.h"

#include <QLabel>
#include <QPushButton>

namespace {

const RecipeWizard::Layout kLayout{"frmReadRecipe",          8955, 5520, "lblTopHeader", "shpReadProgress",
                                   "shpReadCurrentProgress", 2280, 6735};

} // namespace

frmReadRecipe::frmReadRecipe() : RecipeWizard(kLayout) {
    lblTopHeader = m_heading;
    shpReadProgress = m_frame;
    shpReadCurrentProgress = m_bar;
    lblReadStatus->setText(QStringLiteral("Reading The Recipe"));
}

void frmReadRecipe::Form_Load() {
    ErrorTrap(QStringLiteral("ErrReadRecipeFormLoadHandler"), [&] {
        lblTopHeader->setText(G.LanguageTexts.Item(QStringLiteral("RR9")));
        lblReadStatus->setText(G.LanguageTexts.Item(QStringLiteral("RR2")));
        cmdAutoDetect->setText(G.LanguageTexts.Item(QStringLiteral("RR19")));
        LoadCommon("RR10");
        setWindowTitle(G.LanguageTexts.Item(QStringLiteral("HEAD5")));
    });
}

namespace {
// A function-local static, so the callback exists before any wizard is made and survives each
// wizard being released. It stays empty until SetSelectionDialogShower installs one.
std::function<void(bool)>& SelectionShower() {
    static std::function<void(bool)> shower;
    return shower;
}

void ShowSelectionDialog(bool shown) {
    if (const auto shower = SelectionShower()) shower(shown);
}
} // namespace

void frmReadRecipe::SetSelectionDialogShower(std::function<void(bool shown)> shower) {
    SelectionShower() = std::move(shower);
}

void frmReadRecipe::RunTransfer() {
    if (!PortReady()) {
        G.RecipeReadOK = false; // Finish leads back to the device selection
        return;
    }
    ReadDeviceRecipe(Progress());
}

void frmReadRecipe::Finish() {
    if (!G.RecipeReadOK) {
        cmdCancel_Click();
        return;
    }
    CloseWizard(Accepted);
    ShowSelectionDialog(false);
    if (QWidget* main = MainWindow()) main->show();
}

void frmReadRecipe::cmdCancel_Click() {
    // Finish after a failed read and a later close can both land here. Once the wizard is closed,
    // a repeated call does nothing, so the shutdown steps never run twice.
    if (IsClosed()) return;
    ErrorTrap(QStringLiteral("ErrReadCancelClickHandler"), [&] {
        // Hidden at once; the counters stop a running read or detection at its next step.
        HideForClose();
        Delay(5);
        G.ReadRecipeIndex = Drivers().CurrentRecipe->Count();
        G.AutoDetectAddress = 300;
        CloseWizard(Rejected);
        ShowSelectionDialog(true);
    });
}

RecipeWizard* frmReadRecipe::Twin() const {
    return frmSendRecipe::IsLoaded() ? frmSendRecipe::Instance() : nullptr;
}
