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

#include <QElapsedTimer>
#include <QTextDocument>
#include <benchmark/benchmark.h>

namespace {

constexpr int kParameters = 200;
constexpr int32_t kBaud = 19200;
constexpr int kFirstRegister = 1000;
constexpr int kFailing = kFirstRegister + 100; // the register of the failure, mid-read

// One read of the recipe: its time, and the registers that did not come.
double TimedRead(int& notRead) {
    for (clsRecipe& item : *Drivers().CurrentRecipe) item.Value = 0;
    DiagnosticsLog()->clear(); // the log would only grow
    QElapsedTimer clock;
    clock.start();
    ReadDeviceRecipe();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    for (int i = 1; i <= kParameters; ++i)
        if (Drivers().CurrentRecipe->Item(i).Value != i) ++notRead;
    return ms;
}

} // namespace

// Argument 0: one request ignored; 1: one answer 3 s late.
static void BM_ReadRecipe200OneFailure(benchmark::State& state) {
    BenchLine line(kBaud);
    RulesFixture recipe;
    for (int i = 0; i < kParameters; ++i) {
        clsRecipe& item = recipe.Parameter(QStringLiteral("Parameter_%1").arg(i));
        item.ParameterAddress = kFirstRegister + i;
        line.device.SetRegister(uint16_t(kFirstRegister + i), uint16_t(i + 1));
    }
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
