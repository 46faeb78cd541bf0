// The character-protocol probe and the switch of a character-protocol device to Modbus and back,
// against the simulated device: the frames on the line and the time between them, the line
// settings the control is left with, Receive and the log.
#include "comms/CommsState.h"
#include "comms/PortOwner.h"
#include "comms/modFile.h"
#include "comms/modTarkelAscii.h"
#include "comms/modsendModBusStringn.h"
#include "core/modErrorHandling.h"
#include "platform/CommControl.h"
#include "state/Globals.h"
#include "support/CommsLine.h"

#include <QElapsedTimer>
#include <QTextDocument>
#include <chrono>
#include <gtest/gtest.h>

namespace {

using Protocol = TestDevice::Protocol;
using Fault = TestDevice::Fault;
using FaultKind = TestDevice::FaultKind;
using std::chrono::milliseconds;

constexpr uint32_t kNone = 0xFFFFFFFF;
// The device's reading of a frame may lag its writing: by a scheduler tick on a quiet machine,
// by much more on a busy one, which shortens the gap it sees before the next frame. Frames sent
// without the wait come a few milliseconds apart, far below this.
constexpr milliseconds kSlack{120};

std::vector<QByteArray> Bytes(std::initializer_list<const char*> frames) {
    std::vector<QByteArray> v;
    for (const char* f : frames) v.emplace_back(f);
    return v;
}

std::vector<milliseconds> Gaps(const TestDevice& device) {
    const auto times = device.FrameTimes();
    std::vector<milliseconds> gaps;
    for (size_t i = 1; i < times.size(); ++i)
        gaps.push_back(std::chrono::duration_cast<milliseconds>(times[i] - times[i - 1]));
    return gaps;
}

// A device at address 12 that speaks the character protocol at 4800 baud, answering only on
// the character protocol's line (4800,E,7,1) and, once switched, on Modbus's (4800,N,8,1).
class AsciiSwitch : public CommsLine {
protected:
    AsciiSwitch() { CharacterProtocolDevice(12, 4800); }
    static void PutInReceive(const QString& text) { PortOwner::Instance()->Receive->setPlainText(text); }
};

} // namespace

TEST_F(AsciiSwitch, SwitchesToModbusAndBack) {
    Comm.AsciiDeviceDetected = true;
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(SwitchAsciiToModbus(TarkelAscii::SendChangeWaitMs));
    EXPECT_GE(clock.elapsed(), 750); // probe, change request and execute frame, 250 ms each

    EXPECT_EQ(device.Frames(), Bytes({"L12??*", "L12b#78810*", "L12bI*"}));
    for (const milliseconds gap : Gaps(device)) EXPECT_GE(gap, milliseconds(250) - kSlack);
    EXPECT_EQ(device.CurrentProtocol(), Protocol::Modbus);
    EXPECT_EQ(Control()->Settings(), QStringLiteral("4800,N,8,1"));
    EXPECT_TRUE(Control()->PortOpen());
    EXPECT_FALSE(Comm.AsciiDeviceDetected);
    EXPECT_EQ(ReceivedText(), QString());
    EXPECT_EQ(LogLines(),
              (std::vector<LogLine>{{{}, kNone},
                                    {QStringLiteral("Changing Tarkel ASCII to ModBus"), LogColour::Blue}}));

    // The transfer's Modbus exchanges go out on the Modbus line; the write of the protocol
    // register sends the device back.
    ASSERT_EQ(SendModBusString(6, 12, TarkelAscii::ProtocolRegister, TarkelAscii::AsciiProtocolValue,
                               QStringLiteral("Dummyparameter")),
              ModbusStatus::Good);
    ASSERT_EQ(device.CurrentProtocol(), Protocol::Ascii);
    device.ClearFrames();
    DiagnosticsLog()->clear();

    SwitchBackToAscii();

    EXPECT_EQ(device.Frames(), Bytes({"L12??*"}));
    EXPECT_EQ(Control()->Settings(), QStringLiteral("4800,E,7,1"));
    EXPECT_TRUE(Control()->PortOpen());
    EXPECT_EQ(ReceivedText(), QString());
    EXPECT_EQ(LogLines(), (std::vector<LogLine>{
                              {{}, kNone},
                              {{}, kNone},
                              {QStringLiteral("Sending Tarkel ASCII Loopback"), LogColour::Blue},
                              {{}, kNone},
                              {QStringLiteral("Tarkel ASCII Loop Back : L12??*"), LogColour::Blue},
                              {{}, kNone},
                              {QStringLiteral("Recieved : L12?A*"), LogColour::Blue},
                              {{}, kNone},
                              {QStringLiteral("Successfully changed to Tarkel ASCII"), LogColour::Blue},
                          }));
}

TEST_F(AsciiSwitch, NoSwitchLeavesTheLineAsItWas) {
    const struct {
        const char* name;
        bool asciiConfigured;
        bool detected;
        std::function<void(TestDevice&)> device;
        std::vector<QByteArray> frames;
    } cases[] = {
        {"Modbus configured and nothing detected", false, false, [](TestDevice&) {}, {}},
        {"detected, but the device does not answer", false, true,
         [](TestDevice& d) { d.SetFaultForAll(Fault::Of(FaultKind::Silence)); }, Bytes({"L12??*"})},
        {"the reply has the address with a leading zero", true, false,
         [](TestDevice& d) {
             d.SetAsciiHandler([](const QByteArray&) { return std::optional<QByteArray>("L012?A*"); });
         },
         Bytes({"L12??*"})},
        {"the device answers on another line only", true, false,
         [](TestDevice& d) {
             d.SetRequiredLine(Protocol::Ascii, TestDevice::RequiredLine{9600, 'E', 7, 10});
         },
         Bytes({"L12??*"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        device.ClearFrames();
        c.device(device);
        Control()->SetPortOpen(false);
        Control()->SetSettings(QStringLiteral("19200,N,8,1"));
        G.ProtocolName =
            G.LanguageTexts.Item(c.asciiConfigured ? QStringLiteral("COMM12") : QStringLiteral("COMM11"));
        Comm.AsciiDeviceDetected = c.detected;

        EXPECT_FALSE(SwitchAsciiToModbus(TarkelAscii::ReadChangeWaitMs));

        EXPECT_FALSE(Comm.AsciiDeviceDetected);
        EXPECT_EQ(device.Frames(), c.frames);
        EXPECT_EQ(Control()->Settings(), QStringLiteral("19200,N,8,1"));
        EXPECT_EQ(Control()->PortOpen(), !c.frames.empty());
        EXPECT_EQ(device.CurrentProtocol(), Protocol::Ascii);
        EXPECT_TRUE(DiagnosticsLog()->isEmpty());
        device.ClearFaults();
        device.SetAsciiHandler({});
        device.SetRequiredLine(Protocol::Ascii, TestDevice::RequiredLine{4800, 'E', 7, 10});
    }
}

TEST_F(AsciiSwitch, ProbeTakesOnlyTheWholeReplyForItsAddress) {
    G.CommBaudRate = 4800;
    Control()->SetSettings(AsciiLineSettings());
    Control()->SetPortOpen(true);
    device.SetAddress(7);
    const struct {
        const char* name;
        const char* reply; // nullptr: the device's own answer
        bool answered;
        QString left; // what Receive holds afterwards
    } cases[] = {
        {"the device's answer", nullptr, true, QString()},
        {"address written as 07", "L07?A*", false, QStringLiteral("L07?A*")},
        {"a blank after the reply", "L7?A* ", false, QStringLiteral("L7?A* ")},
        {"another letter case", "l7?a*", false, QStringLiteral("l7?a*")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.reply) {
            const QByteArray reply(c.reply);
            device.SetAsciiHandler([reply](const QByteArray&) { return std::optional<QByteArray>(reply); });
        } else {
            device.SetAsciiHandler({});
        }
        PutInReceive(QStringLiteral("L7?A*")); // left from before: never taken for an answer
        device.ClearFrames();
        QElapsedTimer clock;
        clock.start();

        EXPECT_EQ(ProbeAsciiDevice(7, 100), c.answered);

        EXPECT_GE(clock.elapsed(), 100);
        EXPECT_EQ(device.Frames(), Bytes({"L7??*"}));
        EXPECT_EQ(ReceivedText(), c.left);
    }
    EXPECT_TRUE(DiagnosticsLog()->isEmpty());
    EXPECT_EQ(Control()->Settings(), QStringLiteral("4800,E,7,1"));
}

// COM1 came to name another device while the control held the port it opened at start (a link
// made, an adapter plugged in): the character frames go where the Modbus frames go.
TEST_F(AsciiSwitch, AfterCom1NamesAnotherDeviceTheFramesOfBothProtocolsGoToIt) {
    TestDevice before(12, Protocol::Ascii);
    before.LinkAsPort(1);
    Control()->SetSettings(AsciiLineSettings());
    Control()->SetPortOpen(true);
    device.LinkAsPort(1);
    device.SetRegister(200, 55);
    Comm.AsciiDeviceDetected = true;

    EXPECT_TRUE(SwitchAsciiToModbus(TarkelAscii::ReadChangeWaitMs));
    EXPECT_EQ(SendModBusString(3, 12, 200, 1, QStringLiteral("Dummyparameter")), ModbusStatus::Good);

    EXPECT_TRUE(before.Frames().empty());
    EXPECT_EQ(device.Frames(),
              (std::vector<QByteArray>{"L12??*", "L12b#78810*", "L12bI*", Request(12, 3, 200, 1)}));
    EXPECT_EQ(before.CurrentProtocol(), Protocol::Ascii);
}

TEST_F(AsciiSwitch, ProbeOnAClosedPortRaisesTheControlsError) {
    AppError error(0, {}, {});
    EXPECT_FALSE(ErrorTrap(
        QStringLiteral("test"), [] { ProbeAsciiDevice(12, 10); }, &error));
    EXPECT_EQ(error.Number, CommErr::PortNotOpen);
    EXPECT_TRUE(device.Frames().empty());
}

TEST_F(AsciiSwitch, APortThatDoesNotOpenRaisesAndKeepsTheSettings) {
    NoPortAt(1);
    Comm.AsciiDeviceDetected = true;
    AppError error(0, {}, {});
    EXPECT_FALSE(ErrorTrap(
        QStringLiteral("test"), [] { SwitchAsciiToModbus(200); }, &error));
    EXPECT_NE(error.Number, 0);
    EXPECT_FALSE(Comm.AsciiDeviceDetected);
    EXPECT_EQ(Control()->Settings(), QStringLiteral("19200,N,8,1"));
    EXPECT_FALSE(ErrorTrap(QStringLiteral("test"), [] { SwitchBackToAscii(); }));
    EXPECT_EQ(Control()->Settings(), QStringLiteral("19200,N,8,1"));
    EXPECT_EQ(LogLines(),
              (std::vector<LogLine>{{{}, kNone},
                                    {{}, kNone},
                                    {QStringLiteral("Sending Tarkel ASCII Loopback"), LogColour::Blue}}));
}

TEST_F(AsciiSwitch, UnconfirmedReturnLogsNothingMoreAndGivesBackTheSettings) {
    device.SetFaultForAll(Fault::Of(FaultKind::Silence));
    Control()->SetSettings(ModbusLineSettings());

    SwitchBackToAscii();

    EXPECT_EQ(device.Frames(), Bytes({"L12??*"}));
    EXPECT_EQ(Control()->Settings(), QStringLiteral("4800,N,8,1"));
    EXPECT_TRUE(Control()->PortOpen());
    EXPECT_EQ(LogLines(),
              (std::vector<LogLine>{{{}, kNone},
                                    {{}, kNone},
                                    {QStringLiteral("Sending Tarkel ASCII Loopback"), LogColour::Blue},
                                    {{}, kNone},
                                    {QStringLiteral("Tarkel ASCII Loop Back : L12??*"), LogColour::Blue}}));
}
