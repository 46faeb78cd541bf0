// The test-connection dialog against the simulated device: the pair of mode boxes, the loop-back
// and test-message runs with their log texts, the diagnostics-log lines, the address in
// hexadecimal, boxes that do not read, Test pressed while another transfer holds the device
// (nothing sent, then or later), and the mode changed during a run (the run keeps the mode of its
// press).
#include "comms/DeviceTransfer.h"
#include "comms/modFile.h"
#include "commsui/frmTestConnection.h"
#include "state/Globals.h"
#include "support/CommsLine.h"
#include "support/FramesSeen.h"
#include "support/KeyTexts.h"
#include "support/LanguageTable.h"
#include "support/OnceReady.h"
#include "support/ReadWatchTap.h"
#include "widgets/DeviceQueue.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace {

using Fault = TestDevice::Fault;
using FaultKind = TestDevice::FaultKind;

class TestConnection : public CommsLine {
protected:
    TestConnection() {
        AddKeyTexts({"TC1", "TC2", "TC3", "TC6", "TC7", "TC8", "ME15"});
        AddTableTexts({"PV335", "PV336", "PV337", "PV338", "PV455", "PV339", "PV340", "PV341", "PV342",
                       "PV352", "PV370", "PV371", "PV372"});
        dialog = frmTestConnection::Instance();
        dialog->show();
    }
    ~TestConnection() override { frmTestConnection::Unload(); }

    static void Tick(QCheckBox* box) {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    }
    void Type(int box, const char* text) {
        dialog->txtSendMessage[box]->clear();
        QTest::keyClicks(dialog->txtSendMessage[box], QString::fromLatin1(text));
    }
    // The message boxes after the address: function, register high and low, data high and low.
    void TypeMessage(std::initializer_list<const char*> texts) {
        int box = 1;
        for (const char* text : texts) Type(box++, text);
    }
    void SendMode() {
        Tick(dialog->chkSendMessage);
        ASSERT_TRUE(dialog->chkSendMessage->isChecked());
    }
    void Test() { QTest::mouseClick(dialog->cmdOperate, Qt::LeftButton); }

    frmTestConnection* dialog = nullptr;
};

TEST_F(TestConnection, TheTwoModeBoxesActAsAPair) {
    G.DeviceAddress = 10;
    EXPECT_EQ(dialog->windowTitle(), "[TC1]");
    EXPECT_EQ(dialog->lblDeviceDrivers->text(), "[ME15]");
    EXPECT_TRUE(dialog->chkConnection->isChecked());
    EXPECT_FALSE(dialog->chkSendMessage->isChecked());
    EXPECT_EQ(dialog->lblHelp->text(), "[TC7]");
    EXPECT_FALSE(dialog->txtSendMessage[0]->isVisible());

    Tick(dialog->chkSendMessage);
    EXPECT_FALSE(dialog->chkConnection->isChecked());
    EXPECT_EQ(dialog->lblHelp->text(), "[TC8]");
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(dialog->txtSendMessage[i]->isVisible());
        EXPECT_TRUE(dialog->Headings[i]->isVisible());
    }
    EXPECT_EQ(dialog->txtSendMessage[0]->text(), "A"); // the address in hexadecimal
    EXPECT_EQ(dialog->txtSendMessage[1]->text(), "08");

    Tick(dialog->chkSendMessage); // cleared: the other box takes over
    EXPECT_TRUE(dialog->chkConnection->isChecked());
    EXPECT_EQ(dialog->lblHelp->text(), "[TC7]");
    EXPECT_FALSE(dialog->txtSendMessage[0]->isVisible());

    Tick(dialog->chkConnection);
    EXPECT_TRUE(dialog->chkSendMessage->isChecked());
    EXPECT_FALSE(dialog->chkConnection->isChecked());
}

TEST_F(TestConnection, TheLoopBackModeReportsPassedOrFailedAndLeavesTheDiagnosticsLogAlone) {
    Test();
    EXPECT_EQ(dialog->LogText(), "Diagnostics Started\r\nModBus LoopBack Passed..");
    EXPECT_EQ(device.Frames(), std::vector<QByteArray>{Request(1, 8, 0, 0)});
    EXPECT_EQ(dialog->rtbTestLog->toPlainText(), "Diagnostics Started\nModBus LoopBack Passed..");

    device.SetFaultForAll(Fault::Of(FaultKind::Silence));
    Test();
    EXPECT_EQ(dialog->LogText(), "Diagnostics Started\r\nModBus LoopBack Failed..");
    EXPECT_TRUE(DiagnosticsLog()->toPlainText().trimmed().isEmpty());
}

// The device goes away while the run waits for its reply (the adapter pulled out): the test's log
// says how the run ended and, on a line of its own, that the device went away. In both modes.
TEST_F(TestConnection, ARunWhoseDeviceWentAwayNamesTheCause) {
    AddKeyTexts({"PV424"});
    const QString node = device.SlavePath();
    device.SetFaultForAll(Fault::Of(FaultKind::Silence));
    WhenFramesSeen(device, 1, [&] { device.UnplugAndFreeNode(); });
    Test();
    EXPECT_EQ(dialog->LogText(), "Diagnostics Started\r\nModBus LoopBack Failed..\r\n[PV424]\r\n");
    EXPECT_EQ(device.Frames(), std::vector<QByteArray>{Request(1, 8, 0, 0)});

    TestDevice back(1, TestDevice::Protocol::Modbus, node);
    back.SetFaultForAll(Fault::Of(FaultKind::Silence));
    WhenFramesSeen(back, 1, [&] { back.Unplug(); });
    SendMode();
    TypeMessage({"3", "00", "64", "00", "01"});
    Test();
    EXPECT_TRUE(dialog->LogText().endsWith("\r\n\r\n[PV424]\r\n")) << dialog->LogText().toStdString();
    EXPECT_EQ(back.Frames(), std::vector<QByteArray>{Request(1, 3, 100, 1)});
    // The diagnostics log does not call the send completed.
    const std::vector<LogLine> lines = LogLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().Text.startsWith("Test message send operation failed: "))
        << lines.back().Text.toStdString();
    EXPECT_EQ(lines.back().Colour, LogColour::Red);
}

TEST_F(TestConnection, ATestMessageListsTheReplyAndWritesTwoDiagnosticsLines) {
    SendMode();
    Test();
    EXPECT_EQ(dialog->LogText(),
              "Diagnostics Started\r\n\r\nSending Test String..\r\n1,08,00,00,00,00\r\n\r\n"
              "Response Received \r\n01,08,00,00,00,00,E0,0B\r\n");
    EXPECT_EQ(device.Frames(), std::vector<QByteArray>{Request(1, 8, 0, 0)});
    const std::vector<LogLine> lines = LogLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], Blue("Sending Test Message"));
    EXPECT_EQ(lines.back(), Blue("Test message send operation completed"));
}

TEST_F(TestConnection, ADeviceThatDoesNotAnswerIsReported) {
    device.SetFaultForAll(Fault::Of(FaultKind::Silence));
    SendMode();
    Test();
    EXPECT_EQ(
        dialog->LogText(),
        "Diagnostics Started\r\n\r\nSending Test String..\r\n1,08,00,00,00,00\r\nDevice Not Responding\r\n");
}

TEST_F(TestConnection, TheAddressBoxIsHexadecimalAndBecomesTheDeviceAddress) {
    G.DeviceAddress = 10;
    device.SetAddress(10);
    SendMode();
    Test();
    EXPECT_EQ(G.DeviceAddress, 10);
    EXPECT_EQ(device.Frames(), std::vector<QByteArray>{Request(10, 8, 0, 0)});

    device.ClearFrames();
    Type(0, "FF");
    Type(1, "3");
    Type(2, "1");
    Type(3, "2");
    Type(4, "");
    Type(5, "");
    Test();
    EXPECT_EQ(G.DeviceAddress, 255);
    // AH 1 and AL 2 make register 12 hex; empty data boxes send 0 (twice: nobody answers 255).
    ASSERT_FALSE(device.Frames().empty());
    EXPECT_EQ(device.Frames().front(), Request(255, 3, 0x12, 0));
    EXPECT_TRUE(dialog->LogText().contains(QStringLiteral("\r\nFF,3,1,2,,\r\n")));
}

TEST_F(TestConnection, RegistersFrom8000HexGoOutAsTyped) {
    SendMode();
    TypeMessage({"3", "80", "01", "00", "01"});
    Test();
    EXPECT_EQ(device.Frames(), std::vector<QByteArray>{Request(1, 3, 0x8001, 1)});
}

TEST_F(TestConnection, ABoxThatDoesNotReadStopsTheRunBeforeAnythingIsSent) {
    const struct {
        int box;
        const char* text;
        const char* named;
    } cases[] = {{0, "G1", "Box A"},
                 {0, "", "Box A"},
                 {1, "1A", "Box F"},
                 {2, "Z", "Box AH or AL"},
                 {5, "x", "Box DH or DL"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        G.DeviceAddress = 7;
        DiagnosticsLog()->clear();
        frmTestConnection::Unload();
        dialog = frmTestConnection::Instance();
        SendMode();
        Type(c.box, c.text);
        Test();
        EXPECT_TRUE(device.Frames().empty());
        EXPECT_EQ(G.DeviceAddress, 7);
        EXPECT_TRUE(dialog->LogText().startsWith(QStringLiteral("Diagnostics Started\r\n")));
        EXPECT_TRUE(dialog->LogText().contains(QLatin1String(c.named))) << dialog->LogText().toStdString();
        EXPECT_TRUE(DiagnosticsLog()->toPlainText().trimmed().isEmpty());
    }
}

TEST_F(TestConnection, TestIsOffWhileARunIsUnderWay) {
    bool offDuringRun = false;
    SendMode();
    auto* poll = new QTimer(dialog);
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
        if (device.Frames().empty()) return;
        poll->stop();
        offDuringRun = !dialog->cmdOperate->isEnabled();
    });
    poll->start(1);
    Test();
    EXPECT_TRUE(offDuringRun);
    EXPECT_TRUE(dialog->cmdOperate->isEnabled());
}

// Test pressed again while the run waits for the device's echo: the press comes while the run holds
// the device, so it is passed over at once; it is not kept and acted on once the run has ended.
// The press is posted when the program's read of the echo begins, as a window system hands over a
// click made during that wait.
TEST_F(TestConnection, APressDuringTheRunsWaitForItsEchoStartsNoSecondRun) {
    device.SetPacing(true);
    device.SetAnswerTimes({500});
    struct ClickCounter : QObject {
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::MouseButtonPress)
                presses.push_back(!static_cast<QWidget*>(watched)->isEnabled());
            return false;
        }
        std::vector<bool> presses; // each press, and whether Test was off when it came
    } counter;
    dialog->cmdOperate->installEventFilter(&counter);
    bool posted = false;
    const ReadWatchTap tap([&](bool reading) {
        if (!reading || std::exchange(posted, true)) return;
        QPushButton* button = dialog->cmdOperate;
        const QPointF at(button->width() / 2.0, button->height() / 2.0);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(
                button, new QMouseEvent(type, at, button->mapToGlobal(at), Qt::LeftButton,
                                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                        Qt::NoModifier));
    });

    Test();
    QTest::qWait(200); // a press kept until the run ended would act now

    ASSERT_TRUE(posted);
    // Test's own press, then the one posted, taken during the run while Test was off.
    EXPECT_EQ(counter.presses, (std::vector<bool>{false, true}));
    EXPECT_EQ(device.Frames(), std::vector<QByteArray>{Request(1, 8, 0, 0)});
    EXPECT_EQ(dialog->LogText(), "Diagnostics Started\r\nModBus LoopBack Passed..");
    EXPECT_TRUE(dialog->cmdOperate->isEnabled());
}

// The dialog with the program's English texts.
class TestConnectionInEnglish : public TestConnection {
protected:
    TestConnectionInEnglish() {
        frmTestConnection::Unload();
        G.LanguageTexts.Clear();
        UseLanguage(QStringLiteral("English"));
        dialog = frmTestConnection::Instance();
        dialog->show();
    }
};

// Test pressed while another transfer holds the device, then the data box changed, then the
// device freed: nothing goes out, then or later (a kept press would send the changed message), and
// the dialog's log says so. A press once the device is free sends the message the boxes show then.
TEST_F(TestConnectionInEnglish, APressWhileTheDeviceIsInUseSendsNothing) {
    device.SetRegister(0x64, 0);
    SendMode();
    TypeMessage({"6", "00", "64", "00", "05"});

    std::optional<DeviceTransfer> transfer(std::in_place);
    Test();
    const QString busy = G.LanguageTexts.Item(QStringLiteral("BUSY3"));
    EXPECT_EQ(dialog->LogText(), busy + "\r\n");
    EXPECT_EQ(dialog->rtbTestLog->toPlainText(), busy + "\n");
    EXPECT_TRUE(dialog->cmdOperate->isEnabled());

    Type(5, "07");
    transfer.reset();
    EXPECT_TRUE(DeviceFree()); // nothing kept for later
    QTest::qWait(200);
    EXPECT_TRUE(device.Frames().empty());
    EXPECT_EQ(device.Register(0x64), 0);
    EXPECT_EQ(dialog->LogText(), busy + "\r\n");
    EXPECT_TRUE(DiagnosticsLog()->toPlainText().trimmed().isEmpty());

    Test();
    // The register read before the write (a line that shows no echo), then the write.
    EXPECT_EQ(device.Frames(), (std::vector<QByteArray>{Request(1, 3, 0x64, 1), Request(1, 6, 0x64, 7)}));
    EXPECT_EQ(device.Register(0x64), 7);
    const QString crc = QString::fromLatin1(Request(1, 6, 0x64, 7).right(2).toHex(',').toUpper());
    EXPECT_EQ(dialog->LogText(), "Diagnostics Started\r\n\r\nSending Test String..\r\n1,6,00,64,00,07\r\n\r\n"
                                 "Response Received \r\n01,06,00,64,00,07," +
                                     crc + "\r\n");
}

// Test pressed in loop-back mode on a device that takes 500 ms to answer, with a write typed in
// the message boxes beforehand; during the echo's wait the user ticks "send a test message". The
// run is the loop-back test pressed: the echo alone goes out, and the log tells only it. The
// tick stays, and the next press sends the message.
TEST_F(TestConnectionInEnglish, ARunKeepsTheModeOfItsPress) {
    device.SetRegister(0x64, 0);
    SendMode();
    TypeMessage({"6", "00", "64", "00", "05"});
    Tick(dialog->chkConnection);
    ASSERT_TRUE(dialog->chkConnection->isChecked());
    ASSERT_FALSE(dialog->chkSendMessage->isChecked());
    device.SetPacing(true);
    device.SetAnswerTimes({500});
    bool ticked = false;
    OnceReady(
        dialog, [&] { return !device.Frames().empty(); },
        [&] {
            Tick(dialog->chkSendMessage);
            ticked = dialog->chkSendMessage->isChecked();
        });
    Test();

    ASSERT_TRUE(ticked);
    EXPECT_EQ(device.Frames(), std::vector<QByteArray>{Request(1, 8, 0, 0)});
    EXPECT_EQ(device.Register(0x64), 0);
    EXPECT_EQ(dialog->LogText(), "Diagnostics Started\r\nModBus LoopBack Passed..");
    EXPECT_FALSE(DiagnosticsLog()->toPlainText().contains("Sending Test Message"));
    EXPECT_TRUE(dialog->cmdOperate->isEnabled());

    // The mode ticked during the run is the next run's. (Ticking it set the address box again.)
    ASSERT_TRUE(dialog->chkSendMessage->isChecked());
    EXPECT_EQ(dialog->txtSendMessage[0]->text(), "1");
    device.ClearFrames();
    Test();
    EXPECT_EQ(device.Frames(), (std::vector<QByteArray>{Request(1, 3, 0x64, 1), Request(1, 6, 0x64, 5)}));
    EXPECT_EQ(device.Register(0x64), 5);
}

} // namespace
