// What one failure costs a transfer: a read of 200 registers at 19200 baud from the simulated
// device (pacing its bytes) with one request the device ignores, or with one answer it sends 3 s
// late, and the read right after it, beside a clean read of the same 200 in the same run, for each
// kind of device as it takes the loop-back (function 8). The counters give each read's time and
// the time the failure added to the two of them together (added_ms, against twice the clean
// read), and the registers not read ("not_read", all three reads). A silent device's transaction
// (two attempts) is timed on its own, and libmodbus's server as it ships is read with one request
// dropped.
#include "BenchLine.h"
#include "comms/modFile.h"
#include "comms/modReadRecipe.h"
#include "comms/modTportio.h"
#include "comms/modsendModBusStringn.h"
#include "state/Drivers.h"
#include "support/LibmodbusServer.h"
#include "support/RulesFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextDocument>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

constexpr int kParameters = 200;
constexpr int32_t kBaud = 19200;
constexpr int kFirstRegister = 1000;
constexpr int kFailing = kFirstRegister + 100; // the register of the failure, mid-read

// Parameters of the recipe at registers kFirstRegister on, register i to hold i + 1.
void AddParameters(RulesFixture& recipe, int count) {
    for (int i = 0; i < count; ++i) {
        clsRecipe& item = recipe.Parameter(QStringLiteral("Parameter_%1").arg(i));
        item.ParameterAddress = kFirstRegister + i;
    }
}
void AddParameters(RulesFixture& recipe, TestDevice& device, int count) {
    AddParameters(recipe, count);
    for (int i = 0; i < count; ++i) device.SetRegister(uint16_t(kFirstRegister + i), uint16_t(i + 1));
}

// How a device takes the loop-back (function 8, sub-function 0).
enum class LoopBackKind {
    Echo,          // echoes it
    Exception,     // answers it with exception 1 (no such function)
    Nothing,       // answers nothing
    LosesNext,     // answers nothing and loses the request after it
    Late300,       // echoes it 300 ms late (reads at once)
    Late1500,      // echoes it 1.5 s late
    GatewayEchoes, // a gateway echoes it itself, at once
};

// Sets the kind up (again after ClearFaults); returns the kind's slowest reply in ms.
int SetLoopBackKind(TestDevice& device, LoopBackKind kind) {
    switch (kind) {
    case LoopBackKind::Echo:
        break;
    case LoopBackKind::Exception:
        device.SetFault(8, 0, TestDevice::Fault::Exception(1));
        break;
    case LoopBackKind::Nothing:
        device.SetFault(8, 0, TestDevice::Fault::Of(TestDevice::FaultKind::Silence));
        break;
    case LoopBackKind::LosesNext:
        device.SetLoopBackLosesNextRequest(true);
        break;
    case LoopBackKind::Late300:
        device.SetFault(8, 0, TestDevice::Fault::Late(300));
        return 300;
    case LoopBackKind::Late1500:
        device.SetFault(8, 0, TestDevice::Fault::Late(1500));
        return 1500;
    case LoopBackKind::GatewayEchoes:
        device.SetLoopBackAnsweredByGateway(true);
        break;
    }
    return 0;
}

// Runs the event loop for ms.
void Rest(int ms) {
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// One read of the recipe: its time, and the registers that did not come.
double TimedRead(int& notRead) {
    for (clsRecipe& item : *Drivers().CurrentRecipe) item.Value = 0;
    DiagnosticsLog()->clear(); // the log would only grow
    QElapsedTimer clock;
    clock.start();
    ReadDeviceRecipe();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    for (int i = 1; i <= Drivers().CurrentRecipe->Count(); ++i)
        if (Drivers().CurrentRecipe->Item(i).Value != i) ++notRead;
    return ms;
}

} // namespace

// First argument 0: one request ignored; 1: one answer 3 s late. Second: how the device takes the
// loop-back (LoopBackKind); its slowest reply is counted as "slowest_ms".
static void BM_ReadRecipe200OneFailure(benchmark::State& state) {
    BenchLine line(kBaud);
    RulesFixture recipe;
    AddParameters(recipe, line.device, kParameters);
    const auto kind = LoopBackKind(state.range(1));
    const int slowest = SetLoopBackKind(line.device, kind);
    double clean = 0, failed = 0, after = 0;
    int notRead = 0;
    for (auto _ : state) {
        ResetPortLayer(); // nothing owed from the repetition before, the device's time learned afresh
        SetLoopBackKind(line.device, kind);
        clean += TimedRead(notRead);
        const TestDevice::Fault fault =
            state.range(0) == 0 ? TestDevice::Fault::Of(TestDevice::FaultKind::Silence).Once()
                                : TestDevice::Fault::Late(3000, TestDevice::Meanwhile::Answer).Once();
        line.device.SetFault(3, uint16_t(kFailing), fault);
        const double ms = TimedRead(notRead);
        failed += ms;
        after += TimedRead(notRead);
        state.SetIterationTime(ms / 1000);
        line.device.ClearFaults();
    }
    const double n = double(state.iterations());
    state.counters["clean_ms"] = clean / n;
    state.counters["failed_read_ms"] = failed / n;
    state.counters["after_ms"] = after / n;
    state.counters["added_ms"] = (failed + after - 2 * clean) / n;
    state.counters["slowest_ms"] = slowest;
    state.counters["not_read"] = notRead;
}
BENCHMARK(BM_ReadRecipe200OneFailure)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, int(LoopBackKind::Exception)})
    ->Args({0, int(LoopBackKind::Nothing)})
    ->Args({0, int(LoopBackKind::LosesNext)})
    ->Args({0, int(LoopBackKind::Late300)})
    ->Args({0, int(LoopBackKind::Late1500)})
    ->Args({0, int(LoopBackKind::GatewayEchoes)})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A device that never answers: the transaction's two attempts, from a line with nothing owed.
static void BM_SilentDeviceTwoAttempts(benchmark::State& state) {
    BenchLine line(kBaud);
    RulesFixture recipe;
    line.device.SetFaultForAll(TestDevice::Fault::Of(TestDevice::FaultKind::Silence));
    for (auto _ : state) {
        ResetPortLayer(); // nothing owed from the iteration before
        QElapsedTimer clock;
        clock.start();
        SendModBusString(3, 1, 1000, 1, QStringLiteral("Nothing"));
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_SilentDeviceTwoAttempts)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A slow device (first argument: its time to answer, in ms) with one request dropped: a read of
// 12 registers, the fourth one's first request ignored, beside a clean read of the same 12 in the
// same run. With a second argument the device answered one exchange that slowly before (its
// slowest reply, ms), as a 100 ms device whose one write once took 1.4 s. The failure may add at
// most the careful time (6.32 s) and the device's own time (its slowest reply).
static void BM_SlowDeviceOneDroppedRequest(benchmark::State& state) {
    constexpr int kRegisters = 12;
    const int answerMs = int(state.range(0));
    const int onceMs = int(state.range(1));
    BenchLine line(kBaud);
    RulesFixture recipe;
    AddParameters(recipe, line.device, kRegisters);
    line.device.SetAnswerTimes({answerMs});
    double clean = 0, failed = 0;
    int notRead = 0;
    for (auto _ : state) {
        ResetPortLayer(); // the device's time learned afresh, nothing owed
        if (onceMs > 0) {
            line.device.SetAnswerTimes({onceMs});
            SendModBusString(6, 1, kFirstRegister, 1, QStringLiteral("Nothing")); // learns onceMs
            line.device.SetAnswerTimes({answerMs});
        }
        clean += TimedRead(notRead);
        line.device.SetFault(3, uint16_t(kFirstRegister + 3),
                             TestDevice::Fault::Of(TestDevice::FaultKind::Silence).Once());
        const double ms = TimedRead(notRead);
        failed += ms;
        state.SetIterationTime(ms / 1000);
        line.device.ClearFaults();
        Rest(kAnswerOwedMs); // every mark wears off before the next round
    }
    const double n = double(state.iterations());
    state.counters["clean_ms"] = clean / n;
    state.counters["failed_read_ms"] = failed / n;
    state.counters["added_ms"] = (failed - clean) / n;
    state.counters["answer_ms"] = answerMs;
    state.counters["slowest_ms"] = std::max(answerMs, onceMs);
    state.counters["not_read"] = notRead;
}
BENCHMARK(BM_SlowDeviceOneDroppedRequest)
    ->Args({100, 0})
    ->Args({400, 0})
    ->Args({1000, 0})
    ->Args({2000, 0})
    ->Args({100, 1400})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A device that once answered in 1.4 s (its bound at the 2.56 s cap) and then falls silent, as a
// pulled cable: the time of one parameter's transaction once every exchange is careful. At most
// the careful time (6.32 s) and the device's own time (1.4 s).
static void BM_SilentDeviceAfterASlowReply(benchmark::State& state) {
    BenchLine line(kBaud);
    RulesFixture recipe;
    line.device.SetRegister(uint16_t(kFirstRegister), 1);
    for (auto _ : state) {
        ResetPortLayer();
        line.device.ClearFaults();
        line.device.SetAnswerTimes({1400});
        SendModBusString(3, 1, kFirstRegister, 1, QStringLiteral("Nothing")); // learns 1.4 s
        line.device.SetAnswerTimes({});
        line.device.SetFaultForAll(TestDevice::Fault::Of(TestDevice::FaultKind::Silence));
        SendModBusString(3, 1, kFirstRegister, 1, QStringLiteral("Nothing")); // the first failure
        QElapsedTimer clock;
        clock.start();
        SendModBusString(3, 1, kFirstRegister, 1, QStringLiteral("Nothing")); // careful from its start
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    state.counters["answer_ms"] = 1400;
}
BENCHMARK(BM_SilentDeviceAfterASlowReply)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// libmodbus's server as it ships with one request dropped: a read of 16 registers, the fourth
// one's request without a reply, the read after it, and a read begun once the careful time is
// over (the careful time after the second read's end), beside a clean read in the same run. The
// failure may add at most the careful time (6.32 s) and the server's own time (at least 100 ms)
// to its read and the next; the read after the careful time nothing.
static void BM_LibmodbusServerOneDroppedRequest(benchmark::State& state) {
    constexpr int kRegisters = 16;
    BenchLine line(kBaud); // its test device is left unlinked
    LibmodbusServer server(1, kBaud, {0, 0, 0, 0, kFirstRegister, kRegisters, 0, 0});
    server.WithMap([](modbus_mapping_t& m) {
        for (int i = 0; i < kRegisters; ++i) m.tab_registers[i] = uint16_t(i + 1); // 1, 2, ...
        return 0;
    });
    server.LinkAsPort(1);
    RulesFixture recipe;
    AddParameters(recipe, kRegisters);
    double clean = 0, failed = 0, after = 0, later = 0;
    int notRead = 0;
    for (auto _ : state) {
        ResetPortLayer(); // nothing owed from the iteration before
        clean += TimedRead(notRead);
        server.DropNextRead(kFirstRegister + 3);
        const double ms = TimedRead(notRead);
        failed += ms;
        after += TimedRead(notRead);
        state.SetIterationTime(ms / 1000);
        Rest(kAnswerOwedMs + 500);
        later += TimedRead(notRead);
    }
    const double n = double(state.iterations());
    state.counters["clean_ms"] = clean / n;
    state.counters["failed_read_ms"] = failed / n;
    state.counters["after_ms"] = after / n;
    state.counters["later_ms"] = later / n;
    state.counters["added_ms"] = (failed + after - 2 * clean) / n;
    state.counters["later_added_ms"] = (later - clean) / n;
    state.counters["refused_frames"] = double(server.Refused()) / n;
    state.counters["not_read"] = notRead;
}
BENCHMARK(BM_LibmodbusServerOneDroppedRequest)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
