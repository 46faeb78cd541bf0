// The silence the line keeps after every frame received, against a device that ignores a request
// begun less than 3.5 characters after its own last byte: the port layer across a close and an
// open, with bytes left unread, and with bytes flushed at an open or thrown away; the first frame
// after an open, held back only where a late answer may have come unseen while the port was closed;
// the request right after a loop-back's echo (the loop-back test, automatic detection, the in-step
// check), a frame of the event-driven serial control, and a recipe read with a dropped request and
// the read after it.
#include "comms/CountTexts.h"
#include "comms/PortOwner.h"
#include "comms/modAutoDetect.h"
#include "comms/modFile.h"
#include "comms/modLoopBack.h"
#include "comms/modReadRecipe.h"
#include "comms/modTportio.h"
#include "comms/modsendModBusStringn.h"
#include "platform/CommControl.h"
#include "platform/SerialDevice.h"
#include "state/Globals.h"
#include "support/CommsLine.h"
#include "support/FakeProgress.h"
#include "support/KeyTexts.h"
#include "support/RulesFixture.h"
#include "support/TestDeadline.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

using Fault = TestDevice::Fault;
using FaultKind = TestDevice::FaultKind;

class SilenceAfterAFrame : public CommsLine {
protected:
    SilenceAfterAFrame() {
        device.SetFrameGapKept(true);
        device.SetRegister(200, 0x1234);
        setpoint.ParameterAddress = 200;
    }
    // A read of the setpoint register, and what it stored.
    void ReadSetpoint() {
        setpoint.Value = 7;
        EXPECT_EQ(SendModBusString(3, 1, 200, 1, QStringLiteral("Setpoint1")), ModbusStatus::Good);
        EXPECT_EQ(setpoint.Value, 0x1234);
    }

    RulesFixture d;
    clsRecipe& setpoint = d.Parameter(QStringLiteral("Setpoint1"), 7);
};

// Takes what waits at the program's end of the line off it, as an adapter whose port is closed
// loses what comes meanwhile; gives the count taken (expected, unless the test's time ran out).
int LoseWhatCameWhileClosed(const QString& path, int expected) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    int taken = 0;
    while (taken < expected) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, TestDeadline::MsLeft()) <= 0) break;
        char buffer[64];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            taken += int(n);
        else if (n == 0 || (errno != EAGAIN && errno != EINTR))
            break;
    }
    ::close(fd);
    return taken;
}

} // namespace

TEST(FrameGapOfALine, IsThreeAndAHalfCharactersUpTo19200BaudAnd1750MicrosecondsAbove) {
    const struct {
        const char* line;
        int64_t micros;
    } cases[] = {
        {"19200,E,8,1", 2006}, // 11 bits a character: 2.005 ms, rounded up
        {"19200,N,8,1", 1823}, {"9600,N,8,2", 4011},   {"1200,E,7,1.5", 32084}, // 1.5 stop bits counted as 2
        {"38400,E,8,1", 1750}, {"115200,N,8,1", 1750},
    };
    for (const auto& c : cases) {
        const std::optional<LineSettings> line = ParseLineSettings(QString::fromLatin1(c.line));
        ASSERT_TRUE(line) << c.line;
        EXPECT_EQ(FrameGap(*line).count(), c.micros) << c.line;
    }
}

// Written at once after the last byte came in, whether the program read it (and closed and opened
// the port since) or left it unread: the request still waits out the silence, and the device
// answers it.
TEST_F(SilenceAfterAFrame, ThePortLayerKeepsItAfterBytesReadAcrossACloseAndOpenAndAfterBytesLeftUnread) {
    const auto open = [] { return OpenPort(QStringLiteral("Com1:"), QStringLiteral("19200,N,8,1")); };
    const auto readWhole = [](int bytes) {
        return ReadPort([bytes](const uint8_t*, int count) { return count >= bytes; });
    };
    const QString read = QStringLiteral("010300C80001");
    ASSERT_TRUE(open());
    ASSERT_TRUE(SendPortString(QStringLiteral("010800000000")).WholeFrame());
    EXPECT_EQ(readWhole(8).size(), 16);
    ClosePort();
    ASSERT_TRUE(open());
    ASSERT_TRUE(SendPortString(read).WholeFrame());
    EXPECT_EQ(readWhole(7).size(), 14);
    // Long after that reply, bytes come in and stay unread.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    device.Send(QByteArray("\x11\x22\x33", 3));
    ASSERT_TRUE(InputWithin(TestDeadline::MsLeft()));
    ASSERT_TRUE(SendPortString(read).WholeFrame());
    EXPECT_EQ(readWhole(10).size(), 20); // the unread bytes and the reply
    ClosePort();

    ASSERT_TRUE(device.WaitForHandled(3));
    EXPECT_EQ(device.Frames(),
              (std::vector<QByteArray>{Request(1, 8, 0, 0), Request(1, 3, 200, 1), Request(1, 3, 200, 1)}));
    EXPECT_TRUE(device.IgnoredFrames().empty());
}

// Bytes that came and were never read, flushed when the port opens or thrown away on an open port,
// were on the line all the same: the request written at once after them waits out the silence
// from when they were seen, and the device answers it. At 300 baud the silence is 117 ms, so a
// request written as soon as the program can (had the dropped bytes not counted) falls inside it.
TEST_F(SilenceAfterAFrame, ThePortLayerKeepsItAfterBytesFlushedAtAnOpenOrThrownAway) {
    const QString settings = QStringLiteral("300,N,8,1");
    const QString read = QStringLiteral("010300C80001");
    const QByteArray reply = WithCrc(QByteArray::fromHex("0103021234"));
    // Reads up to the whole reply (after any bytes that were still waiting).
    const auto readReply = [&] {
        return QByteArray::fromHex(
            ReadPort([&](const uint8_t* bytes, int count) {
                return QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), count).endsWith(reply);
            }).toLatin1());
    };
    const struct {
        const char* name;
        bool thrownAway; // else flushed at the open
    } cases[] = {{"flushed at an open", false}, {"thrown away", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The line at 300 baud, its last reply read long before.
        ASSERT_TRUE(OpenPort(QStringLiteral("Com1:"), settings));
        ASSERT_TRUE(SendPortString(read).WholeFrame());
        EXPECT_TRUE(readReply().endsWith(reply));
        ClosePort();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        device.ClearFrames();

        const QByteArray owed("\x11\x22\x33", 3); // as an answer owed to an earlier request
        if (c.thrownAway) {
            ASSERT_TRUE(OpenPort(QStringLiteral("Com1:"), settings));
            device.Send(owed);
            ASSERT_TRUE(InputWithin(TestDeadline::MsLeft()));
            DiscardInput();
        } else {
            device.Send(owed);
            ASSERT_TRUE(OpenPort(QStringLiteral("Com1:"), settings));
        }
        ASSERT_TRUE(SendPortString(read).WholeFrame());
        EXPECT_TRUE(readReply().endsWith(reply));
        ClosePort();

        ASSERT_TRUE(device.WaitForFrames(1));
        EXPECT_EQ(device.Frames(), (std::vector<QByteArray>{Request(1, 3, 200, 1)}));
        EXPECT_TRUE(device.IgnoredFrames().empty());
    }
}

// Across a close and an open, the silence before the first frame counts from what was seen of the
// line before the close. Where the last read saw the line settle (a whole reply, or a silence of
// the frame gap after it), nothing was under way when the port closed, and the first frame after
// the open, written once the gap after the reply is over, is not held back: the write returns
// before an event posted just before it has run (a write held back waits on the device, window
// events running). Where a request went unanswered, its answer may come while the port is closed,
// unseen and lost: the first frame after the open waits the gap from the open, and the device,
// which ignores a frame begun inside the silence after its own last byte, answers it. (At 300 baud
// that silence is 117 ms; the request's own wire time, 267 ms, is over before the open.)
TEST_F(SilenceAfterAFrame, AfterAReopenTheFirstFrameWaitsOnlyWhereALateAnswerMayHaveComeUnseen) {
    const QString read = QStringLiteral("010300C80001");
    const QByteArray reply = WithCrc(QByteArray::fromHex("0103021234"));
    const QString replyHex = QString::fromLatin1(reply.toHex().toUpper());
    const auto wholeReply = [](const uint8_t*, int count) { return count >= 7; };
    const struct {
        const char* name;
        const char* settings;
        std::function<void()> readBeforeClose;
        bool lateAnswerLost; // the answer to the unanswered request comes while the port is closed
    } cases[] = {
        {"a whole reply read", "19200,N,8,1", [&] { EXPECT_EQ(ReadPort(wholeReply), replyHex); }, false},
        {"a reply ended by a silence", "19200,N,8,1", [&] { EXPECT_EQ(ReadPort(), replyHex); }, false},
        {"no reply", "300,N,8,1",
         [&] {
             device.SetFault(3, 200, Fault::Of(FaultKind::Silence).Once());
             EXPECT_EQ(ReadPortWithin(600, 0), QString());
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString settings = QString::fromLatin1(c.settings);
        ASSERT_TRUE(OpenPort(QStringLiteral("Com1:"), settings));
        ASSERT_TRUE(SendPortString(read).WholeFrame());
        c.readBeforeClose();
        ClosePort();
        if (c.lateAnswerLost) {
            device.Send(reply);
            ASSERT_EQ(LoseWhatCameWhileClosed(device.SlavePath(), int(reply.size())), int(reply.size()));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(20)); // the gap after the reply is over
        }
        device.ClearFrames();

        ASSERT_TRUE(OpenPort(QStringLiteral("Com1:"), settings));
        bool eventRan = false;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&] { eventRan = true; }, Qt::QueuedConnection);
        ASSERT_TRUE(SendPortString(read).WholeFrame());
        if (!c.lateAnswerLost) {
            EXPECT_FALSE(eventRan);
        }
        EXPECT_EQ(ReadPort(wholeReply), replyHex);
        ClosePort();

        ASSERT_TRUE(device.WaitForHandled(device.Frames().size()));
        EXPECT_EQ(device.Frames(), (std::vector<QByteArray>{Request(1, 3, 200, 1)}));
        EXPECT_TRUE(device.IgnoredFrames().empty());
    }
}

// The request right after a loop-back's echo, at each step that sends one before a request: the
// loop-back test and automatic detection (each closes the port; the request opens it again at
// once). The device answers every frame, and the read takes one request.
TEST_F(SilenceAfterAFrame, TheRequestRightAfterALoopBacksEchoIsAnswered) {
    AddKeyTexts({"RR20", "RR21"});
    FakeProgress progress;
    const struct {
        const char* name;
        std::function<void()> before; // up to the loop-back, whose frame is the first kept
    } cases[] = {
        {"the loop-back test", [] { EXPECT_TRUE(LoopBack()); }},
        {"automatic detection",
         [&] {
             CommsAutoDetect(&progress);
             EXPECT_EQ(G.DeviceAddress, 1);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetPortLayer(); // each case from a line with no answer owed
        device.ClearFrames();
        c.before();
        ReadSetpoint();
        ASSERT_TRUE(device.WaitForHandled(device.Frames().size()));
        const std::vector<QByteArray> frames = device.Frames();
        EXPECT_EQ(frames.size(), 2u);
        if (frames.size() == 2) {
            EXPECT_EQ(frames[0].left(4), Request(1, 8, 0, 0).left(4)); // a loop-back
            EXPECT_EQ(frames[1], Request(1, 3, 200, 1));
        }
        EXPECT_TRUE(device.IgnoredFrames().empty());
        Control()->SetSettings(QStringLiteral("19200,N,8,1"));
    }
}

// A Modbus frame of the event-driven serial control (the hidden test form's way) written as soon
// as the echo before it has come in.
TEST_F(SilenceAfterAFrame, TheSerialControlKeepsItBeforeAFrameWrittenOnTheEchosArrival) {
    CommControl* control = Control();
    control->SetPortOpen(true);
    QByteArray got;
    bool readSent = false;
    // An event loop that sleeps until the port has something: the echo is taken in as it comes.
    // It ends once the reply has come, or once the device has ignored a request.
    QEventLoop loop;
    QTimer::singleShot(TestDeadline::MsLeft(), &loop, &QEventLoop::quit);
    QTimer ignored;
    QObject::connect(&ignored, &QTimer::timeout, &loop, [&] {
        if (!device.IgnoredFrames().empty()) loop.quit();
    });
    ignored.start(5);
    const QMetaObject::Connection connection = QObject::connect(control, &CommControl::OnComm, [&] {
        if (control->CommEvent() != ComEvent::Receive) return;
        got = ReceivedBytes(); // what the port window took in
        if (got.size() >= 8 + 7) loop.quit();
        if (readSent || got.size() < 8) return;
        readSent = true;
        control->Output(QString::fromLatin1(Request(1, 3, 200, 1)));
    });
    control->Output(QString::fromLatin1(Request(1, 8, 0, 0)));
    loop.exec();
    const bool whole = got.size() >= 8 + 7;
    QObject::disconnect(connection);
    control->SetPortOpen(false);

    EXPECT_TRUE(whole);
    EXPECT_EQ(got, Request(1, 8, 0, 0) + WithCrc(QByteArray::fromHex("0103021234")));
    EXPECT_EQ(device.Frames(), (std::vector<QByteArray>{Request(1, 8, 0, 0), Request(1, 3, 200, 1)}));
    EXPECT_TRUE(device.IgnoredFrames().empty());
}

// A recipe read with the loop-back before it, from a device that answers in 120 ms at the wire's
// pace and drops one request in the middle, and the read right after: every parameter is read and
// counted so, and the device ignores no request of either read.
TEST_F(SilenceAfterAFrame, ARecipeReadWithADroppedRequestAndTheReadAfterMissNothing) {
    AddCountLineTexts();
    G.ProtocolName = G.LanguageTexts.Item(QStringLiteral("COMM11"));
    device.SetPacing(true);
    device.SetAnswerTimes({120});
    G.LoopBackBeforeTransfer = true;
    std::vector<clsRecipe*> items;
    for (int i = 0; i < 16; ++i) {
        items.push_back(&d.Parameter(QStringLiteral("Parameter%1").arg(i), 7));
        items.back()->ParameterAddress = 500 + i;
        device.SetRegister(uint16_t(500 + i), uint16_t(1000 + i));
    }
    device.SetFault(3, 507, Fault::Of(FaultKind::Silence).Once());
    FakeProgress progress;
    for (const char* which : {"with a dropped request", "right after"}) {
        SCOPED_TRACE(which);
        for (clsRecipe* item : items) item->Value = 7;
        setpoint.Value = 7;
        DiagnosticsLog()->clear();
        device.ClearFrames();
        ReadDeviceRecipe(&progress);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(items[size_t(i)]->Value, 1000 + i) << i;
        EXPECT_TRUE(RedLines().empty());
        EXPECT_EQ(setpoint.Value, 0x1234);
        EXPECT_EQ(progress.LastStatus(), QStringLiteral("Parameters Read : 17   Failed : 0"));
        ASSERT_FALSE(device.Frames().empty());
        EXPECT_EQ(device.Frames().front().left(4), Request(1, 8, 0, 0).left(4)); // the loop-back
        EXPECT_TRUE(device.IgnoredFrames().empty());
    }
}
