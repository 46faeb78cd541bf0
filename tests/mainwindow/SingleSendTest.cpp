// Work Online and the single send over the test device: the lamp and Send's state, register and
// coil frames, the outcome in panel 2 with a reply and with silence, a second press without a
// new click, a failed loop-back, a read-only parameter, an address above 32767, and a close
// asked while the send waits on the device; on the sample driver, a single send that leaves the
// recipe as it was, so that the next recipe send and a recipe file hold what the user sees, a
// list choice whose commit moves the clicked row (the clicked parameter is written, with the
// committed value), a parameter no longer shown (nothing written, also once it is shown again),
// the keys that move the highlight choosing the row Send writes, a press while the device is in
// use or Work Online is off (nothing sent, then or later), and a row clicked or a value edited
// while the send waits on the device (the send writes what was pressed; the next press writes the
// row clicked meanwhile).
#include "SampleDriverMain.h"
#include "app/frmSelect.h"
#include "comms/DeviceTransfer.h"
#include "comms/TransferProgress.h"
#include "comms/modFile.h"
#include "comms/modSendRecipe.h"
#include "comms/modStatusPanel.h"
#include "comms/modTportio.h"
#include "comms/modsendModBusStringn.h"
#include "mainwindow/ExpertView.h"
#include "mainwindow/MainWindowState.h"
#include "mainwindow/frmMain.h"
#include "model/modRecipeFile.h"
#include "platform/CommControl.h"
#include "platform/SerialDevice.h"
#include "rules/modBaseparam.h"
#include "rules/modRecalculatedValues.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "support/CommsLine.h"
#include "support/EventGaps.h"
#include "support/FakeProgress.h"
#include "support/FramesSeen.h"
#include "support/KeyTexts.h"
#include "support/LanguageTable.h"
#include "support/NoisyLine.h"
#include "support/OnceReady.h"
#include "support/PromptAnswers.h"
#include "support/RulesFixture.h"
#include "support/SampleDriver.h"
#include "support/SampleDriverStart.h"
#include "support/TestDeadline.h"
#include "widgets/CellGrid.h"
#include "widgets/Shapes.h"
#include "widgets/TabControl.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <utility>

namespace {

class SingleSend : public CommsLine {
protected:
    SingleSend() {
        AddKeyTexts({"SBAR1", "SBAR3", "SBAR13", "SBAR14", "SBAR17", "RR17", "EXIT1"});
        main = frmMain::Instance();
    }
    ~SingleSend() override {
        frmMain::Release();
        QCoreApplication::processEvents();
    }
    // A clicked grid row showing the parameter: address, value and identifier.
    void Click(const clsRecipe& item, const QString& value) {
        CellGrid* grid = main->MSFlexExpertData;
        grid->SetRows(2);
        grid->SetTextMatrix(1, 0, QString::number(item.ParameterAddress));
        grid->SetTextMatrix(1, 3, value);
        grid->SetTextMatrix(1, 4, item.BaseParameterID);
        main->SelectedRow = 1;
        main->PresentSendRow = 1;
        main->Expert->PresentSendID = item.BaseParameterID;
    }
    void Send() { QTest::mouseClick(main->cmdSend, Qt::LeftButton); }
    bool LogHas(const QString& text) { return DiagnosticsLog()->toPlainText().contains(text); }
    // The text of a key as the test's table holds it.
    static QString T(const char* key) { return G.LanguageTexts.Item(QLatin1String(key)); }

    RulesFixture d;
    frmMain* main = nullptr;
};

TEST_F(SingleSend, WorkOnlineTogglesTheLampAndSend) {
    EXPECT_FALSE(main->cmdSend->isEnabled());
    EXPECT_EQ(main->shpSendOnline->FillColor(), 0x0000FFu);
    main->mnuWorkOnline->trigger();
    EXPECT_TRUE(main->mnuWorkOnline->isChecked());
    EXPECT_TRUE(main->cmdSend->isEnabled());
    EXPECT_EQ(main->shpSendOnline->FillColor(), 0x00FF00u);
    EXPECT_EQ(StatusPanel(2), T("SBAR1") + ": " + T("SBAR3"));
    main->mnuWorkOnline->trigger();
    EXPECT_FALSE(main->mnuWorkOnline->isChecked());
    EXPECT_FALSE(main->cmdSend->isEnabled());
    EXPECT_EQ(main->shpSendOnline->FillColor(), 0x0000FFu);
    EXPECT_EQ(StatusPanel(2), T("SBAR1") + ": " + T("SBAR17"));
}

TEST_F(SingleSend, RegisterAndCoilFramesAndTheOutcome) {
    clsRecipe& reg = d.Parameter("Setpoint", 0);
    reg.ParameterAddress = 40001; // above 32767
    clsRecipe& bit = d.Parameter("Alarm", 0);
    bit.ParameterAddress = 12;
    bit.Word = 0;
    device.SetRegister(40001, 0);
    device.SetBit(12, false);
    main->mnuWorkOnline->trigger();

    Click(reg, "1234");
    Send();
    EXPECT_EQ(device.Register(40001), 1234);
    EXPECT_EQ(StatusPanel(2), T("SBAR1") + " : " + T("SBAR13"));
    Click(bit, " 1 ");
    Send();
    EXPECT_EQ(device.Bit(12), true);
    // Each send reads the register before its write: a line that shows no echo.
    EXPECT_EQ(device.Frames(), std::vector<QByteArray>({Request(1, 8, 0, 0), Request(1, 3, 40001, 1),
                                                        Request(1, 6, 40001, 1234), Request(1, 8, 0, 0),
                                                        Request(1, 2, 12, 1), Request(1, 5, 12, 0xFF00)}));
    EXPECT_EQ(main->PresentSendRow, 0);

    // A second press without a new click runs the loop-back test only.
    device.ClearFrames();
    DiagnosticsLog()->clear();
    Send();
    EXPECT_EQ(device.Frames(), std::vector<QByteArray>({Request(1, 8, 0, 0)}));
    EXPECT_FALSE(LogHas("STARTED"));

    // Silence at the address: "SBAR14", whatever the earlier sends got.
    device.SetFault(6, 40001, TestDevice::Fault::Of(TestDevice::FaultKind::Silence));
    Click(reg, "7");
    Send();
    EXPECT_EQ(StatusPanel(2), T("SBAR14"));
    EXPECT_TRUE(LogHas(" Single Parameter send Operation ENDED  "));
}

TEST_F(SingleSend, AReadOnlyParameterIsNotWritten) {
    clsRecipe& reg = d.Parameter("Locked", 0);
    reg.ParameterAddress = 300;
    reg.ReadOnly = -1;
    device.SetRegister(300, 5);
    main->mnuWorkOnline->trigger();
    Click(reg, "9");
    Send();
    EXPECT_EQ(device.Register(300), 5);
    EXPECT_EQ(StatusPanel(2), T("SBAR14"));
    ASSERT_FALSE(RedLines().empty());
    EXPECT_EQ(RedLines().back().Text, "Parameter Not Sent : Locked");
}

TEST_F(SingleSend, AFailedLoopBackIsReportedAndTheSendGoesOn) {
    clsRecipe& reg = d.Parameter("Setpoint", 0);
    reg.ParameterAddress = 200;
    device.SetRegister(200, 0);
    device.SetFault(0, TestDevice::Fault::Of(TestDevice::FaultKind::Silence)); // the echo's address
    main->mnuWorkOnline->trigger();
    Click(reg, "42");
    Send();
    EXPECT_TRUE(responder.MsgBoxPrompts().contains(T("RR17")));
    EXPECT_TRUE(LogHas(": Loop Back Failed... : SEND LOOPBACK"));
    EXPECT_EQ(device.Register(200), 42);
}

// The device goes away during the send (its adapter pulled out): while the loop-back waits for its
// echo, or between the loop-back and the write. One box tells the failure and names the cause, and
// nothing more goes out.
TEST_F(SingleSend, ABoxNamesADeviceThatWentAwayDuringTheSendOnce) {
    AddKeyTexts({"PV343", "PV421", "PV424"});
    clsRecipe& reg = d.Parameter("Setpoint", 0);
    reg.ParameterAddress = 200;
    reg.ParameterName = QStringLiteral("Setpoint 1");
    main->mnuWorkOnline->trigger();
    TestDevice* present = &device;
    std::unique_ptr<TestDevice> back; // a device back at the port for the next case
    for (const bool atLoopBack : {true, false}) {
        SCOPED_TRACE(atLoopBack ? "while the loop-back waits" : "before the write");
        const QString node = present->SlavePath();
        present->SetRegister(200, 0);
        responder.Clear();
        ResetPortLayer(); // no answer owed from the case before: its loop-back carries no data of its own
        bool gone = false;
        const auto pullOut = [&] {
            gone = true;
            present->UnplugAndFreeNode();
        };
        if (atLoopBack) {
            present->SetFault(0, TestDevice::Fault::Of(TestDevice::FaultKind::Silence)); // the echo's
            WhenFramesSeen(*present, 1, pullOut);
        }
        const ExchangeListener previous = SetExchangeListener([&](const QString&, const QString&) {
            if (!gone) pullOut();
        });
        Click(reg, "42");
        Send();
        SetExchangeListener(previous);

        ASSERT_TRUE(gone);
        EXPECT_EQ(present->Frames(), std::vector<QByteArray>{Request(1, 8, 0, 0)});
        EXPECT_EQ(present->Register(200), 0);
        EXPECT_EQ(responder.MsgBoxPrompts(),
                  QStringList{(atLoopBack ? T("RR17") : T("PV343") + " Setpoint 1") + "\r\n\r\n[PV424]"});
        // Status panel 2 names the device gone, not a silence of the device.
        EXPECT_EQ(StatusPanel(2), T("PV426"));
        back = std::make_unique<TestDevice>(1, TestDevice::Protocol::Modbus, node);
        present = back.get();
    }
}

// The line of a parameter the send could not write gives the true reason: a port another program
// holds when the write opens it, an adapter that sends back what the program sends (the loop-back
// already failed on its echo), and a device gone after the loop-back. The refused request itself
// has a "Not sent:" line, never a "Sent:" one.
TEST_F(SingleSend, AParameterNotWrittenIsLoggedWithTheTrueReason) {
    AddKeyTexts({"PV421", "PV422"});
    clsRecipe& reg = d.Parameter("Setpoint", 0);
    reg.ParameterAddress = 200;
    device.SetRegister(200, 0);
    main->mnuWorkOnline->trigger();
    std::unique_ptr<SerialDevice> holder;
    const struct {
        const char* name;
        std::function<void()> set;        // before the press
        std::function<void()> atTheWrite; // when the write's first attempt is about to open the port
        const char* reason;
    } cases[] = {
        {"port held elsewhere", [] {}, [&] { holder = SerialDevice::Open(device.SlavePath()); }, "PV339"},
        {"echoing adapter",
         [&] {
             // At 300 baud the echo comes long before the request has left the line.
             Control()->SetSettings(QStringLiteral("300,N,8,1"));
             G.CommBaudRate = 300;
             device.SetAdapterEcho(true);
         },
         [] {}, "PV442"},
        {"device gone", [] {}, [&] { device.Unplug(); }, "PV441"},
    };
    const QString request = FramePieces(Request(1, 6, 200, 42));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DiagnosticsLog()->clear();
        device.SetAdapterEcho(false);
        Control()->SetSettings(QStringLiteral("19200,N,8,1"));
        G.CommBaudRate = 19200;
        c.set();
        bool opened = false;
        const ExchangeListener previous = SetExchangeListener([&](const QString&, const QString&) {
            if (!std::exchange(opened, true)) c.atTheWrite();
        });
        Click(reg, "42");
        Send();
        SetExchangeListener(previous);
        holder.reset();

        EXPECT_TRUE(opened);
        ASSERT_FALSE(RedLines().empty());
        EXPECT_EQ(RedLines().back().Text, T("PV345") + QStringLiteral(" Setpoint (") +
                                              TextTableEnglish().value(QLatin1String(c.reason)) +
                                              QLatin1Char(')'));
        EXPECT_FALSE(LogHas(QStringLiteral("Sent:             ") + request));
        EXPECT_TRUE(LogHas(QStringLiteral("Not sent: ") + request + QStringLiteral(" (") +
                           TextTableEnglish().value(QLatin1String(c.reason)) + QLatin1Char(')')));
        EXPECT_EQ(device.Register(200), 0);
    }
}

// Send on a line that never falls silent (1200 baud, a byte every 2 ms from another sender), in
// Italian with the program's own texts: the window's events run all along, nothing goes into the
// noise, the box says that nothing was sent because the line is busy and names the noise as the
// cause (no loop-back test went out, so none is said to have failed), the write's lines in the log
// give it as the reason, and status panel 2 names the busy line, not a silent device.
TEST_F(SingleSend, ALineThatNeverFallsSilentKeepsTheWindowLiveAndNamesTheCause) {
    G.LanguageTexts = {};
    UseLanguage(QStringLiteral("Italian"));
    Control()->SetSettings(QStringLiteral("1200,N,8,1"));
    G.CommBaudRate = 1200;
    clsRecipe& reg = d.Parameter("Setpoint", 0);
    reg.ParameterAddress = 200;
    device.SetRegister(200, 0);
    main->mnuWorkOnline->trigger();
    Click(reg, "42");
    EventGaps gaps;
    {
        NoisyLine noise(device, std::chrono::microseconds(2000));
        gaps.Start();
        Send();
        gaps.Stop();
    }

    EXPECT_LT(gaps.LargestMs(), 1000);
    EXPECT_TRUE(device.Frames().empty());
    EXPECT_EQ(device.Register(200), 0);
    EXPECT_EQ(responder.MsgBoxPrompts(), QStringList{T("PV445") + "\r\n\r\n" + T("PV429")});
    EXPECT_FALSE(responder.MsgBoxPrompts().join('|').contains(T("RR17")));
    // The log too says that nothing was sent, in its own form, and speaks of no loop-back test.
    EXPECT_FALSE(LogHas(QStringLiteral("Loop Back Failed")));
    const std::vector<LogLine> red = RedLines();
    EXPECT_NE(
        std::find(red.begin(), red.end(), LogLine{QStringLiteral("<time>: ") + T("PV445"), LogColour::Red}),
        red.end())
        << DiagnosticsLog()->toPlainText().toStdString();
    const QString reason = T("PV428");
    EXPECT_TRUE(LogHas(T("PV443") + QLatin1Char(' ') + FramePieces(Request(1, 6, 200, 42)) +
                       QStringLiteral(" (") + reason + QLatin1Char(')')));
    ASSERT_FALSE(RedLines().empty());
    EXPECT_EQ(RedLines().back().Text, T("PV345") + QStringLiteral(" Setpoint (") + reason + QLatin1Char(')'));
    EXPECT_EQ(StatusPanel(2), T("PV430"));
}

// The close box pressed while the send waits on a silent first reply: the send goes on (its
// second try writes the value), and the close runs when it has ended.
TEST_F(SingleSend, ACloseDuringTheSendRunsWhenItEnds) {
    clsRecipe& reg = d.Parameter("Setpoint", 0);
    reg.ParameterAddress = 200;
    device.SetRegister(200, 0);
    auto silentOnce = TestDevice::Fault::Of(TestDevice::FaultKind::Silence);
    silentOnce.Times = 1;
    device.SetFault(6, 200, silentOnce);
    main->mnuWorkOnline->trigger();
    Click(reg, "42");
    G.RecipeModified = false;
    MainState.ReturnToSelect = false;
    responder.AnswerMsgBox(vbYes); // the exit question
    bool closedEarly = false;
    QTimer poll; // runs only inside the send's waits
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (device.Frames().size() < 3) return;
        poll.stop();
        main->close();
        closedEarly = !frmMain::IsLoaded();
    });
    poll.start(5);
    Send();

    EXPECT_FALSE(closedEarly);
    // The close runs in its turn once the send has ended.
    EXPECT_TRUE(QTest::qWaitFor([] { return !frmMain::IsLoaded(); }, TestDeadline::MsLeft()));
    EXPECT_EQ(device.Frames(), std::vector<QByteArray>({Request(1, 8, 0, 0), Request(1, 3, 200, 1),
                                                        Request(1, 6, 200, 42), Request(1, 6, 200, 42)}));
    EXPECT_EQ(device.Register(200), 42);
    EXPECT_TRUE(LogHas(" Single Parameter send Operation ENDED  "));
    EXPECT_FALSE(frmMain::IsLoaded());
    EXPECT_EQ(programEnds, 1);
    EXPECT_EQ(responder.MsgBoxPrompts(), QStringList({T("EXIT1")}));
    main = nullptr; // released with the close
}

// ---- On the sample driver ------------------------------------------------------------------------

// The sample driver in English at the test device, which holds its defaults, on Expert View with
// Work Online on.
class SingleSendOnSampleDriver : public CommsLine {
protected:
    SingleSendOnSampleDriver() {
        main = ShowMainOnSampleDriver(app.Path(), device);
        main->mnuWorkOnline->trigger();
    }
    ~SingleSendOnSampleDriver() override {
        frmMain::Release();
        frmSelect::Release();
        QCoreApplication::processEvents();
    }

    static clsRecipe& Item(const QString& id) { return RecipeItem(id); }
    // Clicks the category's node in the tree.
    void ClickNode(const QString& category) {
        QTreeWidget* tree = main->trvExpert;
        tree->expandAll();
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            if (ExpertNodeKey(*it) != category) continue;
            tree->scrollToItem(*it);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(*it).center());
            return;
        }
        FAIL() << "no category " << category.toStdString();
    }
    // Shows the category and clicks the parameter's row, as a user picks what to send.
    void ClickRow(const QString& category, const QString& id) {
        ClickNode(category);
        const int r = RowOf(id);
        ASSERT_GT(r, 0) << "no row " << id.toStdString();
        CellGrid* grid = main->MSFlexExpertData;
        grid->Sync();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(r, 1).center());
    }
    // Clicks the parameter's row of the grid as it stands, as a user does.
    void ClickShownRow(const QString& id) {
        const int r = RowOf(id);
        ASSERT_GT(r, 0) << "no row " << id.toStdString();
        CellGrid* grid = main->MSFlexExpertData;
        grid->Sync();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(r, 1).center());
    }
    // The grid row showing the parameter; -1 for none.
    int RowOf(const QString& id) {
        CellGrid* grid = main->MSFlexExpertData;
        for (int r = 1; r < grid->Rows(); ++r)
            if (grid->TextMatrix(r, 4) == id) return r;
        return -1;
    }
    // Picks the entry of the open list with the arrow keys, as a user does.
    void Choose(const QString& entry) {
        QComboBox* list = main->cboValue;
        ASSERT_TRUE(list->isVisible());
        ASSERT_EQ(QApplication::focusWidget(), list);
        const int to = list->findText(entry);
        ASSERT_GE(to, 0) << "no entry " << entry.toStdString();
        for (int i = 0; i < list->count() && list->currentIndex() != to; ++i)
            QTest::keyClick(list, list->currentIndex() < to ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_EQ(list->currentText(), entry);
    }
    // Clicks Send, as a user does: the button takes the focus from an open editor first.
    void PressSend() { QTest::mouseClick(main->cmdSend, Qt::LeftButton); }
    static QString T(const char* key) { return G.LanguageTexts.Item(QLatin1String(key)); }
    // The text the grid shows for the parameter (its row must be in the grid).
    QString GridText(const QString& id) {
        CellGrid* grid = main->MSFlexExpertData;
        for (int r = 1; r < grid->Rows(); ++r)
            if (grid->TextMatrix(r, 4) == id) return grid->TextMatrix(r, 2);
        return QStringLiteral("<no row>");
    }

    frmMain* main = nullptr;
    PromptAnswers answers;
};

// A check item sent as On, a value with one decimal and a list item: the single send writes the
// value shown, the recipe keeps the item as it was (a check item's 1, not the echo's 255; the
// decimal's "5.0", not the register's "50"), and the recipe send and a recipe file after it hold
// the same.
TEST_F(SingleSendOnSampleDriver, TheSendLeavesTheRecipeAsItWas) {
    struct Case {
        const char* Category;
        const char* Id;
        QByteArray Frame; // the single send's write; the recipe send writes the same
        const char* Shown;
    };
    const Case cases[] = {
        {"Input_Range", "CJC_Enable", Request(1, 5, 1, 0xFF00), "On"},
        {"Control_Tuning", "Proportional_Band", Request(1, 6, 22, 50), "5.0"},
        {"Control_Tuning", "Control_Mode", Request(1, 6, 20, 0), "PID"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Id);
        const QString id = QString::fromLatin1(c.Id);
        const clsRecipe before = Item(id);
        ASSERT_EQ(before.ScreenText, QString::fromUtf8(c.Shown));
        device.ClearFrames();
        ClickRow(QString::fromLatin1(c.Category), id);
        const QString gridBefore = GridText(id);
        PressSend();

        ASSERT_EQ(device.Frames().size(), 3u); // the loop-back, the register read, the write
        EXPECT_EQ(device.Frames()[2], c.Frame);
        EXPECT_EQ(StatusPanel(2), G.LanguageTexts.Item(QStringLiteral("SBAR1")) + " : " +
                                      G.LanguageTexts.Item(QStringLiteral("SBAR13")));
        const clsRecipe& after = Item(id);
        EXPECT_EQ(after.Value, before.Value);
        EXPECT_EQ(after.ScreenText, before.ScreenText);
        EXPECT_EQ(GridText(id), gridBefore);

        // The recipe send writes the parameter as the single send did.
        device.ClearFrames();
        DiagnosticsLog()->clear();
        auto progress = std::make_unique<FakeProgress>();
        SendDeviceRecipe(progress.get());
        EXPECT_TRUE(DiagnosticsLog()->toPlainText().contains(QStringLiteral("Failed : 0")));
        int written = 0;
        for (const QByteArray& f : device.Frames())
            if (f.mid(0, 4) == c.Frame.mid(0, 4)) {
                EXPECT_EQ(f, c.Frame);
                ++written;
            }
        EXPECT_EQ(written, 1);

        // A recipe file saved now reads back the same value and text.
        const QString file = app.Path() + QStringLiteral("/after-single-send.xml");
        RecipeFile::Write(file, *Drivers().CurrentRecipe, QString(), SampleDriver::DeviceName);
        const RecipeFile::Contents read = RecipeFile::ReadFile(file, *Drivers().CurrentRecipe);
        bool found = false;
        for (int32_t i = 1; i <= Drivers().CurrentRecipe->Count(); ++i) {
            if (Drivers().CurrentRecipe->Item(i).BaseParameterID != id) continue;
            const RecipeFile::Item& item = read.Items[size_t(i - 1)];
            ASSERT_EQ(item.State, RecipeFile::ItemState::Read);
            EXPECT_EQ(item.Fields.Value, before.Value);
            EXPECT_EQ(item.Fields.ScreenText, before.ScreenText);
            found = true;
        }
        EXPECT_TRUE(found);
    }
}

// A list choice whose rules show or hide rows above and below the clicked one (the clicked
// parameter's row moves, or the old row number lies past the grid's end): Send commits the list
// and writes the clicked parameter with its committed value, and nothing else.
TEST_F(SingleSendOnSampleDriver, TheSendWritesTheClickedListWithItsCommittedChoice) {
    struct Case {
        const char* Category;
        const char* Id;
        const char* Choice;
        uint16_t Address;
        uint16_t Value;
    };
    // In this order: each case starts from what the one before left.
    const Case cases[] = {
        // Self-tune above and the PID terms below go, the on/off hysteresis comes.
        {"Control_Tuning", "Control_Mode", "On/Off", 20, 1},
        {"Control_Tuning", "Control_Mode", "PID", 20, 0},
        // The latch above and the value and hysteresis below go: the grid keeps one row.
        {"Alarm_1", "Alarm1_Type", "Off", 40, 0},
        // The latch above and the value and hysteresis below come.
        {"Alarm_2", "Alarm2_Type", "Process high", 45, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Choice);
        const QString id = QString::fromLatin1(c.Id);
        const QString choice = QString::fromUtf8(c.Choice);
        ClickRow(QString::fromLatin1(c.Category), id);
        const int clickedRow = RowOf(id);
        Choose(choice);
        device.ClearFrames();
        DiagnosticsLog()->clear();
        PressSend();

        EXPECT_EQ(device.Frames(), std::vector<QByteArray>({Request(1, 8, 0, 0), Request(1, 3, c.Address, 1),
                                                            Request(1, 6, c.Address, c.Value)}));
        EXPECT_NE(RowOf(id), clickedRow) << "the commit left the row where it was";
        EXPECT_EQ(device.Register(c.Address), c.Value);
        EXPECT_EQ(StatusPanel(2), T("SBAR1") + " : " + T("SBAR13"));
        EXPECT_EQ(Item(id).Value, c.Value);
        EXPECT_EQ(Item(id).ScreenText, choice);
        EXPECT_EQ(GridText(id), choice);
        EXPECT_EQ(main->PresentSendRow, 0);
        EXPECT_FALSE(main->cboValue->isVisible());
        EXPECT_TRUE(RedLines().empty());
    }
}

// A refill that no longer shows the clicked parameter leaves nothing chosen, also once a later
// refill shows it again (the highlight then lies on whatever row the user has not chosen): Send
// writes nothing, the status says why, and the recipe keeps what was committed.
TEST_F(SingleSendOnSampleDriver, AParameterNoLongerShownIsNotSent) {
    struct Case {
        const char* Name;
        std::function<void()> Change; // after the click, before Send
        const char* Kept;             // the control mode the recipe holds after the press
        bool Shown;                   // the control mode's row is in the grid at the press
    };
    const Case cases[] = {
        // Another category shown.
        {"OtherCategory", [this] { ClickNode("Alarm_1"); }, "PID", false},
        // Another category shown, then the clicked one again.
        {"OtherCategoryAndBack",
         [this] {
             ClickNode("Alarm_1");
             EXPECT_EQ(main->PresentSendRow, 0);
             ClickNode("Control_Tuning");
         },
         "PID", true},
        // No category selected: the refill leaves the grid empty.
        {"NoCategory",
         [this] {
             main->trvExpert->clearSelection();
             ASSERT_EQ(main->MSFlexExpertData->Rows(), 1);
         },
         "PID", false},
        // The commit itself takes the row out (a driver rule that hides the control mode under
        // on/off control).
        {"CommitHidesIt",
         [this] {
             Drivers().DAT_LinkedRelationsRows->Add("99", 99, "Control_Mode", "NULL", 0, "Control_Mode", "=",
                                                    1, "PARAMETER", -1);
             Choose("On/Off");
         },
         "On/Off", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ClickRow("Control_Tuning", "Control_Mode");
        c.Change();
        device.ClearFrames();
        DiagnosticsLog()->clear();
        PressSend();

        EXPECT_EQ(RowOf("Control_Mode") > 0, c.Shown);
        EXPECT_EQ(device.Frames(), std::vector<QByteArray>({Request(1, 8, 0, 0)}));
        EXPECT_EQ(StatusPanel(2), T(c.Shown ? "SBAR31" : "SBAR30"));
        EXPECT_FALSE(DiagnosticsLog()->toPlainText().contains("STARTED"));
        EXPECT_EQ(Item("Control_Mode").ScreenText, QString::fromUtf8(c.Kept));
        EXPECT_EQ(main->PresentSendRow, 0);
    }
}

// The keys that move the highlight choose the row Send writes, as a click does, and open no
// editor: a click on Setpoint 1, Esc, then the keys; Send writes the parameter highlighted at the
// press, and a second press writes nothing. A key that leaves the highlight where it is (Home on
// the row just written) chooses that row again.
TEST_F(SingleSendOnSampleDriver, TheKeysChooseTheRowSendWrites) {
    struct Case {
        const char* Name;
        std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> Keys;
        std::function<int(int clicked, int last)> Row; // the row the keys lead to
    };
    const Case cases[] = {
        {"TwoDown", {{Qt::Key_Down, {}}, {Qt::Key_Down, {}}}, [](int clicked, int) { return clicked + 2; }},
        {"DownDownUp",
         {{Qt::Key_Down, {}}, {Qt::Key_Down, {}}, {Qt::Key_Up, {}}},
         [](int clicked, int) { return clicked + 1; }},
        {"PageDown", {{Qt::Key_PageDown, {}}}, [](int, int last) { return last; }},
        {"CtrlEnd", {{Qt::Key_End, Qt::ControlModifier}}, [](int, int last) { return last; }},
    };
    CellGrid* grid = main->MSFlexExpertData;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ClickRow("Control_Setpoints", "Setpoint1");
        ASSERT_TRUE(main->txtValue->isVisible());
        QTest::keyClick(main->txtValue, Qt::Key_Escape);
        ASSERT_EQ(QApplication::focusWidget(), grid);
        for (const auto& [key, modifiers] : c.Keys) QTest::keyClick(grid, key, modifiers);

        const int row = c.Row(RowOf("Setpoint1"), grid->Rows() - 1);
        ASSERT_EQ(grid->Row(), row);
        const QString id = grid->TextMatrix(row, 4);
        ASSERT_NE(id, "Setpoint1");
        for (QWidget* editor :
             std::initializer_list<QWidget*>{main->txtValue, main->cboValue, main->chkValue})
            EXPECT_FALSE(editor->isVisible()) << editor->objectName().toStdString();
        const clsRecipe& item = Item(id);
        ASSERT_EQ(item.ReadOnly, 0) << id.toStdString();
        const auto address = uint16_t(item.ParameterAddress);
        const auto value = uint16_t(int32_t(item.Value));
        const std::vector<QByteArray> written{Request(1, 8, 0, 0), Request(1, 3, address, 1),
                                              Request(1, 6, address, value)};
        device.SetRegister(address, uint16_t(value + 1));
        device.ClearFrames();
        PressSend();
        EXPECT_EQ(device.Frames(), written) << id.toStdString();
        EXPECT_EQ(device.Register(address), value);
        EXPECT_EQ(StatusPanel(2), T("SBAR1") + " : " + T("SBAR13"));

        // A second press: nothing chosen since the send.
        device.ClearFrames();
        PressSend();
        EXPECT_EQ(device.Frames(), std::vector<QByteArray>({Request(1, 8, 0, 0)}));
        EXPECT_EQ(StatusPanel(2), T("SBAR31"));

        // Home on the grid: the highlight stays on the row, and the row is chosen again.
        device.ClearFrames();
        QTest::keyClick(grid, Qt::Key_Home);
        EXPECT_EQ(grid->Row(), row);
        EXPECT_FALSE(main->txtValue->isVisible());
        PressSend();
        EXPECT_EQ(device.Frames(), written);
    }
}

// A check item ticked, then Send clicked so quickly (or on so busy a machine) that the button's
// release already waits when its press is handled. The press takes the focus from the box, whose
// commit must not let the waiting release run ahead of the press: the click would be lost, the
// button left drawn down and nothing sent. The send writes the ticked value, once.
TEST_F(SingleSendOnSampleDriver, AQuickClickOnSendWritesTheTickedBox) {
    ClickRow("Input_Range", "CJC_Enable");
    QCheckBox* box = main->chkValue;
    ASSERT_TRUE(box->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), box);
    ASSERT_TRUE(box->isChecked());
    ASSERT_EQ(device.Bit(1), true);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(7, box->height() / 2)); // on the box itself
    ASSERT_FALSE(box->isChecked());
    device.ClearFrames();
    DiagnosticsLog()->clear();

    QPushButton* send = main->cmdSend;
    const QPoint at = send->rect().center();
    QCoreApplication::postEvent(send, new QMouseEvent(QEvent::MouseButtonRelease, at, send->mapToGlobal(at),
                                                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    // Delivered as the window system delivers it: the press gives the button the focus.
    QTest::mousePress(send, Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();

    EXPECT_EQ(device.Frames(),
              std::vector<QByteArray>({Request(1, 8, 0, 0), Request(1, 2, 1, 1), Request(1, 5, 1, 0)}));
    EXPECT_EQ(device.Bit(1), false);
    EXPECT_FALSE(send->isDown());
    EXPECT_EQ(StatusPanel(2), T("SBAR1") + " : " + T("SBAR13"));
    EXPECT_EQ(Item("CJC_Enable").Value, 0);
    EXPECT_EQ(Item("CJC_Enable").ScreenText, "Off");
    EXPECT_EQ(GridText("CJC_Enable"), "Off");
    EXPECT_FALSE(box->isVisible());
}

// Send pressed on Setpoint 1 (100) of a device that takes 500 ms to answer; while the loop-back
// waits, the user clicks Setpoint 2, or edits Setpoint 1 to another value. The send writes what
// was pressed: Setpoint 1 = 100 at its address, whatever the user did meanwhile. The edit stays
// in the recipe, and the row clicked during the send stays chosen: the next press writes it.
TEST_F(SingleSendOnSampleDriver, TheSendWritesWhatWasPressedAndKeepsARowClickedDuringIt) {
    struct Case {
        const char* Name;
        std::function<void()> During; // in the loop-back's wait
        const char* Chosen;           // the parameter chosen after the send
    };
    // In this order: the edit comes last.
    const Case cases[] = {
        {"AnotherRowClicked", [this] { ClickShownRow("Setpoint2"); }, "Setpoint2"},
        {"TheValueEdited",
         [this] {
             ClickShownRow("Setpoint1");
             QLineEdit* editor = main->txtValue;
             ASSERT_TRUE(editor->isVisible());
             editor->selectAll();
             QTest::keyClicks(editor, "120");
             QTest::keyClick(editor, Qt::Key_Tab); // the focus moves on: the edit commits
             ASSERT_FALSE(editor->isVisible());
         },
         "Setpoint1"},
    };
    device.SetPacing(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ClickRow("Control_Setpoints", "Setpoint1");
        ASSERT_EQ(Item("Setpoint1").Value, 100);
        ASSERT_EQ(Item("Setpoint2").Value, 50);
        device.SetAnswerTimes({500});
        device.ClearFrames();
        bool acted = false;
        OnceReady(
            main, [&] { return device.Frames().size() >= 1; },
            [&] {
                c.During();
                acted = true;
            });
        PressSend();

        ASSERT_TRUE(acted);
        EXPECT_EQ(device.Frames(), std::vector<QByteArray>(
                                       {Request(1, 8, 0, 0), Request(1, 3, 10, 1), Request(1, 6, 10, 100)}));
        EXPECT_EQ(device.Register(10), 100);
        EXPECT_EQ(StatusPanel(2), T("SBAR1") + " : " + T("SBAR13"));
        // The row clicked during the send is chosen now, and the recipe holds what the user set.
        const QString chosen = QString::fromLatin1(c.Chosen);
        EXPECT_EQ(main->PresentSendRow, RowOf(chosen));
        EXPECT_EQ(main->Expert->PresentSendID, chosen);
        EXPECT_EQ(Item("Setpoint2").Value, 50);
        const auto kept = uint16_t(Item(chosen).Value);
        if (chosen == "Setpoint1") {
            EXPECT_NE(kept, 100);
        }

        device.SetAnswerTimes({});
        device.ClearFrames();
        PressSend();
        const uint16_t address = chosen == "Setpoint1" ? 10 : 11;
        EXPECT_EQ(device.Frames(), std::vector<QByteArray>({Request(1, 8, 0, 0), Request(1, 3, address, 1),
                                                            Request(1, 6, address, kept)}));
        EXPECT_EQ(device.Register(address), kept);
        EXPECT_EQ(main->PresentSendRow, 0);
    }
}

// Send with no parameter chosen (none clicked since the last send, or since the tab changed): the
// loop-back runs as before, nothing is written, and the status says that no parameter is chosen.
TEST_F(SingleSendOnSampleDriver, ASendWithNoParameterChosenSaysSo) {
    ClickRow("Control_Tuning", "Proportional_Band");
    PressSend();
    ASSERT_EQ(device.Frames(),
              std::vector<QByteArray>({Request(1, 8, 0, 0), Request(1, 3, 22, 1), Request(1, 6, 22, 50)}));
    ASSERT_EQ(StatusPanel(2), T("SBAR1") + " : " + T("SBAR13"));
    struct Case {
        const char* Name;
        std::function<void()> Before;
    };
    const Case cases[] = {
        {"AfterASend", [] {}},
        {"AfterATabChange",
         [this] {
             QTabBar* bar = main->SSTabExpertView->TabBar();
             QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
             QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
             ASSERT_EQ(main->SSTabExpertView->Tab(), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Before();
        device.ClearFrames();
        DiagnosticsLog()->clear();
        PressSend();
        EXPECT_EQ(device.Frames(), std::vector<QByteArray>({Request(1, 8, 0, 0)}));
        EXPECT_EQ(StatusPanel(2), T("SBAR31"));
        EXPECT_FALSE(DiagnosticsLog()->toPlainText().contains("STARTED"));
        EXPECT_EQ(Item("Proportional_Band").ScreenText, "5.0");
    }
}

// Send pressed while the device is in use (another transfer, the main window's own device work)
// or after Work Online was switched off: the press sends nothing, then or later. The click
// stays: a press once the device is free (Work Online on) writes the clicked parameter.
TEST_F(SingleSendOnSampleDriver, APressWhileTheDeviceIsInUseSendsNothing) {
    struct Case {
        const char* Name;
        std::function<void()> Hold, Free;
    };
    std::optional<DeviceTransfer> transfer;
    const Case cases[] = {
        {"AnotherTransfer", [&] { transfer.emplace(); }, [&] { transfer.reset(); }},
        {"DeviceBusy", [this] { main->DeviceBusy = true; }, [this] { main->DeviceBusy = false; }},
        {"WorkOnlineOff", [this] { main->mnuWorkOnline->trigger(); },
         [this] { main->mnuWorkOnline->trigger(); }},
    };
    uint16_t value = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        value = value == 0 ? 1 : 0;
        ClickRow("Control_Tuning", "Control_Mode");
        Choose(value == 1 ? "On/Off" : "PID");
        device.ClearFrames();
        SetStatusPanel(2, QString());
        c.Hold();
        const bool workOnline = main->mnuWorkOnline->isChecked();
        PressSend();
        EXPECT_TRUE(device.Frames().empty());
        EXPECT_EQ(StatusPanel(2), workOnline ? T("BUSY3") : T("SBAR1") + ": " + T("SBAR17"));
        // The press commits the list all the same (a disabled Send takes no focus).
        if (workOnline) {
            EXPECT_EQ(Item("Control_Mode").Value, value);
        }
        c.Free();
        QTest::qWait(300);
        EXPECT_TRUE(device.Frames().empty());

        PressSend();
        EXPECT_EQ(device.Frames(), std::vector<QByteArray>({Request(1, 8, 0, 0), Request(1, 3, 20, 1),
                                                            Request(1, 6, 20, value)}));
        EXPECT_EQ(StatusPanel(2), T("SBAR1") + " : " + T("SBAR13"));
    }
}

} // namespace
