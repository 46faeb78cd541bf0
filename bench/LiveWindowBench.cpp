// The longest stretch without window events during the transfers that wait longest on the device:
// a 10 ms timer runs on the window's thread through each transfer, and its largest gap is the
// figure (largest_gap_ms). At 19200 baud from the simulated device, pacing its bytes:
//   0: a read of 16 registers from a device whose every answer takes 2 s, one request dropped;
//   1: a read of 2 registers from a device that never answers (each parameter's two attempts);
//   2: a send of 16 registers to a device that answers in 20 ms but whose reply bound is at its
//      cap (one write once took 1.4 s), one write dropped;
//   3: automatic detection with no device answering, cancelled by a timer 50 ms after it began
//      (one try).
// The counters also give the transfer's time (transfer_ms) and the registers that were not read
// or written (not_done; the silent device's two are never read).
#include "BenchLine.h"
#include "comms/modAutoDetect.h"
#include "comms/modFile.h"
#include "comms/modReadRecipe.h"
#include "comms/modSendRecipe.h"
#include "comms/modTportio.h"
#include "comms/modsendModBusStringn.h"
#include "state/Drivers.h"
#include "support/EventGaps.h"
#include "support/RulesFixture.h"

#include <QElapsedTimer>
#include <QTextDocument>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {

constexpr int32_t kBaud = 19200;
constexpr int kFirstRegister = 500;

using Fault = TestDevice::Fault;
using FaultKind = TestDevice::FaultKind;

void AddParameters(BenchLine& line, RulesFixture& recipe, int count, bool written) {
    for (int i = 0; i < count; ++i) {
        clsRecipe& item = recipe.Parameter(QStringLiteral("Parameter_%1").arg(i), written ? 1000 + i : 7);
        item.ParameterAddress = kFirstRegister + i;
        line.device.SetRegister(uint16_t(kFirstRegister + i), written ? 0 : uint16_t(1000 + i));
    }
}

int NotRead(int count) {
    int notRead = 0;
    for (int i = 1; i <= count; ++i)
        if (Drivers().CurrentRecipe->Item(i).Value != 1000 + i - 1) ++notRead;
    return notRead;
}

int NotWritten(BenchLine& line, int count) {
    int wrong = 0;
    for (int i = 0; i < count; ++i)
        if (line.device.Register(uint16_t(kFirstRegister + i)) != uint16_t(1000 + i)) ++wrong;
    return wrong;
}

} // namespace

static void BM_LongestStretchWithoutEvents(benchmark::State& state) {
    BenchLine line(kBaud);
    G.CommParity = QStringLiteral("N"); // the line a send puts back afterwards: kBaud,N,8,1
    RulesFixture recipe;
    const int kind = int(state.range(0));
    const int count = kind == 1 ? 2 : kind == 3 ? 0 : 16;
    AddParameters(line, recipe, count, kind == 2);
    double gap = 0, transfer = 0;
    int notDone = 0;
    for (auto _ : state) {
        ResetPortLayer(); // nothing owed, no device time learnt from a run before
        DiagnosticsLog()->clear();
        line.device.ClearFaults();
        line.device.SetAnswerTimes({});
        if (kind == 0) {
            G.LoopBackBeforeTransfer = true; // the loop-back shows the device's time
            line.device.SetAnswerTimes({2000});
            line.device.SetFault(3, uint16_t(kFirstRegister + 7), Fault::Of(FaultKind::Silence).Once());
        } else if (kind == 1) {
            G.LoopBackBeforeTransfer = false;
            line.device.SetFaultForAll(Fault::Of(FaultKind::Silence));
        } else if (kind == 2) {
            // One slow write sets the device's reply bound at its cap for the program's life.
            line.device.SetRegister(499, 0);
            line.device.SetAnswerTimes({1400});
            SendModBusString(6, 1, 499, 1, QStringLiteral("Slow"));
            line.device.SetAnswerTimes({20});
            line.device.SetFault(6, uint16_t(kFirstRegister + 7), Fault::Of(FaultKind::Silence).Once());
            for (int i = 0; i < count; ++i) line.device.SetRegister(uint16_t(kFirstRegister + i), 0);
        } else {
            line.device.SetFaultForAll(Fault::Of(FaultKind::Silence));
        }
        for (clsRecipe& item : *Drivers().CurrentRecipe)
            if (kind != 2) item.Value = 7;

        EventGaps gaps;
        QElapsedTimer clock;
        gaps.Start();
        clock.start();
        if (kind == 0 || kind == 1) {
            ReadDeviceRecipe();
        } else if (kind == 2) {
            SendDeviceRecipe();
        } else {
            QTimer cancel; // the wizard's Cancel
            cancel.setSingleShot(true);
            QObject::connect(&cancel, &QTimer::timeout, [] { G.AutoDetectAddress = 300; });
            cancel.start(50);
            CommsAutoDetect();
        }
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        gaps.Stop();
        state.SetIterationTime(ms / 1000);
        transfer += ms;
        gap = std::max(gap, gaps.LargestMs());
        notDone += kind == 2 ? NotWritten(line, count) : kind == 3 ? 0 : NotRead(count);
    }
    state.counters["largest_gap_ms"] = gap;
    state.counters["transfer_ms"] = transfer / double(state.iterations());
    state.counters["not_done"] = notDone;
}
BENCHMARK(BM_LongestStretchWithoutEvents)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
