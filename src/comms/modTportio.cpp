#include "comms/modTportio.h"

#include "comms/modTCRC16.h"
#include "comms/modThex2dec.h"
#include "state/Globals.h"

#include <QElapsedTimer>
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

struct OwedAnswer {
    int Mark;
    QString Device;
    Clock::time_point Until;
};
std::vector<OwedAnswer> g_owed;
int g_lastMark = 0;
// Devices whose step is in doubt: a mark wore off without its answer, sent after the last answer
// that named its request, and no such answer has come back since.
std::set<QString> g_stepInDoubt;
// The mark of the latest exchange of each device whose answer named its request.
std::map<QString, int> g_stepShownAt;

// The latest requests of each device, oldest first, with their marks.
struct SentRequest {
    int Mark;
    ModbusRequest Request;
    bool Answered = false; // its answer came, in step: none is owed any more
};
std::map<QString, std::deque<SentRequest>> g_sent;

// What each device's reads answered: items known to answer, and ranges that got an exception.
struct ReadMap {
    std::set<uint16_t> Answered;
    std::set<uint16_t> Troubled;                       // whose own read got no good reply at its last attempt
    std::vector<std::pair<uint16_t, uint16_t>> Failed; // first address, count
};
std::map<std::pair<QString, uint8_t>, ReadMap> g_reads;
std::set<QString> g_noLoopBack;

// The slowest good reply of each device, for the program's life: a device's time does not change
// between transfers. Loop-backs apart.
std::map<QString, int> g_slowestReply;
std::map<QString, int> g_slowestLoopBack;
uint16_t g_lastTag = 0;

// When the last request went out to each device.
std::map<QString, Clock::time_point> g_lastRequest;

QString OpenDevice() {
    return g_port ? g_port->DevicePath() : QString();
}

// The slowest good reply the device ever gave, 0 when none is known; the loop-back's until a read
// or write was answered.
int SlowestReplyMs(const QString& device) {
    if (const auto known = g_slowestReply.find(device); known != g_slowestReply.end()) return known->second;
    const auto loopBack = g_slowestLoopBack.find(device);
    return loopBack == g_slowestLoopBack.end() ? 0 : loopBack->second;
}

// Reads of bits (functions 1 and 2) or registers (3 and 4) share their map per function.
ReadMap& ReadsOf(uint8_t function) {
    return g_reads[{OpenDevice(), function}];
}

} // namespace

int MarkAnswerOwed(const ModbusRequest& request) {
    if (!g_port) return -1;
    const QString device = OpenDevice();
    g_owed.push_back({++g_lastMark, device, Clock::now() + std::chrono::milliseconds(kAnswerOwedMs)});
    g_lastRequest[device] = Clock::now();
    std::deque<SentRequest>& sent = g_sent[device];
    sent.push_back({g_lastMark, request, false});
    while (sent.size() > kRequestsKept) sent.pop_front();
    return g_lastMark;
}

void AnswerCame(int mark) {
    std::erase_if(g_owed, [&](const OwedAnswer& owed) { return owed.Mark == mark; });
}

namespace {

// Drops the marks that wore off; their devices' step is in doubt from then on, where the request
// went out after the device's last answer that named its own.
void WearOff() {
    const Clock::time_point now = Clock::now();
    std::erase_if(g_owed, [&](const OwedAnswer& owed) {
        if (owed.Until > now) return false;
        const auto shown = g_stepShownAt.find(owed.Device);
        if (shown == g_stepShownAt.end() || owed.Mark > shown->second) g_stepInDoubt.insert(owed.Device);
        return true;
    });
}

bool MarksLeft(const QString& device) {
    return std::any_of(g_owed.begin(), g_owed.end(),
                       [&](const OwedAnswer& owed) { return owed.Device == device; });
}

// Whether an answer to other, of the kind given, could look like the reply of the same kind to
// request.
bool SameShape(const ModbusRequest& other, const ModbusRequest& request, ReplyCheck kind) {
    if (other.Function != request.Function) return false;
    if (kind == ReplyCheck::Exception) {
        // A read of one item that exists is answered with its value, never an exception: one known
        // to answer, or one inside the range of this read (which holds the item asked).
        const bool read = request.Function >= 1 && request.Function <= 4;
        const bool inRange = other.Address >= request.Address &&
                             uint32_t(other.Address) < uint32_t(request.Address) + request.Value;
        return !(read && other.Value == 1 &&
                 (inRange || ReadKnownToAnswer(other.Function, other.Address, 1)));
    }
    if (request.Function >= 1 && request.Function <= 4)
        return ExpectedReplyLength(other) == ExpectedReplyLength(request);
    if (request.Function == 5 || request.Function == 6 || request.Function == 8)
        return other.Address == request.Address && other.Value == request.Value;
    return true;
}

} // namespace

bool AnswerMayBeOwed() {
    WearOff();
    const QString device = OpenDevice();
    return g_port && (MarksLeft(device) || g_stepInDoubt.count(device) > 0);
}

bool AnswerNamesRequest(int mark, std::span<const uint8_t> reply) {
    if (!g_port) return false;
    const auto sent = g_sent.find(OpenDevice());
    if (sent == g_sent.end()) return false;
    const auto own = std::find_if(sent->second.begin(), sent->second.end(),
                                  [&](const SentRequest& r) { return r.Mark == mark; });
    if (own == sent->second.end()) return false;
    const ReplyCheck kind = CheckModbusReply(own->Request, reply).Check;
    if (kind == ReplyCheck::Bad) return false;
    return std::none_of(sent->second.begin(), sent->second.end(), [&](const SentRequest& r) {
        return r.Mark != mark && !r.Answered && SameShape(r.Request, own->Request, kind);
    });
}

void AnswerShown(int mark) {
    for (auto& [device, sent] : g_sent)
        for (SentRequest& r : sent)
            if (r.Mark == mark) r.Answered = true;
}

void StepShown() {
    // Also for the marks that have worn off by now: their requests went before this exchange.
    WearOff();
    if (!g_port) return;
    g_stepInDoubt.erase(OpenDevice());
    g_stepShownAt[OpenDevice()] = g_lastMark;
}

uint16_t NamingReadCount(uint8_t function) {
    if (!g_port || function < 1 || function > 4) return 0;
    const bool bits = function <= 2;
    const auto sent = g_sent.find(OpenDevice());
    for (int bytes = 2; bytes <= 250; bytes += bits ? 1 : 2) {
        // A reply of three bytes of bits is eight bytes long, as its request: an adapter's echo
        // of the request could pass for it.
        if (bits && bytes == 3) continue;
        const ModbusRequest candidate{0, function, 0, uint16_t(bits ? 8 * (bytes - 1) + 1 : bytes / 2)};
        if (sent == g_sent.end() ||
            std::none_of(sent->second.begin(), sent->second.end(), [&](const SentRequest& r) {
                return !r.Answered && SameShape(r.Request, candidate, ReplyCheck::Good);
            }))
            return candidate.Value;
    }
    return 0;
}

void NoteReadAnswered(uint8_t function, uint16_t address, uint16_t count, bool exception) {
    if (!g_port || count == 0) return;
    ReadMap& reads = ReadsOf(function);
    if (exception) {
        if (count > 1) reads.Failed.emplace_back(address, count);
        return;
    }
    for (uint32_t a = address; a < uint32_t(address) + count && a <= 0xFFFF; ++a)
        reads.Answered.insert(uint16_t(a));
    if (count == 1) reads.Troubled.erase(address);
}

void NoteReadTroubled(uint8_t function, uint16_t address) {
    if (g_port) ReadsOf(function).Troubled.insert(address);
}

bool ReadKnownToAnswer(uint8_t function, uint16_t address, uint16_t count) {
    if (!g_port || uint32_t(address) + count > 0x10000) return false;
    const ReadMap& reads = ReadsOf(function);
    for (uint32_t a = address; a < uint32_t(address) + count; ++a)
        if (!reads.Answered.count(uint16_t(a)) || reads.Troubled.count(uint16_t(a))) return false;
    return true;
}

bool ReadKnownToFail(uint8_t function, uint16_t address, uint16_t count) {
    if (!g_port) return false;
    if (uint32_t(address) + count > 0x10000) return true;
    const ReadMap& reads = ReadsOf(function);
    return std::any_of(reads.Failed.begin(), reads.Failed.end(), [&](const std::pair<uint16_t, uint16_t>& f) {
        return f.first >= address && uint32_t(f.first) + f.second <= uint32_t(address) + count;
    });
}

std::optional<uint16_t> KnownReadBlock(uint8_t function, uint16_t count) {
    if (!g_port || count == 0) return std::nullopt;
    const ReadMap& reads = ReadsOf(function);
    uint32_t runLength = 0;
    int64_t last = -2;
    for (const uint16_t a : reads.Answered) {
        if (reads.Troubled.count(a)) continue;
        runLength = int64_t(a) == last + 1 ? runLength + 1 : 1;
        last = a;
        if (runLength >= count && !ReadKnownToFail(function, uint16_t(a + 1 - count), count))
            return uint16_t(a + 1 - count);
    }
    return std::nullopt;
}

int ReplyBoundMs() {
    const int wire = WireMs(9); // the request and a byte
    return std::min(kDocumentedReadMs, std::max(kTurnaroundMs, 2 * SlowestReplyMs(OpenDevice())) + wire);
}

int QuietBeforeRequestMs() {
    const QString device = OpenDevice();
    int quiet = std::max(kTurnaroundMs, SlowestReplyMs(device)) + WireMs(9);
    if (const auto last = g_lastRequest.find(device); last != g_lastRequest.end())
        quiet -=
            int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - last->second).count());
    return std::min(ReplyBoundMs(), std::max(kTurnaroundMs, quiet));
}

void NoteGoodReply(int ms) {
    if (!g_port) return;
    int& slowest = g_slowestReply[OpenDevice()];
    slowest = std::max(slowest, std::min(ms, kDocumentedReadMs));
}

void NoteLoopBackReply(int ms) {
    if (!g_port) return;
    int& slowest = g_slowestLoopBack[OpenDevice()];
    slowest = std::max(slowest, std::min(ms, kDocumentedReadMs));
}

int LoopBackBoundMs() {
    const auto known = g_slowestLoopBack.find(OpenDevice());
    if (known == g_slowestLoopBack.end()) return kDocumentedReadMs;
    return std::min(kDocumentedReadMs, std::max(kTurnaroundMs, 2 * known->second) + WireMs(9));
}

void NoteNoLoopBack() {
    if (g_port) g_noLoopBack.insert(OpenDevice());
}

bool TakesNoLoopBack() {
    return g_port && g_noLoopBack.count(OpenDevice()) > 0;
}

int KnownAnswerMs(const QString& devicePath) {
    return SlowestReplyMs(devicePath);
}

int ShortSilenceMs() {
    return std::min(ReplyBoundMs(), std::min(kDocumentedReadMs, kTurnaroundMs + WireMs(9)));
}

int WireMs(int bytes) {
    return int(std::ceil(double(bytes) * double(g_characterMicros) / 1000.0));
}

namespace {
void TakeWaiting(QByteArray& thrown);
} // namespace

bool WaitForQuietLine(int quietMs, int capMs, QByteArray* thrown) {
    QByteArray kept;
    QByteArray& taken = thrown ? *thrown : kept;
    QElapsedTimer waited;
    waited.start();
    while (g_port && !g_port->HungUp()) {
        const int left = capMs - int(waited.elapsed());
        if (left <= 0) return false;
        if (!g_port->WaitForInput(std::min(quietMs, left))) {
            if (quietMs > left) return false;
            // An answer the other end meant to have sent by now is waited for (tests: a device's
            // thread held up).
            if (QuietHeld(g_port->DevicePath())) continue;
            return true;
        }
        TakeWaiting(taken);
    }
    return false;
}

uint16_t NextExchangeTag() {
    if (++g_lastTag == 0) ++g_lastTag;
    return g_lastTag;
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
    // What is waiting now, read in pieces until a read takes nothing more.
    while (thrown.size() != before && thrown.size() < kThrownKept && !g_port->HungUp()) {
        before = thrown.size();
        TakeWaiting(thrown);
    }
    g_port->DiscardInput();
    return thrown;
}

std::vector<ModbusRequest> RecentRequests() {
    std::vector<ModbusRequest> requests;
    if (const auto sent = g_sent.find(OpenDevice()); sent != g_sent.end())
        for (const SentRequest& r : sent->second) requests.push_back(r.Request);
    return requests;
}

QByteArray DiscardFor(int ms) {
    QByteArray thrown;
    QElapsedTimer waited;
    waited.start();
    while (g_port && !g_port->HungUp()) {
        const int left = ms - int(waited.elapsed());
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
    const Clock::time_point by = Clock::now() + std::chrono::milliseconds(ms);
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
    g_owed.clear();
    g_slowestReply.clear();
    g_lastRequest.clear();
    g_stepInDoubt.clear();
    g_stepShownAt.clear();
    g_sent.clear();
    g_reads.clear();
    g_noLoopBack.clear();
    g_slowestLoopBack.clear();
    g_lastTag = 0;
}
