#include "app/frmSelect.h"

#include "comms/DriverLoad.h"
#include "comms/modFile.h"

#include "app/frmWarning.h"
#include "app/modHelp.h"
#include "core/AppVersion.h"
#include "core/modErrorHandling.h"
#include "model/modMain.h"
#include "model/modRecipeFile.h"
#include "platform/MsgBox.h"
#include "rules/modDeviceFamilyRule.h"
#include "state/Globals.h"
#include "state/modDriverLoader.h"
#include "widgets/CommonDialog.h"
#include "widgets/WindowKit.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// A red line in the diagnostics log.
void LogProblem(const QString& line) {
    AddTextToBox(DiagnosticsLog(), LogTime() + QStringLiteral(": ") + line, LogColour::Red);
}

} // namespace

frmSelect::frmSelect() {
    setObjectName(QStringLiteral("frmSelect"));
    cmbDrivers = MakeControl<QComboBox>(this, "cmbDrivers");
    cmbDrivers->setEditable(false);
    optRecipe = MakeControl<QRadioButton>(this, "optRecipe");
    cboLoadRecipe = MakeControl<CommonDialog>(this, "cboLoadRecipe");
    cmdGo = MakeControl<QPushButton>(this, "cmdGo");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cmbDrivers);
    layout->addWidget(optRecipe);
    layout->addWidget(cmdGo);
    // F1, whatever control has the focus: the help topic of the start.
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setContext(Qt::WindowShortcut);
    connect(help, &QShortcut::activated, this,
            [] { ShowHtmlHelp(G.HelpFilePath, QStringLiteral("Startup.html")); });
}

void frmSelect::FillCollections() {
    DriverLoaded = ::FillCollections(cmbDrivers->currentText());
}

void frmSelect::LoadRecipeFromFile() {
    cboLoadRecipe->DialogTitle = Caption("SEL10");
    cboLoadRecipe->DefaultExt = QStringLiteral("*.xml");
    cboLoadRecipe->Filter = QStringLiteral("XML Files(*.xml)|*.xml");
    cboLoadRecipe->InitDir =
        RecipeFile::RecipeFolder(G.LanguageName, TrimSpaces(cmbDrivers->currentText()), G.DeviceName);
    cboLoadRecipe->ShowOpen();
    G.RecipeFileName = cboLoadRecipe->FileName;
    if (G.RecipeFileName.isEmpty()) {
        cmdGo->setEnabled(true);
        return;
    }
    if (G.RecipeFileName.right(3).compare(QLatin1String("xml"), Qt::CaseInsensitive) != 0) {
        MsgBox(Caption("SEL8"), vbExclamation);
        return;
    }

    // The whole file is read before anything changes.
    const QString errorLabel = QStringLiteral("ErrorSelectLoadRecipeFromFile");
    QDomDocument document;
    RecipeFile::Contents contents;
    try {
        document = RecipeFile::LoadDocument(G.RecipeFileName);
        contents = RecipeFile::ReadContents(document, *G.CurrentRecipe);
    } catch (...) {
        const AppError e = CurrentError();
        G.RecipeXmlDocument = QDomDocument();
        LogProblem(QStringLiteral("The recipe file was not loaded: ") + e.Description);
        // The box names the file and the reason it was refused.
        const QString reason = e.Description.contains(G.RecipeFileName)
                                   ? e.Description
                                   : G.RecipeFileName + QStringLiteral(": ") + e.Description;
        MsgBox(Caption("SEL9") + QStringLiteral("\r\n") + reason, vbOKOnly);
        ShowErrorInBox(errorLabel);
        return;
    }
    G.RecipeXmlDocument = document;

    if (QWidget* main = MainWindow())
        main->setWindowTitle(Caption("ME35") + QStringLiteral("  - ") + cboLoadRecipe->FileTitle);
    G.RecipeComment = contents.Comment;
    const QStringList placementKept = RecipeFile::Apply(contents, *G.CurrentRecipe, G.EngineeringUnits);
    for (const RecipeFile::Item& item : contents.Items) {
        if (item.State != RecipeFile::ItemState::Unreadable) continue;
        LogProblem(QStringLiteral("The recipe file's engineering units were not loaded: ") + item.Problem);
        ShowErrorInBox(errorLabel);
    }
    if (!placementKept.isEmpty())
        MsgBox(QStringLiteral("The recipe file gives these parameters another device address than the "
                              "loaded driver does; the driver's addresses are kept:") +
                   QStringLiteral("\r\n") + placementKept.join(QStringLiteral("\r\n")),
               vbExclamation);
    if (RecipeFile::NeedsMissingWarning(contents, *G.CurrentRecipe))
        MsgBox(Caption("SEL11") + QLatin1Char(' ') + AppTitle() + QLatin1Char(' ') + AppVersion::Text() +
                   QStringLiteral("\r\nPlease check parameters."),
               vbExclamation);
    if (IsDeviceFamilyWithAuxRule()) ApplyAuxTemperatureRule();

    hide();
    if (G.ShowStartupWarning) {
        frmWarning::Instance()->show();
    } else if (QWidget* main = MainWindow()) {
        main->show();
    }
}
