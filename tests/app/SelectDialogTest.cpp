// The device-selection dialog driven as a user drives it: the fixture driver in a temporary
// application folder, the simulated device on COM1, Go in each start mode with the cable warning
// on and off, the read wizard, and the failures.
#include "app/AppSettings.h"
#include "app/frmSelect.h"
#include "app/frmWarning.h"
#include "comms/PortOwner.h"
#include "comms/modFile.h"
#include "commsui/frmReadRecipe.h"
#include "commsui/frmTarkel.h"
#include "mainwindow/frmMain.h"
#include "model/modRecipeFile.h"
#include "platform/CommControl.h"
#include "platform/Display.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "support/CommsLine.h"
#include "support/FixtureDriver.h"
#include "support/KeyTexts.h"
#include "support/PortRights.h"
#include "widgets/StatusBar.h"
#include "widgets/WindowKit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A range parameter whose driver default (40) makes the range linear.
const QString RangeRow = QStringLiteral(
    "INSERT INTO \"Dev100_PAR_BaseParameter\" VALUES ('Universal_Input_Range', 101, 'Range', 'TRUE', "
    "'FALSE', 40, "
    "'0.0-10.0V', '0', '', 0, 'UR', 'Setup', 'Configuration Setup', '-1', 0, 60, 0, 'range', '', 'TEXT');");

void ProcessEvents() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// Runs step every 10 ms while the event loop runs (also inside modal dialogs) until it returns true.
void WhileRunning(std::function<bool()> step) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        if (step()) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

class SelectDialog : public CommsLine {
protected:
    SelectDialog() {
        AddTableTexts({"PV353", "PV354", "PV355", "PV356", "PV357", "PV358", "PV359", "PV360"});
        AddKeyTexts({"SEL1",   "SEL2",  "SEL3",  "SEL5",  "SEL6",  "SEL7",   "SEL8",   "SEL9",   "SEL10",
                     "SEL11",  "COMM1", "COMM2", "COMM3", "COMM7", "COMM10", "COMM13", "COMM17", "ME35",
                     "SBAR20", "WA1",   "WA2",   "PV170", "HEAD5", "RR2",    "SBAR9",  "PV375",  "PV376"});
        // The read wizard's texts.
        AddKeyTexts({"RR1",  "RR4",  "RR5",  "RR6",  "RR7",  "RR8",   "RR9",   "RR10",  "RR11",
                     "RR12", "RR13", "RR19", "RR20", "RR21", "ME21",  "COMM5", "COMM9", "HEAD3",
                     "MA2",  "SR1",  "SR2",  "SR3",  "SR5",  "PV301", "PV302", "PV303", "PV448"});
        G.LanguageName = QStringLiteral("English");
        AppConfig.ShowStartupWarning = false;
        G.LoopBackBeforeTransfer = false;
        frmSelect::ProgressStepDelay = 1;
        device.SetRegister(100, 1);
        device.SetRegister(2, 300);
        device.SetRegister(101, 5);
        device.SetBit(40, true);
    }
    ~SelectDialog() override {
        frmReadRecipe::Unload();
        frmWarning::Unload();
        frmMain::Release();
        frmSelect::Unload();
        frmSelect::ProgressStepDelay = 100;
        ProcessEvents();
    }

    frmSelect* Open(const QString& extraSql = RangeRow, const QStringList& patches = {}) {
        FixtureDriver::Build(app.Path(), patches, extraSql);
        frmSelect* w = frmSelect::Instance();
        w->show();
        return w;
    }
    void Go(frmSelect* w) {
        QTest::mouseClick(w->cmdGo, Qt::LeftButton);
        ProcessEvents();
    }
    static bool Visible(QWidget* w) { return w && w->isVisible(); }

    // For a test in which no read wizard may open: one that opens is counted and closed.
    void CloseAnyReadWizard() {
        wizardGuard.setInterval(10);
        QObject::connect(&wizardGuard, &QTimer::timeout, [this] {
            if (!frmReadRecipe::IsLoaded() || !frmReadRecipe::Instance()->isVisible()) return;
            ++wizardsOpened;
            QTest::keyClick(frmReadRecipe::Instance(), Qt::Key_Escape);
        });
        wizardGuard.start();
    }
    QTimer wizardGuard;
    int wizardsOpened = 0;

    // Writes a recipe file of the driver's defaults, as a start from that file would read it.
    void WriteDefaultsRecipe(frmSelect* w, const QString& file) {
        G.DeviceName = FixtureDriver::DeviceName;
        w->FillCollections();
        ASSERT_TRUE(w->DriverLoaded);
        RecipeFile::Write(file, *Drivers().CurrentRecipe, QString(), QStringLiteral("Recipe"));
    }
};

} // namespace

TEST_F(SelectDialog, TemplateWithoutWarningOpensTheMainWindowWithTheDriversLineSettings) {
    frmSelect* w = Open();
    ASSERT_EQ(w->cmbDrivers->count(), 1);
    EXPECT_EQ(w->cmbDrivers->currentText(), "Dev100_r01");
    EXPECT_EQ(w->lblLoad->text(), KeyText("SEL1"));
    EXPECT_TRUE(w->optTemplate->isChecked());
    Go(w);

    EXPECT_FALSE(w->isVisible());
    ASSERT_TRUE(frmMain::IsLoaded());
    EXPECT_TRUE(frmMain::Instance()->isVisible());
    EXPECT_FALSE(frmWarning::IsLoaded());
    EXPECT_FALSE(frmMain::Instance()->mnuSave->isEnabled());
    EXPECT_FALSE(frmMain::Instance()->mnuRecipeSave->isEnabled());
    // The main window shows its own opening text.
    EXPECT_EQ(frmMain::Instance()->sbarMain->Panels(1).Text(), KeyText("SBAR9"));
    // 38400 baud comes through whole; the protocol row's name picks the Modbus text.
    EXPECT_EQ(G.CommBaudRate, 38400);
    EXPECT_EQ(Control()->Settings(), "38400,N,8,1");
    EXPECT_EQ(G.ProtocolName, G.LanguageTexts(QStringLiteral("COMM11")));
    EXPECT_EQ(G.DeviceName, "Dev100");
    EXPECT_EQ(Drivers().CurrentRecipe->Count(), 4);
    // The range rules ran over the driver's defaults.
    EXPECT_EQ(G.InputRangeUnits, "NA");
    EXPECT_TRUE(G.RangeHasDecimal);
    // The bar grew in 18 steps of 400 twips; the status label is empty again.
    EXPECT_EQ(w->shpBar->width(), w->shpBase->width()); // 18 * 400 twips, kept inside the frame
    EXPECT_EQ(w->lblLoad->text(), "");
    // Go ends with the choices usable and the port opened.
    EXPECT_TRUE(w->cmdGo->isEnabled());
    EXPECT_TRUE(w->optRecipe->isEnabled());
    EXPECT_TRUE(Control()->PortOpen());
}

TEST_F(SelectDialog, TemplateWithWarningGoesThroughTheWarningsOk) {
    AppConfig.ShowStartupWarning = true;
    frmSelect* w = Open();
    Go(w);
    EXPECT_FALSE(w->isVisible());
    ASSERT_TRUE(frmWarning::IsLoaded());
    frmWarning* warning = frmWarning::Instance();
    EXPECT_TRUE(warning->isVisible());
    EXPECT_FALSE(frmMain::Instance()->isVisible());
    EXPECT_EQ(G.InputRangeUnits, "NA");

    QTest::mouseClick(warning->cmdOK, Qt::LeftButton);
    ProcessEvents();
    EXPECT_FALSE(frmWarning::IsLoaded());
    EXPECT_TRUE(frmMain::Instance()->isVisible());
    EXPECT_FALSE(w->isVisible());
}

TEST_F(SelectDialog, ConnectedDeviceReadsThroughTheWizardThenRunsTheRangeRules) {
    G.InputRangeUnits = QStringLiteral("--");
    frmSelect* w = Open();
    w->optConnectedDevice->setChecked(true);
    QString unitsDuringWizard;
    bool selectHiddenDuringWizard = false;
    WhileRunning([&] {
        if (!frmReadRecipe::IsLoaded()) return false;
        frmReadRecipe* r = frmReadRecipe::Instance();
        if (!r->isVisible() || !r->cmdNext->isEnabled()) return false;
        if (r->cmdNext->text() == KeyText("COMM10")) {
            unitsDuringWizard = G.InputRangeUnits;
            selectHiddenDuringWizard = !w->isVisible();
            QTest::mouseClick(r->cmdNext, Qt::LeftButton);
            return false;
        }
        QTest::mouseClick(r->cmdNext, Qt::LeftButton); // Finish
        return true;
    });
    Go(w);

    EXPECT_TRUE(selectHiddenDuringWizard);
    EXPECT_EQ(unitsDuringWizard, "--"); // not yet run while the wizard was open
    EXPECT_TRUE(G.RecipeReadOK);
    EXPECT_EQ(Drivers().CurrentRecipe->Item(4).Value, 5); // read from the device
    EXPECT_TRUE(G.IsTemperatureRange);                    // the rules ran over the read
    // No file name yet: Save is not offered, as after a template start.
    EXPECT_FALSE(frmMain::Instance()->mnuRecipeSave->isEnabled());
    EXPECT_FALSE(frmMain::Instance()->mnuSave->isEnabled());
    EXPECT_TRUE(frmMain::Instance()->isVisible());
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(frmReadRecipe::IsLoaded());
}

TEST_F(SelectDialog, ConnectedDeviceWithWarningRunsTheRulesBeforeTheReadAndCancelReturns) {
    AppConfig.ShowStartupWarning = true;
    frmSelect* w = Open();
    w->optConnectedDevice->setChecked(true);
    Go(w);
    EXPECT_TRUE(AppConfig.StartWithDeviceRead);
    EXPECT_EQ(G.InputRangeUnits, "NA"); // over the driver's defaults
    ASSERT_TRUE(frmWarning::IsLoaded());

    bool wizardSeen = false;
    WhileRunning([&] {
        if (!frmReadRecipe::IsLoaded() || !frmReadRecipe::Instance()->isVisible()) return false;
        wizardSeen = true;
        QTest::mouseClick(frmReadRecipe::Instance()->cmdCancel, Qt::LeftButton);
        return true;
    });
    QTest::mouseClick(frmWarning::Instance()->cmdOK, Qt::LeftButton);
    ProcessEvents();
    EXPECT_TRUE(wizardSeen);
    EXPECT_FALSE(AppConfig.StartWithDeviceRead);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->cmdGo->isEnabled());
    EXPECT_FALSE(frmMain::Instance()->isVisible());
    EXPECT_EQ(G.ReadRecipeIndex, Drivers().CurrentRecipe->Count());
    EXPECT_EQ(G.AutoDetectAddress, 300);
}

// The wizard's ways back to the selection dialog: Esc before the read, and Finish after a read
// the loop-back test stopped.
TEST_F(SelectDialog, WizardEscAndFailedLoopBackReturnToTheDialog) {
    frmSelect* w = Open();
    w->optConnectedDevice->setChecked(true);
    WhileRunning([&] {
        if (!frmReadRecipe::IsLoaded() || !frmReadRecipe::Instance()->isVisible()) return false;
        frmReadRecipe::Instance()->lblCommsSettings->setText(QStringLiteral("x"));
        QTest::keyClick(frmReadRecipe::Instance(), Qt::Key_Escape);
        return true;
    });
    Go(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(frmMain::Instance()->isVisible());
    EXPECT_FALSE(frmReadRecipe::IsLoaded());

    G.LoopBackBeforeTransfer = true;
    TestDevice::Fault silence;
    silence.Kind = TestDevice::FaultKind::Silence;
    device.SetFault(8, 0, silence);
    bool finishShown = false;
    WhileRunning([&] {
        if (!frmReadRecipe::IsLoaded()) return false;
        frmReadRecipe* r = frmReadRecipe::Instance();
        if (!r->isVisible() || !r->cmdNext->isEnabled()) return false;
        if (r->cmdNext->text() == KeyText("COMM10")) {
            QTest::mouseClick(r->cmdNext, Qt::LeftButton);
            return false;
        }
        finishShown = true;
        QTest::mouseClick(r->cmdNext, Qt::LeftButton);
        return true;
    });
    Go(w);
    EXPECT_TRUE(finishShown);
    EXPECT_FALSE(G.RecipeReadOK);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(frmMain::Instance()->isVisible());
}

TEST_F(SelectDialog, RecipeFileModeCancelledKeepsTheDialogAndRunsTheRulesOverTheDefaults) {
    frmSelect* w = Open();
    w->optRecipe->setChecked(true);
    responder.AnswerFile(QString());
    Go(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->cmdGo->isEnabled());
    EXPECT_FALSE(frmMain::Instance()->isVisible());
    EXPECT_TRUE(frmMain::Instance()->mnuSave->isEnabled());
    EXPECT_TRUE(frmMain::Instance()->mnuRecipeSave->isEnabled());
    EXPECT_EQ(G.InputRangeUnits, "NA");
    EXPECT_TRUE(Control()->PortOpen());
}

TEST_F(SelectDialog, RecipeFileModeWithWarningHidesTheDialogAndOkOpensTheMainWindow) {
    AppConfig.ShowStartupWarning = true;
    frmSelect* w = Open();
    // A recipe file of the driver's defaults.
    const QString file = app.File(QStringLiteral("recipe.xml"));
    WriteDefaultsRecipe(w, file);
    if (HasFatalFailure()) return;
    w->optRecipe->setChecked(true);
    responder.AnswerFile(file);
    Go(w);
    EXPECT_FALSE(w->isVisible());
    ASSERT_TRUE(frmWarning::IsLoaded());
    QTest::mouseClick(frmWarning::Instance()->cmdOK, Qt::LeftButton);
    ProcessEvents();
    EXPECT_TRUE(frmMain::Instance()->isVisible());
    EXPECT_FALSE(w->isVisible());
}

// A recipe opened from its file holds no edits: closing does not offer to save it, whatever the
// recipe of the last start held.
TEST_F(SelectDialog, ARecipeOpenedFromItsFileHasNothingToSave) {
    frmSelect* w = Open();
    const QString file = app.File(QStringLiteral("recipe.xml"));
    WriteDefaultsRecipe(w, file);
    if (HasFatalFailure()) return;
    G.RecipeModified = true; // an edit of the last start
    w->optRecipe->setChecked(true);
    responder.AnswerFile(file);
    Go(w);
    ASSERT_TRUE(frmMain::Instance()->isVisible());
    EXPECT_FALSE(G.RecipeModified);
}

// The device goes away while the port is open (a USB adapter pulled out, a terminal whose other
// end closed): a template start goes on and logs the port, a read names the port rather than the
// driver, and once the device is back the next Go reaches it. After the start that failed, the
// good one opens the main window with its own opening text.
TEST_F(SelectDialog, ADeviceThatWentAwayIsNamedAndTheNextGoReachesItWhenBack) {
    frmSelect* w = Open();
    // A device on COM1 whose port is open, pulled out. The devices stay unplugged to the end,
    // so that COM1's old terminal name leads nowhere.
    std::deque<TestDevice> pulledOut;
    const auto pullOut = [&] {
        TestDevice& gone = pulledOut.emplace_back(uint8_t(1));
        gone.LinkAsPort(1);
        Control()->SetPortOpen(true);
        gone.Unplug();
        ProcessEvents();
    };

    // A template start needs no port: it goes on without a box and logs the port.
    pullOut();
    Go(w);
    EXPECT_TRUE(responder.MsgBoxPrompts().isEmpty()) << responder.MsgBoxPrompts().join(" | ").toStdString();
    EXPECT_TRUE(frmMain::Instance()->isVisible());
    ASSERT_FALSE(RedLines().empty());
    EXPECT_TRUE(RedLines().back().Text.contains("COM1")) << RedLines().back().Text.toStdString();
    frmMain::Instance()->hide();
    w->show();
    responder.Clear();

    pullOut();
    w->optConnectedDevice->setChecked(true);
    bool wizardShown = false;
    bool back = false;
    WhileRunning([&] {
        if (back) return true;
        if (!frmReadRecipe::IsLoaded() || !frmReadRecipe::Instance()->isVisible()) return false;
        wizardShown = true;
        QTest::keyClick(frmReadRecipe::Instance(), Qt::Key_Escape);
        return true;
    });
    Go(w);
    const QStringList prompts = responder.MsgBoxPrompts();
    ASSERT_EQ(prompts.size(), 1) << prompts.join(" | ").toStdString();
    EXPECT_TRUE(prompts[0].startsWith(KeyText("PV170"))) << prompts[0].toStdString();
    EXPECT_TRUE(prompts[0].contains("COM1"));
    EXPECT_FALSE(wizardShown); // nothing can be read from a port that does not open
    EXPECT_EQ(frmMain::Instance()->sbarMain->Panels(1).Text(), KeyText("SBAR20"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->cmdGo->isEnabled());

    // Back on COM1.
    back = true;
    ProcessEvents();
    device.LinkAsPort(1);
    responder.Clear();
    WhileRunning([&] {
        if (!frmReadRecipe::IsLoaded()) return false;
        frmReadRecipe* r = frmReadRecipe::Instance();
        if (!r->isVisible() || !r->cmdNext->isEnabled()) return false;
        const bool finish = r->cmdNext->text() != KeyText("COMM10");
        QTest::mouseClick(r->cmdNext, Qt::LeftButton); // Next, Next, then Finish
        return finish;
    });
    Go(w);
    EXPECT_TRUE(responder.MsgBoxPrompts().isEmpty()) << responder.MsgBoxPrompts().join(" | ").toStdString();
    EXPECT_TRUE(G.RecipeReadOK);
    EXPECT_EQ(Drivers().CurrentRecipe->Item(4).Value, 5); // read from the device
    EXPECT_TRUE(frmMain::Instance()->isVisible());
    EXPECT_EQ(frmMain::Instance()->sbarMain->Panels(1).Text(), KeyText("SBAR9"));
}

TEST_F(SelectDialog, ADriverThatDoesNotLoadLeavesTheDialogUsable) {
    frmSelect* w = Open(QString(), {FixturePatch::MissingTable});
    Go(w);
    ASSERT_EQ(responder.Records().size(), 1u);
    EXPECT_EQ(responder.Records()[0].Title, "Error");
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->cmdGo->isEnabled());
    EXPECT_TRUE(w->cmbDrivers->isEnabled());
    EXPECT_FALSE(frmMain::Instance()->isVisible());
}

TEST_F(SelectDialog, AFailingStepShowsComm17AndEnablesTheChoicesAgain) {
    frmSelect* w = Open(QStringLiteral("UPDATE \"Dev100_PRO_Protocols\" SET \"FlowControl\" = 'none';"));
    Go(w);
    EXPECT_EQ(responder.MsgBoxPrompts(), QStringList{KeyText("COMM17")});
    EXPECT_EQ(frmMain::Instance()->sbarMain->Panels(1).Text(), KeyText("SBAR20"));
    const auto red = RedLines();
    ASSERT_FALSE(red.empty());
    EXPECT_TRUE(red.back().Text.contains("not started")) << red.back().Text.toStdString();
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->cmdGo->isEnabled());
    EXPECT_TRUE(w->optTemplate->isEnabled());
    EXPECT_FALSE(frmMain::Instance()->isVisible());
}

// The chosen port does not open: a template start goes on without a box (the log names the
// port); a read from the device names the port and why, once, and stays in the dialog.
TEST_F(SelectDialog, APortThatDoesNotOpenIsNamedOnlyWhereItIsNeeded) {
    frmSelect* w = Open();
    CloseAnyReadWizard();
    NoPortAt(1);
    Go(w);
    EXPECT_TRUE(responder.MsgBoxPrompts().isEmpty()) << responder.MsgBoxPrompts().join(" | ").toStdString();
    EXPECT_TRUE(frmMain::Instance()->isVisible());
    EXPECT_TRUE(w->cmdGo->isEnabled());
    EXPECT_FALSE(Control()->PortOpen());
    ASSERT_FALSE(RedLines().empty());
    EXPECT_TRUE(RedLines().back().Text.contains("COM1"));

    frmMain::Instance()->hide();
    w->show();
    w->optConnectedDevice->setChecked(true);
    Go(w);
    const QStringList prompts = responder.MsgBoxPrompts();
    ASSERT_EQ(prompts.size(), 1) << prompts.join(" | ").toStdString();
    EXPECT_TRUE(prompts[0].startsWith(KeyText("PV170") + "\r\nCOM1: ")) << prompts[0].toStdString();
    EXPECT_EQ(wizardsOpened, 0);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(frmMain::Instance()->sbarMain->Panels(1).Text(), KeyText("SBAR20"));
}

// No serial port opens at start (the machine has none): the port scan leaves the number at 17.
// A template or recipe-file start shows no port's error; a read from the device says once that
// no serial port could be opened, and names no port the user did not choose.
TEST_F(SelectDialog, WithoutAnySerialPortOnlyAReadSaysSo) {
    frmSelect* w = Open();
    CloseAnyReadWizard();
    const QString file = app.File(QStringLiteral("recipe.xml"));
    WriteDefaultsRecipe(w, file);
    if (HasFatalFailure()) return;
    for (int n = 1; n <= 16; ++n) NoPortAt(n);
    FindCommPort(); // as the start-up does
    EXPECT_EQ(G.CommPortNumber, 17);
    EXPECT_TRUE(responder.MsgBoxPrompts().isEmpty());

    Go(w); // Template
    EXPECT_TRUE(frmMain::Instance()->isVisible());
    EXPECT_EQ(frmMain::Instance()->sbarMain->Panels(1).Text(), KeyText("SBAR9"));
    frmMain::Instance()->hide();
    w->show();
    w->optRecipe->setChecked(true);
    responder.AnswerFile(file);
    Go(w);
    EXPECT_TRUE(frmMain::Instance()->isVisible());
    EXPECT_TRUE(responder.MsgBoxPrompts().isEmpty()) << responder.MsgBoxPrompts().join(" | ").toStdString();

    frmMain::Instance()->hide();
    w->show();
    w->optConnectedDevice->setChecked(true);
    Go(w);
    EXPECT_EQ(responder.MsgBoxPrompts(), QStringList{KeyText("PV375")});
    EXPECT_EQ(wizardsOpened, 0);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->cmdGo->isEnabled());
    EXPECT_EQ(G.CommPortNumber, 17);
}

// The only port is one the user may not open: the start-up says nothing, a template start
// neither; a read from the device says once that no serial port could be opened, which port the
// user may not open and what to do.
TEST_F(SelectDialog, APortTheUserMayNotOpenIsToldWhereAPortIsNeededWithWhatToDo) {
    frmSelect* w = Open();
    for (int n = 2; n <= 16; ++n) NoPortAt(n);
    OpenAppFolderToEveryone(app);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            LoseRightsToPort(device.SlavePath());
            CloseAnyReadWizard();
            Control()->SetPortOpen(false);
            FindCommPort();
            Go(w); // Template
            const bool started = frmMain::Instance()->isVisible() && responder.MsgBoxPrompts().isEmpty();
            w->optConnectedDevice->setChecked(true);
            w->cmdGo_Click();
            const QStringList p = responder.MsgBoxPrompts();
            const QString expected = KeyText("PV375") + QStringLiteral("\r\n") + LanguageText("PV330") +
                                     QStringLiteral(" COM1 (%1)\r\n").arg(device.SlavePath()) +
                                     LanguageText("PV331");
            _exit(started && p == QStringList{expected} && wizardsOpened == 0 && !Control()->PortOpen() ? 0
                                                                                                        : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(SelectDialog, AnEmptyListDisablesGoAndF1OpensTheStartTopic) {
    frmSelect* w = frmSelect::Instance();
    w->show();
    EXPECT_EQ(w->cmbDrivers->count(), 0);
    EXPECT_FALSE(w->cmdGo->isEnabled());
    QTest::keyClick(w->cmbDrivers, Qt::Key_F1);
    EXPECT_EQ(LastHelpTopic(), "Startup.html");
    QTest::keyClick(w, Qt::Key_Escape); // does nothing
    EXPECT_TRUE(w->isVisible());
}

// The driver list of the dialog: the current language's driver folders in name order, letter
// case ignored; folders that are no driver folders are left out with a log line.
TEST_F(SelectDialog, ListsTheDriverFoldersOfTheLanguageInNameOrder) {
    const QString lang = app.File(QStringLiteral("Device_Database/English/"));
    for (const char* d : {"__b200_V10_Database", "__A300_V10_database", "__c100_V10_Database", "Old",
                          "__DX_Database", "__C050_R02_Database"})
        QDir().mkpath(lang + QLatin1String(d));
    frmSelect* w = frmSelect::Instance();
    QStringList names;
    for (int i = 0; i < w->cmbDrivers->count(); ++i) names << w->cmbDrivers->itemText(i);
    EXPECT_EQ(names, (QStringList{"A300_V10", "b200_V10", "C050_R02", "c100_V10"}));
    EXPECT_EQ(w->cmbDrivers->currentIndex(), 0);
    QStringList red;
    for (const LogLine& l : RedLines()) red << l.Text;
    EXPECT_TRUE(red.filter("/Old").size() >= 1) << red.join("\n").toStdString();
    EXPECT_TRUE(red.filter("__DX_Database").size() >= 1);
}
