#include "mainwindow/frmMain.h"

#include "app/frmSelect.h"
#include "comms/modFile.h"
#include "core/modErrorHandling.h"
#include "mainwindow/frmSaveComments.h"
#include "model/modRecipeFile.h"
#include "platform/BusyCursor.h"
#include "platform/Display.h"
#include "platform/MsgBox.h"
#include "state/Globals.h"
#include "widgets/CommonDialog.h"
#include "widgets/LogView.h"
#include "widgets/StatusBar.h"
#include "widgets/WindowKit.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QTextEdit>

namespace {
const QString SaveAsTrap = QStringLiteral("ErrReadRecipeSaveRecipeToFileHandler ");
const QString SaveTrap = QStringLiteral(" ErrReadRecipeSaveRecipeToFileHandler");
} // namespace

frmMain::frmMain() {
    setObjectName(QStringLiteral("frmMain"));
    SetMainWindowOwner(this);
    rtbDiagnostics = MakeControl<QTextEdit>(this, "rtbDiagnostics");
    ShowBoxIn(rtbDiagnostics, DiagnosticsLog());
    rtbDiagnostics->setReadOnly(true);
    setCentralWidget(rtbDiagnostics);

    cdlgSaveRecipeFile = MakeControl<CommonDialog>(this, "cdlgSaveRecipeFile");
    cdlgSaveRecipeFile->DefaultExt = QStringLiteral("xml");

    sbarMain = new StatusBar(3, this);
    sbarMain->setObjectName(QStringLiteral("sbarMain"));
    setStatusBar(sbarMain);

    mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuSave = mnuFile->addAction(QStringLiteral("&Save"));
    mnuSave->setObjectName(QStringLiteral("mnuSave"));
    mnuSaveAs = mnuFile->addAction(QStringLiteral("Save &As..."));
    mnuSaveAs->setObjectName(QStringLiteral("mnuSaveAs"));
    mnuRecipe = new QMenu(this);
    mnuRecipe->setObjectName(QStringLiteral("mnuRecipe"));
    mnuRecipeSave = mnuRecipe->addAction(QStringLiteral("&Save"));
    mnuRecipeSave->setObjectName(QStringLiteral("mnuRecipeSave"));
    connect(mnuSave, &QAction::triggered, this, &frmMain::mnuSave_Click);
    connect(mnuRecipeSave, &QAction::triggered, this, &frmMain::mnuSave_Click);
    connect(mnuSaveAs, &QAction::triggered, this, &frmMain::mnuSaveAs_Click);

    PlaceDriverPageBesideLog();

    resize(Twips(12000), Twips(9000));
}

void frmMain::Form_Load() {
    setWindowTitle(AppTitle());
    try {
        SetDriverPageCaptions();
    } catch (...) {
    }
    LoadViewDriverManagement();
}

// Everything in a save after the target is known: on a failure before the file was written,
// panel 1 and the caption are put back and the user is told, whatever ShowErrorBoxes holds.
void frmMain::SaveSteps(const QString& target, const QString& trapLabel, const std::function<void()>& before,
                        const std::function<void()>& after) {
    StatusBarPanel& panel = sbarMain->Panels(1);
    const QString panelBefore = panel.Text();
    const auto bevelBefore = panel.Bevel();
    const QString captionBefore = windowTitle();
    bool written = false;
    AppError error(0, {}, {});
    const bool done = ErrorTrap(
        trapLabel,
        [&] {
            before();
            RecipeFile::Write(target, *G.CurrentRecipe, G.RecipeComment, G.RecipeXmlRootName);
            written = true;
            after();
        },
        &error);
    if (done || written) return;
    panel.SetText(panelBefore);
    panel.SetBevel(bevelBefore);
    setWindowTitle(captionBefore);
    MsgBox(QStringLiteral("The recipe could not be saved to %1: %2").arg(target, error.Description),
           vbExclamation);
}

void frmMain::SaveRecipeToFile() {
    QString target;
    QString fileTitle;
    if (!ErrorTrap(SaveAsTrap, [&] {
            const QString folder = RecipeFile::RecipeFolder(G.LanguageName, G.DeviceName, G.DeviceName);
            for (;;) {
                cdlgSaveRecipeFile->InitDir = folder;
                cdlgSaveRecipeFile->Filter = QStringLiteral("XML Files(*.xml)|*.xml");
                cdlgSaveRecipeFile->ShowSave();
                target = cdlgSaveRecipeFile->FileName;
                fileTitle = cdlgSaveRecipeFile->FileTitle;
                if (target.isEmpty() || !QFileInfo::exists(target)) break;
                const QString question = Caption("SBAR27") + fileTitle + Caption("SBAR28") +
                                         QStringLiteral("\r\n") + Caption("SBAR29");
                if (MsgBox(question, vbYesNo) != vbNo) break;
            }
        }))
        return;
    if (target.isEmpty()) return;

    struct DefaultPointer {
        ~DefaultPointer() { SetBusyPointer(false); }
    } pointer;
    StatusBarPanel& panel = sbarMain->Panels(1);
    SaveSteps(
        target, SaveAsTrap,
        [&] {
            struct UnloadComments {
                ~UnloadComments() { frmSaveComments::Unload(); }
            } unload;
            frmSaveComments::Instance()->exec();
            panel.SetBevel(StatusBarPanel::sbrRaised);
            panel.SetText(Caption("SBAR18"));
            SetBusyPointer(true);
            setWindowTitle(Caption("ME35") + QStringLiteral("   - ") + fileTitle);
        },
        [&] {
            G.RecipeFileName = target;
            MsgBox(Caption("MA8") + QStringLiteral("\r\n") + target, vbInformation);
            SetBusyPointer(false);
            panel.SetText(Caption("SBAR19"));
            panel.SetBevel(StatusBarPanel::sbrInset);
        });
}

void frmMain::SaveRecipeToFileSimple() {
    if (!frmSelect::IsLoaded() || !frmSelect::Instance()->optRecipe->isChecked()) return;
    StatusBarPanel& panel = sbarMain->Panels(1);
    SaveSteps(
        G.RecipeFileName, SaveTrap,
        [&] {
            panel.SetBevel(StatusBarPanel::sbrRaised);
            panel.SetText(Caption("SBAR18"));
        },
        [&] {
            panel.SetText(Caption("SBAR19"));
            panel.SetBevel(StatusBarPanel::sbrInset);
        });
}

void frmMain::mnuSave_Click() {
    QFont f = sbarMain->font();
    f.setBold(false);
    sbarMain->setFont(f);
    SaveRecipeToFileSimple();
}

void frmMain::mnuSaveAs_Click() {
    ErrorTrap(QStringLiteral("ErrMainmnuSaveAsClickHandler"), [&] {
        QFont f = sbarMain->font();
        f.setBold(false);
        sbarMain->setFont(f);
        sbarMain->Panels(1).SetText(Caption("SBAR26"));
        SaveRecipeToFile();
        SetBusyPointer(false);
    });
}

void InstallMainWindow() {
    RegisterWindow<frmMain>(QStringLiteral("frmMain"));
}
