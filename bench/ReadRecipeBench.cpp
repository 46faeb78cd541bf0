// Reading a recipe of 200 register parameters from the simulated device, pacing its bytes at
// 19200 baud, beside mbpoll (Debian's Modbus master) reading the same 200 registers from the same
// device in the same run, one request (one mbpoll run) each. The iteration time is the engine's
// read; the counters give both times per read of the 200, their ratio, and the goal: 1.3 times
// mbpoll's time plus the engine's documented 10 ms wait before each reply is decoded
// (within_goal 1 when met). "read_failed" and "mbpoll_failed" count registers that did not come.
#include "BenchLine.h"
#include "Mbpoll.h"
#include "comms/modFile.h"
#include "comms/modReadRecipe.h"
#include "state/Drivers.h"
#include "support/RulesFixture.h"

#include <QElapsedTimer>
#include <QTextDocument>
#include <benchmark/benchmark.h>

namespace {

constexpr int kParameters = 200;
constexpr int32_t kBaud = 19200;
constexpr int kFirstRegister = 1000;
constexpr double kDecodeWaitMs = 10;

} // namespace

static void BM_ReadRecipe200BesideMbpoll(benchmark::State& state) {
    if (!MbpollInstalled()) {
        state.SkipWithError("mbpoll is not installed (/usr/bin/mbpoll)");
        return;
    }
    BenchLine line(kBaud);
    RulesFixture recipe;
    for (int i = 0; i < kParameters; ++i) {
        clsRecipe& item = recipe.Parameter(QStringLiteral("Parameter_%1").arg(i));
        item.ParameterAddress = kFirstRegister + i;
        line.device.SetRegister(uint16_t(kFirstRegister + i), uint16_t(i + 1));
    }
    double readMs = 0, mbpollMs = 0;
    int readFailed = 0, mbpollFailed = 0;
    for (auto _ : state) {
        for (clsRecipe& item : *Drivers().CurrentRecipe) item.Value = 0;
        DiagnosticsLog()->clear(); // the log would only grow
        QElapsedTimer clock;
        clock.start();
        ReadDeviceRecipe();
        const double ms = Milliseconds(clock);
        state.SetIterationTime(ms / 1000);
        readMs += ms;
        for (int i = 1; i <= kParameters; ++i)
            if (Drivers().CurrentRecipe->Item(i).Value != i) ++readFailed;
        mbpollMs +=
            MbpollEachRegister(line.device.SlavePath(), kBaud, kFirstRegister, kParameters, mbpollFailed);
    }
    ReportBesideMbpoll(state, "read", readMs, mbpollMs, kParameters * kDecodeWaitMs, readFailed,
                       mbpollFailed);
}
BENCHMARK(BM_ReadRecipe200BesideMbpoll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
