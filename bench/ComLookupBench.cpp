// Finding the device behind COM1.
//
// A read and a send of 200 registers at 19200 8E1 with COM1 found through the system's list of
// serial ports (the simulated device listed there in front of the system's own ports), timed in
// turn in one run with the same transfer through a ports/COM1 link. The iteration time is the
// transfer through the system's list; the counters give both roads per transfer of the 200, the
// floor (every request and reply on the wire, the 3.5 characters of silence that end a frame,
// and the engine's documented 10 ms wait before a reply is decoded), and each road's ratio to the
// floor ("ratio" for the system's list, "link_ratio" for the link). "failed" counts registers
// that did not come or did not arrive.
//
// And one look-up of COM1 through the system's list when nothing was plugged in or pulled out,
// beside one listing of the system's ports by the toolkit (what every look-up cost when the list
// was not kept).
#include "BenchLine.h"
#include "Mbpoll.h"
#include "comms/modFile.h"
#include "comms/modReadRecipe.h"
#include "comms/modSendRecipe.h"
#include "platform/SerialDevice.h"
#include "state/Drivers.h"
#include "support/RulesFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSerialPortInfo>
#include <QTextDocument>
#include <benchmark/benchmark.h>

namespace {

constexpr int kParameters = 200;
constexpr int32_t kBaud = 19200;
constexpr int kFirstRegister = 1000;
constexpr double kDecodeWaitMs = 10;
constexpr double kBitsPerCharacter = 11; // start, 8 data, parity, stop
constexpr double kCharacterMs = kBitsPerCharacter * 1000 / kBaud;

// The floor of a transfer whose exchanges carry a request of 8 bytes and a reply of replyBytes.
double FloorMs(int replyBytes) {
    return kParameters * ((8 + replyBytes + 3.5) * kCharacterMs + kDecodeWaitMs);
}

// The line at 8E1, with COM1 found one way or the other.
struct LookUpLine : BenchLine {
    LookUpLine() : BenchLine(kBaud) {
        PortOwner::Instance()->VantorComm->SetSettings(QStringLiteral("%1,E,8,1").arg(kBaud));
        G.CommParity = QStringLiteral("E"); // the line a send puts back afterwards
    }
    ~LookUpLine() { SetAddedSystemSerialPorts({}); }
    void ThroughLink() {
        SetAddedSystemSerialPorts({});
        device.LinkAsPort(1);
    }
    void ThroughSystemList() {
        QFile::remove(app.File(QStringLiteral("ports/COM1")));
        SetAddedSystemSerialPorts({device.SlavePath()});
    }
};

void Report(benchmark::State& state, double systemMs, double linkMs, double floorMs, int failed) {
    const double runs = double(state.iterations());
    state.counters["system_ms"] = systemMs / runs;
    state.counters["link_ms"] = linkMs / runs;
    state.counters["floor_ms"] = floorMs;
    state.counters["ratio"] = systemMs / runs / floorMs;
    state.counters["link_ratio"] = linkMs / runs / floorMs;
    state.counters["failed"] = failed;
}

} // namespace

static void BM_ReadRecipe200ThroughSystemPortList(benchmark::State& state) {
    LookUpLine line;
    RulesFixture recipe;
    for (int i = 0; i < kParameters; ++i) {
        clsRecipe& item = recipe.Parameter(QStringLiteral("Parameter_%1").arg(i));
        item.ParameterAddress = kFirstRegister + i;
        line.device.SetRegister(uint16_t(kFirstRegister + i), uint16_t(i + 1));
    }
    const auto read = [&] {
        for (clsRecipe& item : *Drivers().CurrentRecipe) item.Value = 0;
        DiagnosticsLog()->clear(); // the log would only grow
        QElapsedTimer clock;
        clock.start();
        ReadDeviceRecipe();
        const double ms = Milliseconds(clock);
        int failed = 0;
        for (int i = 1; i <= kParameters; ++i)
            if (Drivers().CurrentRecipe->Item(i).Value != i) ++failed;
        return std::pair(ms, failed);
    };
    double systemMs = 0, linkMs = 0;
    int failed = 0;
    for (auto _ : state) {
        line.ThroughLink();
        const auto [viaLink, linkFailed] = read();
        line.ThroughSystemList();
        const auto [viaList, listFailed] = read();
        state.SetIterationTime(viaList / 1000);
        systemMs += viaList;
        linkMs += viaLink;
        failed += linkFailed + listFailed;
    }
    Report(state, systemMs, linkMs, FloorMs(7), failed);
}
BENCHMARK(BM_ReadRecipe200ThroughSystemPortList)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

static void BM_SendRecipe200ThroughSystemPortList(benchmark::State& state) {
    LookUpLine line;
    RulesFixture recipe;
    for (int i = 0; i < kParameters; ++i) {
        clsRecipe& item = recipe.Parameter(QStringLiteral("Parameter_%1").arg(i), i + 1);
        item.ParameterAddress = kFirstRegister + i;
    }
    const auto send = [&] {
        for (int i = 0; i < kParameters; ++i) line.device.SetRegister(uint16_t(kFirstRegister + i), 0);
        QElapsedTimer clock;
        clock.start();
        SendDeviceRecipe();
        const double ms = Milliseconds(clock);
        int failed = 0;
        for (int i = 0; i < kParameters; ++i)
            if (line.device.Register(uint16_t(kFirstRegister + i)) != uint16_t(i + 1)) ++failed;
        return std::pair(ms, failed);
    };
    double systemMs = 0, linkMs = 0;
    int failed = 0;
    for (auto _ : state) {
        line.ThroughLink();
        const auto [viaLink, linkFailed] = send();
        line.ThroughSystemList();
        const auto [viaList, listFailed] = send();
        state.SetIterationTime(viaList / 1000);
        systemMs += viaList;
        linkMs += viaLink;
        failed += linkFailed + listFailed;
    }
    Report(state, systemMs, linkMs, FloorMs(8), failed);
}
BENCHMARK(BM_SendRecipe200ThroughSystemPortList)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// One look-up of COM1 outside any transfer, the port found through the system's list and
// nothing plugged in or pulled out since the last one.
static void BM_ComPortLookUpThroughSystemList(benchmark::State& state) {
    LookUpLine line;
    line.ThroughSystemList();
    const QString expected = line.device.SlavePath();
    if (ComPortDevice(1) != expected) {
        state.SkipWithError("COM1 is not the simulated device");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(ComPortDevice(1));
}
BENCHMARK(BM_ComPortLookUpThroughSystemList)->Unit(benchmark::kMicrosecond);

// For comparison: one listing of the system's serial ports by the toolkit.
static void BM_SystemPortListingByTheToolkit(benchmark::State& state) {
    EnsureApplication();
    for (auto _ : state) benchmark::DoNotOptimize(QSerialPortInfo::availablePorts());
}
BENCHMARK(BM_SystemPortListingByTheToolkit)->Unit(benchmark::kMillisecond);
