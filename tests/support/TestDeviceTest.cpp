// The test device answers as a controller would; later tests lean on it.
#include "support/TestDevice.h"
#include "comms/Delay.h"
#include "comms/PortOwner.h"
#include "platform/CommControl.h"
#include "platform/SerialDevice.h"
#include "support/DeviceModel.h"
#include "support/TempAppFolder.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

QByteArray WithCrc(const QByteArray& bytes) {
    const uint16_t crc = TestDevice::Crc16(bytes);
    return bytes + char(crc & 0xFF) + char(crc >> 8);
}

// The program's end, reading patiently: a read ends when the bytes asked for have come.
class Line {
public:
    explicit Line(const TestDevice& device, const QString& settings = QStringLiteral("19200,N,8,1")) {
        port = SerialDevice::Open(device.SlavePath());
        if (!port) throw std::runtime_error("the test device's line does not open");
        port->SetTimeouts({0, 0, 5000, 0, 1000});
        if (!port->SetLine(*ParseLineSettings(settings))) throw std::runtime_error("line settings refused");
    }
    QByteArray Exchange(const QByteArray& request, int replySize) {
        const QByteArray frame = WithCrc(request);
        port->Write(reinterpret_cast<const uint8_t*>(frame.constData()), int(frame.size()));
        return Read(replySize);
    }
    QByteArray Read(int size) {
        QByteArray reply(size, '\0');
        const int n = port->Read(reinterpret_cast<uint8_t*>(reply.data()), size);
        reply.resize(n > 0 ? n : 0);
        return reply;
    }
    void Write(const QByteArray& bytes) {
        port->Write(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size()));
    }
    std::unique_ptr<SerialDevice> port;
};

} // namespace

TEST(TestDevice, AnswersTheModbusFunctionsOverItsMaps) {
    TestDevice device(7);
    device.SetRegister(10, 0x8000);
    device.SetRegister(11, 0x0102);
    device.SetBit(5, true);
    device.SetBit(6, false);
    Line line(device);
    const struct {
        const char* request;
        const char* reply; // before the CRC
    } cases[] = {
        {"0703000A0002", "07030480000102"}, {"070200050002", "07020101"},
        {"07050006FF00", "07050006FF00"},   {"0706000B1234", "0706000B1234"},
        {"070800000000", "070800000000"},   {"070300630001", "078302"}, // no such register
        {"070400000001", "078401"},                                     // no such function
        {"070500050001", "078503"},                                     // a coil is FF00 or 0000
        {"070800010000", "078801"},                                     // only the echo sub-function
    };
    for (const auto& c : cases) {
        const QByteArray reply = WithCrc(QByteArray::fromHex(c.reply));
        EXPECT_EQ(line.Exchange(QByteArray::fromHex(c.request), int(reply.size())).toHex(), reply.toHex())
            << c.request;
    }
    EXPECT_EQ(device.Bit(6), true);
    EXPECT_EQ(device.Register(11), 0x1234);
    ASSERT_EQ(device.Frames().size(), std::size(cases));
    EXPECT_EQ(device.Frames()[0], WithCrc(QByteArray::fromHex("0703000A0002")));

    // Another slave, a bad CRC and a broadcast get no reply; the broadcast is carried out.
    size_t handled = std::size(cases);
    for (const QByteArray& frame :
         {WithCrc(QByteArray::fromHex("0803000A0001")), QByteArray::fromHex("0703000A00010000"),
          WithCrc(QByteArray::fromHex("0006000B4321"))}) {
        line.Write(frame);
        ASSERT_TRUE(device.WaitForHandled(++handled));
    }
    EXPECT_EQ(device.RepliesSent(), int(std::size(cases)));
    EXPECT_EQ(device.Register(11), 0x4321);
}

TEST(TestDevice, SpoilsRepliesAsTheFaultSays) {
    using K = TestDevice::FaultKind;
    using F = TestDevice::Fault;
    const QByteArray good = WithCrc(QByteArray::fromHex("0103020102"));
    QByteArray badCrc = good;
    badCrc[5] = char(~uint8_t(badCrc[5]));
    badCrc[6] = char(~uint8_t(badCrc[6]));
    const struct {
        F fault;
        QByteArray reply;
    } cases[] = {
        {F::Exception(4), WithCrc(QByteArray::fromHex("018304"))},
        {F::Of(K::WrongSlave), WithCrc(QByteArray::fromHex("0203020102"))},
        {F::Of(K::WrongFunction), WithCrc(QByteArray::fromHex("0104020102"))},
        {F::Of(K::WrongByteCount), WithCrc(QByteArray::fromHex("0103030102"))},
        {F::Late(300), good},
        {F::ByteByByte(3), good},
        {F::Of(K::BadCrc), badCrc},
        {F::Of(K::GarbageBefore), QByteArray::fromHex("00FF13") + good},
    };
    for (const auto& c : cases) {
        TestDevice device(1);
        device.SetRegister(10, 0x0102);
        device.SetFault(10, c.fault);
        Line line(device);
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(line.Exchange(QByteArray::fromHex("0103000A0001"), int(c.reply.size())).toHex(),
                  c.reply.toHex())
            << int(c.fault.Kind);
        if (c.fault.Kind == K::Late) {
            EXPECT_GE(t.elapsed(), 300);
        }
    }

    // Silence for one request at one function and address; the others are answered, and the
    // next request there again.
    TestDevice device(1);
    device.SetRegister(10, 0x0102);
    device.SetRegister(12, 0x0304);
    TestDevice::Fault once = F::Of(K::Silence);
    once.Times = 1;
    device.SetFault(3, 10, once);
    Line line(device);
    line.Write(WithCrc(QByteArray::fromHex("0103000A0001")));
    EXPECT_EQ(line.Exchange(QByteArray::fromHex("0103000C0001"), 7),
              WithCrc(QByteArray::fromHex("0103020304")));
    EXPECT_EQ(line.Exchange(QByteArray::fromHex("0103000A0001"), 7), good);
    EXPECT_EQ(device.Register(10), 0x0102);
}

// A reply byte by byte meant to come faster than the read's silence is read whole however long
// the device's thread is held up between the bytes; bytes meant to come further apart end the
// read at the first.
TEST(TestDevice, AReadGoesOnThroughALateThreadsPauseButNotThroughAGapMeantLonger) {
    const QByteArray request = QByteArray::fromHex("0103000A0001");
    const SerialTimeouts programs{20, 10, 10, 10, 30};
    TestDevice device(1);
    device.SetRegister(10, 0x0102);
    device.SetFault(10, TestDevice::Fault::ByteByByte(2));
    device.SetPieceLag(60);
    Line line(device);
    line.port->SetTimeouts(programs);
    EXPECT_EQ(line.Exchange(request, 255).toHex(), WithCrc(QByteArray::fromHex("0103020102")).toHex());

    TestDevice slow(1);
    slow.SetRegister(10, 0x0102);
    slow.SetFault(10, TestDevice::Fault::ByteByByte(600));
    Line slowLine(slow);
    slowLine.port->SetTimeouts(programs);
    EXPECT_EQ(slowLine.Exchange(request, 255).toHex(), "01");
}

// Once the program's read of a reply byte by byte has ended, the rest of the reply goes at the
// wire's pace, whether or not anyone reads: it does not wait for the program to take each byte.
TEST(TestDevice, ARepliesRestGoesAtTheWiresPaceOnceItsReadHasEnded) {
    TestDevice device(1);
    for (uint16_t r = 10; r < 20; ++r) device.SetRegister(r, r);
    device.SetFault(10, TestDevice::Fault::ByteByByte(5));
    Line line(device);
    // A read that ends at the first byte; nothing reads the other 24.
    EXPECT_EQ(line.Exchange(QByteArray::fromHex("0103000A000A"), 1).toHex(), "01");
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(device.WaitForReplies(1));
    // 24 gaps of 5 ms; a device waiting for the program to take each byte takes seconds.
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_EQ(line.Read(24).size(), 24);
}

TEST(TestDevice, PacesRepliesAtTheBaudRateTheProgramSet) {
    TestDevice device(1);
    device.SetRegister(0, 1);
    device.SetPacing(true);
    Line line(device, QStringLiteral("1200,N,8,1"));
    EXPECT_EQ(device.LineBaudRate(), 1200);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(line.Exchange(QByteArray::fromHex("010300000001"), 7).size(), 7);
    // 8 bytes in and 7 out at 10 bits a byte and 1200 bits a second.
    EXPECT_GE(t.elapsed(), 15 * 10 * 1000 / 1200);
}

TEST(TestDevice, AnswersOnlyOnTheLineItInsistsOn) {
    TestDevice device(1);
    device.SetRegister(0, 1);
    device.SetRequiredLine(TestDevice::Protocol::Modbus, TestDevice::RequiredLine{9600, 'E', 8, 0});
    const QByteArray request = QByteArray::fromHex("010300000001");
    const struct {
        const char* settings;
        bool answered;
    } cases[] = {{"9600,N,8,1", false}, {"19200,E,8,1", false}, {"9600,E,7,1", false}, {"9600,E,8,1", true}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        Line line(device, QLatin1String(cases[i].settings));
        line.Write(WithCrc(request));
        ASSERT_TRUE(device.WaitForHandled(i + 1));
        EXPECT_EQ(device.RepliesSent(), cases[i].answered ? 1 : 0) << cases[i].settings;
    }
}

TEST(TestDevice, SpeaksTheCharacterProtocolAndSwitchesToModbusAndBack) {
    TestDevice device(12, TestDevice::Protocol::Ascii);
    Line line(device, QStringLiteral("4800,E,7,1"));
    line.Write("L07??*L12??*");
    EXPECT_EQ(line.Read(6), QByteArray("L12?A*"));
    line.Write("L12b#78810*");
    line.Write("L12bI*");
    ASSERT_TRUE(device.WaitForHandled(4));
    EXPECT_EQ(device.CurrentProtocol(), TestDevice::Protocol::Modbus);
    EXPECT_EQ(device.Register(132), 7881);

    // A Modbus write of 22337 to register 132 sends it back after the reply.
    EXPECT_EQ(line.Exchange(QByteArray::fromHex("0C0600845741"), 8),
              WithCrc(QByteArray::fromHex("0C0600845741")));
    ASSERT_TRUE(device.WaitForHandled(5));
    EXPECT_EQ(device.CurrentProtocol(), TestDevice::Protocol::Ascii);
    EXPECT_EQ(device.Frames(), (std::vector<QByteArray>{"L07??*", "L12??*", "L12b#78810*", "L12bI*",
                                                        WithCrc(QByteArray::fromHex("0C0600845741"))}));

    // A handler of the test's own answers first.
    device.SetAsciiHandler([](const QByteArray& frame) -> std::optional<QByteArray> {
        if (frame == "L12XY*") return QByteArray("L12XY5*");
        return std::nullopt;
    });
    line.Write("L12XY*");
    EXPECT_EQ(line.Read(7), QByteArray("L12XY5*"));
    line.Write("L12??*");
    EXPECT_EQ(line.Read(6), QByteArray("L12?A*"));
}

TEST(TestDevice, PulledOutItHangsUpTheProgramsEndAndKeepsItsNameFromTheNextTerminal) {
    TestDevice device;
    Line line(device);
    device.Unplug();
    EXPECT_FALSE(line.port->SetLine(*ParseLineSettings(QStringLiteral("9600,N,8,1"))));
    line.port.reset();
    SerialOpenError error = SerialOpenError::None;
    EXPECT_FALSE(SerialDevice::Open(device.SlavePath(), &error));
    EXPECT_EQ(error, SerialOpenError::NotFound);
    const TestDevice next;
    EXPECT_NE(next.SlavePath(), device.SlavePath());
}

TEST(TestDevice, TheProgramsWaitLastsUntilTheReplyOfALateThreadIsReceivedButNotForALateReply) {
    TempAppFolder app;
    TestDevice device(1, TestDevice::Protocol::Ascii);
    device.LinkAsPort(1);
    CommControl* control = PortOwner::Instance()->VantorComm;
    if (control->PortOpen()) control->SetPortOpen(false);
    control->SetCommPort(1);
    control->SetPortOpen(true);
    ClearReceived();

    // A device thread held up as on a busy machine: the wait lasts until its reply is in.
    device.SetLag(400);
    control->Output(QStringLiteral("L1??*"));
    Delay(1);
    EXPECT_EQ(ReceivedBytes(), QByteArray("L1?A*"));

    // A reply late on purpose is the test's business: the wait ends once the device holds it.
    ClearReceived();
    device.SetLag(0);
    device.SetFaultForAll(TestDevice::Fault::Late(60000));
    control->Output(QStringLiteral("L1??*"));
    Delay(1);
    EXPECT_EQ(ReceivedBytes(), QByteArray());
    EXPECT_EQ(device.Frames().size(), 2u);
}

// A device model answers in the device's place: told of each frame heard whole when the program
// wrote it and its wire time had passed, its transmissions go out never before their times, and a
// wait that ends after one still to come is held. The model's adapter echo is the device's.
TEST(TestDevice, AModelAnswersInItsPlaceAtItsTimes) {
    using std::chrono::steady_clock;
    DeviceModel::Behaviour b;
    b.ReplyMs = 300;
    b.MissAt = DeviceModel::At::First; // the first register's first request, answered a minute late
    b.LateMs = 60000;
    DeviceModel model(b, 2); // registers 100 and 101 hold 3300 and 3303
    TestDevice device(1);
    device.SetRegister(101, 1); // the device's own map is left aside
    device.SetModel(&model);
    Line line(device);
    EXPECT_EQ(line.Exchange(QByteArray::fromHex("010300650001"), 7),
              WithCrc(QByteArray::fromHex("0103020CE7")));
    line.Write(WithCrc(QByteArray::fromHex("010300640001")));
    ASSERT_TRUE(device.WaitForHandled(2));
    EXPECT_TRUE(TestDevice::AnswerOverdue(device.SlavePath(), steady_clock::now() + std::chrono::minutes(2)));
    EXPECT_FALSE(TestDevice::AnswerOverdue(device.SlavePath(), steady_clock::now()));

    // 8 bytes at 19200 baud and 10 bits a byte: 4167 microseconds on the wire.
    const std::vector<steady_clock::time_point> written = device.FrameWriteTimes();
    ASSERT_EQ(written.size(), 2u);
    ASSERT_EQ(model.Requests().size(), 2u);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(model.Requests()[i].At - written[i], std::chrono::microseconds(4167)) << i;
    const std::vector<TestDevice::ReplyOut> out = device.RepliesOut();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].Frame, 0u);
    EXPECT_GE(out[0].Began, model.Requests()[0].At + std::chrono::milliseconds(300));

    DeviceModel::Behaviour echoing;
    echoing.AdapterEcho = true;
    DeviceModel echoModel(echoing, 2);
    TestDevice echoed(1);
    echoed.SetModel(&echoModel);
    Line echoLine(echoed);
    const QByteArray request = WithCrc(QByteArray::fromHex("010300640001"));
    EXPECT_EQ(echoLine.Exchange(QByteArray::fromHex("010300640001"), 15),
              request + WithCrc(QByteArray::fromHex("0103020CE4")));
}
