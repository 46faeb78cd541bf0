// The Modbus transaction against the simulated device: the bytes on the line, the log line by
// line, what is stored into the recipe, the shared frame tables, the flags and the status panel.
#include "comms/CommsState.h"
#include "comms/Delay.h"
#include "comms/PortOwner.h"
#include "comms/StepCheck.h"
#include "comms/modFile.h"
#include "comms/modLoopBack.h"
#include "comms/modStatusPanel.h"
#include "comms/modTportio.h"
#include "comms/modsendModBusStringn.h"
#include "platform/CommControl.h"
#include "platform/RichTextBox.h"
#include "platform/SerialDevice.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "support/CommsLine.h"
#include "support/ReplyTiming.h"
#include "support/RulesFixture.h"
#include "support/StepChecks.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QTextDocument>
#include <QTimer>
#include <chrono>
#include <ctime>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>

namespace {

using Fault = TestDevice::Fault;
using FaultKind = TestDevice::FaultKind;

constexpr uint32_t kNone = 0xFFFFFFFF;
const QString kSeparator = QStringLiteral("              _______________             ");

QString Pieces(const QByteArray& bytes) {
    return FramePieces(bytes);
}
LogLine Sent(const QByteArray& frame) {
    return {QStringLiteral("<time>     Sent:             ") + Pieces(frame), LogColour::Black};
}
LogLine Received(const QByteArray& frame) {
    return {QStringLiteral("<time>     Received:      ") + Pieces(frame), LogColour::Blue};
}
LogLine Separator() {
    return {kSeparator, LogColour::Blue};
}
std::vector<LogLine> CrcFailure(const QByteArray& frame) {
    return {{QStringLiteral("<time>Received :CRCRFailure: ") + Pieces(frame), LogColour::Blue},
            {QStringLiteral("CRC Check Failed. Re-Requesting"), LogColour::Red}};
}
std::vector<LogLine> Log(std::initializer_list<std::vector<LogLine>> groups) {
    std::vector<LogLine> lines{{QString(), kNone}};
    for (const auto& g : groups) lines.insert(lines.end(), g.begin(), g.end());
    return lines;
}

class ModbusTransaction : public CommsLine {
protected:
    ModbusTransaction() {
        device.SetRegister(200, 0x1234);
        setpoint.ParameterAddress = 200;
    }
    RulesFixture d;
    clsRecipe& setpoint = d.Parameter(QStringLiteral("Setpoint1"), 7);
};

} // namespace

TEST_F(ModbusTransaction, ReadsARegisterIntoTheRecipeAndLogsBothFrames) {
    device.SetAddress(10);
    device.SetRegister(40000, 0x1234);
    setpoint.ParameterAddress = 40000; // addresses above 32767 go out unsigned
    const QByteArray request = Request(10, 3, 40000, 1);
    ASSERT_EQ(request.toHex().toUpper().left(12), "0A039C400001");
    const QByteArray reply = WithCrc(QByteArray::fromHex("0A03021234"));

    EXPECT_EQ(SendModBusString(3, 10, 40000, 1, QStringLiteral("Setpoint1")), ModbusStatus::Good);

    EXPECT_EQ(device.Frames(), std::vector<QByteArray>{request});
    EXPECT_EQ(setpoint.Value, 4660);
    EXPECT_EQ(setpoint.ScreenText, QStringLiteral("4660"));
    EXPECT_EQ(LogLines(), Log({{Sent(request), Received(reply), Separator()}}));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Comm.SentFrameHex[size_t(i)], Pieces(request.mid(i, 1))) << i;
    for (int i = 0; i < 7; ++i) EXPECT_EQ(G.ReceivedFrameHex[size_t(i)], Pieces(reply.mid(i, 1))) << i;
    EXPECT_EQ(G.ReceivedFrameHex[7], QStringLiteral("XX"));
    EXPECT_TRUE(G.ModbusExchangeDone);
    EXPECT_FALSE(G.CommErrorFlag);
    EXPECT_EQ(StatusPanel(2), QStringLiteral("Comms : OK"));
    EXPECT_FALSE(Control()->PortOpen());
    EXPECT_TRUE(responder.Records().empty());
}

TEST_F(ModbusTransaction, StoresWhatEachReplyMeansForTheItem) {
    for (const char* id : {"Alarm_Type", "Relay_Map", "Decimal_Point_Position", "Universal_Input_Range"})
        d.Parameter(QString::fromLatin1(id), 0);
    d.Option(QStringLiteral("Alarm_Type"), 3, QStringLiteral("Deviation High"));
    d.Option(QStringLiteral("Alarm_Type"), 4, QStringLiteral("Deviation Low"));
    d.Option(QStringLiteral("Universal_Input_Range"), 5, QStringLiteral("0.0 to 100.0"));
    d.Option(QStringLiteral("Relay_Map"), 0, {}, 1, 2);
    d.BitWise(2, {QStringLiteral("Relay1"), QStringLiteral("Relay2"), QStringLiteral("Relay3")});
    device.SetBit(200, false);

    struct Case {
        const char* name;
        const char* id;
        int16_t function;
        uint16_t deviceValue; // the register, or the bit (2) read
        int32_t value;        // value or count sent
        double storedValue;
        QString screenText;
        QString displayType = QStringLiteral("TEXT");
        int16_t word = -1;
        std::function<void()> check = {};
    };
    const Case cases[] = {
        {"plain register", "Setpoint1", 3, 0x0102, 1, 258, "258"},
        {"0x8000 is the lowest negative", "Setpoint1", 3, 0x8000, 1, -32768, "-32768"},
        {"0xFFFE", "Setpoint1", 3, 0xFFFE, 1, -2, "-2"},
        {"0xFFFF is -1", "Setpoint1", 3, 0xFFFF, 1, -1, "-1"},
        {"HEX keeps the register unsigned", "Setpoint1", 3, 0xFFFF, 1, 65535, "FFFF", "HEX"},
        {"HEX without leading zeros", "Setpoint1", 3, 0x00AB, 1, 171, "AB", "HEX"},
        {"a bit item reading -256 holds 1", "Setpoint1", 3, 0xFF00, 1, 1, "-256", "TEXT", 0},
        {"bit read", "Setpoint1", 2, 1, 1, 1, "1"},
        {"coil written on holds 1, not the echo's byte 255", "Setpoint1", 5, 0, 65280, 1, "1"},
        {"register written", "Setpoint1", 6, 0, -2, -2, "-2"},
        {"option text of the value", "Alarm_Type", 3, 4, 1, 4, "Deviation Low"},
        {"bit-wise word", "Relay_Map", 3, 0x0005, 1, 5, "5", "TEXT", -1,
         [] {
             const cls_DAT_BitWise& row = Drivers().DAT_BitWiseRows->Item(1);
             EXPECT_EQ(row.Bit1, -1);
             EXPECT_EQ(row.Bit2, 0);
             EXPECT_EQ(row.Bit3, -1);
         }},
        {"decimal point follows its parameter", "Decimal_Point_Position", 3, 3, 1, 3, "3", "TEXT", -1,
         [] { EXPECT_EQ(G.DecimalPointPosition, 3); }},
        {"input range with decimals", "Universal_Input_Range", 3, 5, 1, 5, "0.0 to 100.0", "TEXT", -1,
         [] { EXPECT_TRUE(G.RangeHasDecimal); }},
        {"coil written off holds 0", "Setpoint1", 5, 0, 0, 0, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QString::fromLatin1(c.id);
        clsRecipe& item = *std::find_if(Drivers().CurrentRecipe->begin(), Drivers().CurrentRecipe->end(),
                                        [&](const clsRecipe& r) { return r.BaseParameterID == id; });
        item.DisplayType = c.displayType;
        item.Word = c.word;
        if (c.function == 2)
            device.SetBit(200, c.deviceValue != 0);
        else if (c.function == 3)
            device.SetRegister(200, c.deviceValue);

        EXPECT_EQ(SendModBusString(c.function, 1, 200, c.value, id), ModbusStatus::Good);
        EXPECT_EQ(item.Value, c.storedValue);
        EXPECT_EQ(item.ScreenText, c.screenText);
        if (c.check) c.check();
    }
    // The writes reached the device as sent, each after a read of its bit or register (the line
    // shows no echo): 65280 as FF 00, -2 as FF FE (the last case wrote the coil off again).
    EXPECT_EQ(device.Bit(200), false);
    ASSERT_GE(device.Frames().size(), 12u);
    EXPECT_EQ(device.Frames()[8], Request(1, 2, 200, 1));
    EXPECT_EQ(device.Frames()[9], Request(1, 5, 200, 0xFF00));
    EXPECT_EQ(device.Frames()[10], Request(1, 3, 200, 1));
    EXPECT_EQ(device.Frames()[11], Request(1, 6, 200, 0xFFFE));

    // An identifier that only gates the write: the device takes the value, the recipe keeps its own.
    clsRecipe& item = setpoint;
    item.Value = 12.5;
    item.ScreenText = QStringLiteral("12.5");
    EXPECT_EQ(SendModBusString(6, 1, 200, 125, item.BaseParameterID, FrameDisplay::Shown, ReplyUse::GateOnly),
              ModbusStatus::Good);
    EXPECT_EQ(device.Register(200), 125);
    EXPECT_EQ(item.Value, 12.5);
    EXPECT_EQ(item.ScreenText, QStringLiteral("12.5"));
}

TEST_F(ModbusTransaction, GateSendsOnlyWhatMayBeReadOrWritten) {
    struct Case {
        const char* name;
        int16_t function;
        int16_t comms;
        int16_t readOnly;
        const char* master;
        bool sent;
    };
    const Case cases[] = {
        {"read of a parameter not transferred", 3, 0, 0, "Configuration", false},
        {"bit read of a parameter not transferred", 2, 0, 0, "Configuration", false},
        {"read of a read-only parameter", 3, -1, -1, "Configuration", true},
        {"write of a read-only parameter", 6, -1, -1, "Configuration", false},
        {"write of a parameter not transferred", 5, 0, 0, "Configuration", false},
        {"write of a read-only calibration parameter", 6, -1, -1, "Calibration Values", true},
        {"write of an operator parameter not transferred", 6, 0, 0, "Operator Display", true},
        {"letter case counts in the category", 6, -1, -1, "calibration", false},
    };
    device.SetBit(200, false);
    size_t frames = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiagnosticsLog()->clear();
        setpoint.CommsCategory = c.comms;
        setpoint.ReadOnly = c.readOnly;
        setpoint.MasterCategory = QString::fromLatin1(c.master);
        setpoint.Value = 7;
        const ModbusStatus status =
            SendModBusString(c.function, 1, 200, c.function == 5 ? 0 : 1, QStringLiteral("Setpoint1"));
        if (c.sent) {
            EXPECT_EQ(status, ModbusStatus::Good);
            frames += c.function >= 5 ? 2 : 1; // a write reads its register first
            ASSERT_TRUE(device.WaitForFrames(frames));
        } else {
            EXPECT_EQ(status, ModbusStatus::NotSent);
            EXPECT_TRUE(DiagnosticsLog()->isEmpty());
            EXPECT_EQ(setpoint.Value, 7);
        }
        EXPECT_EQ(device.Frames().size(), frames);
    }
}

TEST_F(ModbusTransaction, PlaceholderIdentifierWritesAndStoresNothing) {
    EXPECT_EQ(SendModBusString(6, 1, 200, 4464, QStringLiteral("temp3e4")), ModbusStatus::Good);
    EXPECT_EQ(device.Frames(), (std::vector<QByteArray>{Request(1, 3, 200, 1), Request(1, 6, 200, 0x1170)}));
    EXPECT_EQ(device.Register(200), 0x1170);
    EXPECT_EQ(setpoint.Value, 7);
    EXPECT_TRUE(G.ModbusExchangeDone);
    EXPECT_EQ(LogLines().size(), 4u);

    // The flag tells of the latest transaction only.
    setpoint.CommsCategory = 0;
    EXPECT_EQ(SendModBusString(3, 1, 200, 1, QStringLiteral("Setpoint1")), ModbusStatus::NotSent);
    EXPECT_FALSE(G.ModbusExchangeDone);
}

TEST_F(ModbusTransaction, ExceptionRepliesLogTheirTextAndStoreNothing) {
    const struct {
        uint8_t code;
        QString text; // empty: no text line
    } cases[] = {{1, QStringLiteral("Invalid Function")},
                 {2, QStringLiteral("Illegal Data Address")},
                 {3, QStringLiteral("Illegal Value of parameter")},
                 {4, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        DiagnosticsLog()->clear();
        device.ClearFrames();
        device.SetFault(200, Fault::Exception(c.code));
        EXPECT_EQ(SendModBusString(3, 1, 200, 1, QStringLiteral("Setpoint1")), ModbusStatus::Exception);
        const QByteArray reply = WithCrc(QByteArray::fromHex("0183") + char(c.code));
        std::vector<LogLine> text;
        if (!c.text.isEmpty()) text.push_back({c.text, LogColour::Red});
        EXPECT_EQ(LogLines(), Log({{Sent(Request(1, 3, 200, 1))}, text, {Received(reply), Separator()}}));
        EXPECT_EQ(device.Frames().size(), 1u); // an exception is an answer: no second attempt
        EXPECT_EQ(setpoint.Value, 7);
        EXPECT_TRUE(G.ModbusExchangeDone);
        // The reply's function differs from the request's: the panel keeps the busy text.
        EXPECT_EQ(StatusPanel(2), QStringLiteral("Comms: Busy"));
    }
}

namespace {

struct BadReplyCase {
    const char* name;
    Fault fault;
    int16_t function = 3;
    bool crcFailure = false; // the reply fails its CRC check and is logged as such
};

void PrintTo(const BadReplyCase& c, std::ostream* os) {
    *os << c.name;
}

class BadReplies : public ModbusTransaction, public ::testing::WithParamInterface<BadReplyCase> {};

Fault Garbage() {
    Fault f = Fault::Of(FaultKind::GarbageBefore);
    f.Garbage = QByteArray::fromHex("01030212");
    return f;
}

} // namespace

TEST_P(BadReplies, TwoAttemptsThenNothingStoredAndNoBox) {
    const BadReplyCase& c = GetParam();
    device.SetFault(uint8_t(c.function), 200, c.fault);
    const int32_t value = c.function == 6 ? 99 : 1;
    const QByteArray request = Request(1, uint8_t(c.function), 200, uint16_t(value));

    EXPECT_EQ(SendModBusString(c.function, 1, 200, value, QStringLiteral("Setpoint1")),
              ModbusStatus::BadReply);

    std::vector<QByteArray> frames;
    if (c.function == 6) frames.push_back(Request(1, 3, 200, 1)); // a write reads its register first
    frames.insert(frames.end(), 2, request);
    EXPECT_EQ(device.Frames(), frames);
    const std::vector<LogLine> lines = LogLines();
    ASSERT_EQ(lines.size(), c.crcFailure ? 7u : 3u);
    EXPECT_EQ(lines[1], Sent(request));
    EXPECT_EQ(lines[c.crcFailure ? 4 : 2], Sent(request));
    if (c.crcFailure) {
        for (size_t at : {size_t(2), size_t(5)}) {
            EXPECT_TRUE(lines[at].Text.startsWith(QStringLiteral("<time>Received :CRCRFailure: 01,03,")));
            EXPECT_EQ(lines[at].Colour, LogColour::Blue);
            EXPECT_EQ(lines[at + 1],
                      (LogLine{QStringLiteral("CRC Check Failed. Re-Requesting"), LogColour::Red}));
        }
    }
    EXPECT_EQ(setpoint.Value, 7);
    EXPECT_FALSE(G.ModbusExchangeDone);
    EXPECT_FALSE(G.CommErrorFlag);
    EXPECT_TRUE(responder.Records().empty());
    EXPECT_EQ(StatusPanel(2), QStringLiteral("Comms: Busy"));
    // The table holds the last attempt's reply.
    EXPECT_NE(G.ReceivedFrameHex[0], QStringLiteral("XX"));
    EXPECT_NE(G.ReceivedFrameHex[4], QStringLiteral("XX"));
}

INSTANTIATE_TEST_SUITE_P(
    Replies, BadReplies,
    ::testing::Values(BadReplyCase{"BadCrc", Fault::Of(FaultKind::BadCrc), 3, true},
                      BadReplyCase{"GarbageBeforeTheFrame", Garbage(), 3, true},
                      BadReplyCase{"WrongSlave", Fault::Of(FaultKind::WrongSlave)},
                      BadReplyCase{"WrongFunction", Fault::Of(FaultKind::WrongFunction)},
                      BadReplyCase{"WrongByteCount", Fault::Of(FaultKind::WrongByteCount)},
                      BadReplyCase{"ShortEcho", Fault::Of(FaultKind::WrongByteCount), 6},
                      BadReplyCase{"EchoOfAnotherValue", Fault::Of(FaultKind::WrongData), 6}),
    [](const ::testing::TestParamInfo<BadReplyCase>& info) { return std::string(info.param.name); });

TEST_F(ModbusTransaction, SilenceMeansTwoRequestLinesAndNothingElse) {
    device.SetFault(200, Fault::Of(FaultKind::Silence));
    const QByteArray request = Request(1, 3, 200, 1);
    EXPECT_EQ(SendModBusString(3, 1, 200, 1, QStringLiteral("Setpoint1")), ModbusStatus::NoReply);
    EXPECT_EQ(device.Frames(), (std::vector<QByteArray>{request, request}));
    EXPECT_EQ(LogLines(), Log({{Sent(request), Sent(request)}}));
    EXPECT_EQ(setpoint.Value, 7);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(G.ReceivedFrameHex[size_t(i)], QStringLiteral("XX"));
    EXPECT_FALSE(G.CommErrorFlag);
    EXPECT_TRUE(responder.Records().empty());
}

TEST_F(ModbusTransaction, SecondAttemptRecoversFromASpoiledFirstReply) {
    const QByteArray request = Request(1, 3, 200, 1);
    const QByteArray reply = WithCrc(QByteArray::fromHex("0103021234"));
    Fault garbage = Garbage();
    garbage.Times = 1;
    device.SetFault(200, garbage);

    EXPECT_EQ(SendModBusString(3, 1, 200, 1, QStringLiteral("Setpoint1")), ModbusStatus::Good);
    EXPECT_EQ(setpoint.Value, 4660);
    // The retry is careful (the first request may yet be answered): a check goes out at once to
    // show the line in step. The driver lists no other register with a value known, nor one beside
    // it, so the check is a loop-back with data of its own, whose echo names it; then the same
    // request again gets the same reply, and the reply is taken.
    const QByteArray check = Request(1, 8, 0, 1);
    EXPECT_EQ(LogLines(), Log({{Sent(request)},
                               CrcFailure(QByteArray::fromHex("01030212") + reply),
                               {Sent(request), Sent(check), Sent(request), Received(reply), Separator()}}));
    EXPECT_EQ(device.Frames(), (std::vector<QByteArray>{request, request, check, request}));
}

// A device's late reply to an earlier request comes right before the real reply to the retry of a
// request that got no answer. That retry follows an attempt without a good reply, so it reads
// until the line falls silent: the stale frame and the real one come together, fail the length
// check, and nothing is stored. The next transaction reads true again. (The two frames are sent
// in one write, so a busy machine cannot part them.)
TEST_F(ModbusTransaction, ALateReplyIsNeverTakenForALaterRequestsReply) {
    ASSERT_TRUE(Comm.ModbusReadEndsAtFrame);
    device.SetRegister(201, 2222);
    clsRecipe& second = d.Parameter(QStringLiteral("Setpoint2"), 7);
    second.ParameterAddress = 201;
    Fault stale = Fault::Of(FaultKind::GarbageBefore);
    stale.Garbage = WithCrc(QByteArray::fromHex("0103020457")); // register 200's reply, 1111
    stale.Times = 1;
    device.SetFault(201, stale);
    Fault silent = Fault::Of(FaultKind::Silence);
    silent.Times = 1;
    device.SetFault(201, silent); // taken first

    EXPECT_NE(SendModBusString(3, 1, 201, 1, QStringLiteral("Setpoint2")), ModbusStatus::Good);
    EXPECT_EQ(second.Value, 7); // not 1111
    EXPECT_EQ(device.Frames().size(), 2u);
    EXPECT_EQ(SendModBusString(3, 1, 201, 1, QStringLiteral("Setpoint2")), ModbusStatus::Good);
    EXPECT_EQ(second.Value, 2222);
}

// While an answer may still be owed, a reply with another answer queued close behind it (30 ms)
// is not taken: the careful read ends only at a silence as long as the reply bound, so the two
// come together and fail the length check; each is an answer of the request's shape, so the
// attempt ends as one that could not be told from an answer owed. The next transaction reads true.
TEST_F(ModbusTransaction, AReplyWithAnotherAnswerCloseBehindIsNotTakenWhileOneIsOwed) {
    Fault queued = Fault::Of(FaultKind::QueuedBehind);
    queued.Garbage = WithCrc(QByteArray::fromHex("0103020457")); // another register's answer, 1111
    device.SetFault(200, queued.Once());
    device.SetFault(200, Fault::Of(FaultKind::Silence).Once()); // taken first
    const QByteArray request = Request(1, 3, 200, 1);

    EXPECT_EQ(SendModBusString(3, 1, 200, 1, QStringLiteral("Setpoint1")), ModbusStatus::Unconfirmed);
    EXPECT_EQ(setpoint.Value, 7); // not 1111
    EXPECT_EQ(SendModBusString(3, 1, 200, 1, QStringLiteral("Setpoint1")), ModbusStatus::Good);
    EXPECT_EQ(setpoint.Value, 4660);
    // The last transaction is careful too: its reply confirmed by the check that follows it.
    EXPECT_EQ(WithoutStepChecks(device), (std::vector<QByteArray>{request, request, request}));
    EXPECT_EQ(device.Frames().size(), 5u); // and the loop-back and the same request again
}

TEST_F(ModbusTransaction, ReplyInSingleBytesIsAssembled) {
    // Each byte 2 ms after the program took the last in: well inside the 20 ms silence that ends
    // a read.
    device.SetFault(200, Fault::ByteByByte(2));
    EXPECT_EQ(SendModBusString(3, 1, 200, 1, QStringLiteral("Setpoint1")), ModbusStatus::Good);
    EXPECT_EQ(setpoint.Value, 4660);
    EXPECT_EQ(device.Frames().size(), 1u);
}

// Bytes that come further apart than the test's read hold covers, yet inside the silence that
// ends a read (20 ms; 80 ms below 4800 baud): the reply is read whole. The hold keeps no read
// going for them unless a byte is overdue, so a read that ends at a shorter silence shows here.
TEST_F(ModbusTransaction, ReplyWithGapsInsideTheSilenceIsReadWhole) {
    const struct {
        int32_t baud;
        int gapMs;
    } cases[] = {{19200, 15}, {2400, 70}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.baud);
        device.ClearFrames();
        setpoint.Value = 7;
        G.CommBaudRate = c.baud;
        Control()->SetSettings(QStringLiteral("%1,N,8,1").arg(c.baud));
        device.SetFault(200, Fault::Gapped(c.gapMs));
        EXPECT_EQ(SendModBusString(3, 1, 200, 1, QStringLiteral("Setpoint1")), ModbusStatus::Good);
        EXPECT_EQ(setpoint.Value, 4660);
        EXPECT_EQ(device.Frames(), std::vector<QByteArray>{Request(1, 3, 200, 1)});
    }
}

// A port that does not open: the transaction ends at once, and its request, never written, has a
// line that says so and why in place of a "Sent:" line.
TEST_F(ModbusTransaction, PortThatDoesNotOpenEndsWithALineSayingTheRequestWasNotSent) {
    // Held by another program, then not there at all.
    auto holder = SerialDevice::Open(device.SlavePath());
    ASSERT_TRUE(holder);
    EXPECT_EQ(SendModBusString(3, 1, 200, 1, QStringLiteral("Setpoint1")), ModbusStatus::PortNotOpened);
    holder.reset();
    NoPortAt(1);
    EXPECT_EQ(SendModBusString(3, 1, 200, 1, QStringLiteral("Setpoint1")), ModbusStatus::PortNotOpened);

    const LogLine notSent{QStringLiteral("<time>     Not sent: ") + Pieces(Request(1, 3, 200, 1)) +
                              QStringLiteral(" (the port did not open)"),
                          LogColour::Black};
    EXPECT_EQ(LogLines(), Log({{notSent, notSent}}));
    EXPECT_TRUE(device.Frames().empty());
    EXPECT_EQ(setpoint.Value, 7);
    EXPECT_FALSE(G.CommErrorFlag);
    EXPECT_TRUE(responder.Records().empty());
}

TEST_F(ModbusTransaction, SettingsTheLineCannotTakeAreToldAndNothingIsSent) {
    Control()->SetSettings(QStringLiteral("12345,N,8,1"));
    EXPECT_EQ(SendModBusString(3, 1, 200, 1, QStringLiteral("Setpoint1")), ModbusStatus::PortNotOpened);
    ASSERT_EQ(responder.Records().size(), 1u);
    EXPECT_EQ(responder.Records()[0].Prompt, QStringLiteral("Unable to set Comm DCB 12345,N,8,1 Error: 22"));
    EXPECT_EQ(responder.Records()[0].Buttons, vbOKOnly);
    EXPECT_TRUE(device.Frames().empty());
    EXPECT_EQ(setpoint.Value, 7);
}

TEST_F(ModbusTransaction, ReplyTooLongForTheFrameTableTakesTheFailurePath) {
    Fault flood = Fault::Of(FaultKind::GarbageBefore);
    flood.Garbage = QByteArray(210, '\x55');
    device.SetFault(200, flood);
    EXPECT_EQ(SendModBusString(3, 1, 200, 1, QStringLiteral("Setpoint1")), ModbusStatus::Failed);
    ASSERT_EQ(responder.Records().size(), 1u);
    EXPECT_EQ(responder.Records()[0].Prompt, QStringLiteral("Check the cable"));
    EXPECT_EQ(responder.Records()[0].Title, QStringLiteral("Modbus Error"));
    EXPECT_EQ(responder.Records()[0].Buttons, vbOKOnly | vbInformation);
    ASSERT_FALSE(LogLines().empty());
    EXPECT_EQ(LogLines().back(),
              (LogLine{QStringLiteral("ModBus Communcation Error on Device..Please Check the Connections"),
                       LogColour::Magenta}));
    EXPECT_TRUE(G.CommErrorFlag);
    EXPECT_EQ(setpoint.Value, 7);
    // The port layer's port was given back: the next request goes out and draws the device's
    // exception, which after the flood names no request (the line's step in doubt) and so is not
    // taken once only a loop-back's echo has answered the check.
    EXPECT_EQ(SendModBusString(3, 1, 201, 1, QStringLiteral("Other")), ModbusStatus::Unconfirmed);
}

TEST_F(ModbusTransaction, SlaveOrFunctionBeyondOneByteSendsNothing) {
    const struct {
        int16_t function;
        int16_t slave;
    } cases[] = {{3, 256}, {300, 1}, {3, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function * 1000 + c.slave);
        responder.Clear();
        EXPECT_EQ(SendModBusString(c.function, c.slave, 200, 1, QStringLiteral("Setpoint1")),
                  ModbusStatus::NotSent);
        EXPECT_EQ(responder.MsgBoxPrompts(),
                  QStringList{QStringLiteral("Error In Passing Data..This Should Never Happen")});
    }
    EXPECT_TRUE(device.Frames().empty());
    EXPECT_TRUE(DiagnosticsLog()->isEmpty());
}

TEST_F(ModbusTransaction, AWriteOfAValueNoRegisterHoldsSendsNothing) {
    setpoint.ParameterName = QStringLiteral("Setpoint one");
    EXPECT_EQ(SendModBusString(6, 1, 200, 70000, QStringLiteral("Setpoint1")), ModbusStatus::ValueNotHeld);
    EXPECT_EQ(SendModBusString(6, 1, 200, -32769, QStringLiteral("Setpoint1")), ModbusStatus::ValueNotHeld);
    EXPECT_EQ(SendModBusString(6, 1, 200, 123456, QStringLiteral("Unlock"), FrameDisplay::Secret),
              ModbusStatus::ValueNotHeld);
    EXPECT_TRUE(device.Frames().empty());
    EXPECT_EQ(device.Register(200), 0x1234);
    EXPECT_EQ(LogLines(),
              Log({{{QStringLiteral(
                         "Parameter Not Sent : Setpoint one = 70000 (no 16-bit register holds this value)"),
                     LogColour::Red},
                    {QStringLiteral(
                         "Parameter Not Sent : Setpoint one = -32769 (no 16-bit register holds this value)"),
                     LogColour::Red},
                    {QStringLiteral("Parameter Not Sent : Unlock (no 16-bit register holds this value)"),
                     LogColour::Red}}}));
    // The ends of the range go out, the negative one in two's complement.
    EXPECT_EQ(SendModBusString(6, 1, 200, -32768, QStringLiteral("Setpoint1")), ModbusStatus::Good);
    EXPECT_EQ(device.Register(200), 0x8000);
    EXPECT_EQ(SendModBusString(6, 1, 200, 65535, QStringLiteral("Setpoint1")), ModbusStatus::Good);
    EXPECT_EQ(device.Register(200), 0xFFFF);
}

TEST_F(ModbusTransaction, SecretWriteShowsItsValueNowhere) {
    EXPECT_EQ(SendModBusString(6, 1, 200, 0x5A5A, QStringLiteral("Setpoint1"), FrameDisplay::Secret),
              ModbusStatus::Good);
    EXPECT_EQ(device.Register(200), 0x5A5A); // the line carries the real value
    const QString hidden = QStringLiteral("01,06,00,C8,**,**,**,**");
    EXPECT_EQ(LogLines(), Log({{{QStringLiteral("<time>     Sent:             ") + hidden, LogColour::Black},
                                {QStringLiteral("<time>     Received:      ") + hidden, LogColour::Blue},
                                Separator()}}));
    for (size_t i = 4; i < 8; ++i) {
        EXPECT_EQ(Comm.SentFrameHex[i], QStringLiteral("**"));
        EXPECT_EQ(G.ReceivedFrameHex[i], QStringLiteral("**"));
    }
    EXPECT_EQ(setpoint.Value, 7); // the echo stores nothing
    EXPECT_FALSE(RichTextBoxText(*DiagnosticsLog()).contains(QStringLiteral("5A")));
}

// A timer whose handler starts a transaction and a loop-back without asking whether a transfer
// runs, firing every 5 ms while another transaction waits on the device (its first reply spoiled,
// so it retries, careful, and confirms): each of them is refused and sends nothing, and the other
// transaction's frames stay together. Once it has ended, the timer's transaction runs.
TEST_F(ModbusTransaction, TransactionStartedByATimerInsideAWaitKeepsBothApart) {
    clsRecipe& other = d.Parameter(QStringLiteral("Other"), 0);
    other.ParameterAddress = 201;
    device.SetRegister(201, 0x0042);
    Fault spoiled = Fault::Of(FaultKind::BadCrc);
    spoiled.Times = 1;
    device.SetFault(200, spoiled);
    std::vector<ModbusStatus> inner;
    std::vector<LoopBackResult> loopBacks;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        inner.push_back(SendModBusString(3, 1, 201, 1, QStringLiteral("Other")));
        loopBacks.push_back(LoopBackTest());
    });
    timer.start(5);

    EXPECT_EQ(SendModBusString(3, 1, 200, 1, QStringLiteral("Setpoint1")), ModbusStatus::Good);
    timer.stop();

    EXPECT_GE(inner.size(), 10u); // it fired in the outer's waits
    for (const ModbusStatus status : inner) EXPECT_EQ(status, ModbusStatus::NotSent);
    // Refused, told apart from a device that did not echo.
    for (const LoopBackResult result : loopBacks) EXPECT_EQ(result, LoopBackResult::Refused);
    EXPECT_EQ(other.Value, 0);
    EXPECT_EQ(setpoint.Value, 4660);
    // The outer's request, its careful retry and the read of registers 200 and 201 that confirms it:
    // nothing between.
    const QByteArray r200 = Request(1, 3, 200, 1);
    EXPECT_EQ(device.Frames(), (std::vector<QByteArray>{r200, r200, Request(1, 3, 200, 2)}));
    EXPECT_EQ(Comm.SentFrameHex[3], QStringLiteral("C8"));
    EXPECT_EQ(G.ReceivedFrameHex[4], QStringLiteral("34"));
    EXPECT_EQ(StatusPanel(2), QStringLiteral("Comms : OK"));

    EXPECT_EQ(SendModBusString(3, 1, 201, 1, QStringLiteral("Other")), ModbusStatus::Good);
    EXPECT_EQ(other.Value, 66);
    // A loop-back that goes out and gets no echo says so.
    device.SetFault(8, 0, Fault::Of(FaultKind::Silence));
    EXPECT_EQ(LoopBackTest(), LoopBackResult::NoEcho);
    ASSERT_FALSE(device.Frames().empty());
    EXPECT_EQ(uint8_t(device.Frames().back()[1]), 8);
}

// An answer still owed (the first request of register 200 drew a reply from the wrong slave), the
// next register's first request ignored, and the owed answer sent 20 to 40 ms after that careful
// attempt opened its port. The request waits for the line to be quiet, so the owed answer comes
// before it and is thrown away: register 201 is asked once, then retried (and confirmed by a read
// of both registers). (The
// device tells the program's quiet wait when it is late with that answer, so a busy machine
// cannot push it past the wait.)
TEST_F(ModbusTransaction, AnAnswerOwedWhenACarefulAttemptOpensItsPortComesBeforeItsRequest) {
    device.SetPacing(true);
    device.SetRegister(201, 0x0042);
    clsRecipe& next = d.Parameter(QStringLiteral("Next"), 7);
    next.ParameterAddress = 201;
    const QByteArray owed = WithCrc(QByteArray::fromHex("0103021234")); // register 200's answer
    for (const int delayMs : {20, 30, 40}) {
        SCOPED_TRACE(delayMs);
        device.ClearFrames();
        device.ClearFaults();
        setpoint.Value = 7;
        next.Value = 7;
        device.SetFault(3, 200, Fault::Of(FaultKind::WrongSlave).Once());
        ASSERT_EQ(SendModBusString(3, 1, 200, 1, QStringLiteral("Setpoint1")), ModbusStatus::Good);
        ASSERT_EQ(setpoint.Value, 4660);
        device.SetFault(3, 201, Fault::Of(FaultKind::Silence).Once());
        device.SendAfterOpen(1, owed, delayMs);

        EXPECT_EQ(SendModBusString(3, 1, 201, 1, QStringLiteral("Next")), ModbusStatus::Good);

        EXPECT_EQ(next.Value, 0x42);
        const QByteArray r200 = Request(1, 3, 200, 1), r201 = Request(1, 3, 201, 1);
        EXPECT_EQ(WithoutStepChecks(device), (std::vector<QByteArray>{r200, r200, r201, r201}));
    }
}

// While an answer may be owed, a write's echo that comes later than the bound of a read's reply
// is taken all the same: it names the register and the value written.
TEST_F(ModbusTransaction, AWritesEchoIsTakenWheneverItComesWithinTheDocumentedRead) {
    device.SetPacing(true);
    // The register's read at once, the wrong slave's reply at once, the echo after 600 ms.
    device.SetAnswerTimes({0, 0, 600});
    device.SetFault(6, 200, Fault::Of(FaultKind::WrongSlave).Once());
    const QByteArray write = Request(1, 6, 200, 0x0321);

    EXPECT_EQ(SendModBusString(6, 1, 200, 0x0321, QStringLiteral("temp3e4")), ModbusStatus::Good);

    EXPECT_EQ(device.Frames(), (std::vector<QByteArray>{Request(1, 3, 200, 1), write, write}));
    EXPECT_EQ(device.Register(200), 0x0321);
    EXPECT_TRUE(G.ModbusExchangeDone);
}

// A measured value that moves on with every request, read back to back after one dropped
// request, on a device whose other listed register holds a steady value read before. While the
// careful time lasts each read is confirmed by a check of the line's step (a read of that other
// register, whose known value names it) and the same request again, which a moving value never
// matches: the first read, whose request was dropped, is not taken, and no value taken is another
// than the device's of the moment. Each of those requests got a reply and leaves no answer owed, so
// the careful time ends 6.32 s after the dropped request, and every transaction that begins after
// that reads the device's value of the moment with one request (the first of them after a check at
// most), with a value above every one read before.
TEST_F(ModbusTransaction, ALiveValueIsReadAgainOnceTheCarefulTimeAfterADroppedRequestIsOver) {
    device.SetPacing(true);
    clsRecipe& steady = d.Parameter(QStringLiteral("Setpoint2"), 7);
    steady.ParameterAddress = 201;
    device.SetRegister(201, 500);
    ASSERT_EQ(SendModBusString(3, 1, 201, 1, QStringLiteral("Setpoint2")), ModbusStatus::Good);
    device.ClearFrames();
    device.SetRegister(200, 100);
    device.SetLiveRegister(200, 1);
    device.SetFault(3, 200, Fault::Of(FaultKind::Silence).Once());
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    std::vector<std::pair<Clock::time_point, ModbusStatus>> results;
    int stepChecks = 0;
    while (Clock::now() - start < std::chrono::milliseconds(10500)) {
        const Clock::time_point began = Clock::now();
        const size_t framesBefore = device.Frames().size();
        const double before = setpoint.Value;
        const ModbusStatus status = SendModBusString(3, 1, 200, 1, QStringLiteral("Setpoint1"));
        results.emplace_back(began, status);
        const std::vector<Clock::time_point> times = device.FrameTimes();
        ASSERT_FALSE(times.empty());
        // The careful time is over 6.32 s after the dropped request (the first frame) went out.
        if (began >= times.front() + std::chrono::milliseconds(kAnswerOwedMs)) {
            EXPECT_EQ(status, ModbusStatus::Good);
            std::vector<QByteArray> added = device.Frames();
            added.erase(added.begin(), added.begin() + qsizetype(framesBefore));
            // A check after the request, where the step was still in doubt.
            if (added.size() > 1 && added[1] == Request(1, 3, 201, 1)) {
                ++stepChecks;
                added.erase(added.begin() + 1, added.end());
            }
            EXPECT_EQ(added, std::vector<QByteArray>{Request(1, 3, 200, 1)});
            EXPECT_EQ(setpoint.Value, double(*device.Register(200)));
            EXPECT_GT(setpoint.Value, before);
        } else if (status == ModbusStatus::Good) {
            EXPECT_EQ(setpoint.Value, double(*device.Register(200)));
        }
    }
    // The first read, whose request was dropped, is not taken; reads after the careful time there
    // were.
    ASSERT_FALSE(results.empty());
    EXPECT_NE(results.front().second, ModbusStatus::Good);
    const std::vector<Clock::time_point> times = device.FrameTimes();
    const auto after = std::count_if(results.begin(), results.end(), [&](const auto& r) {
        return r.first >= times.front() + std::chrono::milliseconds(kAnswerOwedMs);
    });
    EXPECT_GE(after, 10);
    EXPECT_LE(stepChecks, 1);
}

// While an answer is owed (register 201's first request was ignored), a register whose two
// requests the device ignores, with an old answer coming 600 ms after each attempt's port opened:
// well past the bound, so it cannot be told from that attempt's own answer. It is thrown away and
// clears no mark: once the first request's mark has worn off, the retry's is still there, and the
// next transaction is careful (its reply confirmed). And an attempt with no reply begun within its
// bound keeps its documented read whatever comes late: the retry goes out no sooner than 3.16 s
// after the first request.
TEST_F(ModbusTransaction, ALateAnswerClearsNoMarkOfTheRequestItCannotBeToldToAnswer) {
    device.SetPacing(true);
    device.SetRegister(201, 0x0042);
    clsRecipe& next = d.Parameter(QStringLiteral("Next"), 7);
    next.ParameterAddress = 201;
    device.SetFault(3, 201, Fault::Of(FaultKind::Silence).Once());
    ASSERT_EQ(SendModBusString(3, 1, 201, 1, QStringLiteral("Next")), ModbusStatus::Good);
    device.ClearFrames();
    Fault silent = Fault::Of(FaultKind::Silence);
    silent.Times = 2;
    device.SetFault(3, 200, silent);
    const QByteArray old = WithCrc(QByteArray::fromHex("0103020457"));
    device.SendAfterOpen(1, old, 600);
    device.SendAfterOpen(2, old, 600);
    const QByteArray r200 = Request(1, 3, 200, 1), r201 = Request(1, 3, 201, 1);

    EXPECT_EQ(SendModBusString(3, 1, 200, 1, QStringLiteral("Setpoint1")), ModbusStatus::NoReply);
    EXPECT_EQ(setpoint.Value, 7);
    ASSERT_EQ(device.Frames(), (std::vector<QByteArray>{r200, r200}));
    const std::vector<std::chrono::steady_clock::time_point> times = device.FrameWriteTimes();
    EXPECT_GE(times[1] - times[0], std::chrono::milliseconds(kDocumentedReadMs + 600));

    // The first request's mark has worn off; the retry's has not.
    const auto wornOff = times[0] + std::chrono::milliseconds(kAnswerOwedMs + 50);
    while (std::chrono::steady_clock::now() < wornOff) Delay(20);
    device.ClearFrames();
    next.Value = 7;
    EXPECT_EQ(SendModBusString(3, 1, 201, 1, QStringLiteral("Next")), ModbusStatus::Good);
    EXPECT_EQ(next.Value, 0x42);
    EXPECT_EQ(WithoutStepChecks(device), (std::vector<QByteArray>{r201}));
    EXPECT_EQ(device.Frames().size(), 3u); // and the check that confirmed it
}

// A device that once answered in 2 s: twice that is past the documented read, so its bound is the
// documented 2.56 s, and a careful attempt that gets nothing waits no longer than that for a first
// byte. After one missed request the device falls silent: the careful retry goes out 3.16 s after
// the first request (the read
// and the 600 ms pause), not at twice the device's time and the pause (4.6 s). The upper limit
// leaves a busy machine a second.
TEST_F(ModbusTransaction, TheReplyBoundNeverPassesTheDocumentedRead) {
    device.SetPacing(true);
    device.SetFault(3, 200, Fault::Late(2000).Once());
    ASSERT_EQ(SendModBusString(3, 1, 200, 1, QStringLiteral("Setpoint1")), ModbusStatus::Good);
    device.SetFault(3, 200, Fault::Of(FaultKind::Silence).Once()); // an answer owed from here on
    ASSERT_EQ(SendModBusString(3, 1, 200, 1, QStringLiteral("Setpoint1")), ModbusStatus::Good);
    device.SetFault(3, 200, Fault::Of(FaultKind::Silence)); // a pulled cable
    device.ClearFrames();

    EXPECT_EQ(SendModBusString(3, 1, 200, 1, QStringLiteral("Setpoint1")), ModbusStatus::NoReply);

    const QByteArray r200 = Request(1, 3, 200, 1);
    ASSERT_EQ(device.Frames(), (std::vector<QByteArray>{r200, r200}));
    // When the program wrote them: the device's thread may take a frame in late on a busy machine.
    const std::vector<std::chrono::steady_clock::time_point> times = device.FrameWriteTimes();
    EXPECT_GE(times[1] - times[0], std::chrono::milliseconds(kDocumentedReadMs + 600));
    EXPECT_LT(times[1] - times[0], std::chrono::milliseconds(kDocumentedReadMs + 600 + 1000));
}

// A device that once took a second to answer (its bound twice that, 2 s), asked again well over a
// second after its last request, while that request's answer may be owed: the careful attempt
// waits for a quiet line as long as the device's own time less the time since that request, here
// the turnaround of 100 ms, not as long as the bound. So the request goes out within a second of
// the call, unless the machine held the program up for much of that (then it is not checked, and
// the test says so).
TEST_F(ModbusTransaction, TheQuietWaitIsTheDevicesOwnTimeLessTheTimeSinceItsLastRequest) {
    using Clock = std::chrono::steady_clock;
    device.SetPacing(true);
    device.SetAnswerTimes({1000});
    ASSERT_EQ(SendModBusString(3, 1, 200, 1, QStringLiteral("Setpoint1")), ModbusStatus::Good);
    device.SetAnswerTimes({});
    // One request left without a reply (its second attempt answered, confirmed by a check and the
    // same request again): the next transaction is careful while that request's answer may be owed.
    device.SetFault(3, 200, Fault::Of(FaultKind::Silence).Once());
    ASSERT_EQ(SendModBusString(3, 1, 200, 1, QStringLiteral("Setpoint1")), ModbusStatus::Good);
    device.ClearFrames();

    const Clock::time_point called = Clock::now();
    std::optional<ReplyTiming::LatenessProbe> probe(std::in_place);
    EXPECT_EQ(SendModBusString(3, 1, 200, 1, QStringLiteral("Setpoint1")), ModbusStatus::Good);
    const std::chrono::milliseconds worst = probe->Worst();
    probe.reset();

    const QByteArray r200 = Request(1, 3, 200, 1);
    ASSERT_EQ(WithoutStepChecks(device), (std::vector<QByteArray>{r200}));
    ASSERT_GE(device.Frames().size(), 2u); // careful: confirmed by a check
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(device.FrameWriteTimes()[0] - called);
    EXPECT_GE(waited, std::chrono::milliseconds(100)); // the turnaround at least
    if (waited >= std::chrono::milliseconds(1000) && worst >= std::chrono::milliseconds(400))
        std::cout << "note: the quiet wait not checked, the machine ran late (" << worst.count()
                  << " ms at once; the request went out " << waited.count() << " ms after the call)"
                  << std::endl;
    else
        EXPECT_LT(waited, std::chrono::milliseconds(1000));
}

// A window's own event loop run by a handler inside a wait on the device (a box opened there)
// holds the thread for 3 s while the reply of a 100 ms device comes: the device's time learned is
// the time its reply took on the line, not the stall, so the careful time after a later missed
// request is that of a 100 ms device. The wait's notifier rests while the window's loop holds the
// thread, rather than firing again and again for the bytes not yet read.
TEST_F(ModbusTransaction, AStallInsideAWaitIsNotLearnedAsTheDevicesTime) {
    device.SetPacing(true);
    device.SetAnswerTimes({100});
    bool stalled = false;
    int64_t stallCpuMs = -1;
    QTimer::singleShot(30, [&] { // inside the wait for the reply
        stalled = true;
        timespec before{}, after{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &before);
        QEventLoop window;
        QTimer::singleShot(3000, &window, &QEventLoop::quit);
        window.exec();
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &after);
        stallCpuMs = (after.tv_sec - before.tv_sec) * 1000 + (after.tv_nsec - before.tv_nsec) / 1000000;
    });

    ASSERT_EQ(SendModBusString(3, 1, 200, 1, QStringLiteral("Setpoint1")), ModbusStatus::Good);

    ASSERT_TRUE(stalled);
    EXPECT_EQ(setpoint.Value, 4660);
    const QString path = QFileInfo(device.SlavePath()).canonicalFilePath();
    EXPECT_GE(StepCheck::KnownAnswerMs(path), 100);
    EXPECT_LT(StepCheck::KnownAnswerMs(path), 1500); // the stall was 3 s
    EXPECT_LT(stallCpuMs, 500);

    // A missed request now: the careful retry's reply and the request that confirms it come within
    // a 100 ms device's bound; the next transaction waits for a quiet line of a 100 ms device.
    device.SetFault(3, 200, Fault::Of(FaultKind::Silence).Once());
    device.ClearFrames();
    EXPECT_EQ(SendModBusString(3, 1, 200, 1, QStringLiteral("Setpoint1")), ModbusStatus::Good);
    EXPECT_EQ(SendModBusString(3, 1, 200, 1, QStringLiteral("Setpoint1")), ModbusStatus::Good);
    EXPECT_LT(StepCheck::KnownAnswerMs(path), 1500);
    const QByteArray r200 = Request(1, 3, 200, 1);
    EXPECT_EQ(WithoutStepChecks(device), (std::vector<QByteArray>{r200, r200, r200}));
}

// A 100 ms device whose one write took 1.4 s: its bound is at the documented 2.56 s cap. After a
// missed request the careful retry's reply, once whole, is followed by a short silence, not by
// the whole bound, before the request that confirms it goes out: a failure costs the careful
// time and the device's own time, not 2.56 s more for every careful read. (The upper limit
// leaves a busy machine a second.)
TEST_F(ModbusTransaction, AFirstCarefulReplyIsFollowedByAShortSilenceNotTheWholeBound) {
    device.SetPacing(true);
    device.SetAnswerTimes({1400});
    ASSERT_EQ(SendModBusString(6, 1, 200, 0x1234, QStringLiteral("temp3e4")), ModbusStatus::Good);
    device.SetAnswerTimes({100});
    device.SetFault(3, 200, Fault::Of(FaultKind::Silence).Once());
    device.ClearFrames();

    EXPECT_EQ(SendModBusString(3, 1, 200, 1, QStringLiteral("Setpoint1")), ModbusStatus::Good);

    EXPECT_EQ(setpoint.Value, 4660);
    const QByteArray r200 = Request(1, 3, 200, 1);
    ASSERT_EQ(WithoutStepChecks(device), (std::vector<QByteArray>{r200, r200}));
    const std::vector<std::chrono::steady_clock::time_point> times = device.FrameTimes();
    ASSERT_GE(times.size(), 3u); // the missed request, the retry and the check after its reply
    EXPECT_GE(times[2] - times[1], std::chrono::milliseconds(100)); // the reply, then the silence
    EXPECT_LT(times[2] - times[1], std::chrono::milliseconds(100 + 106 + 1000));
}
