#include "app/frmSelect.h"

#include "comms/modFile.h"

#include "app/AppVersion.h"
#include "app/Globals.h"
#include "app/frmWarning.h"
#include "app/modErrorHandling.h"
#include "mainwindow/frmMain.h"
#include "model/modDriverLoader.h"
#include "model/modMain.h"
#include "model/modRecipeFile.h"
#include "platform/CommonDialog.h"
#include "platform/MsgBox.h"
#include "rules/modDeviceFamilyRule.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// A red line in the diagnostics log.
void LogProblem(const QString& line) {
    AddTextToBox(DiagnosticsLog(), LogTime() + QStringLiteral(": ") + line, LogColour::Red);
}

} // namespace

frmSelect::frmSelect() {
    setObjectName(QStringLiteral("frmSelect"));
    cmbDrivers = new QComboBox(this);
    cmbDrivers->setObjectName(QStringLiteral("cmbDrivers"));
    cmbDrivers->setEditable(false);
    optRecipe = new QRadioButton(this);
    optRecipe->setObjectName(QStringLiteral("optRecipe"));
    cboLoadRecipe = new CommonDialog(this);
    cboLoadRecipe->setObjectName(QStringLiteral("cboLoadRecipe"));
    cmdGo = new QPushButton(this);
    cmdGo->setObjectName(QStringLiteral("cmdGo"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cmbDrivers);
    layout->addWidget(optRecipe);
    layout->addWidget(cmdGo);
}

void frmSelect::FillCollections() {
    // Warnings about a driver that still loads go to the diagnostics log.
    const auto previous = DriverLoader::SetLogSink(LogProblem);
    struct RestoreSink {
        DriverLoader::LogSink sink;
        ~RestoreSink() { DriverLoader::SetLogSink(std::move(sink)); }
    } restore{previous};
    try {
        DriverLoader::Load(cmbDrivers->currentText());
        DriverLoaded = true;
    } catch (...) {
        // The loader has closed its record set and connection by the time the error gets here.
        const AppError e = CurrentError();
        MsgBox(e.Source + QStringLiteral("-->") + e.Description, vbOKOnly, QStringLiteral("Error"));
        DriverLoaded = false;
        ShowErrorInBox(QStringLiteral("ErrSelectcmdGoClickHandler"));
    }
}

void frmSelect::LoadRecipeFromFile() {
    cboLoadRecipe->DialogTitle = G.LanguageTexts(QStringLiteral("SEL10"));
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
        MsgBox(G.LanguageTexts(QStringLiteral("SEL8")), vbExclamation);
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
        MsgBox(G.LanguageTexts(QStringLiteral("SEL9")) + QStringLiteral("\r\n") + reason, vbOKOnly);
        ShowErrorInBox(errorLabel);
        return;
    }
    G.RecipeXmlDocument = document;

    frmMain::Instance()->setWindowTitle(G.LanguageTexts(QStringLiteral("ME35")) + QStringLiteral("  - ") +
                                        cboLoadRecipe->FileTitle);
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
        MsgBox(G.LanguageTexts(QStringLiteral("SEL11")) + QLatin1Char(' ') + AppTitle() + QLatin1Char(' ') +
                   AppVersion::Text() + QStringLiteral("\r\nPlease check parameters."),
               vbExclamation);
    if (IsDeviceFamilyWithAuxRule()) ApplyAuxTemperatureRule();

    hide();
    if (G.ShowStartupWarning)
        frmWarning::Instance()->show();
    else
        frmMain::Instance()->show();
}
