// The hidden port window: its port scans, its receive and line-event handling, the test command
// and its unload; and the serial-port control it holds.
#include "comms/Delay.h"
#include "comms/PortOwner.h"
#include "comms/modStatusPanel.h"
#include "comms/modTportio.h"
#include "commsui/frmTarkel.h"
#include "core/modErrorHandling.h"
#include "platform/CommControl.h"
#include "platform/SerialDevice.h"
#include "state/Globals.h"
#include "support/CommsLine.h"

#include <QLabel>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

class PortWindow : public CommsLine {
protected:
    // The window loaded over the line's port owner, the control closed as the line left it.
    void SetUp() override {
        frmTarkel::Instance();
        Control()->SetPortOpen(false);
        ClearReceived();
    }
    // Unloads the window (its unload ends the program, caught here) so the next use loads it anew.
    void Reload() {
        const int ends = programEnds;
        ASSERT_TRUE(frmTarkel::Unload());
        EXPECT_EQ(programEnds, ends + 1);
        AddCommsTexts();
    }
    void NoPortsBut(int keep) {
        for (int n = 1; n <= 16; ++n)
            if (n != keep) NoPortAt(n);
    }
};

} // namespace

TEST_F(PortWindow, ScansFindTheFirstPortThatOpens) {
    // No port at all: the load scan tries COM1..COM4, FindCommPort COM1..COM16.
    NoPortsBut(0);
    Reload();
    frmTarkel::Instance();
    EXPECT_EQ(G.CommPortNumber, 5);
    FindCommPort();
    EXPECT_EQ(G.CommPortNumber, 17);
    EXPECT_FALSE(Control()->PortOpen());
    EXPECT_TRUE(PortOwner::Instance()->NoPortFound()); // 16 is only the last number tried
    EXPECT_TRUE(responder.Records().empty());

    // Only COM7: the load scan opens nothing, FindCommPort opens COM7.
    device.LinkAsPort(7);
    Reload();
    frmTarkel::Instance();
    EXPECT_EQ(G.CommPortNumber, 5);
    FindCommPort();
    EXPECT_EQ(G.CommPortNumber, 7);
    EXPECT_TRUE(Control()->PortOpen());
    EXPECT_EQ(Control()->CommPort(), 7);
    EXPECT_FALSE(PortOwner::Instance()->NoPortFound());

    // COM1 held by another program, COM2 free.
    Control()->SetPortOpen(false);
    device.LinkAsPort(1);
    TestDevice second;
    second.LinkAsPort(2);
    auto holder = SerialDevice::Open(device.SlavePath());
    ASSERT_TRUE(holder);
    FindCommPort();
    EXPECT_EQ(G.CommPortNumber, 2);
    EXPECT_EQ(Control()->CommPort(), 2);
    EXPECT_TRUE(responder.Records().empty());
}

TEST_F(PortWindow, ControlHoldsItsPortExclusivelyAndSetsTheLine) {
    Control()->SetPortOpen(true);
    EXPECT_FALSE(OpenPort(QStringLiteral("Com1:"), QStringLiteral("19200,N,8,1")));
    EXPECT_THROW(Control()->SetPortOpen(true), AppError);
    EXPECT_THROW(Control()->SetCommPort(2), AppError);

    Control()->SetSettings(QStringLiteral("9600,E,7,1"));
    EXPECT_EQ(device.LineBaudRate(), 9600);
    EXPECT_EQ(AppliedLineSettings(Control()->DevicePath()), (LineSettings{9600, 'E', 7, 10}));
    EXPECT_THROW(Control()->SetSettings(QStringLiteral("fast")), AppError);
    EXPECT_EQ(Control()->Settings(), QStringLiteral("9600,E,7,1"));

    Control()->Output(QStringLiteral("L1??*"));
    ASSERT_TRUE(device.WaitForFrames(1));
    EXPECT_EQ(device.Frames()[0], QByteArray("L1??*"));

    Control()->SetPortOpen(false);
    EXPECT_TRUE(OpenPort(QStringLiteral("Com1:"), QStringLiteral("19200,N,8,1")));
    EXPECT_THROW(Control()->SetPortOpen(true), AppError);
    ClosePort();
}

TEST_F(PortWindow, ReceivedPiecesArriveInReceiveInOrderWhileEventsRun) {
    Control()->SetPortOpen(true);
    for (const char* piece : {"L1", "?A", "*"}) {
        device.Send(QByteArray(piece));
        Delay(40);
    }
    EXPECT_EQ(ReceivedText(), QStringLiteral("L1?A*"));
    ClearReceived();
    device.Send(QByteArray("z"));
    EXPECT_EQ(ReceivedText(), QString()); // nothing arrives while no events run
    Delay(40);
    EXPECT_EQ(ReceivedText(), QStringLiteral("z"));
}

TEST_F(PortWindow, LineEventsShowTheEventTextBeforeTheErrorText) {
    Reload();
    frmTarkel* w = frmTarkel::Instance();
    EXPECT_EQ(w->sbrStatus->text(), QStringLiteral("Port Not Yet Opened"));
    const struct {
        int16_t code;
        QString shown; // panel 2 and, after "Status: ", sbrStatus
    } steps[] = {
        {ComEvent::Ring, {}},                                          // nothing to show yet
        {ComEvent::Frame, QStringLiteral("Framing Error")},            // the error text
        {ComEvent::RxParity, QStringLiteral("Parity Error")},          // a newer error text
        {ComEvent::CTS, QStringLiteral("Change in CTS Detected")},     // an event text wins
        {ComEvent::Overrun, QStringLiteral("Change in CTS Detected")}, // and keeps winning
        {ComEvent::EndOfFile, QStringLiteral("End of File Detected")},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.code);
        ResetStatusPanels();
        Control()->RaiseCommEvent(s.code);
        EXPECT_EQ(StatusPanel(2), s.shown);
        EXPECT_EQ(w->sbrStatus->text(), s.shown.isEmpty() ? QStringLiteral("Port Not Yet Opened")
                                                          : QStringLiteral("Status: ") + s.shown);
    }
}

TEST_F(PortWindow, TestCommandShowsWhatReceiveHoldsAndEmptiesIt) {
    device.SetProtocol(TestDevice::Protocol::Ascii);
    device.SetAsciiHandler([](const QByteArray& frame) -> std::optional<QByteArray> {
        if (frame == "L01??*") return QByteArray("L01?A*");
        return std::nullopt;
    });
    frmTarkel::Instance()->Receive->setPlainText(QStringLiteral("xy"));
    Control()->SetPortOpen(true);
    SendTestCommand();
    EXPECT_EQ(device.Frames(), std::vector<QByteArray>{QByteArray("L01??*")});
    EXPECT_EQ(ReceivedText(), QString());

    // With the port closed nothing goes out; the box still comes, empty.
    Control()->SetPortOpen(false);
    SendTestCommand();
    EXPECT_EQ(responder.MsgBoxPrompts(), (QStringList{QStringLiteral("xyL01?A*"), QString()}));
    EXPECT_EQ(device.Frames().size(), 1u);
}

TEST_F(PortWindow, UnloadClosesThePortAndEndsTheProgram) {
    Control()->SetPortOpen(true);
    Reload(); // counts the end
    EXPECT_FALSE(frmTarkel::IsLoaded());
    auto port = SerialDevice::Open(device.SlavePath());
    EXPECT_TRUE(port); // given back
}
