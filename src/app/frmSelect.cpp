#include "app/frmSelect.h"

#include "comms/Delay.h"
#include "comms/DriverLoad.h"
#include "comms/PortMessages.h"
#include "comms/PortOwner.h"
#include "comms/modFile.h"
#include "comms/modStatusPanel.h"

#include "app/AppPictures.h"
#include "app/AppSettings.h"
#include "app/frmWarning.h"
#include "app/modDriverFolders.h"
#include "app/modDriverPackages.h"
#include "core/AppVersion.h"
#include "core/modErrorHandling.h"
#include "core/modNumbers.h"
#include "model/modDriverItems.h"
#include "model/modMain.h"
#include "model/modRecipeFile.h"
#include "platform/CommControl.h"
#include "platform/Display.h"
#include "platform/EndProgram.h"
#include "platform/MsgBox.h"
#include "rules/modBaseparam.h"
#include "rules/modDeviceFamilyRule.h"
#include "rules/modRecipeFileValues.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "state/SelectedDriver.h"
#include "state/modDriverLoader.h"
#include "widgets/CommonDialog.h"
#include "widgets/DeviceQueue.h"
#include "widgets/StatusBar.h"
#include "widgets/WindowKit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <utility>
#include <vector>

namespace {

// A red line in the diagnostics log.
void LogProblem(const QString& line) {
    AddTextToBox(DiagnosticsLog(), LogTime() + QStringLiteral(": ") + line, LogColour::Red);
}

// Runs one step of the load; a failing step is skipped.
void Step(const std::function<void()>& body) {
    try {
        body();
    } catch (...) {
    }
}

const QColor BarColour(61, 89, 171);

std::function<void(frmSelect::SaveCommand, bool)>& SaveCommandSwitch() {
    static std::function<void(frmSelect::SaveCommand, bool)> turn;
    return turn;
}

void SetMainCommandEnabled(frmSelect::SaveCommand command, bool enabled) {
    if (const auto& turn = SaveCommandSwitch()) turn(command, enabled);
}

void ShowMainWindow() {
    if (QWidget* main = MainWindow()) main->show();
}

std::function<void()>& ReadWizardOpener() {
    static std::function<void()> opener;
    return opener;
}

void RunReadWizard() {
    frmSelect::OpenReadWizard();
}

} // namespace

void frmSelect::SetSaveCommandSwitch(std::function<void(SaveCommand, bool)> turn) {
    SaveCommandSwitch() = std::move(turn);
}

void frmSelect::SetReadWizardOpener(std::function<void()> opener) {
    ReadWizardOpener() = std::move(opener);
}

bool frmSelect::RecipeFileChosen() {
    return IsLoaded() && Instance()->optRecipe->isChecked();
}

void frmSelect::OpenReadWizard() {
    if (const auto opener = ReadWizardOpener()) opener();
}

// A fixed dialog without title-bar buttons, centred, not in the task bar.
frmSelect::frmSelect() : FixedDialog(nullptr, "frmSelect", 7335, 4245, TitleOnlyFrame) {
    SetSelectedDriverReader([] { return IsLoaded() ? Instance()->cmbDrivers->currentText() : QString(); });
    setFont(MakeFont("Tahoma", 8.25));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    setPalette(pal);

    imgHead = MakeControl<QLabel>(this, "imgHead", 0, 0, 7335, 1095);
    imgHead->setScaledContents(true);
    Label1 = MakeControl<QLabel>(this, "Label1", 120, 1245, 3015, 375);
    Label1->setWordWrap(true);
    cmbDrivers = MakeControl<QComboBox>(this, "cmbDrivers", 3480, 1200, 2655, 315);
    cmbDrivers->setEditable(false);
    Line1 = MakeControl<QFrame>(this, "Line1", 0, 1680, 7320, 15);
    Line1->setFrameShape(QFrame::HLine);
    Line1->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    Shape1 = MakeControl<QFrame>(this, "Shape1", 3480, 1800, 3735, 1215);
    Shape1->setFrameShape(QFrame::Box);
    optConnectedDevice = MakeControl<QRadioButton>(this, "optConnectedDevice", 4320, 1920, 2535, 255);
    optRecipe = MakeControl<QRadioButton>(this, "optRecipe", 4320, 2280, 2535, 255);
    optTemplate = MakeControl<QRadioButton>(this, "optTemplate", 4320, 2640, 2535, 255);
    optTemplate->setChecked(true);
    cmdExit = MakeControl<QPushButton>(this, "cmdExit", 5160, 3120, 975, 375);
    cmdGo = MakeControl<QPushButton>(this, "cmdGo", 6240, 3120, 975, 375);
    cmdGo->setAutoDefault(false);
    cmdExit->setAutoDefault(false);
    lblLoad = MakeControl<QLabel>(this, "lblLoad", 120, 3480, 4935, 495);
    lblLoad->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblLoad->setWordWrap(true);
    shpBase = MakeControl<QFrame>(this, "shpBase", 120, 3840, 7095, 135);
    shpBase->setFrameShape(QFrame::Box);
    shpBase->hide();
    shpBar = MakeControl<QFrame>(this, "shpBar", 120, 3840, 0, 135);
    shpBar->setAutoFillBackground(true);
    shpBar->hide();
    Command1 = MakeControl<QPushButton>(this, "Command1", 600, 2280, 975, 255);
    Command1->hide();

    dirDrivers = MakeControl<DirListBox>(this, "dirDrivers");
    cboLoadRecipe = MakeControl<CommonDialog>(this, "cboLoadRecipe");

    connect(cmdGo, &QPushButton::clicked, this,
            Trapped("ErrSelectcmdGoClickHandler", this, &frmSelect::cmdGo_Click));
    connect(cmdExit, &QPushButton::clicked, this,
            Trapped("ErrSelectcmdExitClickHandler", this, &frmSelect::cmdExit_Click));
    connect(Command1, &QPushButton::clicked, this, &frmSelect::Command1_Click);
}

void frmSelect::Form_Load() {
    // The other windows are made afresh on their next use: each releases its own instance when
    // it unloads, so there is nothing to release here.
    Step([&] { imgHead->setPixmap(SettingPicture(G.HeaderImagePath)); });
    Step([&] {
        NewDriverCollections();
        G.RecipeXmlDocument = QDomDocument();
    });
    Step([&] { RefreshDriverList(); });
    Step([&] { Label1->setText(Caption("SEL2")); });
    Step([&] { lblLoad->setText(Caption("SEL1")); });
    Step([&] { cmdGo->setText(Caption("COMM3")); });
    Step([&] { optConnectedDevice->setText(Caption("SEL5")); });
    Step([&] { optRecipe->setText(Caption("SEL6")); });
    Step([&] { optTemplate->setText(Caption("SEL7")); });
    Step([&] { cmdExit->setText(Caption("COMM7")); });
    Step([&] { setWindowTitle(AppTitle()); });
    Step([&] {
        if (QWidget* main = MainWindow()) main->setWindowTitle(Caption("ME35"));
    });
    G.RecipeComment.clear();
    SetChoicesEnabled(true);
}

void frmSelect::RefreshDriverList() {
    const QString before = cmbDrivers->currentText();
    cmbDrivers->clear();
    dirDrivers->SetPath(DriverFolders::LanguageFolderPath(G.LanguageName));
    for (int i = 0; i < dirDrivers->ListCount(); ++i) {
        const QString path = dirDrivers->List(i);
        const QString folderName = path.section(QLatin1Char('/'), -1);
        const auto name = DriverFolders::DriverNameOf(folderName);
        if (name)
            cmbDrivers->addItem(*name);
        else if (!DriverPackages::IsLeftoverName(folderName)) // said, if it stays, by its removal
            LogProblem(Caption("PV353") + QLatin1Char(' ') + path);
    }
    const int keep = cmbDrivers->findText(before);
    if (keep >= 0)
        cmbDrivers->setCurrentIndex(keep);
    else if (cmbDrivers->count() > 0)
        cmbDrivers->setCurrentIndex(0);
    cmdGo->setEnabled(cmbDrivers->isEnabled() && cmbDrivers->count() > 0);
}

void frmSelect::PrepareForNewChoice() {
    shpBar->hide();
    shpBase->hide();
    lblLoad->setText(Caption("SEL1"));
    if (isVisible()) cmbDrivers->setFocus();
}

void frmSelect::SetChoicesEnabled(bool enabled) {
    optConnectedDevice->setEnabled(enabled);
    optRecipe->setEnabled(enabled);
    optTemplate->setEnabled(enabled);
    cmbDrivers->setEnabled(enabled);
    cmdGo->setEnabled(enabled && cmbDrivers->count() > 0);
}

// Go and Exit start afresh or end the program: pressed while a transfer still holds the device (a
// read whose wizard was cancelled waits for its last reply), they wait until it has ended, the
// choices locked as they were pressed and the load line saying that they wait, and then run.
void frmSelect::KeptForTheDevice(void (frmSelect::*command)()) {
    if (m_keptCommand) return; // one at a time: the choices are locked meanwhile
    const bool now = RunWhenDeviceFree(this, [this, command] {
        if (std::exchange(m_keptCommand, false)) lblLoad->setText(Caption("SEL1"));
        (this->*command)();
    });
    if (now) return;
    m_keptCommand = true;
    SetChoicesEnabled(false);
    cmdExit->setEnabled(false);
    lblLoad->setText(Caption("BUSY2"));
}

void frmSelect::cmdGo_Click() {
    KeptForTheDevice(&frmSelect::GoNow);
}

void frmSelect::hideEvent(QHideEvent* event) {
    // A kept command goes with the dialog (widgets/DeviceQueue.h): its choices are free again.
    if (!event->spontaneous() && std::exchange(m_keptCommand, false)) {
        cmdExit->setEnabled(true);
        SetChoicesEnabled(true);
        lblLoad->setText(Caption("SEL1"));
    }
    FixedDialog::hideEvent(event);
}

void frmSelect::GoNow() {
    cmdExit->setEnabled(true);
    SetChoicesEnabled(false);
    // Only a read from the device needs the port: a template or a recipe file starts without
    // one and shows no port's failure.
    const bool needsPort = optConnectedDevice->isChecked();
    bool portFailed = false; // a port that did not open was logged (and told) already
    try {
        G.EngineeringUnits.clear();
        NewDriverCollections();
        G.RecipeModified = false; // the recipe of the last start is gone
        const QString driver = TrimSpaces(cmbDrivers->currentText());
        if (cmbDrivers->currentIndex() < 0 || driver.size() < 4)
            ThrowRuntimeError(Err::InvalidProcedureCall, QStringLiteral("frmSelect"), Caption("PV354"));
        G.DeviceName = driver.left(driver.size() - 4);

        // The progress display runs in full before the driver is loaded.
        shpBar->setGeometry(shpBase->x(), shpBase->y(), 0, shpBase->height());
        m_barWidth = 0;
        QPalette pal = shpBar->palette();
        pal.setColor(QPalette::Window, BarColour);
        shpBar->setPalette(pal);
        shpBase->show();
        shpBar->show();
        shpBar->raise();
        const int steps = Numbers::WholeNumber16(PixelsToTwips(shpBase->width()) / 400.0);
        for (int i = 1; i <= steps; ++i) {
            lblLoad->setText(Caption("SEL3"));
            Delay(ProgressStepDelay);
            QApplication::processEvents();
            m_barWidth += 400;
            shpBar->resize(std::min(Twips(m_barWidth), shpBase->width()), shpBase->height());
        }

        FillCollections();
        lblLoad->clear();
        if (!DriverLoaded) {
            Step([&] { SetStatusPanel(1, Caption("SBAR20")); });
            SetChoicesEnabled(true);
            return;
        }

        // The line settings of the driver's first protocol row.
        const cls_PRO_Protocols& protocol = Drivers().PRO_ProtocolsRows->Item(1);
        switch (ProtocolKindOf(protocol.ProtocolName)) {
        case ProtocolKind::Modbus:
            G.ProtocolName = Caption("COMM11");
            break;
        case ProtocolKind::Ascii:
            G.ProtocolName = Caption("COMM12");
            break;
        case ProtocolKind::Unchanged:
            break;
        }
        G.CommBaudRate = protocol.BaudRate;
        G.CommParity = protocol.Parity;
        G.CommDataBits = protocol.DataBits;
        G.CommStopBits = float(protocol.StopBits);
        G.CommFlowControl = Numbers::TextToInt16(protocol.FlowControl);
        portFailed = !TakeLineSettings(
            QString::number(G.CommBaudRate) + QLatin1Char(',') + G.CommParity.left(1) + QLatin1Char(',') +
                QString::number(G.CommDataBits) + QLatin1Char(',') + Numbers::NumberText(G.CommStopBits),
            needsPort);
        if (needsPort && (portFailed || !OpenPortOrSaySo(true))) {
            // Nothing can be read from a port that does not open.
            Step([&] { SetStatusPanel(1, Caption("SBAR20")); });
            SetChoicesEnabled(true);
            return;
        }
        // The main window opens with its own opening text, also after a start that failed.
        Step([&] { SetStatusPanel(1, Caption("SBAR9")); });

        // The start mode.
        if (optConnectedDevice->isChecked()) {
            // The recipe read has no file yet: Save is not offered, as after a template start.
            SetMainCommandEnabled(SaveCommand::RecipeSave, false);
            SetMainCommandEnabled(SaveCommand::Save, false);
            hide();
            if (AppConfig.ShowStartupWarning) {
                AppConfig.StartWithDeviceRead = true;
                frmWarning::Instance()->show();
            } else {
                RunReadWizard();
            }
        } else if (optRecipe->isChecked()) {
            LoadRecipeFromFile();
            SetMainCommandEnabled(SaveCommand::RecipeSave, true);
            SetMainCommandEnabled(SaveCommand::Save, true);
        }
        ApplyRangeRules();
        if (optTemplate->isChecked()) {
            SetMainCommandEnabled(SaveCommand::RecipeSave, false);
            SetMainCommandEnabled(SaveCommand::Save, false);
            hide();
            if (AppConfig.ShowStartupWarning) {
                AppConfig.StartWithDeviceRead = false;
                frmWarning::Instance()->show();
            } else {
                ShowMainWindow();
            }
        }
        SetChoicesEnabled(true);
    } catch (...) {
        const AppError e = CurrentError();
        LogProblem(Caption("PV355") + QLatin1Char(' ') + e.Description);
        Step([&] { MsgBox(Caption("COMM17"), vbOKOnly); });
        Step([&] { SetStatusPanel(1, Caption("SBAR20")); });
        ShowErrorInBox(QStringLiteral("ErrSelectcmdGoClickHandler"));
        SetChoicesEnabled(true);
        return;
    }

    // The port is opened again for what follows: a port that does not open leaves the start as
    // it is and is logged (told after a read from the device). Without a port found there is
    // none to open.
    const PortOwner* owner = PortOwner::Instance();
    if (!portFailed && !owner->NoPortFound() && !owner->VantorComm->PortOpen()) OpenPortOrSaySo(needsPort);
}

bool frmSelect::OpenPortOrSaySo(bool tell) {
    CommControl* comm = PortOwner::Instance()->VantorComm;
    if (tell) {
        QString told;
        bool opened = false;
        Step([&] { opened = PortReadyOrSaySo(&told); });
        if (!opened) LogProblem(QString(told).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
        return opened;
    }
    try {
        comm->SetPortOpen(true);
        return true;
    } catch (...) {
        const AppError e = CurrentError();
        const QString port = QStringLiteral("COM") + QString::number(comm->CommPort());
        LogProblem(Caption("PV356").arg(port, e.Description));
        return false;
    }
}

// The port keeps the handle it had when the device went away (a USB adapter pulled out, a
// terminal whose other end closed): such a port refuses new settings. It is closed and opened
// anew, so that a device that is back is reached, and one that is not is named with its port.
bool frmSelect::TakeLineSettings(const QString& settings, bool tell) {
    CommControl* comm = PortOwner::Instance()->VantorComm;
    try {
        comm->SetSettings(settings);
        return true;
    } catch (const AppError& e) {
        if (e.Number != CommErr::CannotSetState || !comm->PortOpen()) throw;
        LogProblem(Caption("PV357").arg(comm->CommPort()).arg(e.Description));
    }
    comm->SetPortOpen(false);
    comm->SetSettings(settings);
    return OpenPortOrSaySo(tell);
}

void frmSelect::cmdExit_Click() {
    KeptForTheDevice(&frmSelect::ExitNow);
}

void frmSelect::ExitNow() {
    cmdExit->setEnabled(true);
    EndProgram();
}

void frmSelect::Command1_Click() {
    ErrorTrap(QStringLiteral("ErrSelectCommand1ClickHandler"), [] { SendTestCommand(); });
}

void frmSelect::ApplyRangeRules() {
    ::ApplyRangeRules();
}

void frmSelect::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        event->accept();
        Step([] { OpenHelpTopic(QStringLiteral("Startup.html")); });
        return;
    }
    FixedDialog::keyPressEvent(event);
}

void frmSelect::closeEvent(QCloseEvent* event) {
    // No close box: the dialog closes only through Exit or the program's end.
    event->ignore();
}

void frmSelect::reject() {
    // Esc does nothing here.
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
    RecipeFile::Contents contents;
    try {
        contents = RecipeFile::ReadFile(G.RecipeFileName, *Drivers().CurrentRecipe);
    } catch (...) {
        const AppError e = CurrentError();
        G.RecipeXmlDocument = QDomDocument();
        LogProblem(Caption("PV358") + QLatin1Char(' ') + e.Description);
        // The box names the file and the reason it was refused.
        const QString reason = e.Description.contains(G.RecipeFileName)
                                   ? e.Description
                                   : G.RecipeFileName + QStringLiteral(": ") + e.Description;
        MsgBox(Caption("SEL9") + QStringLiteral("\r\n") + reason, vbOKOnly);
        ShowErrorInBox(errorLabel);
        return;
    }
    // Nothing reads the document after the reader: it keeps the file's comment and root only.
    G.RecipeXmlDocument = RecipeFile::Outline(contents);

    if (QWidget* main = MainWindow())
        main->setWindowTitle(Caption("ME35") + QStringLiteral("  - ") + cboLoadRecipe->FileTitle);
    G.RecipeComment = contents.Comment;
    // The driver's records before the file's values, for the values the driver's limits refuse.
    std::vector<clsRecipe> driverRecords;
    for (const clsRecipe& item : *Drivers().CurrentRecipe) driverRecords.push_back(item);
    const QStringList placementKept =
        RecipeFile::Apply(contents, *Drivers().CurrentRecipe, G.EngineeringUnits);
    const std::vector<FileValueRefused> refused = KeepFileValuesWithinLimits(contents, driverRecords);
    for (const RecipeFile::Item& item : contents.Items) {
        if (item.State != RecipeFile::ItemState::Unreadable) continue;
        LogProblem(Caption("PV359") + QLatin1Char(' ') + item.Problem);
        ShowErrorInBox(errorLabel);
    }
    if (!placementKept.isEmpty())
        MsgBox(Caption("PV360") + QStringLiteral("\r\n") + placementKept.join(QStringLiteral("\r\n")),
               vbExclamation);
    if (!refused.empty()) {
        QStringList lines;
        for (const FileValueRefused& r : refused) lines << FileValueRefusedLine(r);
        MsgBox(Caption("PV398") + QStringLiteral("\r\n") + lines.join(QStringLiteral("\r\n")), vbExclamation);
    }
    if (RecipeFile::NeedsMissingWarning(contents, *Drivers().CurrentRecipe))
        MsgBox(Caption("SEL11") + QLatin1Char(' ') + AppTitle() + QLatin1Char(' ') + AppVersion::Text() +
                   QStringLiteral("\r\nPlease check parameters."),
               vbExclamation);
    if (IsDeviceFamilyWithAuxRule()) ApplyAuxTemperatureRule();

    hide();
    if (AppConfig.ShowStartupWarning) {
        frmWarning::Instance()->show();
    } else if (QWidget* main = MainWindow()) {
        main->show();
    }
}
