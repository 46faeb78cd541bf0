#include "comms/modTportio.h"

#include "comms/StepCheck.h"
#include "comms/modTCRC16.h"
#include "comms/modThex2dec.h"
#include "platform/SerialSystem.h"
#include "state/Globals.h"

#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace {

std::unique_ptr<SerialDevice> g_port;
int32_t g_portHandle = -1;
std::array<uint8_t, 256> WriteBuffer{};
int32_t WriteCount = 0;
std::array<uint8_t, 256> ReadBuffer{};

constexpr int kReadSize = 255;

// The line's time for one character, in microseconds (start, data, parity and stop bits).
int64_t g_characterMicros = 0;

} // namespace

SerialTimeouts PortTimeoutsFor(int32_t baudRate) {
    SerialTimeouts t;
    t.ReadInterval = baudRate >= 4800 ? 20 : 80;
    t.ReadTotalMultiplier = 10;
    t.ReadTotalConstant = 10;
    t.WriteTotalMultiplier = 10;
    t.WriteTotalConstant = 30;
    return t;
}

PortOpenResult OpenPort(const QString& portName, const QString& settings) {
    PortOpenResult result;
    result.PortName = portName;
    result.Settings = settings;
    const auto failed = [&](PortOpenStatus status, int error) {
        result.Status = status;
        result.Error = error;
        return result;
    };
    try {
        ClosePort();
        result.Path = ComPortDevice(ComPortNumber(portName));
        SerialOpenError error = SerialOpenError::None;
        std::unique_ptr<SerialDevice> port = SerialDevice::Open(result.Path, &error);
        if (!port) {
            g_portHandle = -1;
            // What was known of a device that went away is forgotten: another may come at its name.
            if (RefusedInTransfer(result.Path) == TransferRefusal::DeviceGone)
                StepCheck::DeviceGone(result.Path);
            return failed(error == SerialOpenError::NoRights  ? PortOpenStatus::NoRights
                          : error == SerialOpenError::Refused ? PortOpenStatus::Refused
                                                              : PortOpenStatus::Unavailable,
                          0);
        }
        g_portHandle = port->Handle();
        if (!port->SetTimeouts(PortTimeoutsFor(G.CommBaudRate)))
            return failed(PortOpenStatus::TimeoutsRefused, port->LastError());
        const std::optional<LineSettings> line = ParseLineSettings(settings);
        if (!line) return failed(PortOpenStatus::SettingsInvalid, EINVAL);
        if (!port->SetLine(*line)) return failed(PortOpenStatus::SettingsRefused, port->LastError());
        const int bits =
            1 + line->DataBits + (line->Parity == 'N' ? 0 : 1) + (line->StopBitsTimes10 > 10 ? 2 : 1);
        g_characterMicros = line->BaudRate > 0 ? int64_t(bits) * 1000000 / line->BaudRate : 0;
        if (const std::optional<NodeIdentity> node = port->Node()) StepCheck::PortOpened(result.Path, *node);
        g_port = std::move(port);
        result.Status = PortOpenStatus::Opened;
        return result;
    } catch (...) {
        return failed(PortOpenStatus::Unavailable, 0);
    }
}

PortWriteResult WritePort(const QString& frameHex) {
    PortWriteResult result;
    result.Length = int(frameHex.size());
    if (frameHex.size() > kMaxFrameDigits) {
        result.Status = PortWriteStatus::TooLong;
        return result;
    }
    try {
        WriteCount = HexStringToBytes(frameHex, WriteBuffer);
    } catch (...) {
        result.Status = PortWriteStatus::NotHex; // nothing goes on the line
        return result;
    }
    int32_t crc = 0xFFFF;
    for (int32_t i = 0; i < WriteCount; ++i) UpdateCRC16(WriteBuffer[size_t(i)], crc, 0xA001);
    WriteBuffer[size_t(WriteCount++)] = uint8_t(crc & 0xFF);
    WriteBuffer[size_t(WriteCount++)] = uint8_t((crc >> 8) & 0xFF);
    if (!g_port) {
        result.Status = PortWriteStatus::NotOpen;
        return result;
    }
    const int written = g_port->Write(WriteBuffer.data(), WriteCount);
    result.Written = int16_t(written > 0 ? written : 0);
    if (written < 0 && g_port && g_port->LineNotSilent()) result.Status = PortWriteStatus::LineNotSilent;
    return result;
}

QString ReadPort(const SerialDevice::ReadComplete& complete) {
    if (!g_port) return {};
    const int count = g_port->Read(ReadBuffer.data(), kReadSize, complete);
    if (count > 0) return BytesToHexString(ReadBuffer.data(), count);
    FlushPort();
    return {};
}

void FlushPort() {
    if (g_port) g_port->Flush();
}

void DiscardInput() {
    if (g_port) g_port->DiscardInput();
}

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTurnaroundMs = 100;

} // namespace

QString OpenPortDevice() {
    return g_port ? g_port->DevicePath() : QString();
}

int WireMs(int bytes) {
    return int(std::ceil(double(bytes) * double(g_characterMicros) / 1000.0));
}

namespace {
void TakeWaiting(QByteArray& thrown);
} // namespace

namespace {

// Waits until the line has been silent for quietMs, throwing away what comes, for at most capMs;
// true when the silence came. longestSilentUs, when given, receives the longest the line stayed
// silent between bytes meanwhile.
bool WaitQuiet(int quietMs, int capMs, QByteArray& taken, int64_t* longestSilentUs) {
    LineTimer waited;
    std::chrono::steady_clock::time_point lastBusy = LineNow();
    const auto noteSilence = [&] {
        if (longestSilentUs)
            *longestSilentUs = std::max<int64_t>(
                *longestSilentUs,
                std::chrono::duration_cast<std::chrono::microseconds>(LineNow() - lastBusy).count());
    };
    while (g_port && !g_port->HungUp()) {
        const int left = capMs - int(waited.Elapsed());
        if (left <= 0) break;
        if (!g_port->WaitForInput(std::min(quietMs, left))) {
            if (quietMs > left) break;
            // An answer the other end meant to have sent by now is waited for (tests: a device's
            // thread held up).
            if (QuietHeld(g_port->DevicePath())) continue;
            return true;
        }
        noteSilence();
        TakeWaiting(taken);
        lastBusy = LineNow();
    }
    noteSilence();
    return false;
}

} // namespace

bool WaitForQuietLine(int quietMs, int capMs, QByteArray* thrown) {
    QByteArray kept;
    return WaitQuiet(quietMs, capMs, thrown ? *thrown : kept, nullptr);
}

bool QuietLineBeforeRequest(int quietMs, int capMs, QByteArray* thrown) {
    if (!g_port) return true;
    const std::optional<LineSettings> line = AppliedLineSettings(g_port->DevicePath());
    const int64_t gapUs =
        line ? std::chrono::duration_cast<std::chrono::microseconds>(FrameGap(*line)).count() : 0;
    QByteArray kept;
    int64_t longestUs = 0;
    if (WaitQuiet(quietMs, capMs, thrown ? *thrown : kept, &longestUs)) return true;
    if (!g_port || g_port->HungUp()) return true; // the write will tell
    // Silent at least for the frame gap now and then: the request may go out.
    if (gapUs <= 0 || longestUs >= gapUs) return true;
    RefuseInTransfer(g_port->DevicePath(), TransferRefusal::LineNotSilent);
    return false;
}

namespace {

// Takes in what waits to be read, keeping its first bytes up to kThrownKept in thrown.
void TakeWaiting(QByteArray& thrown) {
    std::array<uint8_t, 256> bytes{};
    const SerialTimeouts kept = g_port->Timeouts();
    SerialTimeouts now = kept;
    now.ReadInterval = 1;
    now.ReadTotalMultiplier = 0;
    now.ReadTotalConstant = 1;
    g_port->SetTimeouts(now);
    const int count = g_port->Read(bytes.data(), int(bytes.size()));
    g_port->SetTimeouts(kept);
    if (count > 0 && thrown.size() < kThrownKept)
        thrown.append(reinterpret_cast<const char*>(bytes.data()),
                      std::min<qsizetype>(count, kThrownKept - thrown.size()));
    else if (count <= 0)
        g_port->DiscardInput();
}

} // namespace

QByteArray TakeWaitingInput() {
    QByteArray thrown;
    if (!g_port) return thrown;
    qsizetype before = -1;
    // What is waiting now, read in pieces until a read takes nothing more; on a line that never falls
    // silent, what came within a few reads' time.
    const LineTimer taking;
    while (thrown.size() != before && thrown.size() < kThrownKept && !g_port->HungUp() &&
           taking.Elapsed() < 20) {
        before = thrown.size();
        TakeWaiting(thrown);
    }
    g_port->DiscardInput();
    return thrown;
}

QByteArray DiscardFor(int ms) {
    QByteArray thrown;
    LineTimer waited;
    while (g_port && !g_port->HungUp()) {
        const int left = ms - int(waited.Elapsed());
        if (left <= 0) {
            // An answer the other end meant to have sent by now is waited for and thrown away
            // (tests: a device's thread held up).
            if (!QuietHeld(g_port->DevicePath())) break;
            if (g_port->WaitForInput(kTurnaroundMs)) TakeWaiting(thrown);
            continue;
        }
        if (g_port->WaitForInput(left)) TakeWaiting(thrown);
    }
    return thrown;
}

bool InputWithin(int ms) {
    if (!g_port) return false;
    const Clock::time_point by = LineNow() + std::chrono::milliseconds(ms);
    bool came = g_port->WaitForInput(ms);
    // A first byte the other end meant to have sent within ms is waited for (tests: a device's
    // thread held up).
    while (!came && g_port && QuietHeld(g_port->DevicePath(), by)) came = g_port->WaitForInput(kTurnaroundMs);
    return came;
}

int FirstByteAfterWriteMs() {
    if (!g_port) return -1;
    const std::optional<Clock::time_point> written = g_port->LastWriteEnded();
    const std::optional<Clock::time_point> first = g_port->FirstInputSeen();
    if (!written || !first || *first < *written) return -1;
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(*first - *written).count());
}

QString ReadPortWithin(int totalMs, int silenceMs, const SerialDevice::ReadComplete& complete) {
    if (!g_port) return {};
    if (totalMs <= 0) totalMs = 1;
    const SerialTimeouts kept = g_port->Timeouts();
    SerialTimeouts within = kept;
    within.ReadInterval = std::max(kept.ReadInterval, silenceMs);
    within.ReadTotalMultiplier = 0;
    within.ReadTotalConstant = totalMs;
    g_port->SetTimeouts(within);
    const QString reply = ReadPort(complete);
    g_port->SetTimeouts(kept);
    return reply;
}

namespace {
int g_exchanges = 0;
} // namespace

bool ExchangeUnderWay() {
    return g_exchanges > 0;
}

ExchangeScope::ExchangeScope() : m_refused(g_exchanges > 0) {
    ++g_exchanges;
}

ExchangeScope::~ExchangeScope() {
    --g_exchanges;
}

int32_t ClosePort() {
    if (!g_port) return 0;
    if (g_port->HungUp() || RefusedInTransfer(g_port->DevicePath()) == TransferRefusal::DeviceGone)
        StepCheck::DeviceGone(g_port->DevicePath());
    const bool closed = g_port->Close();
    g_port.reset();
    return closed ? 1 : 0;
}

bool PortLayerOpen() {
    return g_port != nullptr;
}

bool PortExists(int16_t n) {
    const QString path = ComPortPath(n);
    return !path.isEmpty() && QFileInfo::exists(path);
}

PortWriteResult SendPortString(const QString& frameHex) {
    if (frameHex.isEmpty()) return {PortWriteStatus::NothingToSend, 0, 0};
    return WritePort(frameHex);
}

int32_t PortHandle() {
    return g_portHandle;
}

void ResetPortLayer() {
    g_port.reset();
    g_portHandle = -1;
    WriteBuffer.fill(0);
    WriteCount = 0;
    ReadBuffer.fill(0);
    g_characterMicros = 0;
    StepCheck::ForgetAll();
}
