// The recipe send engine against the simulated device: the requests on the line and the line
// each went on, the log, the wizard's label and progress bar, the restore afterwards, the stops
// before any write, and Cancel.
#include "comms/CountTexts.h"
#include "comms/PortMessages.h"
#include "comms/modFile.h"
#include "comms/modLoopBack.h"
#include "comms/modReadRecipe.h"
#include "comms/modSendRecipe.h"
#include "comms/modTarkelAscii.h"
#include "comms/modTportio.h"
#include "comms/modsendModBusStringn.h"
#include "platform/CommControl.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "support/CommsLine.h"
#include "support/FakeProgress.h"
#include "support/FramesSeen.h"
#include "support/KeyTexts.h"
#include "support/PromptAnswers.h"
#include "support/RulesFixture.h"
#include "support/SharedFixtures.h"
#include "support/TestDeadline.h"

#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <unistd.h>

namespace {

// The register read that a send makes before its first write on a line not yet shown free of echo
// (request and confirmation while an answer may still be owed), left out of the frames.
std::vector<QByteArray> WithoutEchoCheck(std::vector<QByteArray> frames) {
    const QByteArray read = Request(1, 3, 300, 1);
    for (int i = 0; i < 2 && !frames.empty() && frames.front() == read; ++i) frames.erase(frames.begin());
    return frames;
}

// The red lines and the count line of a send of P0..P15 whose device was lost at the sixth write:
// one line that the device went away, the eleven parameters left, five sent.
void ExpectLostAtTheSixthWrite(const QStringList& statusTexts) {
    std::vector<LogLine> red{{"[PV421]", LogColour::Red}};
    for (int i = 5; i < 16; ++i)
        red.push_back({QStringLiteral("Parameter Not Sent : P%1").arg(i), LogColour::Red});
    red.push_back({"Parameters Sent : 5   Failed : 11", LogColour::Red});
    EXPECT_EQ(RedLines(), red);
    ASSERT_FALSE(statusTexts.isEmpty());
    EXPECT_EQ(statusTexts.back(), "Parameters Sent : 5   Failed : 11");
}

using Protocol = TestDevice::Protocol;
using Fault = TestDevice::Fault;
using Answer = PromptAnswers::Answer;

class SendRecipe : public CommsLine {
protected:
    SendRecipe() {
        AddKeyTexts({"SR3", "SR5", "AuO1", "AuO2", "AuO3", "AuO4", "AuO5", "HEAD14"});
        AddCountLineTexts();
        G.ProtocolName = G.LanguageTexts.Item(QStringLiteral("COMM11"));
        G.CommParity = QStringLiteral("N");
    }
    ~SendRecipe() override { delete progress; }

    // A register transferred with the device, and the device's register for it.
    clsRecipe& Item(const char* id, int32_t address, double value = 0) {
        clsRecipe& item = d.Parameter(QString::fromLatin1(id), value);
        item.ParameterAddress = address;
        if (address >= 0 && address <= 0xFFFF && !device.Register(uint16_t(address)))
            device.SetRegister(uint16_t(address), 0);
        return item;
    }
    clsRecipe& Coil(const char* id, uint16_t address, double value) {
        clsRecipe& item = Item(id, address, value);
        item.Word = 0;
        device.SetBit(address, false);
        return item;
    }
    // A register at one of the followed communication registers, showing text.
    clsRecipe& Followed(const char* id, int32_t address, const char* text, double value = 0) {
        clsRecipe& item = Item(id, address, value);
        item.ScreenText = QString::fromLatin1(text);
        return item;
    }
    // The wizard's Cancel, run the next time the engine lets events run.
    void CancelAtNextWait() {
        QTimer::singleShot(0, [this] {
            G.SendRecipeIndex = Drivers().CurrentRecipe->Count();
            touchesAtCancel = progress->touches;
        });
    }

    RulesFixture d;
    FakeProgress* progress = new FakeProgress;
    PromptAnswers answers;
    int touchesAtCancel = -1;
};

TEST_F(SendRecipe, WritesEachTransferredWritableItemInOrderAndTheProtocolLast) {
    G.LoopBackBeforeTransfer = true;
    Coil("Alarm_On", 10, 1);
    Coil("Alarm_Two", 11, 2);
    Coil("Alarm_Minus", 12, -1);
    Item("Setpoint", 200, 2.5);
    Item("Hysteresis", 201, 3.5);
    Item("Locked", 202, 9).ReadOnly = -1;
    Item("Local", 203, 9).CommsCategory = 0;
    Item("Protocol", 132, 7881);
    Item("Protocol_Copy", 132, 22337).ReadOnly = -1;
    device.SetBit(10, false);
    device.SetBit(11, true);
    device.SetBit(12, true);

    SendDeviceRecipe(progress);

    const QByteArray protocol = Request(1, 6, 132, 7881);
    // The first write's bit read first: the line shows no echo (it writes no log line).
    EXPECT_EQ(device.Frames(),
              (std::vector<QByteArray>{Request(1, 8, 0, 0), Request(1, 2, 10, 1), Request(1, 5, 10, 0xFF00),
                                       Request(1, 5, 11, 0), Request(1, 5, 12, 0), Request(1, 6, 200, 2),
                                       Request(1, 6, 201, 4), protocol}));
    EXPECT_EQ(device.Bit(10), true);
    EXPECT_EQ(device.Bit(11), false);
    EXPECT_EQ(device.Bit(12), false);
    EXPECT_EQ(device.Register(202), 0);
    EXPECT_EQ(device.Register(203), 0);

    const auto sending = [](const char* name) {
        return std::vector<LogLine>{
            {QStringLiteral("Sending Parameter ") + QLatin1String(name), LogColour::Purple}};
    };
    const auto echo = [](const QByteArray& request) { return Exchange(request, request.left(6)); };
    EXPECT_EQ(LogLines(), Lines({{kEmpty, Blue("Sending Loop Back Before Sending Recipe : SEND LOOPBACK"),
                                  Blue("Checking The Option Types ..STARTED   <time>"),
                                  Blue("Checking The Option Types ..ENDED   <time>"),
                                  Blue(" Send Recipe Operation STARTED    <date-time>")},
                                 sending("Alarm_On"),
                                 echo(Request(1, 5, 10, 0xFF00)),
                                 sending("Alarm_Two"),
                                 echo(Request(1, 5, 11, 0)),
                                 sending("Alarm_Minus"),
                                 echo(Request(1, 5, 12, 0)),
                                 sending("Setpoint"),
                                 echo(Request(1, 6, 200, 2)),
                                 sending("Hysteresis"),
                                 echo(Request(1, 6, 201, 4)),
                                 sending("Protocol"),
                                 echo(protocol),
                                 {Blue("Parameters Sent : 6   Failed : 0"),
                                  Blue(" Send Recipe Operation ENDED  <date-time>")}}));

    EXPECT_TRUE(progress->barShown);
    EXPECT_FLOAT_EQ(progress->width, 15 + 3000);
    EXPECT_EQ(progress->statusTexts,
              (QStringList{"[SR5] Alarm_On", "[SR5] Alarm_Two", "[SR5] Alarm_Minus", "[SR5] Setpoint",
                           "[SR5] Hysteresis", "[SR5] Locked", "[SR5] Protocol", "[SR5] Protocol_Copy",
                           "Parameters Sent : 6   Failed : 0"}));
    EXPECT_TRUE(responder.Records().empty());
}

TEST_F(SendRecipe, FollowsTheDevicesAddressBaudAndParityAndRestoresTheLineAfterwards) {
    G.CommParity = QStringLiteral("Even");
    G.DeviceAddress = 1;
    Control()->SetSettings(QStringLiteral("19200,E,8,1"));
    Item("First", 200, 1);
    Followed("Address", 2400, "7", 7);
    Item("Second", 201, 2);
    Followed("Baud", 2402, "9600", 3);
    Item("Third", 202, 3);
    clsRecipe& parity = Followed("Parity", 2401, "Odd", 2);
    parity.ReadOnly = -1; // followed all the same
    Item("Fourth", 203, 4);
    Item("Protocol", 132, 7881).CommsCategory = 0;
    device.SetRegister(2400, 1);

    SendDeviceRecipe(progress);

    // The device takes its new address after answering the write of it.
    EXPECT_EQ(device.Frames(),
              (std::vector<QByteArray>{Request(1, 3, 200, 1), Request(1, 6, 200, 1), Request(1, 6, 2400, 7),
                                       Request(7, 6, 201, 2), Request(7, 6, 2402, 3), Request(7, 6, 202, 3),
                                       Request(7, 6, 203, 4), Request(7, 6, 132, 7881)}));
    const auto line = [](int32_t baud, char parity) { return LineSettings{baud, parity, 8, 10}; };
    EXPECT_EQ(device.FrameLines(), (std::vector<LineSettings>{
                                       line(19200, 'E'), line(19200, 'E'), line(19200, 'E'), line(19200, 'E'),
                                       line(19200, 'E'), line(9600, 'E'), line(9600, 'O'), line(9600, 'O')}));
    EXPECT_EQ(Control()->Settings(), QStringLiteral("19200,E,8,1"));
    EXPECT_EQ(G.DeviceAddress, 1);
    EXPECT_EQ(G.CommBaudRate, 19200);
    EXPECT_EQ(G.CommParity, QStringLiteral("Even"));
    EXPECT_TRUE(progress->statusTexts.contains("[SR5] Parity"));
    EXPECT_TRUE(RedLines().empty());
}

TEST_F(SendRecipe, AFollowedValueThatIsNoValidSettingStopsBeforeAnythingGoesOut) {
    const struct {
        int32_t address;
        const char* text;
        const char* line;
    } cases[] = {
        {2400, "0", "Device Address : Address = 0"},         {2400, "256", "Device Address : Address = 256"},
        {2400, "seven", "Device Address : Address = seven"}, {2401, "Mark", "Parity : Parity = Mark"},
        {2402, "12345", "Baud Rate : Baud = 12345"},         {2402, "", "Baud Rate : Baud = "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        RulesFixture fresh;
        DiagnosticsLog()->clear();
        device.ClearFrames();
        G.LoopBackBeforeTransfer = true;
        G.DeviceAddress = 1;
        Item("First", 200, 1);
        Followed(c.address == 2400 ? "Address" : c.address == 2401 ? "Parity" : "Baud", c.address, c.text);

        SendDeviceRecipe(progress);

        EXPECT_TRUE(device.Frames().empty());
        EXPECT_EQ(LogLines(),
                  (std::vector<LogLine>{kEmpty,
                                        {QStringLiteral("<time>: Not A Valid ") + QLatin1String(c.line) +
                                             QStringLiteral("...Stopped Sending Recipe"),
                                         LogColour::Red}}));
        EXPECT_EQ(Control()->Settings(), QStringLiteral("19200,N,8,1"));
        EXPECT_EQ(G.DeviceAddress, 1);
        EXPECT_FALSE(progress->barShown);
    }
}

TEST_F(SendRecipe, AnEmptyRecipeSendsNothing) {
    G.LoopBackBeforeTransfer = true;
    EXPECT_NO_THROW(SendDeviceRecipe(progress));
    EXPECT_TRUE(device.Frames().empty());
    EXPECT_EQ(LogLines(), (std::vector<LogLine>{kEmpty, Blue("Parameters Sent : 0   Failed : 0")}));
    EXPECT_EQ(progress->statusTexts, QStringList{"Parameters Sent : 0   Failed : 0"});
}

TEST_F(SendRecipe, WritesWithoutAGoodReplyAreNamedAndCounted) {
    Item("Setpoint", 200, 5);
    Item("Refused", 201, 6);
    Item("Nowhere", 70000, 7); // no register address: not written
    Item("Alarm", 202, 8);
    // Values no 16-bit register holds are never written (not even their low 16 bits); the
    // widest that fit go out, a negative one in two's complement.
    Item("Too_Large", 203, 70000);
    Item("Too_Small", 204, -32768.5); // rounds to -32768: fits
    Item("Below", 205, -32769);
    Item("Widest", 206, 65535);
    Item("Protocol", 132, 7881).CommsCategory = 0;
    device.SetFault(201, Fault::Exception(3));
    device.SetFault(132, Fault::Exception(2));

    SendDeviceRecipe(progress);

    EXPECT_EQ(Writes(), (std::vector<QByteArray>{Request(1, 6, 200, 5), Request(1, 6, 201, 6),
                                                 Request(1, 6, 202, 8), Request(1, 6, 204, 0x8000),
                                                 Request(1, 6, 206, 0xFFFF), Request(1, 6, 132, 7881)}));
    EXPECT_EQ(
        RedLines(),
        (std::vector<LogLine>{
            {"Illegal Value of parameter", LogColour::Red},
            {"Parameter Not Sent : Refused", LogColour::Red},
            {"Parameter Not Sent : Nowhere", LogColour::Red},
            {"Parameter Not Sent : Too_Large = 70000 (no 16-bit register holds this value)", LogColour::Red},
            {"Parameter Not Sent : Below = -32769 (no 16-bit register holds this value)", LogColour::Red},
            {"Illegal Data Address", LogColour::Red},
            {"Parameter Not Sent : Protocol", LogColour::Red},
            {"Parameters Sent : 4   Failed : 5", LogColour::Red}}));
    EXPECT_EQ(progress->LastStatus(), "Parameters Sent : 4   Failed : 5");
}

TEST_F(SendRecipe, StopsBeforeAnyWriteOnAFailedLoopBackARefusedOptionTypeOrAnEarlyCancel) {
    const struct {
        const char* what;
        std::function<void()> arrange;
        std::vector<LogLine> last;
        QStringList status;
    } cases[] = {
        {"loop-back failed",
         [&] {
             G.LoopBackBeforeTransfer = true;
             device.SetFault(8, 0, Fault::Exception(1));
         },
         {{"<time>: Loop Back Failed...Stopped Sending Recipe : SEND LOOPBACK", LogColour::Red}},
         {"[SR3]"}},
        {"option type refused",
         [&] { answers.Add(Answer::No); },
         {{"Send Recipe Operation Stopped", LogColour::Red}},
         {}},
        {"cancel during the option check",
         [&] { CancelAtNextWait(); },
         {Blue("Checking The Option Types ..ENDED   <time>"),
          {"Send Recipe Operation Stopped", LogColour::Red}},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RulesFixture fresh;
        DiagnosticsLog()->clear();
        device.ClearFaults();
        device.ClearFrames();
        G.LoopBackBeforeTransfer = false;
        delete progress;
        progress = new FakeProgress;
        clsRecipe& type = Item("Input_Type", 300, 2);
        device.SetRegister(300, 3); // differs: the prompt asks
        G.OptionDetectIDs[0] = QStringLiteral("Input_Type");
        Item("Setpoint", 200, 5);
        Item("Protocol", 132, 7881);
        if (std::string(c.what) != "option type refused") answers.Add(Answer::Yes);
        c.arrange();

        SendDeviceRecipe(progress);

        EXPECT_TRUE(Writes().empty());
        const std::vector<LogLine> lines = LogLines();
        ASSERT_GE(lines.size(), c.last.size());
        EXPECT_EQ(std::vector<LogLine>(lines.end() - ptrdiff_t(c.last.size()), lines.end()), c.last);
        EXPECT_EQ(progress->statusTexts, c.status);
        EXPECT_FALSE(progress->barShown);
        EXPECT_EQ(type.Value, 2);
        answers.Clear();
    }
}

TEST_F(SendRecipe, CancelDuringTheLoopEndsItAfterTheWriteUnderWayAndStillWritesTheProtocol) {
    Item("First", 200, 1);
    Item("Second", 201, 2);
    Item("Protocol", 132, 7881).CommsCategory = 0;
    Followed("Address", 2400, "9").CommsCategory = 0; // the last item: never followed here
    CancelAtNextWait();                               // inside the first write

    SendDeviceRecipe(progress);

    EXPECT_EQ(Writes(), (std::vector<QByteArray>{Request(1, 6, 200, 1), Request(1, 6, 132, 7881)}));
    EXPECT_EQ(progress->touches, touchesAtCancel);
    EXPECT_EQ(G.DeviceAddress, 1);
    EXPECT_EQ(Control()->Settings(), QStringLiteral("19200,N,8,1"));
    const std::vector<LogLine> lines = LogLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], Blue("Parameters Sent : 2   Failed : 0"));
    EXPECT_EQ(lines.back(), Blue(" Send Recipe Operation ENDED  <date-time>"));
}

// The device of the character-protocol tests: address 12, answering only on the line of the
// protocol it speaks.
class SendToCharacterDevice : public SendRecipe {
protected:
    SendToCharacterDevice() {
        device.SetAddress(12);
        device.SetProtocol(Protocol::Ascii);
        device.SetRequiredLine(Protocol::Ascii, TestDevice::RequiredLine{19200, 'E', 7, 10});
        device.SetRequiredLine(Protocol::Modbus, TestDevice::RequiredLine{19200, 'N', 8, 10});
        G.DeviceAddress = 12;
        G.CommParity = QStringLiteral("E");
        G.ProtocolName = G.LanguageTexts.Item(QStringLiteral("COMM12"));
        Control()->SetSettings(QStringLiteral("19200,E,7,1"));
    }
};

TEST_F(SendToCharacterDevice, SwitchesItForTheSendAndTheProtocolWrittenLastBringsItBack) {
    Item("Setpoint", 200, 5);
    clsRecipe& protocol = Item("Protocol", 132, 22337);
    protocol.ReadOnly = -1; // as a read of the switched device leaves it

    SendDeviceRecipe(progress);

    EXPECT_EQ(device.Frames(),
              (std::vector<QByteArray>{"L12??*", "L12b#78810*", "L12bI*", Request(12, 3, 200, 1),
                                       Request(12, 6, 200, 5), Request(12, 6, 132, 22337), "L12??*"}));
    EXPECT_EQ(device.CurrentProtocol(), Protocol::Ascii);
    EXPECT_EQ(device.Register(200), 5);
    EXPECT_EQ(Control()->Settings(), QStringLiteral("19200,E,7,1"));
    EXPECT_EQ(G.DeviceAddress, 12);
    const std::vector<LogLine> lines = LogLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], Blue("Changing Tarkel ASCII to ModBus"));
    EXPECT_EQ(lines.back(), Blue("Successfully changed to Tarkel ASCII"));
}

// After a read the recipe holds 22337 at the protocol register, and drivers list that item
// before the address and the line settings: the device must hear them all before it switches.
TEST_F(SendToCharacterDevice, TheProtocolStandingFirstIsWrittenOnlyAfterTheAddressAndLineSettings) {
    Item("Protocol", 132, 22337);
    Followed("Address", 2400, "7", 7);
    Followed("Parity", 2401, "None", 0);
    Followed("Baud", 2402, "19200", 4);
    Item("Setpoint", 200, 5);

    SendDeviceRecipe(progress);

    EXPECT_EQ(Writes(), (std::vector<QByteArray>{Request(12, 6, 2400, 7), Request(7, 6, 2401, 0),
                                                 Request(7, 6, 2402, 4), Request(7, 6, 200, 5),
                                                 Request(7, 6, 132, 22337)}));
    EXPECT_EQ(device.Address(), 7);
    EXPECT_EQ(device.Register(2401), 0);
    EXPECT_EQ(device.Register(2402), 4);
    EXPECT_EQ(device.Register(200), 5);
    EXPECT_EQ(device.CurrentProtocol(), Protocol::Ascii);
    EXPECT_TRUE(RedLines().empty());
    const std::vector<LogLine> lines = LogLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), Blue("Parameters Sent : 5   Failed : 0")), lines.end());
    EXPECT_EQ(progress->LastStatus(), QStringLiteral("Parameters Sent : 5   Failed : 0"));
}

TEST_F(SendToCharacterDevice, AStopBeforeTheLoopGivesTheSwitchedDeviceBack) {
    Item("Input_Type", 300, 2);
    device.SetRegister(300, 3);
    G.OptionDetectIDs[0] = QStringLiteral("Input_Type");
    Item("Setpoint", 200, 5);
    Item("Protocol", 132, 7881);
    answers.Add(Answer::No);

    SendDeviceRecipe(progress);

    EXPECT_EQ(device.Frames(),
              (std::vector<QByteArray>{"L12??*", "L12b#78810*", "L12bI*", Request(12, 3, 300, 1),
                                       Request(12, 6, 132, 22337), "L12??*"}));
    EXPECT_EQ(device.CurrentProtocol(), Protocol::Ascii);
    EXPECT_EQ(device.Register(200), 0);
    EXPECT_EQ(Control()->Settings(), QStringLiteral("19200,E,7,1"));
    ASSERT_FALSE(LogLines().empty());
    EXPECT_EQ(LogLines().back(), Blue("Successfully changed to Tarkel ASCII"));
}

} // namespace

// A device that takes 150 to 300 ms to write, with one write ignored: every echo names its
// register and value, so each is taken whenever it comes within the documented read, also while
// an answer may be owed. Every write is counted as sent, and the device holds every value.
TEST_F(SendRecipe, ADeviceSlowToWriteHasEveryWriteCountedAfterOneIsIgnored) {
    device.SetPacing(true);
    device.SetAnswerTimes({150, 300, 220, 180, 260});
    std::vector<QByteArray> writes;
    for (int i = 0; i < 16; ++i) {
        Item(("Parameter" + std::to_string(i)).c_str(), 700 + i, 100 + i);
        const QByteArray write = Request(1, 6, uint16_t(700 + i), uint16_t(100 + i));
        writes.insert(writes.end(), i == 3 ? 2 : 1, write); // the ignored one again
    }
    device.SetFault(6, 703, Fault::Of(TestDevice::FaultKind::Silence).Once());

    SendDeviceRecipe(progress);

    EXPECT_EQ(Writes(), writes);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(device.Register(uint16_t(700 + i)), 100 + i) << i;
    EXPECT_EQ(progress->LastStatus(), "Parameters Sent : 16   Failed : 0");
    const std::vector<LogLine> red = RedLines();
    EXPECT_TRUE(red.empty()) << red.size();
}

// A device that falls two answers behind during a send: a write is counted only on its own echo,
// and the read right after it (careful, the send's unanswered writes still owed) stores no other
// register's value. Both count lines tell what happened.
TEST_F(SendRecipe, ADeviceTwoAnswersBehindAfterASendGivesTheReadAfterItNoOtherRegistersValue) {
    device.SetPacing(true);
    constexpr int kCount = 8;
    std::vector<clsRecipe*> items;
    for (int i = 0; i < kCount; ++i)
        items.push_back(&Item(("Parameter" + std::to_string(i)).c_str(), 700 + i, 100 + i));
    device.FallBehindAt(704, 2);

    SendDeviceRecipe(progress);

    // Every write reached the device; those before it fell behind were counted at once.
    for (int i = 0; i < kCount; ++i) EXPECT_EQ(device.Register(uint16_t(700 + i)), 100 + i) << i;
    const QString sentLine = progress->LastStatus();
    int sent = -1;
    for (int s = 4; s <= kCount; ++s)
        if (sentLine == QStringLiteral("Parameters Sent : %1   Failed : %2").arg(s).arg(kCount - s)) sent = s;
    EXPECT_GE(sent, 4) << sentLine.toStdString();

    for (clsRecipe* item : items) item->Value = 7;
    ReadDeviceRecipe(progress);

    int read = 0;
    for (int i = 0; i < kCount; ++i) {
        const double value = items[size_t(i)]->Value;
        EXPECT_TRUE(value == 100 + i || value == 7) << i << " holds " << value;
        if (value == 100 + i) ++read;
    }
    EXPECT_EQ(progress->LastStatus(),
              QStringLiteral("Parameters Read : %1   Failed : %2").arg(read).arg(kCount - read));
}

// The device goes away at the sixth write and another comes back under its node's name (an
// adapter reset or swapped keeps its name): hung up while the program waits for the sixth write's
// echo, or gone between two writes. The rest of the send fails, one red line says why, and no
// frame reaches the other device; the next send opens the node afresh and writes everything there.
class DeviceGoneDuringSend : public SendRecipe, public ::testing::WithParamInterface<bool> {};

INSTANTIATE_TEST_SUITE_P(WhileOpenOrBetweenWrites, DeviceGoneDuringSend, ::testing::Bool(),
                         [](const auto& info) {
                             return info.param ? "HungUpWhileOpen" : "GoneBetweenWrites";
                         });

TEST_P(DeviceGoneDuringSend, FailsTheRestOfTheSendAlsoWhenAnotherDeviceComesBackAtItsNode) {
    const bool whileOpen = GetParam();
    AddKeyTexts({"PV421", "PV424"});
    std::vector<QByteArray> writes;
    for (int i = 0; i < 16; ++i) {
        Item(("P" + std::to_string(i)).c_str(), 300 + i, 10 + i);
        writes.push_back(Request(1, 6, uint16_t(300 + i), uint16_t(10 + i)));
    }
    // Never answered: the program is still waiting for it when the device goes.
    if (whileOpen) device.SetFault(305, Fault::Of(TestDevice::FaultKind::Silence));
    const QString node = device.SlavePath();
    std::unique_ptr<TestDevice> other;
    bool gone = false;
    const ExchangeListener previous = SetExchangeListener([&](const QString&, const QString&) {
        if (gone && !other) {
            other = std::make_unique<TestDevice>(1, Protocol::Modbus, node);
            for (int i = 0; i < 16; ++i) other->SetRegister(uint16_t(300 + i), 0);
        }
        if (gone || Writes().size() != 5) return;
        gone = true;
        if (!whileOpen) {
            device.UnplugAndFreeNode();
            other = std::make_unique<TestDevice>(1, Protocol::Modbus, node);
            for (int i = 0; i < 16; ++i) other->SetRegister(uint16_t(300 + i), 0);
            return;
        }
        // Pulled out once the sixth write has reached it, while the program waits for its echo.
        WhenFramesSeen(device, device.Frames().size() + 1, [&] { device.UnplugAndFreeNode(); });
    });

    SendDeviceRecipe(progress);

    ASSERT_TRUE(other);
    EXPECT_EQ(Writes(), std::vector<QByteArray>(writes.begin(), writes.begin() + (whileOpen ? 6 : 5)));
    EXPECT_TRUE(other->Frames().empty());
    ExpectLostAtTheSixthWrite(progress->statusTexts);
    // The window that reports the send, after its end, can still name the cause.
    EXPECT_EQ(TransferFailureCause(), "[PV424]");

    // The next send: the device the node names now, afresh. Before its first write, the register
    // read that shows the line free of echo (confirmed while an answer may still be owed); the
    // unanswered write's mark may wear off during that send, or before it on a slow machine: a check
    // that the line is in step then goes out before the next frame.
    DiagnosticsLog()->clear();
    SendDeviceRecipe(progress);
    SetExchangeListener(previous);

    EXPECT_EQ(WithoutEchoCheck(WithoutStepChecks(*other)), writes);
    EXPECT_LE(WithoutStepChecks(*other).size(), writes.size() + 2);
    EXPECT_LE(other->Frames().size(), WithoutStepChecks(*other).size() + 1);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(other->Register(uint16_t(300 + i)), 10 + i) << i;
    EXPECT_TRUE(RedLines().empty());
    EXPECT_EQ(progress->LastStatus(), "Parameters Sent : 16   Failed : 0");
    EXPECT_EQ(TransferFailureCause(), ""); // the cause went with the send it failed
}

// The line hangs up while the program waits for the sixth write's echo (a modem that lost its
// carrier) and the device stays at its node, unchanged: the node opens again as before, so only
// the hang-up tells the program the line went. The rest of the send fails and one red line says
// why; nothing more is written. The next send writes everything to the same device.
TEST_F(SendRecipe, ALineHungUpFailsTheRestOfTheSendThoughItsNodeOpensAgain) {
    REQUIRE_ON_MACHINE(geteuid() == 0, "root, to hang up a terminal");
    AddKeyTexts({"PV421"});
    std::vector<QByteArray> writes;
    for (int i = 0; i < 16; ++i) {
        Item(("P" + std::to_string(i)).c_str(), 300 + i, 10 + i);
        writes.push_back(Request(1, 6, uint16_t(300 + i), uint16_t(10 + i)));
    }
    device.SetFault(305, Fault::Of(TestDevice::FaultKind::Silence).Once());
    bool hungUp = false;
    const ExchangeListener previous = SetExchangeListener([&](const QString&, const QString&) {
        if (hungUp || Writes().size() != 5) return;
        hungUp = true;
        WhenFramesSeen(device, device.Frames().size() + 1, [&] { EXPECT_TRUE(device.HangUpLine()); });
    });

    SendDeviceRecipe(progress);
    SetExchangeListener(previous);

    ASSERT_TRUE(hungUp);
    std::vector<QByteArray> heard{Request(1, 3, 300, 1)};
    heard.insert(heard.end(), writes.begin(), writes.begin() + 6);
    EXPECT_EQ(device.Frames(), heard);
    ExpectLostAtTheSixthWrite(progress->statusTexts);

    // The next send, to the same device at the same node (the sixth write was never answered: a
    // check that the line is in step may go out before any of its writes).
    device.ClearFrames();
    DiagnosticsLog()->clear();
    SendDeviceRecipe(progress);

    const std::vector<QByteArray> frames = device.Frames();
    EXPECT_EQ(WithoutEchoCheck(WithoutStepChecks(frames, device.StepCheckFrames())), writes);
    EXPECT_LE(WithoutStepChecks(frames, device.StepCheckFrames()).size(), writes.size() + 2);
    EXPECT_LE(frames.size(), WithoutStepChecks(frames, device.StepCheckFrames()).size() + 1);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(device.Register(uint16_t(300 + i)), 10 + i) << i;
    EXPECT_TRUE(RedLines().empty());
    EXPECT_EQ(progress->LastStatus(), "Parameters Sent : 16   Failed : 0");
}

// An adapter that sends back what the program sends, handed on at once or after a USB adapter's
// latency. A write's echo is the device's answer and the adapter's alike, so the send reads the
// first register before its first write, and that read coming back as itself is the echo: whether
// a device answers behind the adapter or none is there, the device hears that read alone, no write
// is counted sent, nothing is written, and one red line says why. The loop-back before the send
// passes on the echo (it cannot tell it); the read after it finds the echo all the same. Nothing
// here depends on when the program saw the echo.
TEST_F(SendRecipe, AnAdaptersEchoIsNeverCountedAsTheDevicesAnswer) {
    AddKeyTexts({"PV422", "PV423"});
    device.SetAdapterEcho(true);
    for (int i = 0; i < 4; ++i) Item(("P" + std::to_string(i)).c_str(), 300 + i, 10 + i);
    const struct {
        const char* name;
        std::optional<int> latencyMs; // the echo's hand-on latency; none: each byte at once
        bool deviceBehind;
        bool loopBack;
    } cases[] = {
        {"at once, no device", {}, false, false},
        {"at once, a device behind", {}, true, false},
        {"at once, a loop-back first", {}, false, true},
        {"0 ms, a device behind", 0, true, false},
        {"1 ms, no device", 1, false, false},
        {"4 ms, a device behind", 4, true, false},
        {"16 ms, no device", 16, false, false},
        {"16 ms, a device behind", 16, true, false},
        {"16 ms, a loop-back first", 16, false, true},
    };
    const auto settled = [&] {
        EXPECT_TRUE(QTest::qWaitFor([&] { return device.Settled(QString()); }, TestDeadline::MsLeft()));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settled();
        ResetPortLayer(); // each case as the first: no answer owed from the one before
        device.ClearFrames();
        device.ClearFaults();
        DiagnosticsLog()->clear();
        if (c.latencyMs) device.SetAdapterEchoLatency(*c.latencyMs);
        if (!c.deviceBehind) device.SetFaultForAll(Fault::Of(TestDevice::FaultKind::Silence));
        G.LoopBackBeforeTransfer = c.loopBack;

        SendDeviceRecipe(progress);
        settled();

        std::vector<QByteArray> frames;
        if (c.loopBack) frames.push_back(Request(1, 8, 0, 0));
        frames.push_back(Request(1, 3, 300, 1));
        EXPECT_EQ(device.Frames(), frames);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(device.Register(uint16_t(300 + i)), 0) << i;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(Drivers().CurrentRecipe->Item(i + 1).Value, 10 + i) << i;
        std::vector<LogLine> red{{"[PV422]", LogColour::Red}};
        for (int i = 0; i < 4; ++i)
            red.push_back({QStringLiteral("Parameter Not Sent : P%1").arg(i), LogColour::Red});
        red.push_back({"Parameters Sent : 0   Failed : 4", LogColour::Red});
        EXPECT_EQ(RedLines(), red);
        EXPECT_EQ(progress->LastStatus(), "Parameters Sent : 0   Failed : 4");
        EXPECT_EQ(TransferFailureCause(), "[PV423]");
    }
}

// A device on a line without wire time (a simulator, a server on a virtual or network port)
// answers before the request could have crossed a real wire: its answers are taken however soon
// they come. The loop-back passes, the send writes every item after one read of the first register,
// and a read brings the values back.
TEST_F(SendRecipe, ADeviceThatAnswersAtOnceIsWrittenAndReadAndPassesTheLoopBack) {
    AddKeyTexts({"PV422"}); // an answer taken for an adapter's echo would say so
    device.SetNoWireTime(true);
    G.LoopBackBeforeTransfer = true;
    for (int i = 0; i < 4; ++i) Item(("P" + std::to_string(i)).c_str(), 300 + i, 10 + i);

    SendDeviceRecipe(progress);

    std::vector<QByteArray> frames{Request(1, 8, 0, 0), Request(1, 3, 300, 1)};
    for (int i = 0; i < 4; ++i) frames.push_back(Request(1, 6, uint16_t(300 + i), uint16_t(10 + i)));
    EXPECT_EQ(device.Frames(), frames);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(device.Register(uint16_t(300 + i)), 10 + i) << i;
    EXPECT_TRUE(RedLines().empty());
    EXPECT_EQ(progress->LastStatus(), "Parameters Sent : 4   Failed : 0");

    for (clsRecipe& item : *Drivers().CurrentRecipe) item.Value = 0;
    device.ClearFrames();
    DiagnosticsLog()->clear();
    ReadDeviceRecipe(progress);

    frames = {Request(1, 8, 0, 0)};
    for (int i = 0; i < 4; ++i) frames.push_back(Request(1, 3, uint16_t(300 + i), 1));
    EXPECT_EQ(device.Frames(), frames);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Drivers().CurrentRecipe->Item(i + 1).Value, 10 + i) << i;
    EXPECT_TRUE(RedLines().empty());
    EXPECT_EQ(progress->LastStatus(), "Parameters Read : 4   Failed : 0");
}

// An adapter that hands every request back later than a careful read's bound (a USB adapter with a
// long latency timer, a network serial port), nothing behind it: the read refuses it as the echo;
// a send begun at once after that read (its read before the first write is careful, and throws the
// late echo away unread) and one begun once every answer owed has worn off write nothing either:
// bytes thrown away are still looked at for the request itself.
TEST_F(SendRecipe, AnEchoLaterThanTheBoundIsToldAlsoWhereItIsThrownAway) {
    AddKeyTexts({"PV422", "PV423"});
    // At 19200 baud a careful read's bound is about 106 ms: the later echoes come after it.
    Control()->SetSettings(QStringLiteral("19200,N,8,1"));
    G.CommBaudRate = 19200;
    device.SetAdapterEcho(true);
    device.SetFaultForAll(Fault::Of(TestDevice::FaultKind::Silence));
    for (int i = 0; i < 4; ++i) Item(("P" + std::to_string(i)).c_str(), 300 + i, 10 + i);
    const struct {
        int latencyMs;
        bool afterTheCarefulTime;
    } cases[] = {{0, false}, {120, false}, {200, false}, {300, false}, {200, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.latencyMs) +
                     (c.afterTheCarefulTime ? " ms, 7 s later" : " ms, at once"));
        ResetPortLayer();
        device.SetAdapterEchoLatency(c.latencyMs);
        G.LoopBackBeforeTransfer = false;
        DiagnosticsLog()->clear();
        ReadDeviceRecipe(progress);
        ASSERT_FALSE(RedLines().empty());
        EXPECT_EQ(RedLines().front(), (LogLine{"[PV422]", LogColour::Red}));
        if (c.afterTheCarefulTime) QTest::qWait(7000);

        device.ClearFrames();
        DiagnosticsLog()->clear();
        SendDeviceRecipe(progress);
        EXPECT_TRUE(QTest::qWaitFor([&] { return device.Settled(QString()); }, TestDeadline::MsLeft()));

        for (const QByteArray& frame : device.Frames())
            EXPECT_NE(uint8_t(frame[1]), 6) << frame.toHex().constData();
        for (int i = 0; i < 4; ++i) EXPECT_EQ(device.Register(uint16_t(300 + i)), 0) << i;
        EXPECT_EQ(progress->LastStatus(), "Parameters Sent : 0   Failed : 4");
        ASSERT_FALSE(RedLines().empty());
        EXPECT_EQ(RedLines().front(), (LogLine{"[PV422]", LogColour::Red}));
        EXPECT_EQ(TransferFailureCause(), "[PV423]");
    }
}
