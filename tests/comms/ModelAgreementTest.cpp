// The simulated line and the test device on a pseudo-terminal are driven by the same device model:
// a sample of points (a device behaviour and an operation each) is run on both, and each must give
// the same requests from the program and the same values stored, so that what the simulation
// finds on its virtual clock is what the real port layer does with such a device.
//
// The sample. The pseudo-terminal runs in real time on a machine that may be busy, so a point is
// only fit where the outcome cannot hang on a few milliseconds: replies of 20 ms or 1 s (not the
// ones just under and over the program's bound, nor 2 s, close to the documented read), a missed
// request answered 3 s late or never (not just after its bound, nor at the edge of the careful
// time), each miss a single one (two in a row, or a second 12 s later, cost a careful time each).
// Points are drawn from their seeds over those values, most with no miss, and each is first run on
// the simulated line three times: as it is, with the program held up (every wait of the program's
// that ends empty, every pause and every write 60 ms late, as on a busy machine), and with every
// answer of the device 80 ms late (a device thread held up): a point whose requests or values
// differ between the three is left out, as is one longer than 12 s of its line's time, so that
// the fifty run on the pseudo-terminal in about two minutes and a quarter. The points are
// the same on every run (the simulation is exact); PARVANE_AGREEMENT_SEED runs one seed alone.

#include "comms/CountTexts.h"
#include "comms/Delay.h"
#include "comms/PortOwner.h"
#include "comms/modFile.h"
#include "comms/modReadRecipe.h"
#include "comms/modSendRecipe.h"
#include "comms/modStatusPanel.h"
#include "comms/modTportio.h"
#include "comms/modsendModBusStringn.h"
#include "platform/CommControl.h"
#include "platform/SerialDevice.h"
#include "state/Globals.h"
#include "support/CommsLine.h"
#include "support/DeviceModel.h"
#include "support/DeviceModelNames.h"
#include "support/ModelledTransfers.h"
#include "support/RulesFixture.h"
#include "support/SimulatedLine.h"
#include "support/TempAppFolder.h"
#include "support/TestDeadline.h"
#include "support/TestDevice.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <random>
#include <thread>

namespace {

using namespace DeviceModelNames;

using Clock = std::chrono::steady_clock;
using Model = DeviceModel;
using Ms = std::chrono::milliseconds;

constexpr int kCount = ModelledTransfers::kParameters;
constexpr int kPoints = 50;       // points in the sample
constexpr int kLongestMs = 12000; // a point's longest run on the simulated line
constexpr int kHeldUpMs = 60;     // how long the program is held up at each step in the second run
constexpr int kLateDeviceMs = 80; // how much later every answer of the device comes in the third

enum class Operation { Read, Send, TwoReads, ReadAgain };

struct Point {
    Model::Behaviour Axes;
    Operation Op = Operation::Read;
    int GapMs = 0; // before the second read
    uint64_t Seed = 0;
};

// A point drawn from its seed over the values that stand on a busy machine.
Point PointOf(uint64_t seed) {
    std::mt19937_64 r(seed);
    const auto pick = [&](size_t n) { return int(r() % n); };
    Point p;
    p.Seed = seed;
    Model::Behaviour& b = p.Axes;
    b.ReplyMs = pick(4) == 0 ? 1000 : 20;
    b.SeveralReads = Model::Several(pick(8));
    b.LoopBacks = Model::LoopBack(pick(7));
    b.Gateway = Model::GatewayOwn(pick(3));
    b.Registers = Model::Map(pick(3));
    b.Held = Model::Values(pick(6));
    b.MissAt = pick(5) < 3 ? Model::At::Nowhere : Model::At(1 + pick(5));
    b.LateMs = pick(2) == 0 ? -1 : 3000;
    static const Model::At behind[] = {Model::At::First, Model::At::Middle, Model::At::Last,
                                       Model::At::Check};
    b.BehindAt = pick(5) == 0 ? behind[pick(4)] : Model::At::Nowhere;
    b.BehindBy = 1 + pick(5);
    b.CatchUpAfter = pick(2) == 0 ? -1 : 3;
    const int spoilt = pick(6);
    b.BadCrcAt = spoilt == 1 ? Model::At::Middle : Model::At::Nowhere;
    b.CutShortAt = spoilt == 2 ? Model::At::Middle : Model::At::Nowhere;
    b.AdapterEcho = pick(10) == 0;
    p.Op = Operation(pick(4));
    static const int gaps[] = {0, 2000, 7000};
    p.GapMs = gaps[pick(3)];
    return p;
}

QString Describe(const Point& p) {
    const Model::Behaviour& b = p.Axes;
    static const char* const ops[] = {"read", "send", "two reads 1 s apart", "read, then read again"};
    return QStringLiteral(
               "reply %1 ms, read of several %2, loop-back %3, gateway's own %4, map %5, values %6, "
               "miss at %7 answered %8, behind at %9 by %10 catching up after %11, bad CRC at %12, "
               "cut short at %13, adapter %14, %15 (second after %16 ms)")
        .arg(b.ReplyMs)
        .arg(QLatin1String(kSeveral[size_t(b.SeveralReads)]), QLatin1String(kLoopBacks[size_t(b.LoopBacks)]),
             QLatin1String(kGatewayOwn[size_t(b.Gateway)]), QLatin1String(kMaps[size_t(b.Registers)]),
             QLatin1String(kValues[size_t(b.Held)]), QLatin1String(kAt[size_t(b.MissAt)]))
        .arg(b.LateMs < 0 ? QStringLiteral("never") : QStringLiteral("%1 ms late").arg(b.LateMs))
        .arg(QLatin1String(kAt[size_t(b.BehindAt)]))
        .arg(b.BehindBy)
        .arg(b.CatchUpAfter)
        .arg(QLatin1String(kAt[size_t(b.BadCrcAt)]), QLatin1String(kAt[size_t(b.CutShortAt)]),
             b.AdapterEcho ? QStringLiteral("echoes") : QStringLiteral("quiet"),
             QLatin1String(ops[int(p.Op)]))
        .arg(p.GapMs);
}

// The simulated line with the program held up at every step: each of its waits that ends without
// what it waited for, each pause, and each write, held ms longer, as a busy machine holds the
// program's thread.
class HeldUpLine : public SerialSystem {
public:
    HeldUpLine(SimulatedLine& line, int ms) : m_line(line), m_held(ms) {}
    Clock::time_point Now() override { return m_line.Now(); }
    void Sleep(Clock::duration time) override { m_line.Sleep(time + m_held); }
    int Wait(int fd, short events, int ms, short& revents, Clock::time_point& readyAt) override {
        const int r = m_line.Wait(fd, events, ms, revents, readyAt);
        if (r == 0 && ms > 0) m_line.Sleep(m_held);
        return r;
    }
    int Open(const QString& path, int& err) override { return m_line.Open(path, err); }
    int Close(int fd) override { return m_line.Close(fd); }
    ssize_t Read(int fd, uint8_t* buffer, size_t count) override { return m_line.Read(fd, buffer, count); }
    ssize_t Write(int fd, const uint8_t* buffer, size_t count) override {
        m_line.Sleep(m_held);
        return m_line.Write(fd, buffer, count);
    }
    int BytesWaiting(int fd) override { return m_line.BytesWaiting(fd); }
    bool Drain(int fd) override { return m_line.Drain(fd); }
    bool Discard(int fd, bool input, bool output) override { return m_line.Discard(fd, input, output); }
    std::optional<NodeIdentity> Node(int fd) override { return m_line.Node(fd); }
    bool Claim(int fd) override { return m_line.Claim(fd); }
    void Release(int fd) override { m_line.Release(fd); }
    bool ApplyLine(int fd, const LineSettings& line, int* systemError) override {
        return m_line.ApplyLine(fd, line, systemError);
    }

private:
    SimulatedLine& m_line;
    Clock::duration m_held;
};

// What a run of a point gave: the program's requests, each "function address count-or-value"; what
// each transfer stored and its count line; the listed registers' values at the end.
struct Outcome {
    QStringList Requests;
    QStringList Stored;
    QStringList Registers;
    bool operator==(const Outcome&) const = default;
};

QString RequestText(const QByteArray& f) {
    if (f.size() != 8) return QStringLiteral("(%1)").arg(QString::fromLatin1(f.toHex(' ')));
    const auto word = [&](int at) { return uint8_t(f[at]) << 8 | uint8_t(f[at + 1]); };
    return QStringLiteral("%1 %2 %3").arg(uint8_t(f[1])).arg(word(2)).arg(word(4));
}

// The numbers of the last count line of the log ("Parameters Read : 5   Failed : 1").
QString CountLine(const char* key) {
    const QString start = LanguageText(key);
    static const QRegularExpression numbers(QStringLiteral("(\\d+)\\D+(\\d+)\\s*$"));
    QString found = QStringLiteral("no count line");
    for (QTextBlock b = DiagnosticsLog()->begin(); b.isValid(); b = b.next())
        if (b.text().startsWith(start)) {
            const QRegularExpressionMatch m = numbers.match(b.text().mid(start.size()));
            if (m.hasMatch()) found = m.captured(1) + QLatin1Char('/') + m.captured(2);
        }
    return found;
}

class ModelAgreement : public ModelledTransfers {
protected:
    // Runs the point's operation on the port installed; what each transfer stored.
    QStringList Operate(const Point& p, const Model& model);
    // The point on the simulated line, the program held up by heldUpMs at each step and every
    // answer of the device lateMs later.
    Outcome Simulated(const Point& p, int heldUpMs = 0, int lateMs = 0, int64_t* lastedMs = nullptr,
                      QString* transcript = nullptr);
    // The point on the pseudo-terminal, the test device's model of the same behaviour answering.
    Outcome OnThePort(const Point& p);

    int m_run = 0;
};

QStringList ModelAgreement::Operate(const Point& p, const Model& model) {
    QStringList stored;
    const auto read = [&] {
        for (clsRecipe* item : m_items) item->Value = 7;
        DiagnosticsLog()->clear();
        ReadDeviceRecipe(nullptr);
        QStringList values;
        for (const clsRecipe* item : m_items)
            values << (item->Value == 7 ? QStringLiteral("-") : QString::number(item->Value));
        stored
            << QStringLiteral("read %1, counted %2").arg(values.join(QLatin1Char(' ')), CountLine("PV301"));
    };
    switch (p.Op) {
    case Operation::Read:
        read();
        break;
    case Operation::ReadAgain:
        read();
        Delay(float(p.GapMs));
        read();
        break;
    case Operation::Send:
        for (int i = 0; i < kCount; ++i) m_items[size_t(i)]->Value = 2000 + i;
        DiagnosticsLog()->clear();
        SendDeviceRecipe(nullptr);
        stored << QStringLiteral("send counted %1").arg(CountLine("PV302"));
        break;
    case Operation::TwoReads:
        for (int n = 0; n < 2; ++n) {
            clsRecipe* item = m_items[size_t(n)];
            item->Value = 7;
            const ModbusStatus status =
                SendModBusString(3, 1, model.Listed()[size_t(n)], 1, item->BaseParameterID);
            stored << QStringLiteral("single read of P%1: %2, stored %3")
                          .arg(n)
                          .arg(ModbusStatusText(status))
                          .arg(item->Value == 7 ? QStringLiteral("-") : QString::number(item->Value));
            if (n == 0) Delay(1000);
        }
        break;
    }
    return stored;
}

QStringList RegistersOf(const Model& model) {
    QStringList values;
    for (const uint16_t a : model.Listed()) values << QString::number(model.History().at(a).back().Value);
    return values;
}

Outcome ModelAgreement::Simulated(const Point& p, int heldUpMs, int lateMs, int64_t* lastedMs,
                                  QString* transcript) {
    Model::Behaviour b = p.Axes;
    b.ReplyMs += lateMs;
    if (b.LateMs >= 0) b.LateMs += lateMs;
    Model model(b, kCount);
    const QString path = QStringLiteral("/simulated/agreement-%1").arg(++m_run);
    SimulatedLine line(model, path, NextSimulatedStart());
    HeldUpLine heldUp(line, heldUpMs);
    SerialSystem* before = InstallSerialSystem(&heldUp);
    Begin(path, model);
    Outcome o;
    o.Stored = Operate(p, model);
    End();
    InstallSerialSystem(before);
    for (const SimulatedLine::Frame& f : line.Frames())
        if (f.ToDevice) o.Requests << RequestText(f.Bytes);
    o.Registers = RegistersOf(model);
    if (lastedMs) *lastedMs = std::chrono::duration_cast<Ms>(line.Now() - line.Start()).count();
    if (transcript) *transcript = line.Transcript();
    return o;
}

Outcome ModelAgreement::OnThePort(const Point& p) {
    Model model(p.Axes, kCount);
    TestDevice device(1);
    device.SetModel(&model);
    Begin(device.SlavePath(), model);
    Outcome o;
    o.Stored = Operate(p, model);
    End();
    // The device has dealt with every frame it was sent (a transfer may end at an answer that came
    // before the device's thread got to the frame, as at an adapter's echo), and is let go before
    // its model's log is read.
    while (!device.Settled(QString()) && TestDeadline::MsLeft() > 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    device.Unplug();
    for (const QByteArray& f : device.Frames()) o.Requests << RequestText(f);
    o.Registers = RegistersOf(model);
    return o;
}

void PrintTo(const Outcome& o, std::ostream* os) {
    *os << ("\n  requests: " + o.Requests.join(QStringLiteral(", ")) + "\n  stored: " +
            o.Stored.join(QStringLiteral("; ")) + "\n  registers: " + o.Registers.join(QLatin1Char(' ')))
               .toStdString();
}

} // namespace

// Fifty points of the device model (see the top of the file for how they are chosen) give the same
// requests and stored values on the simulated line and on the pseudo-terminal.
TEST_F(ModelAgreement, TheSimulatedLineAndThePortAgree) {
    std::vector<Point> sample;
    int64_t simulatedMs = 0;
    int leftOut = 0;
    if (const char* seedText = std::getenv("PARVANE_AGREEMENT_SEED")) {
        sample.push_back(PointOf(std::strtoull(seedText, nullptr, 10)));
    } else {
        for (uint64_t seed = 1; sample.size() < kPoints; ++seed) {
            const Point p = PointOf(seed);
            int64_t lasted = 0;
            const Outcome plain = Simulated(p, 0, 0, &lasted);
            if (lasted > kLongestMs || Simulated(p, kHeldUpMs) != plain ||
                Simulated(p, 0, kLateDeviceMs) != plain) {
                ++leftOut;
                continue;
            }
            simulatedMs += lasted;
            sample.push_back(p);
        }
    }
    std::cout << "sample: " << sample.size() << " points (" << leftOut << " drawn and left out), "
              << simulatedMs / 1000.0 << " s of the simulated line's time\n";
    QElapsedTimer took;
    took.start();
    for (const Point& p : sample) {
        QString transcript;
        const Outcome simulated = Simulated(p, 0, 0, nullptr, &transcript);
        const Outcome port = OnThePort(p);
        EXPECT_EQ(port, simulated) << "PARVANE_AGREEMENT_SEED=" << p.Seed << ": " << Describe(p).toStdString()
                                   << "\nthe simulated line's frames:\n"
                                   << transcript.toStdString();
    }
    std::cout << "run on the pseudo-terminal in " << took.elapsed() / 1000.0 << " s\n";
}

namespace {

// Each cause the simulation found while the step check was mended, as one device and one operation:
// the real port gives the same requests and stores the same values as the simulated line, and those
// are the ones the mended rule gives.
struct FoundCase {
    const char* Name;
    Point P;
    QStringList Stored; // what each transfer stored, and its count line
};

Point Found(std::function<void(Model::Behaviour&)> set, Operation op, int gapMs = 0) {
    Point p;
    set(p.Axes);
    p.Op = op;
    p.GapMs = gapMs;
    return p;
}

const std::vector<FoundCase>& FoundCases() {
    using M = Model;
    static const std::vector<FoundCase> cases = {
        // Behind from its very first request, where no check names the step: the same request
        // twice tells it (the second register's two replies differ), and nothing is stored wrong.
        {"BehindFromTheFirstSameRequestTwice",
         Found(
             [](M::Behaviour& b) {
                 b.Registers = M::Map::Sparse;
                 b.LoopBacks = M::LoopBack::Nothing;
                 b.BehindAt = M::At::First;
             },
             Operation::Read),
         {"read 3300 3306 3312 - - -, counted 3/3"}},
        // A gateway's own exception for the silent device behind it names nothing of that device.
        {"GatewaysOwnExceptionNamesNothing",
         Found(
             [](M::Behaviour& b) {
                 b.Gateway = M::GatewayOwn::Exception0B;
                 b.LoopBacks = M::LoopBack::Gateway;
                 b.MissAt = M::At::Middle;
                 b.BehindAt = M::At::Middle;
                 b.BehindBy = 2;
             },
             Operation::Read),
         {"read 3300 3303 3306 - - -, counted 3/3"}},
        // A device behind answers a check with an owed answer: the rest of the transfer is refused.
        {"AnswerOwedToAnotherRequestRefusesTheTransfer",
         Found(
             [](M::Behaviour& b) {
                 b.BehindAt = M::At::Middle;
                 b.BehindBy = 1;
                 b.MissAt = M::At::Middle;
             },
             Operation::Read),
         {"read 3300 3303 3306 - - -, counted 3/3"}},
        // A read of several still owed may come back with any of its registers' values.
        {"ReadOfSeveralOwedHoldsAnyOfItsValues",
         Found(
             [](M::Behaviour& b) {
                 b.SeveralReads = M::Several::OneRegister;
                 b.BehindAt = M::At::Middle;
                 b.BehindBy = 2;
                 b.LoopBacks = M::LoopBack::Gateway;
             },
             Operation::ReadAgain, 2000),
         {"read 3300 3303 3306 - - -, counted 3/3", "read - - - - - -, counted 0/6"}},
        // A read of several missed once (the first check after a spoilt reply) is not taken for a
        // kind the device never answers: it names the step later, and the read after the careful
        // time is whole although every register holds the same value.
        {"CheckMissedOnceIsTriedAgain",
         Found(
             [](M::Behaviour& b) {
                 b.BadCrcAt = M::At::First;
                 b.MissAt = M::At::Check;
                 b.Held = M::Values::AllEqual;
             },
             Operation::ReadAgain, 7000),
         {"read 5 5 5 5 5 5, counted 6/0", "read 5 5 5 5 5 5, counted 6/0"}},
        // A slow device whose first request was missed learns its time from a check that names
        // itself, and is read whole after the careful time. (At 1.2 s the end of the careful time is
        // waited out half a second short of the bound: at 1 s it fell within 80 ms of it, and a
        // device a little later gave other frames.)
        {"SlowDeviceLearnsItsTimeFromACheck",
         Found(
             [](M::Behaviour& b) {
                 b.ReplyMs = 1200;
                 b.MissAt = M::At::First;
                 b.LateMs = 3000;
             },
             Operation::ReadAgain, 7000),
         {"read - 3303 3306 3309 3312 3315, counted 5/1", "read 3300 3303 3306 3309 3312 3315, counted 6/0"}},
        // Values that change at every read: a check's value alike an owed answer's refuses the reply,
        // not the device, and the read after is not refused as a device behind.
        {"MovingValuesRefuseTheReplyNotTheDevice",
         Found(
             [](M::Behaviour& b) {
                 b.ReplyMs = 100;
                 b.SeveralReads = M::Several::Late300;
                 b.Registers = M::Map::EdgeAlone;
                 b.Held = M::Values::Live;
                 b.CutShortAt = M::At::Middle;
             },
             Operation::ReadAgain, 2000),
         {"read 3300 3303 3306 - - -, counted 3/3", "read 3304 3306 3309 3311 3314 7609, counted 6/0"}},
    };
    return cases;
}

class FoundBySimulation : public ModelAgreement, public ::testing::WithParamInterface<FoundCase> {};

} // namespace

TEST_P(FoundBySimulation, ThePortAgreesWithTheSimulatedLine) {
    const FoundCase& c = GetParam();
    QString transcript;
    const Outcome simulated = Simulated(c.P, 0, 0, nullptr, &transcript);
    if (std::getenv("PARVANE_AGREEMENT_PRINT")) PrintTo(simulated, &std::cout);
    if (!c.Stored.isEmpty()) {
        EXPECT_EQ(simulated.Stored.join(QStringLiteral("; ")).toStdString(),
                  c.Stored.join(QStringLiteral("; ")).toStdString())
            << transcript.toStdString();
    }
    // The row does not hang on the machine's timing: the program held up at every step, or every
    // answer of the device a little later, gives the same.
    EXPECT_EQ(Simulated(c.P, kHeldUpMs), simulated) << "held up";
    EXPECT_EQ(Simulated(c.P, 0, kLateDeviceMs), simulated) << "answers later";
    const Outcome port = OnThePort(c.P);
    EXPECT_EQ(port, simulated) << Describe(c.P).toStdString() << "\nthe simulated line's frames:\n"
                               << transcript.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Devices, FoundBySimulation, ::testing::ValuesIn(FoundCases()),
                         [](const ::testing::TestParamInfo<FoundCase>& info) { return info.param.Name; });
