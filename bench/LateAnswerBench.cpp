// What one failure costs a transfer: a read of 200 registers at 19200 baud from the simulated
// device (pacing its bytes) with one request the device ignores, or with one answer it sends 3 s
// late, and the read right after it, beside a clean read of the same 200 in the same run. The
// counters give each read's time and the time the failure added to the two of them together
// (added_ms, against twice the clean read), and the registers not read ("not_read", all three
// reads). A silent device's transaction (two attempts) is timed on its own.
#include "BenchLine.h"
#include "comms/modFile.h"
#include "comms/modReadRecipe.h"
#include "comms/modTportio.h"
#include "comms/modsendModBusStringn.h"
#include "state/Drivers.h"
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

// Parameters of the recipe at registers kFirstRegister on, register i holding i + 1.
void AddParameters(RulesFixture& recipe, TestDevice& device, int count) {
    for (int i = 0; i < count; ++i) {
        clsRecipe& item = recipe.Parameter(QStringLiteral("Parameter_%1").arg(i));
        item.ParameterAddress = kFirstRegister + i;
        device.SetRegister(uint16_t(kFirstRegister + i), uint16_t(i + 1));
    }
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

// Argument 0: one request ignored; 1: one answer 3 s late.
static void BM_ReadRecipe200OneFailure(benchmark::State& state) {
    BenchLine line(kBaud);
    RulesFixture recipe;
    AddParameters(recipe, line.device, kParameters);
    double clean = 0, failed = 0, after = 0;
    int notRead = 0;
    for (auto _ : state) {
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
    state.counters["not_read"] = notRead;
}
BENCHMARK(BM_ReadRecipe200OneFailure)
    ->Arg(0)
    ->Arg(1)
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
        // Let every mark wear off before the next round.
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < kAnswerOwedMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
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
    ->Args({400, 0})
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
