// The watch grid over the test device: Update's frames by the Word flag and the shown texts, the
// "DS13" box, Remove and Clear, the popup, the Auto Update cycle with its intervals and the tab
// change, a failed loop-back, and a tick, a Remove and an Exit while an update waits on the
// device; adding by a double-click on the tree of the fixture driver; the label while an update
// runs and after it.
#include "mainwindow/WatchGrid.h"
#include "SampleDriverMain.h"
#include "ViewKeys.h"
#include "WatchRows.h"
#include "app/frmSelect.h"
#include "comms/DeviceTransfer.h"
#include "comms/DriverLoad.h"
#include "comms/modFile.h"
#include "comms/modSendRecipe.h"
#include "comms/modTportio.h"
#include "comms/modsendModBusStringn.h"
#include "mainwindow/ExpertView.h"
#include "mainwindow/MainWindowState.h"
#include "mainwindow/frmMain.h"
#include "platform/CommControl.h"
#include "rules/modBaseparam.h"
#include "rules/modKnockOn.h"
#include "rules/modRecalculatedValues.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "support/CommsLine.h"
#include "support/FakeProgress.h"
#include "support/FixtureDriver.h"
#include "support/KeyTexts.h"
#include "support/LanguageTable.h"
#include "support/LoggedAttempts.h"
#include "support/NoisyLine.h"
#include "support/OnceReady.h"
#include "support/ReadWatchTap.h"
#include "support/RulesFixture.h"
#include "support/SampleDriver.h"
#include "support/SampleDriverStart.h"
#include "support/StepChecks.h"
#include "support/TestDeadline.h"
#include "support/WaitSteps.h"
#include "widgets/CellGrid.h"
#include "widgets/StatusBar.h"
#include "widgets/TabControl.h"
#include "wizards/frmConfigureWizard.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTextDocument>
#include <QTime>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

namespace {

class WatchGrid : public CommsLine {
protected:
    WatchGrid() {
        AddKeyTexts({"DS4", "DS6", "DS8", "DS10", "DS12", "DS13", "EXG1", "EXG2", "EXG5", "MAIN1", "MAIN2",
                     "MAIN3", "MAIN4", "RR17", "EXIT1", "PV449", "PV450"});
        AddMainWindowKeyTexts();
        main = frmMain::Instance();
        main->mnuClear_Click();
    }
    ~WatchGrid() override {
        frmMain::Release();
        QCoreApplication::processEvents();
    }
    void Watch(const clsRecipe& item) { AddWatchRow(main->flxDeviceStatus, item); }
    // Parameters A and B on registers 10 and 20, which hold these values, both watched.
    void WatchAAndB(uint16_t valueA, uint16_t valueB) {
        clsRecipe& a = d.Parameter("A", 0);
        a.ParameterAddress = 10;
        clsRecipe& b = d.Parameter("B", 0);
        b.ParameterAddress = 20;
        device.SetRegister(10, valueA);
        device.SetRegister(20, valueB);
        Watch(a);
        Watch(b);
    }
    static QString T(const char* key) { return G.LanguageTexts.Item(QLatin1String(key)); }
    // Auto Update running at the 100 ms period.
    void AutoUpdateFast() {
        main->cboTimePeriod->clear();
        main->cboTimePeriod->addItems({"1 min", T("DS12")});
        QTest::mouseClick(main->cmdAutoUpdate, Qt::LeftButton);
        main->cboTimePeriod->setCurrentIndex(1);
        QTest::mouseClick(main->cmdAutoUpdate, Qt::LeftButton);
        ASSERT_EQ(main->AutoUpdateState, frmMain::AutoUpdate::Running);
        ASSERT_EQ(main->tmrUpdate->interval(), 100);
    }
    // Runs the action once, in the first wait after the device has received that many frames
    // (the program's thread handles events only inside its waits).
    void InTheWaitAfter(size_t frames, std::function<void()> action) {
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [this, frames, action] {
            if (device.Frames().size() < frames) return;
            poll.stop();
            poll.disconnect();
            action();
        });
        poll.start();
    }
    // The fixture driver loaded as Go loads it, and the window shown on the expert view's watch
    // tab (the tab change builds the tree afresh).
    void OpenFixtureDriver() {
        FixtureDriver::Build(app.Path());
        G.LanguageName = "English";
        G.DeviceName = FixtureDriver::DeviceName;
        NewDriverCollections();
        ASSERT_TRUE(FillCollections(FixtureDriver::DriverName));
        main->show();
        main->SSTabMain->SetTab(frmMain::PageExpert);
        main->SSTabExpertView->SetTab(1);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
        ASSERT_GT(main->trvExpert->topLevelItemCount(), 0);
    }
    size_t Count(const QString& text) {
        size_t n = 0;
        for (const LogLine& line : LogLines()) n += line.Text.contains(text) ? 1 : 0;
        return n;
    }

    RulesFixture d;
    frmMain* main = nullptr;
    QTimer poll;
};

// Auto Update runs at 100 ms while Update waits on a silent first reply: the ticks inside the
// waits start nothing, and a row removed meanwhile is not read; the next row is.
TEST_F(WatchGrid, ATickAndARemoveDuringAWaitStartAndReadNothing) {
    device.SetPacing(true);
    clsRecipe& a = d.Parameter("A", 0);
    a.ParameterAddress = 10;
    clsRecipe& b = d.Parameter("B", 0);
    b.ParameterAddress = 20;
    clsRecipe& c = d.Parameter("C", 0);
    c.ParameterAddress = 30;
    c.ParameterUnits = "mm";
    for (uint16_t address : {10, 20, 30}) device.SetRegister(address, address / 10);
    Watch(a);
    Watch(b);
    Watch(c);
    auto silentOnce = TestDevice::Fault::Of(TestDevice::FaultKind::Silence);
    silentOnce.Times = 1;
    device.SetFault(10, silentOnce);
    AutoUpdateFast();
    int ticksWhileBusy = 0;
    QObject::connect(main->tmrUpdate, &QTimer::timeout, main,
                     [&] { ticksWhileBusy += main->DeviceBusy ? 1 : 0; });
    InTheWaitAfter(2, [&] {
        main->flxDeviceStatus->SetRow(3); // B
        QTest::mouseClick(main->cmdRemove, Qt::LeftButton);
    });
    QTest::mouseClick(main->cmdUpdate, Qt::LeftButton);
    QTest::mouseClick(main->cmdAutoUpdate, Qt::LeftButton); // stops it
    EXPECT_EQ(main->AutoUpdateState, frmMain::AutoUpdate::Off);

    EXPECT_GE(ticksWhileBusy, 1);
    // After the ignored first request the reads are careful: each reply confirmed by a check.
    EXPECT_EQ(WithoutStepChecks(device),
              std::vector<QByteArray>(
                  {Request(1, 8, 0, 0), Request(1, 3, 10, 1), Request(1, 3, 10, 1), Request(1, 3, 30, 1)}));
    EXPECT_EQ(Count(T("MAIN3")), 1u); // one update
    ASSERT_EQ(main->flxDeviceStatus->Rows(), 4);
    EXPECT_EQ(main->flxDeviceStatus->TextMatrix(2, 2), "1");
    EXPECT_EQ(main->flxDeviceStatus->TextMatrix(3, 1), "C");
    EXPECT_EQ(main->flxDeviceStatus->TextMatrix(3, 2), "3mm");
    EXPECT_FALSE(main->DeviceBusy);
}

// The update's log names each row by the parameter's name, as the grid and the read's lines do.
// The device goes away after the first row (its adapter pulled out): the second row is not read,
// and the status label says, in place of the update's time, that the device went away.
TEST_F(WatchGrid, TheLogNamesTheRowsAndTheLabelADeviceThatWentAway) {
    AddKeyTexts({"PV421", "PV426"});
    clsRecipe& a = d.Parameter("Working_Setpoint", 0);
    a.ParameterAddress = 10;
    a.ParameterName = QStringLiteral("Working setpoint");
    clsRecipe& b = d.Parameter("Output_Power", 0);
    b.ParameterAddress = 20;
    b.ParameterName = QStringLiteral("Output power");
    device.SetRegister(10, 7);
    device.SetRegister(20, 8);
    Watch(a);
    Watch(b);
    const ExchangeListener previous = SetExchangeListener([&](const QString&, const QString&) {
        if (device.Frames().size() == 2) device.Unplug(); // the loop-back and the first row's read
    });
    QTest::mouseClick(main->cmdUpdate, Qt::LeftButton);
    SetExchangeListener(previous);

    EXPECT_EQ(device.Frames(), std::vector<QByteArray>({Request(1, 8, 0, 0), Request(1, 3, 10, 1)}));
    EXPECT_EQ(main->flxDeviceStatus->TextMatrix(2, 2), "7");
    EXPECT_EQ(main->flxDeviceStatus->TextMatrix(3, 2), "0");
    EXPECT_EQ(Count("[MAIN4]Working setpoint"), 1u);
    EXPECT_EQ(Count("[MAIN4]Output power"), 1u);
    EXPECT_EQ(Count("Working_Setpoint"), 0u);
    EXPECT_EQ(RedLines(), (std::vector<LogLine>{
                              {"[PV421]", LogColour::Red},
                              {"Parameter Not Read : Output power (the device went away)", LogColour::Red}}));
    EXPECT_EQ(main->lblCurrentStatus->text(), "[PV426]"); // in place of the time of the update
}

// Auto Update running, the device goes away after an update's first row and another comes back
// under its name at once: that update reads no further row, Auto Update stops (its button back to
// its first caption) and the label keeps the cause, so no later tick reads the device that came
// back; the next Update, pressed by the user, reads it.
TEST_F(WatchGrid, AnUpdateWhoseDeviceWentAwayStopsAutoUpdate) {
    AddKeyTexts({"PV421", "PV426"});
    // The watch in front of the user, where Auto Update's ticks read.
    main->show();
    main->SSTabMain->SetTab(frmMain::PageExpert);
    main->SSTabExpertView->SetTab(1);
    WatchAAndB(7, 8);
    const QString node = device.SlavePath();
    std::unique_ptr<TestDevice> back;
    const ExchangeListener previous = SetExchangeListener([&](const QString&, const QString&) {
        if (device.Frames().size() == 2 && !back) { // the loop-back and the first row's read
            device.UnplugAndFreeNode();
            back = std::make_unique<TestDevice>(1, TestDevice::Protocol::Modbus, node);
            back->SetRegister(10, 70);
            back->SetRegister(20, 80);
        }
    });
    AutoUpdateFast();
    EXPECT_TRUE(QTest::qWaitFor([&] { return back && !main->DeviceBusy; }, TestDeadline::MsLeft()));
    SetExchangeListener(previous);
    for (int i = 0; i < 30; ++i) QTest::qWait(10); // ticks that could still come

    EXPECT_EQ(main->AutoUpdateState, frmMain::AutoUpdate::Off);
    EXPECT_FALSE(main->tmrUpdate->isActive());
    EXPECT_EQ(main->cmdAutoUpdate->text(), T("DS4"));
    EXPECT_EQ(main->lblCurrentStatus->text(), "[PV426]");
    EXPECT_EQ(main->flxDeviceStatus->TextMatrix(2, 2), "7");
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->Frames().empty());

    QTest::mouseClick(main->cmdUpdate, Qt::LeftButton);
    EXPECT_EQ(main->flxDeviceStatus->TextMatrix(2, 2), "70");
    EXPECT_EQ(main->flxDeviceStatus->TextMatrix(3, 2), "80");
}

// Auto Update running on a line that never falls silent (another sender, a byte every 2 ms at 1200
// baud), in Italian with the program's own texts: nothing goes out, the loop-back test included, so
// the log does not say that it failed but that nothing was read; Auto Update stops and the label
// names the busy line.
TEST_F(WatchGrid, AnUpdateOnALineThatNeverFallsSilentStopsAutoUpdate) {
    G.LanguageTexts = {};
    UseLanguage(QStringLiteral("Italian"));
    Control()->SetSettings(QStringLiteral("1200,N,8,1"));
    G.CommBaudRate = 1200;
    main->show();
    main->SSTabMain->SetTab(frmMain::PageExpert);
    main->SSTabExpertView->SetTab(1);
    WatchAAndB(7, 8);
    {
        NoisyLine noise(device, std::chrono::microseconds(2000));
        AutoUpdateFast();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return main->AutoUpdateState == frmMain::AutoUpdate::Off && !main->DeviceBusy; },
            TestDeadline::MsLeft()));
        for (int i = 0; i < 30; ++i) QTest::qWait(10); // ticks that could still come
    }
    EXPECT_TRUE(device.Frames().empty());
    EXPECT_FALSE(main->tmrUpdate->isActive());
    EXPECT_EQ(main->lblCurrentStatus->text(), T("PV430"));
    const QString log = DiagnosticsLog()->toPlainText();
    EXPECT_TRUE(log.contains(T("PV446"))) << log.toStdString();
    EXPECT_FALSE(log.contains(T("RR17"))) << log.toStdString();
}

// Exit asked while an update waits (for the reply to the request the device ignores): the update
// reads every row, then the close runs, and no tick starts another update in between.
TEST_F(WatchGrid, AnExitDuringAWaitRunsWhenTheUpdateEnds) {
    WatchAAndB(1, 2);
    auto silentOnce = TestDevice::Fault::Of(TestDevice::FaultKind::Silence);
    silentOnce.Times = 1;
    device.SetFault(10, silentOnce);
    AutoUpdateFast();
    G.RecipeModified = false;
    MainState.ReturnToSelect = false;
    responder.AnswerMsgBox(vbYes); // the exit question
    QPointer<frmMain> window(main);
    bool closedEarly = false;
    bool duringRead = false;
    const ReadWatchTap tap;
    InTheWaitAfter(2, [&] {
        duringRead = tap.Reading();
        main->mnuExit->trigger();
        closedEarly = !frmMain::IsLoaded();
    });
    QTest::mouseClick(main->cmdUpdate, Qt::LeftButton);

    EXPECT_TRUE(duringRead);
    EXPECT_FALSE(closedEarly);
    // The close runs in its turn once the update has ended.
    EXPECT_TRUE(QTest::qWaitFor([] { return !frmMain::IsLoaded(); }, TestDeadline::MsLeft()));
    EXPECT_EQ(programEnds, 1);
    EXPECT_EQ(responder.MsgBoxPrompts(), QStringList({T("EXIT1")}));
    for (int i = 0; i < 30; ++i) QTest::qWait(10); // ticks that could still come
    // After the ignored first request the reads are careful: each reply confirmed by a check.
    EXPECT_EQ(WithoutStepChecks(device),
              std::vector<QByteArray>(
                  {Request(1, 8, 0, 0), Request(1, 3, 10, 1), Request(1, 3, 10, 1), Request(1, 3, 20, 1)}));
    EXPECT_EQ(Count(T("MAIN3")), 1u);
    main = nullptr; // released with the close
}

// Update pressed while the device is in use: another transfer holds it, the main window's single
// send waits on it, or an update of its own waits on it. Nothing more is read, no update starts
// afterwards, and the label says at once that the device is in use.
TEST_F(WatchGrid, UpdateWhileTheDeviceIsInUseSaysSoAndReadsNothing) {
    AddTableTexts({"BUSY1", "SBAR1", "SBAR3", "SBAR17", "SBAR31"});
    device.SetPacing(true);
    WatchAAndB(1, 2);
    const std::vector<QByteArray> update = {Request(1, 8, 0, 0), Request(1, 3, 10, 1), Request(1, 3, 20, 1)};
    struct Case {
        const char* Name;
        std::function<void()> Run;      // holds the device; Update is pressed in its wait
        std::vector<QByteArray> Frames; // the device gets these alone
        size_t PressAfter;              // frames
    };
    std::optional<DeviceTransfer> transfer;
    const Case cases[] = {
        {"AnotherTransfer",
         [&] {
             transfer.emplace();
             QTest::mouseClick(main->cmdUpdate, Qt::LeftButton);
             transfer.reset();
         },
         {},
         0},
        {"WorkOnlineSend",
         [this] {
             main->mnuWorkOnline->trigger();
             QTest::mouseClick(main->cmdSend, Qt::LeftButton);
             main->mnuWorkOnline->trigger();
         },
         {Request(1, 8, 0, 0)},
         1},
        {"AnUpdate", [this] { QTest::mouseClick(main->cmdUpdate, Qt::LeftButton); }, update, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        device.ClearFrames();
        DiagnosticsLog()->clear();
        main->lblCurrentStatus->clear();
        device.SetAnswerTimes({300});
        QString said;
        bool pressed = false;
        if (c.PressAfter > 0)
            InTheWaitAfter(c.PressAfter, [&] {
                QTest::mouseClick(main->cmdUpdate, Qt::LeftButton);
                said = main->lblCurrentStatus->text();
                pressed = true;
            });
        c.Run();
        if (c.PressAfter == 0) {
            said = main->lblCurrentStatus->text();
            pressed = true;
        }
        device.SetAnswerTimes({});
        QTest::qWait(200); // an update kept for later would start now

        ASSERT_TRUE(pressed);
        EXPECT_EQ(said, T("BUSY1"));
        EXPECT_EQ(device.Frames(), c.Frames);
        EXPECT_EQ(Count(T("MAIN3")), c.Frames == update ? 1u : 0u);
        EXPECT_FALSE(main->DeviceBusy);
    }
}

TEST_F(WatchGrid, AFailedLoopBackReadsNoRow) {
    clsRecipe& a = d.Parameter("A", 0);
    a.ParameterAddress = 10;
    device.SetRegister(10, 1);
    Watch(a);
    device.SetFault(0, TestDevice::Fault::Of(TestDevice::FaultKind::Silence)); // the echo's address
    QTest::mouseClick(main->cmdUpdate, Qt::LeftButton);
    EXPECT_EQ(main->lblCurrentStatus->text(), T("MAIN1"));
    ASSERT_FALSE(RedLines().empty());
    EXPECT_EQ(RedLines().back().Text, T("RR17"));
    for (const QByteArray& frame : device.Frames()) EXPECT_EQ(frame, Request(1, 8, 0, 0));
    EXPECT_EQ(Count(T("MAIN3")), 0u);
    EXPECT_FALSE(main->DeviceBusy);
}

// The popup opens on the right button only; Remove Parameter is enabled from 2 rows on and
// removes the selected row; Clear Grid leaves the header and one empty row.
TEST_F(WatchGrid, ThePopupRemovesAndClears) {
    clsRecipe& a = d.Parameter("A", 0);
    clsRecipe& b = d.Parameter("B", 0);
    main->show();
    main->SSTabMain->SetTab(frmMain::PageExpert);
    main->SSTabExpertView->SetTab(1); // empties the grid
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    Watch(a);
    Watch(b);
    CellGrid* grid = main->flxDeviceStatus;
    const QPoint cell = grid->visualRect(grid->model()->index(2, 1)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
    EXPECT_FALSE(main->mnuStatus->isVisible());
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, cell);
    ASSERT_TRUE(main->mnuStatus->isVisible());
    EXPECT_TRUE(main->mnuRemove->isEnabled());
    main->mnuStatus->close();
    grid->SetRow(3);
    main->mnuRemove->trigger();
    EXPECT_EQ(grid->Rows(), 3);
    EXPECT_EQ(grid->TextMatrix(2, 1), "A");
    main->mnuClear->trigger();
    EXPECT_EQ(grid->Rows(), 2);
    EXPECT_EQ(grid->TextMatrix(1, 1), "");
    grid->SetRows(1);
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_FALSE(main->mnuRemove->isEnabled());
    main->mnuStatus->close();
}

// Leaving the watch tab while Auto Update runs stops the timer and keeps caption and rows; any
// other tab change turns Auto Update off and empties the grid.
TEST_F(WatchGrid, TheTabChangeStopsOrClears) {
    OpenFixtureDriver();
    ASSERT_EQ(main->SSTabExpertView->Tab(), 1);
    const clsRecipe& item = Drivers().CurrentRecipe->Item(1);
    Watch(item);
    AutoUpdateFast();
    main->SSTabExpertView->SetTab(0);
    EXPECT_FALSE(main->tmrUpdate->isActive());
    EXPECT_EQ(main->cmdAutoUpdate->text(), T("DS10"));
    EXPECT_EQ(main->flxDeviceStatus->Rows(), 3);
    main->SSTabExpertView->SetTab(1);
    EXPECT_EQ(main->AutoUpdateState, frmMain::AutoUpdate::Off);
    EXPECT_EQ(main->cmdAutoUpdate->text(), T("DS4"));
    EXPECT_EQ(main->flxDeviceStatus->Rows(), 2);
    // Off, with rows: a change clears them too.
    Watch(item);
    main->SSTabExpertView->SetTab(0);
    EXPECT_EQ(main->flxDeviceStatus->Rows(), 2);
    EXPECT_FALSE(main->tmrUpdate->isActive());
}

TEST_F(WatchGrid, UpdateReadsEachRowByItsWordFlag) {
    QTest::mouseClick(main->cmdUpdate, Qt::LeftButton);
    EXPECT_EQ(responder.MsgBoxPrompts(), QStringList({T("DS13")}));
    clsRecipe& reg = d.Parameter("Temp", 0);
    reg.ParameterAddress = 40001;
    reg.ParameterUnits = "C";
    clsRecipe& bit = d.Parameter("Relay", 0);
    bit.ParameterAddress = 7;
    bit.Word = 0;
    bit.ParameterUnits = "NA";
    device.SetRegister(40001, 215);
    device.SetBit(7, true);
    Watch(reg);
    Watch(bit);
    Watch(reg); // twice: read twice
    G.RecipeModified = false;
    QTest::mouseClick(main->cmdUpdate, Qt::LeftButton);
    EXPECT_EQ(device.Frames(), std::vector<QByteArray>({Request(1, 8, 0, 0), Request(1, 3, 40001, 1),
                                                        Request(1, 2, 7, 1), Request(1, 3, 40001, 1)}));
    EXPECT_EQ(main->flxDeviceStatus->TextMatrix(2, 2), "215C");
    EXPECT_EQ(main->flxDeviceStatus->TextMatrix(3, 2), "1");
    EXPECT_FALSE(G.RecipeModified);
    EXPECT_TRUE(main->lblCurrentStatus->text().startsWith(T("MAIN2")));
    EXPECT_FALSE(main->DeviceBusy);

    // Remove the selected row; row 1 stays.
    main->flxDeviceStatus->SetRow(3);
    QTest::mouseClick(main->cmdRemove, Qt::LeftButton);
    EXPECT_EQ(main->flxDeviceStatus->Rows(), 4);
    main->flxDeviceStatus->SetRow(1);
    QTest::mouseClick(main->cmdRemove, Qt::LeftButton);
    EXPECT_EQ(main->flxDeviceStatus->Rows(), 4);
    main->mnuClear_Click();
    EXPECT_EQ(main->flxDeviceStatus->Rows(), 2);
    EXPECT_EQ(main->flxDeviceStatus->TextMatrix(0, 1), T("EXG5"));
}

TEST_F(WatchGrid, AutoUpdateCyclesOffChoosingRunning) {
    clsRecipe& reg = d.Parameter("Temp", 0);
    reg.ParameterAddress = 10;
    device.SetRegister(10, 1);
    Watch(reg);
    main->cboTimePeriod->clear(); // the periods as the window's load lists them
    main->cboTimePeriod->addItems({"1 min", T("DS12")});
    QTest::mouseClick(main->cmdAutoUpdate, Qt::LeftButton);
    EXPECT_EQ(main->AutoUpdateState, frmMain::AutoUpdate::Choosing);
    EXPECT_EQ(main->cmdAutoUpdate->text(), T("DS6"));
    EXPECT_EQ(main->cboTimePeriod->currentText(), "1 min");
    QTest::mouseClick(main->cmdAutoUpdate, Qt::LeftButton);
    EXPECT_EQ(main->AutoUpdateState, frmMain::AutoUpdate::Running);
    EXPECT_TRUE(main->tmrUpdate->isActive());
    EXPECT_EQ(main->tmrUpdate->interval(), 45000);
    QTest::mouseClick(main->cmdAutoUpdate, Qt::LeftButton);
    EXPECT_EQ(main->AutoUpdateState, frmMain::AutoUpdate::Off);
    EXPECT_FALSE(main->tmrUpdate->isActive());
    EXPECT_EQ(main->cmdAutoUpdate->text(), T("DS4"));
    QTest::mouseClick(main->cmdAutoUpdate, Qt::LeftButton);
    main->cboTimePeriod->setCurrentIndex(1);
    QTest::mouseClick(main->cmdAutoUpdate, Qt::LeftButton);
    EXPECT_EQ(main->tmrUpdate->interval(), 100);
    main->tmrUpdate->stop();
}

// A real double-click on the tree of the fixture driver: a parameter leaf joins the grid (twice
// when clicked twice), a category without children adds nothing, and on the parameter tab a
// double-click adds nothing.
TEST_F(WatchGrid, ADoubleClickAddsParameterLeavesOnTheWatchTabOnly) {
    OpenFixtureDriver();
    QTreeWidget* tree = main->trvExpert;
    const auto find = [tree](bool leaf) -> QTreeWidgetItem* {
        tree->expandAll();
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if (IsParameterLeaf(*it) == leaf && (*it)->childCount() == 0) return *it;
        return nullptr;
    };
    // Through the window, as the platform delivers a double-click (two presses in quick order).
    const auto doubleClick = [this, tree](QTreeWidgetItem* item) {
        tree->scrollToItem(item);
        const QPoint at = tree->viewport()->mapTo(main, tree->visualItemRect(item).center());
        QTest::mouseDClick(main->windowHandle(), Qt::LeftButton, {}, at);
        QTest::qWait(QApplication::doubleClickInterval() + 20); // the next press is a new click
    };
    QTreeWidgetItem* leaf = find(true);
    QTreeWidgetItem* empty = find(false);
    ASSERT_TRUE(leaf && empty);
    const QString name = leaf->text(0);
    CellGrid* grid = main->flxDeviceStatus;

    doubleClick(leaf);
    ASSERT_EQ(grid->Rows(), 3);
    EXPECT_EQ(grid->TextMatrix(2, 1), name);
    const clsRecipe* item = nullptr;
    for (const clsRecipe& r : *Drivers().CurrentRecipe)
        if (r.BaseParameterID == grid->TextMatrix(2, 3)) item = &r;
    ASSERT_TRUE(item);
    EXPECT_EQ(grid->TextMatrix(2, 0), QString::number(item->ParameterAddress));
    EXPECT_EQ(grid->TextMatrix(2, 2), WatchShownText(*item));
    EXPECT_EQ(grid->TextMatrix(2, 4), item->Word != 0 ? "True" : "False");
    doubleClick(leaf);
    EXPECT_EQ(grid->Rows(), 4);
    doubleClick(empty);
    EXPECT_EQ(grid->Rows(), 4);

    // The parameter tab's tree holds categories only, and a double-click there adds nothing.
    main->SSTabExpertView->SetTab(0); // empties the grid and builds the tree again
    EXPECT_EQ(grid->Rows(), 2);
    EXPECT_FALSE(find(true));
    Watch(*item);
    doubleClick(tree->topLevelItem(0));
    EXPECT_EQ(grid->Rows(), 3);
}

// ---- On the sample driver ------------------------------------------------------------------------

// The sample driver in English at the test device, which holds its defaults, on the expert
// view's watch tab, the window active so that the focus follows clicks.
class WatchGridOnSampleDriver : public CommsLine {
protected:
    WatchGridOnSampleDriver() {
        main = ShowMainOnSampleDriver(app.Path(), device);
        QTabBar* bar = main->SSTabExpertView->TabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
        EXPECT_EQ(main->SSTabExpertView->Tab(), 1);
    }
    ~WatchGridOnSampleDriver() override {
        if (frmConfigureWizard::IsLoaded()) frmConfigureWizard::Instance()->close();
        frmMain::Release();
        frmSelect::Release();
        QCoreApplication::processEvents();
    }
    static clsRecipe& Item(const QString& id) { return RecipeItem(id); }
    static QString T(const char* key) { return G.LanguageTexts.Item(QLatin1String(key)); }
    // Waits, as long as a busy machine needs, until done() holds.
    static bool Eventually(const std::function<bool()>& done) {
        for (int i = 0; i < 6000 && !done(); ++i) QTest::qWait(10);
        return done();
    }
    // The watch emptied by a click on its tab and given both setpoints, the device holding 250 and
    // 60 for them and silent to the first request for Setpoint 1; no frame seen yet.
    void WatchBothSetpointsTheFirstSilentOnce() {
        QTabBar* bar = main->SSTabExpertView->TabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
        ASSERT_EQ(main->SSTabExpertView->Tab(), 1);
        AddWatchRow(main->flxDeviceStatus, Item("Setpoint1"));
        AddWatchRow(main->flxDeviceStatus, Item("Setpoint2"));
        device.SetRegister(10, 250);
        device.SetRegister(11, 60);
        auto silentOnce = TestDevice::Fault::Of(TestDevice::FaultKind::Silence);
        silentOnce.Times = 1;
        device.SetFault(10, silentOnce);
        device.ClearFrames();
    }
    // The wizard page, and a double-click on the wizard of that name in its list.
    void OpenWizardFromItsPage(const QString& name) {
        main->mnuConWizard->trigger();
        QListWidget* list = main->lstWizards;
        const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        const QPoint at = list->viewport()->mapTo(main, list->visualItemRect(found[0]).center());
        QTest::mouseDClick(main->windowHandle(), Qt::LeftButton, {}, at);
    }

    // The parameter tab, the setpoints' category, and text typed into Setpoint 2's value with
    // Return, which commits it (and refills the grid).
    void TypeIntoSetpoint2(const QString& text) {
        QTabBar* bar = main->SSTabExpertView->TabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
        QTreeWidget* tree = main->trvExpert;
        tree->expandAll();
        QTreeWidgetItem* category = nullptr;
        for (QTreeWidgetItemIterator it(tree); *it && !category; ++it)
            if (ExpertNodeKey(*it) == "Control_Setpoints") category = *it;
        ASSERT_TRUE(category);
        tree->scrollToItem(category);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(category).center());
        CellGrid* grid = main->MSFlexExpertData;
        int row = -1;
        for (int r = 1; r < grid->Rows() && row < 0; ++r)
            if (grid->TextMatrix(r, 4) == "Setpoint2") row = r;
        ASSERT_GT(row, 0);
        grid->Sync();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(row, 1).center());
        ASSERT_TRUE(main->txtValue->isVisible());
        main->txtValue->selectAll();
        QTest::keyClicks(main->txtValue, text);
        QTest::keyClick(main->txtValue, Qt::Key_Return);
    }

    frmMain* main = nullptr;
    QTimer poll;
};

// The configuration wizard opened while the watch grid updates the setpoint it shows, with Auto
// Update running at its short period, or with an Update waiting on the device when the wizard is
// double-clicked (it opens once the update has ended). A new setpoint typed in the wizard stays
// while the wizard is open, however many ticks fall due, and afterwards: no read reaches the
// device meanwhile, the recipe send writes the typed value, and the watch goes on once the user
// is back on it.
TEST_F(WatchGridOnSampleDriver, WhatAWizardSetsIsNeverOverwrittenByTheWatch) {
    struct Case {
        const char* Name;
        bool AutoUpdate; // else one Update, the wizard double-clicked in its wait
    };
    const Case cases[] = {{"AutoUpdate", true}, {"UpdateWaiting", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        main->mnuClear_Click();
        device.SetRegister(10, 250);
        AddWatchRow(main->flxDeviceStatus, Item("Setpoint1"));
        device.ClearFrames();

        // The user's work in the wizard, once it shows: the setpoints screen, 300 typed into
        // Setpoint 1 and applied, then a while with the wizard open before Esc closes it.
        bool typed = false, closed = false;
        size_t framesWhileOpen = 0;
        int valueWhileOpen = 0;
        poll.disconnect();
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!frmConfigureWizard::IsLoaded() || !frmConfigureWizard::Instance()->isVisible()) return;
            poll.stop();
            frmConfigureWizard* w = frmConfigureWizard::Instance();
            w->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(w));
            for (int i = 0; i < 3; ++i) QTest::mouseClick(w->cmdNext, Qt::LeftButton);
            ASSERT_EQ(w->LabelId[1]->text(), "Setpoint1");
            QLineEdit* box = w->Text[1];
            QTest::mouseClick(box, Qt::LeftButton);
            box->selectAll();
            QTest::keyClicks(box, QStringLiteral("300"));
            QTest::keyClick(box, Qt::Key_Return);
            typed = Item("Setpoint1").Value == 300;
            const size_t before = device.Frames().size();
            QTest::qWait(2500); // ticks fall due meanwhile
            framesWhileOpen = device.Frames().size() - before;
            valueWhileOpen = int(Item("Setpoint1").Value);
            QTest::keyClick(box, Qt::Key_Escape);
            closed = true;
        });
        poll.start(10);

        if (c.AutoUpdate) {
            QTest::mouseClick(main->cmdAutoUpdate, Qt::LeftButton);
            main->cboTimePeriod->setCurrentIndex(1);
            QTest::mouseClick(main->cmdAutoUpdate, Qt::LeftButton);
            ASSERT_EQ(main->tmrUpdate->interval(), 100);
            ASSERT_TRUE(Eventually([] { return Item("Setpoint1").Value == 250; }));
            OpenWizardFromItsPage("Input and Control");
        } else {
            auto silentOnce = TestDevice::Fault::Of(TestDevice::FaultKind::Silence);
            silentOnce.Times = 1;
            device.SetFault(10, silentOnce);
            const double before = Item("Setpoint1").Value;
            ASSERT_NE(before, 250);
            QTimer wait;
            QObject::connect(&wait, &QTimer::timeout, [&] {
                if (device.Frames().size() < 2) return;
                wait.stop();
                OpenWizardFromItsPage("Input and Control");
            });
            wait.start(5);
            QTest::mouseClick(main->cmdUpdate, Qt::LeftButton);
            EXPECT_FALSE(wait.isActive());
            // The user went to the wizard page while the update read: what it read was not kept.
            EXPECT_EQ(Item("Setpoint1").Value, before);
        }
        ASSERT_TRUE(Eventually([&] { return closed && !frmConfigureWizard::IsLoaded(); }));
        EXPECT_TRUE(typed);
        EXPECT_EQ(framesWhileOpen, 0u);
        EXPECT_EQ(valueWhileOpen, 300);
        EXPECT_EQ(Item("Setpoint1").Value, 300);
        EXPECT_EQ(Item("Setpoint1").ScreenText, "300");
        EXPECT_TRUE(G.RecipeModified);
        // Nothing read the setpoint after the user typed it.
        const std::vector<QByteArray> frames = WithoutStepChecks(device);
        const auto readOfSetpoint = std::find(frames.begin(), frames.end(), Request(1, 3, 10, 1));
        if (c.AutoUpdate) {
            ASSERT_NE(readOfSetpoint, frames.end());
            EXPECT_EQ(std::count(frames.begin(), frames.end(), Request(1, 3, 10, 1)),
                      std::count(frames.begin(), frames.end(), Request(1, 8, 0, 0)));
        } else {
            // The silent request, then the retry (confirmed by a read of several registers, left out).
            EXPECT_EQ(frames, std::vector<QByteArray>(
                                  {Request(1, 8, 0, 0), Request(1, 3, 10, 1), Request(1, 3, 10, 1)}));
        }
        // Still on the wizard page: the ticks pass over; the recipe send writes the typed value.
        device.ClearFrames();
        auto progress = std::make_unique<FakeProgress>();
        SendDeviceRecipe(progress.get());
        const std::vector<QByteArray> sent = device.Frames();
        EXPECT_EQ(std::count(sent.begin(), sent.end(), Request(1, 6, 10, 300)), 1);
        EXPECT_EQ(std::count(sent.begin(), sent.end(), Request(1, 3, 10, 1)), 0);
        EXPECT_EQ(device.Register(10), 300);
        EXPECT_EQ(Item("Setpoint1").Value, 300);

        // Back on the watch, Auto Update reads again and shows the device's value.
        main->mnuExpertView->trigger();
        ASSERT_EQ(main->SSTabExpertView->Tab(), 1);
        if (c.AutoUpdate) {
            device.ClearFrames();
            device.SetRegister(10, 275);
            EXPECT_TRUE(
                Eventually([this] { return main->flxDeviceStatus->TextMatrix(2, 2).startsWith("275"); }));
            QTest::mouseClick(main->cmdAutoUpdate, Qt::LeftButton); // stops it
            ASSERT_EQ(main->AutoUpdateState, frmMain::AutoUpdate::Off);
            EXPECT_EQ(Item("Setpoint1").Value, 275);
        }
    }
}

// Setpoint 1 and 2 watched, the device ignoring the first request for Setpoint 1; while the
// update waits on it the user clicks the parameter tab and types a value into Setpoint 2. What
// the user set wins: the update keeps nothing it reads from then on and reads no further row, so
// the recipe and the parameter grid hold the typed value, the log says why the update stopped,
// and Send Recipe writes the typed value with every other parameter at the driver's default.
// With one Update, and with Auto Update running at its short period.
TEST_F(WatchGridOnSampleDriver, AnEditDuringAnUpdateIsNeverOverwrittenByIt) {
    struct Case {
        const char* Name;
        bool AutoUpdate;
        const char* Typed;
        int32_t Value;
    };
    const Case cases[] = {{"Update", false, "300", 300}, {"AutoUpdate", true, "400", 400}};
    CellGrid* grid = main->MSFlexExpertData;
    const auto rowOf = [grid](const QString& id) {
        for (int r = 1; r < grid->Rows(); ++r)
            if (grid->TextMatrix(r, 4) == id) return r;
        return -1;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NO_FATAL_FAILURE(WatchBothSetpointsTheFirstSilentOnce());
        const size_t logLines = LogLines().size();
        const double setpoint1 = Item("Setpoint1").Value;
        EXPECT_NE(setpoint1, 250);

        // The user's work, in the first wait after the first request for Setpoint 1.
        bool typed = false;
        QString shownWhenTyped;
        poll.disconnect();
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (device.Frames().size() < 2) return;
            poll.stop();
            ASSERT_NO_FATAL_FAILURE(TypeIntoSetpoint2(QString::fromLatin1(c.Typed)));
            typed = Item("Setpoint2").Value == c.Value;
            shownWhenTyped = grid->TextMatrix(rowOf("Setpoint2"), 2);
        });
        poll.start(5);
        if (c.AutoUpdate) {
            QTest::mouseClick(main->cmdAutoUpdate, Qt::LeftButton);
            main->cboTimePeriod->setCurrentIndex(1);
            QTest::mouseClick(main->cmdAutoUpdate, Qt::LeftButton);
            ASSERT_TRUE(Eventually([&] { return !poll.isActive() && !main->DeviceBusy; }));
        } else {
            QTest::mouseClick(main->cmdUpdate, Qt::LeftButton);
        }
        ASSERT_FALSE(poll.isActive());
        for (int i = 0; i < 30; ++i) QTest::qWait(10); // ticks that could still come
        EXPECT_TRUE(typed);
        EXPECT_EQ(main->SSTabExpertView->Tab(), 0);
        EXPECT_FALSE(main->tmrUpdate->isActive());

        // Setpoint 1's reply came after the user left: not kept; Setpoint 2 was not read at all. (The
        // loop-back before the update carries data of its own where the step is still in doubt from
        // the case before.)
        std::vector<QByteArray> reads = WithoutStepChecks(device);
        std::erase_if(reads, [](const QByteArray& f) { return f.size() > 1 && f[1] == 8; });
        EXPECT_EQ(reads, std::vector<QByteArray>({Request(1, 3, 10, 1), Request(1, 3, 10, 1)}));
        ASSERT_FALSE(device.Frames().empty());
        EXPECT_EQ(device.Frames().front()[1], 8); // the loop-back went first
        EXPECT_EQ(Item("Setpoint1").Value, setpoint1);
        EXPECT_EQ(Item("Setpoint2").Value, c.Value);
        EXPECT_EQ(Item("Setpoint2").ScreenText, QString::fromLatin1(c.Typed));
        EXPECT_EQ(shownWhenTyped, QString::fromLatin1(c.Typed) + " °C");
        EXPECT_EQ(grid->TextMatrix(rowOf("Setpoint2"), 2), shownWhenTyped);
        const std::vector<LogLine> lines = LogLines();
        ASSERT_GT(lines.size(), logLines);
        EXPECT_EQ(std::count_if(lines.begin() + std::ptrdiff_t(logLines), lines.end(),
                                [](const LogLine& l) { return l.Text == T("PV397"); }),
                  1);

        // The recipe send writes what the user typed, and the driver's defaults for the rest.
        device.ClearFrames();
        const MissedReplies missed; // a read confirmed while an answer is owed counts once
        auto progress = std::make_unique<FakeProgress>();
        SendDeviceRecipe(progress.get());
        EXPECT_EQ(LoggedAttempts(device.Frames(), missed, device.StepCheckFrames()),
                  SampleDriver::SendFrames({{"Setpoint2", c.Value}}));
        EXPECT_EQ(device.Register(11), c.Value);
        EXPECT_EQ(Item("Setpoint2").Value, c.Value);
    }
}

// A value that is not a number typed into the parameter grid with Return while an update waits
// on the device: its box does not open inside the wait (it would hold the update until closed),
// the status bar says that it waits, and it shows once the update has ended; the recipe keeps its
// value.
TEST_F(WatchGridOnSampleDriver, ABoxOfAnEditInAnUpdatesWaitShowsOnceTheUpdateHasEnded) {
    ASSERT_NO_FATAL_FAILURE(WatchBothSetpointsTheFirstSilentOnce());
    const double setpoint2 = Item("Setpoint2").Value;
    WaitSteps::OpenedInAWait inAWait;
    size_t boxesAtReturn = 0;
    QString statusAtReturn;
    bool typed = false;
    poll.disconnect();
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (device.Frames().size() < 2) return;
        poll.stop();
        const size_t before = responder.Records().size();
        TypeIntoSetpoint2(QStringLiteral("5-"));
        boxesAtReturn = responder.Records().size() - before;
        statusAtReturn = main->sbarMain->Panels(1).Text();
        typed = true;
    });
    poll.start(5);
    const size_t before = responder.Records().size();
    QTest::mouseClick(main->cmdUpdate, Qt::LeftButton);
    ASSERT_TRUE(typed);
    EXPECT_EQ(boxesAtReturn, 0u);
    EXPECT_EQ(statusAtReturn, T("BUSY2"));
    EXPECT_TRUE(Eventually([&] { return responder.Records().size() > before; }));
    EXPECT_EQ(inAWait.Seen.join(", ").toStdString(), "");
    EXPECT_EQ(responder.MsgBoxPrompts().mid(qsizetype(before)), QStringList{T("PV200") + " \"5-\""});
    EXPECT_EQ(Item("Setpoint2").Value, setpoint2);
}

// Each of the ways what the user does in an update's wait reaches the update, alone: an edit that
// enters the recipe with the watch still in front, the parameter tab clicked and the watch tab
// clicked again (the watch is in front once more when the reply comes). (No modal window can open
// over the watch inside the wait: it is closed before it shows.) Setpoint 1 and 2 watched, the device
// ignoring the first request for Setpoint 1; the user acts in the first wait after it. The update keeps
// nothing it reads from then on and reads no further row, and the log says why it stopped.
TEST_F(WatchGridOnSampleDriver, EachWayTheUserActsInAWaitStopsTheUpdateAlone) {
    enum class Act { Edit, TabAwayAndBack };
    const struct {
        const char* Name;
        Act What;
    } cases[] = {{"an edit", Act::Edit}, {"the tab away and back", Act::TabAwayAndBack}};
    QTabBar* bar = main->SSTabExpertView->TabBar();
    const double defaults[] = {Item("Setpoint1").Value, Item("Setpoint2").Value};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Item("Setpoint1").Value = defaults[0]; // as each case found them, whatever one before did
        Item("Setpoint2").Value = defaults[1];
        ASSERT_NO_FATAL_FAILURE(WatchBothSetpointsTheFirstSilentOnce());
        const size_t logLines = LogLines().size();
        const double setpoint1 = Item("Setpoint1").Value;
        const double setpoint2 = c.What == Act::Edit ? 300 : Item("Setpoint2").Value;
        ASSERT_NE(setpoint1, 250);
        ASSERT_NE(setpoint2, 60);

        bool acted = false;
        poll.disconnect();
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (device.Frames().size() < 2) return;
            poll.stop();
            switch (c.What) {
            case Act::Edit:
                ApplyParameterChange(QStringLiteral("Setpoint2"), QStringLiteral("300"),
                                     QStringLiteral("TEXT"));
                acted = Item("Setpoint2").Value == 300 && main->SSTabExpertView->Tab() == 1;
                break;
            case Act::TabAwayAndBack:
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
                acted = main->SSTabExpertView->Tab() == 1;
                break;
            }
        });
        poll.start(5);
        QTest::mouseClick(main->cmdUpdate, Qt::LeftButton);
        ASSERT_FALSE(poll.isActive());
        EXPECT_TRUE(acted);

        // Setpoint 1's reply came after the user acted: not kept; Setpoint 2 was not read at all.
        // (The loop-back carries data of its own while an answer of the case before may be owed.)
        std::vector<QByteArray> frames = device.Frames();
        std::vector<bool> checks = device.StepCheckFrames();
        ASSERT_FALSE(frames.empty());
        ASSERT_FALSE(checks.empty());
        EXPECT_EQ(frames.front().left(2), QByteArray::fromHex("0108"));
        frames.erase(frames.begin());
        checks.erase(checks.begin());
        EXPECT_EQ(WithoutStepChecks(frames, checks), std::vector<QByteArray>(2, Request(1, 3, 10, 1)));
        EXPECT_EQ(Item("Setpoint1").Value, setpoint1);
        EXPECT_EQ(Item("Setpoint2").Value, setpoint2);
        const std::vector<LogLine> lines = LogLines();
        ASSERT_GT(lines.size(), logLines);
        EXPECT_EQ(std::count_if(lines.begin() + std::ptrdiff_t(logLines), lines.end(),
                                [](const LogLine& l) { return l.Text == T("PV397"); }),
                  1);
    }
}

// The parameter tab clicked while an update waits on the device (one Update, or Auto Update at
// its short period): the parameter grid comes back empty with the columns and headers it has
// after a tab change at any other time, which are those a category shows (the value column in
// view while Show All is on).
TEST_F(WatchGridOnSampleDriver, ATabChangeDuringAnUpdateKeepsTheParameterColumns) {
    QTabBar* bar = main->SSTabExpertView->TabBar();
    CellGrid* grid = main->MSFlexExpertData;
    const auto columns = [grid] {
        QStringList shown;
        for (int c = 0; c < grid->Cols(); ++c)
            shown << QStringLiteral("%1:%2").arg(grid->TextMatrix(0, c)).arg(grid->ColWidth(c));
        return shown.join(QLatin1Char(' ')).toStdString();
    };
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    QCoreApplication::processEvents();
    const std::string usual = columns();
    ASSERT_GT(grid->ColWidth(2), 100);
    // The empty grid has the columns a category shows: with Show All on, the value column stands
    // in view beside the others.
    ASSERT_TRUE(main->mnuShowAll->isChecked());
    EXPECT_FALSE(grid->isColumnHidden(3));
    EXPECT_LE(grid->columnViewportPosition(3) + grid->columnWidth(3), grid->viewport()->width());
    // A top category that lists parameters, clicked.
    QTreeWidget* tree = main->trvExpert;
    QTreeWidgetItem* category = nullptr;
    for (int i = 0; i < tree->topLevelItemCount() && !category; ++i)
        for (const clsRecipe& item : *Drivers().CurrentRecipe)
            if (item.ExpertCategory == ExpertNodeKey(tree->topLevelItem(i))) category = tree->topLevelItem(i);
    ASSERT_TRUE(category);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(category).center());
    ASSERT_GT(grid->Rows(), 1);
    EXPECT_EQ(columns(), usual);
    for (const bool autoUpdate : {false, true}) {
        SCOPED_TRACE(autoUpdate ? "AutoUpdate" : "Update");
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
        AddWatchRow(main->flxDeviceStatus, Item("Setpoint1"));
        auto silentOnce = TestDevice::Fault::Of(TestDevice::FaultKind::Silence);
        silentOnce.Times = 1;
        device.SetFault(10, silentOnce);
        device.ClearFrames();
        ResetPortLayer(); // no answer owed from the pass before
        QTimer wait;
        QObject::connect(&wait, &QTimer::timeout, [&] {
            if (device.Frames().size() < 2) return;
            wait.stop();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
        });
        wait.start(5);
        if (autoUpdate) {
            QTest::mouseClick(main->cmdAutoUpdate, Qt::LeftButton);
            main->cboTimePeriod->setCurrentIndex(1);
            QTest::mouseClick(main->cmdAutoUpdate, Qt::LeftButton);
            ASSERT_TRUE(Eventually([&] { return !wait.isActive() && !main->DeviceBusy; }));
        } else {
            QTest::mouseClick(main->cmdUpdate, Qt::LeftButton);
        }
        ASSERT_FALSE(wait.isActive());
        QCoreApplication::processEvents();
        EXPECT_EQ(main->SSTabExpertView->Tab(), 0);
        EXPECT_FALSE(main->tmrUpdate->isActive());
        EXPECT_EQ(columns(), usual);
        EXPECT_EQ(grid->Rows(), 1);
        EXPECT_EQ(WithoutStepChecks(device),
                  std::vector<QByteArray>({Request(1, 8, 0, 0), Request(1, 3, 10, 1), Request(1, 3, 10, 1)}));
        if (autoUpdate) QTest::mouseClick(main->cmdAutoUpdate, Qt::LeftButton); // off again
    }
}

} // namespace

// A measured value (Setpoint 1's register moves on with every read) watched with Auto Update at
// its short period, its first read ignored by the device. While the careful time lasts no read of
// it is taken (the two requests of each get different values); once it has ended, 6.32 s after the
// ignored request, the updates show the device's value again, and every later one its new value.
TEST_F(WatchGridOnSampleDriver, ALiveValueIsShownAgainOnceTheCarefulTimeIsOver) {
    device.SetRegister(10, 100);
    device.SetLiveRegister(10, 1);
    AddWatchRow(main->flxDeviceStatus, Item("Setpoint1"));
    auto silentOnce = TestDevice::Fault::Of(TestDevice::FaultKind::Silence);
    silentOnce.Times = 1;
    device.SetFault(10, silentOnce);
    device.ClearFrames();
    QTest::mouseClick(main->cmdAutoUpdate, Qt::LeftButton);
    main->cboTimePeriod->setCurrentIndex(1);
    QTest::mouseClick(main->cmdAutoUpdate, Qt::LeftButton);
    ASSERT_EQ(main->tmrUpdate->interval(), 100);
    ASSERT_TRUE(Eventually([&] { return device.Frames().size() >= 2; }));
    ASSERT_EQ(device.Frames()[1], Request(1, 3, 10, 1)); // the ignored one, after the loop-back
    const auto ignoredAt = device.FrameTimes()[1];
    const auto over = ignoredAt + std::chrono::milliseconds(kAnswerOwedMs);
    ASSERT_TRUE(Eventually([&] { return std::chrono::steady_clock::now() >= over; }));
    // The first update that began after the careful time, and three after it: each shows the
    // value the device had at its read, higher than the one before. (Waited for by the clock: an
    // update held in its careful waits may take seconds.)
    const auto within = [](const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < until) QTest::qWait(10);
        return done();
    };
    double shown = Item("Setpoint1").Value;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(within([&] { return Item("Setpoint1").Value > shown; }));
        shown = Item("Setpoint1").Value;
        EXPECT_LE(shown, double(*device.Register(10)));
        EXPECT_TRUE(Eventually([&] {
            return main->flxDeviceStatus->TextMatrix(2, 2).startsWith(QString::number(int(shown)));
        })) << main->flxDeviceStatus->TextMatrix(2, 2).toStdString();
    }
    QTest::mouseClick(main->cmdAutoUpdate, Qt::LeftButton); // stops it
    ASSERT_EQ(main->AutoUpdateState, frmMain::AutoUpdate::Off);
}

namespace {

// The time of day in a label as the log's time stamps write it (the user's short time format,
// with seconds).
QTime LabelTime(const QString& text) {
    const QLocale locale = QLocale::system();
    QString format = locale.timeFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1Char('s'))) format.replace(QLatin1String("mm"), QLatin1String("mm:ss"));
    return locale.toTime(text, format);
}

} // namespace

// The label while an update runs and after it. Setpoint 2's register, which the device never
// answers, holds the update for seconds: all that time the label says that it is updating; then
// it gives the time the update ended (not the time it began) and that one row was not read. An
// update that reads every row gives the time alone.
TEST_F(WatchGridOnSampleDriver, TheLabelSaysAnUpdateRunsThenWhenItEndedAndWhatItDidNotRead) {
    AddWatchRow(main->flxDeviceStatus, Item("Setpoint1"));
    AddWatchRow(main->flxDeviceStatus, Item("Setpoint2"));
    device.SetRegister(10, 250);
    device.SetRegister(11, 60);
    device.SetFault(11, TestDevice::Fault::Of(TestDevice::FaultKind::Silence));
    device.ClearFrames();
    const auto seen = [&](const QByteArray& frame) {
        const std::vector<QByteArray> frames = device.Frames();
        return std::find(frames.begin(), frames.end(), frame) != frames.end();
    };
    // The label in the waits for the loop-back's echo and for the silent register's reply, and
    // the time of day in the latter.
    QStringList during;
    QTime late;
    OnceReady(
        main, [&] { return seen(Request(1, 8, 0, 0)); }, [&] { during << main->lblCurrentStatus->text(); });
    OnceReady(
        main, [&] { return seen(Request(1, 3, 11, 1)); },
        [&] {
            during << main->lblCurrentStatus->text();
            late = QTime::currentTime();
        });
    QTest::mouseClick(main->cmdUpdate, Qt::LeftButton);

    EXPECT_EQ(during.join(" | ").toStdString(), (T("PV449") + " | " + T("PV449")).toStdString());
    EXPECT_EQ(main->flxDeviceStatus->TextMatrix(2, 2), "250°C");
    const QString prefix = T("MAIN2");
    const QString suffix = QLatin1Char(' ') + T("PV450").arg(1);
    QString label = main->lblCurrentStatus->text();
    ASSERT_TRUE(label.startsWith(prefix) && label.endsWith(suffix)) << label.toStdString();
    const QTime ended = LabelTime(label.mid(prefix.size(), label.size() - prefix.size() - suffix.size()));
    ASSERT_TRUE(ended.isValid()) << label.toStdString();
    EXPECT_GE(ended, QTime(late.hour(), late.minute(), late.second())) << label.toStdString();

    device.ClearFaults();
    // The update just after the silent register's two misses in a row may refuse a row whose step
    // only a loop-back and the same request again could show (the line's step is in doubt until a
    // check names itself); the one after it reads every row.
    QTest::mouseClick(main->cmdUpdate, Qt::LeftButton);
    QTest::mouseClick(main->cmdUpdate, Qt::LeftButton);
    label = main->lblCurrentStatus->text();
    ASSERT_TRUE(label.startsWith(prefix)) << label.toStdString();
    EXPECT_TRUE(LabelTime(label.mid(prefix.size())).isValid()) << label.toStdString();
    EXPECT_EQ(main->flxDeviceStatus->TextMatrix(3, 2), "60°C");
}
