// The loop-back test against the simulated device.
#include "comms/Delay.h"
#include "comms/PortOwner.h"
#include "comms/modFile.h"
#include "comms/modLoopBack.h"
#include "comms/modTportio.h"
#include "comms/modsendModBusStringn.h"
#include "platform/CommControl.h"
#include "platform/SerialDevice.h"
#include "state/Globals.h"
#include "support/CommsLine.h"
#include "support/KeyTexts.h"
#include "support/PortRights.h"

#include <QFile>
#include <QSerialPort>
#include <QTextDocument>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Fault = TestDevice::Fault;
using FaultKind = TestDevice::FaultKind;

class LoopBackTest : public CommsLine {
protected:
    // Something left in Receive, to see whether the test empties it.
    void LeaveInReceive() { PortOwner::Instance()->Receive->setPlainText(QStringLiteral("xy")); }
};

} // namespace

TEST_F(LoopBackTest, TrueOnlyForAnEchoOfTheRequest) {
    const struct {
        const char* name;
        std::function<void(TestDevice&)> setup;
        bool echoed;
        bool receiveEmptied;
    } cases[] = {
        {"echo", [](TestDevice&) {}, true, false},
        {"echo with a damaged CRC", [](TestDevice& d) { d.SetFault(8, 0, Fault::Of(FaultKind::BadCrc)); },
         true, false},
        {"exception reply", [](TestDevice& d) { d.SetFault(8, 0, Fault::Exception(1)); }, false, true},
        {"other data bytes", [](TestDevice& d) { d.SetFault(8, 0, Fault::Of(FaultKind::WrongData)); }, false,
         true},
        {"short reply", [](TestDevice& d) { d.SetFault(8, 0, Fault::Of(FaultKind::WrongByteCount)); }, false,
         true},
    };
    device.SetAddress(10);
    G.DeviceAddress = 10;
    size_t frames = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetPortLayer(); // no answer owed from the case before: the request's data stays 0
        device.ClearFaults();
        c.setup(device);
        LeaveInReceive();
        Control()->SetPortOpen(true);

        EXPECT_EQ(LoopBack(), c.echoed);

        ASSERT_TRUE(device.WaitForFrames(++frames));
        EXPECT_EQ(device.Frames().back(), WithCrc(QByteArray::fromHex("0A0800000000")));
        EXPECT_EQ(ReceivedText(), c.receiveEmptied ? QString() : QStringLiteral("xy"));
        EXPECT_FALSE(Control()->PortOpen());
    }
    EXPECT_TRUE(DiagnosticsLog()->isEmpty());
}

TEST_F(LoopBackTest, FalseWithoutSendingWhenThePortOrTheAddressIsUnusable) {
    LeaveInReceive();
    auto holder = SerialDevice::Open(device.SlavePath());
    ASSERT_TRUE(holder);
    EXPECT_FALSE(LoopBack());
    holder.reset();
    G.DeviceAddress = 256;
    EXPECT_FALSE(LoopBack());
    EXPECT_TRUE(device.Frames().empty());
    EXPECT_EQ(ReceivedText(), QStringLiteral("xy"));
    EXPECT_TRUE(responder.Records().empty()) << "a port held elsewhere or no address is not told";

    // Settings the line cannot take are told; nothing is sent.
    G.DeviceAddress = 1;
    Control()->SetSettings(QStringLiteral("12345,N,8,1"));
    EXPECT_FALSE(LoopBack());
    EXPECT_EQ(responder.MsgBoxPrompts(),
              QStringList{QStringLiteral("Unable to set Comm DCB 12345,N,8,1 Error: 22")});
    EXPECT_TRUE(device.Frames().empty());
}

TEST_F(LoopBackTest, APortTheUserMayNotOpenIsToldOnceARunNamingTheDialoutGroup) {
    // Automatic detection runs the test on every port hundreds of times: one box a port.
    OpenAppFolderToEveryone(app);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            LoseRightsToPort(device.SlavePath());
            const bool echoed = LoopBack() || LoopBack();
            const size_t toldByTheTest = responder.Records().size();
            const bool sent =
                SendModBusString(3, 1, 200, 1, QStringLiteral("Setpoint1")) != ModbusStatus::PortNotOpened;
            const QStringList p = responder.MsgBoxPrompts();
            _exit(!echoed && !sent && toldByTheTest == 1 && p.size() == 1 &&
                          p[0].contains(QStringLiteral("dialout")) &&
                          responder.Records()[0].Buttons == vbExclamation
                      ? 0
                      : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// The port scan passes over a port the user may not open and says nothing (a start without a
// device needs no port); what needs the port then says once that no serial port could be
// opened, which port the user may not open and how to get the rights.
TEST_F(LoopBackTest, APortTheUserMayNotOpenIsToldWhereAPortIsNeeded) {
    AddTableTexts({"PV375"});
    for (int n = 2; n <= 16; ++n) NoPortAt(n);
    OpenAppFolderToEveryone(app);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            LoseRightsToPort(device.SlavePath());
            FindCommPort();
            FindCommPort();
            const bool quiet = responder.MsgBoxPrompts().isEmpty();
            QString told;
            const bool ready = PortReadyOrSaySo(&told);
            const QStringList p = responder.MsgBoxPrompts();
            const QString expected = TextTableEnglish()["PV375"] +
                                     QStringLiteral("\r\nNo rights to COM1 (%1)\r\nJoin the dialout group")
                                         .arg(device.SlavePath());
            _exit(quiet && !ready && p == QStringList{expected} && told == expected &&
                          responder.Records()[0].Buttons == vbExclamation && !Control()->PortOpen()
                      ? 0
                      : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A transaction under way holds the port, and its waits let timers and clicks run: what needs
// the port then finds it there and says nothing (the port is not "already open" to itself).
TEST_F(LoopBackTest, APortHeldByATransactionUnderWayIsReady) {
    AddKeyTexts({"PV170", "PV375"});
    ASSERT_TRUE(OpenPort(QStringLiteral("Com1:"), QStringLiteral("19200,N,8,1")));
    EXPECT_TRUE(PortReadyOrSaySo());
    EXPECT_TRUE(responder.MsgBoxPrompts().isEmpty()) << responder.MsgBoxPrompts().join(" | ").toStdString();
    ClosePort();
}

// A port that another program has open, locked the usual way (its lock file), is passed over in
// silence: its user is not told to get rights he has.
TEST_F(LoopBackTest, ThePortScanPassesSilentlyOverAPortAnotherProgramHasOpen) {
    QSerialPort other(ComPortDevice(1)); // another program opens the device node itself
    ASSERT_TRUE(other.open(QIODevice::ReadWrite)) << other.errorString().toStdString();
    FindCommPort();
    EXPECT_TRUE(responder.MsgBoxPrompts().isEmpty()) << responder.MsgBoxPrompts().join(" | ").toStdString();
    EXPECT_FALSE(Control()->PortOpen());
    other.close();
    FindCommPort();
    EXPECT_TRUE(Control()->PortOpen());
    EXPECT_EQ(G.CommPortNumber, 1);
}

TEST_F(LoopBackTest, NoDeviceGivesFalseAndLeavesReceiveAlone) {
    device.SetFaultForAll(Fault::Of(FaultKind::Silence));
    LeaveInReceive();
    EXPECT_FALSE(LoopBack());
    // A wait of the program's own lasts in tests until the device has dealt with all it got,
    // however late its thread runs.
    Delay(1);
    EXPECT_EQ(device.Frames().size(), 1u); // one attempt only
    EXPECT_EQ(ReceivedText(), QStringLiteral("xy"));
}
