// Time per Modbus transaction and per loop-back test against the simulated device on a
// pseudo-terminal, with the device pacing its bytes at the line's baud rate: the read for the
// reply ending as soon as a whole reply has come (end_at_frame 1) beside the read waiting for the
// line to fall silent (end_at_frame 0). The time per iteration is the time per exchange; "failed"
// counts exchanges that did not succeed (a heavily loaded machine can hold the device's thread
// past the line's silence interval, which splits a reply).
#include "BenchLine.h"
#include "comms/CommsState.h"
#include "comms/modFile.h"
#include "comms/modLoopBack.h"
#include "comms/modsendModBusStringn.h"

#include <QTextDocument>
#include <benchmark/benchmark.h>

namespace {

// The device at COM1 with the register the benchmarks read.
struct Line : BenchLine {
    explicit Line(int32_t baud) : BenchLine(baud) { device.SetRegister(200, 0x1234); }
};

// Both ways of ending the read, at a fast and a slow baud rate.
void LineArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"end_at_frame", "baud"})
        ->ArgsProduct({{0, 1}, {19200, 2400}})
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(2.0);
}

} // namespace

static void BM_ModbusReadRegister(benchmark::State& state) {
    Line line(int32_t(state.range(1)));
    Comm.ModbusReadEndsAtFrame = state.range(0) != 0;
    int failed = 0;
    for (auto _ : state) {
        if (SendModBusString(3, 1, 200, 1, QStringLiteral("Setpoint1")) != ModbusStatus::Good) ++failed;
        state.PauseTiming();
        DiagnosticsLog()->clear(); // the log would only grow
        state.ResumeTiming();
    }
    state.counters["failed"] = failed;
}
BENCHMARK(BM_ModbusReadRegister)->Apply(LineArgs);

static void BM_LoopBack(benchmark::State& state) {
    Line line(int32_t(state.range(1)));
    Comm.ModbusReadEndsAtFrame = state.range(0) != 0;
    int failed = 0;
    for (auto _ : state)
        if (!LoopBack()) ++failed;
    state.counters["failed"] = failed;
}
BENCHMARK(BM_LoopBack)->Apply(LineArgs);
