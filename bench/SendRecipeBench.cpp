// Sending a recipe of 200 register parameters to the simulated device, pacing its bytes at
// 19200 baud, beside mbpoll (Debian's Modbus master) writing the same 200 registers to the same
// device in the same run, one request (one mbpoll run) each. The iteration time is the engine's
// send; the counters give both times per send of the 200, their ratio, and the goal: 1.3 times
// mbpoll's time plus the engine's documented 10 ms wait before each reply is decoded
// (within_goal 1 when met). "send_failed" and "mbpoll_failed" count registers that did not
// arrive.
#include "BenchLine.h"
#include "Mbpoll.h"
#include "comms/modSendRecipe.h"
#include "state/Globals.h"
#include "support/RulesFixture.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

constexpr int kParameters = 200;
constexpr int32_t kBaud = 19200;
constexpr int kFirstRegister = 1000;
constexpr double kDecodeWaitMs = 10;

// Registers that do not hold the value given for them; each is set to 0 for the next run.
int Mismatches(TestDevice& device, const std::vector<int>& values) {
    int wrong = 0;
    for (int i = 0; i < kParameters; ++i) {
        const auto address = uint16_t(kFirstRegister + i);
        if (device.Register(address) != uint16_t(values[size_t(i)])) ++wrong;
        device.SetRegister(address, 0);
    }
    return wrong;
}

} // namespace

static void BM_SendRecipe200BesideMbpoll(benchmark::State& state) {
    if (!MbpollInstalled()) {
        state.SkipWithError("mbpoll is not installed (/usr/bin/mbpoll)");
        return;
    }
    BenchLine line(kBaud);
    G.CommParity = QStringLiteral("N"); // the line the send puts back afterwards: kBaud,N,8,1
    RulesFixture recipe;
    std::vector<int> sent, written;
    for (int i = 0; i < kParameters; ++i) {
        clsRecipe& item = recipe.Parameter(QStringLiteral("Parameter_%1").arg(i), i + 1);
        item.ParameterAddress = kFirstRegister + i;
        line.device.SetRegister(uint16_t(kFirstRegister + i), 0);
        sent.push_back(i + 1);
        written.push_back(i + 501);
    }
    double sendMs = 0, mbpollMs = 0;
    int sendFailed = 0, mbpollFailed = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        SendDeviceRecipe();
        const double ms = Milliseconds(clock);
        state.SetIterationTime(ms / 1000);
        sendMs += ms;
        sendFailed += Mismatches(line.device, sent);
        int runsFailed = 0; // shows in the registers
        mbpollMs += MbpollEachRegister(line.device.SlavePath(), kBaud, kFirstRegister, kParameters,
                                       runsFailed, &written);
        mbpollFailed += Mismatches(line.device, written);
    }
    ReportBesideMbpoll(state, "send", sendMs, mbpollMs, kParameters * kDecodeWaitMs, sendFailed,
                       mbpollFailed);
}
BENCHMARK(BM_SendRecipe200BesideMbpoll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
