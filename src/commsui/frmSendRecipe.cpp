/*
 * Gives RecipeWizard the send wizard's parts: its layout record, its captions from the language
 * texts, and a transfer step that runs SendDeviceRecipe only when the port is ready. Finish only
 * closes the dialog as Accepted. Cancel hides the window, pushes SendRecipeIndex to the recipe
 * count, waits, sets AutoDetectAddress and then closes as Rejected. Twin links it to a read wizard
 * while one is loaded.
 */
#include "commsui/frmSendRecipe.h"

#include "comms/Delay.h"
#include "comms/modSendRecipe.h"
#include "commsui/frmReadRecipe.h"
#include "core/modErrorHandling.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "widgets/WindowKit.h"

#include <QLabel>
#include <QPushButton>

namespace {

const RecipeWizard::Layout kLayout{"frmSendRecipe",          8970, 5295, "Label1", "shpSendProgress",
                                   "shpSendCurrentProgress", 1920, 6300};

} // namespace

frmSendRecipe::frmSendRecipe() : RecipeWizard(kLayout) {
    Label1 = m_heading;
    shpSendProgress = m_frame;
    shpSendCurrentProgress = m_bar;
    lblReadStatus->setText(QStringLiteral("Sending The Recipe"));
    if (QWidget* owner = MainWindowOwner()) setParent(owner, windowFlags());
}

void frmSendRecipe::Form_Load() {
    ErrorTrap(QStringLiteral("ErrSendRecipeFormLoadHandler"), [&] {
        Label1->setText(G.LanguageTexts.Item(QStringLiteral("MA2")));
        LoadCommon("SR1");
        setWindowTitle(G.LanguageTexts.Item(QStringLiteral("HEAD3")));
    });
}

void frmSendRecipe::Open() {
    // An existing instance is unloaded first, so each opening starts from a freshly built wizard.
    if (IsLoaded()) Unload();
    Instance()->exec();
}

void frmSendRecipe::RunTransfer() {
    if (PortReady()) SendDeviceRecipe(Progress());
}

void frmSendRecipe::Finish() {
    CloseWizard(Accepted);
}

void frmSendRecipe::cmdCancel_Click() {
    if (IsClosed()) return;
    ErrorTrap(QStringLiteral("ErrSendCancelClickHandler"), [&] {
        // Hidden at once; the counters stop a running send or detection at its next step.
        HideForClose();
        G.SendRecipeIndex = Drivers().CurrentRecipe->Count();
        Delay(100);
        G.AutoDetectAddress = 300;
        CloseWizard(Rejected);
    });
}

RecipeWizard* frmSendRecipe::Twin() const {
    return frmReadRecipe::IsLoaded() ? frmReadRecipe::Instance() : nullptr;
}
