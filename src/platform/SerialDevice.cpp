#include "platform/SerialDevice.h"

#include "platform/AppFolder.h"
#include "platform/SerialSystem.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

std::mutex g_recordMutex;
QHash<QString, LineSettings> g_applied;

ReadHold g_readHold;
ReadWatch g_readWatch;
OpenWatch g_openWatch;
WriteWatch g_writeWatch;
QuietHold g_quietHold;
GapHold g_gapHold;

// Tells the watch of a read's beginning and, when it goes, of its end.
class WatchedRead {
public:
    explicit WatchedRead(const QString& devicePath) : m_devicePath(devicePath) {
        if (g_readWatch) g_readWatch(m_devicePath, true);
    }
    ~WatchedRead() {
        if (g_readWatch) g_readWatch(m_devicePath, false);
    }
    WatchedRead(const WatchedRead&) = delete;
    WatchedRead& operator=(const WatchedRead&) = delete;

private:
    const QString& m_devicePath;
};

using Clock = std::chrono::steady_clock;

// Milliseconds left until deadline, rounded up (never negative): a wait never ends before its time.
int MillisecondsLeft(Clock::time_point deadline) {
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(deadline - LineNow()).count();
    return us > 0 ? int((us + 999) / 1000) : 0;
}

// A read or write error that says the device is no longer there.
bool HangUpError(int err) {
    return err == EIO || err == ENXIO || err == ENODEV;
}

// Bytes received at fd and not yet read.
int BytesWaiting(SerialSystem& system, int fd) {
    return system.BytesWaiting(fd);
}

// NoteLineOpened and NoteLineClosing on the handle of a system.
bool LineOpened(SerialSystem& system, int fd, const QString& devicePath);
void LineClosing(SerialSystem& system, int fd, const QString& devicePath, bool settled);

// What was seen of each device's line (by canonical path): until when it was last busy (the last
// byte received, or the last byte written off the wire: NoteInputCame, NoteOutputWent), and, for a
// device whose last close left its line settled (NoteLineClosing), the node that was closed.
std::mutex g_inputMutex;
QHash<QString, Clock::time_point> g_lastInput;
QHash<QString, NodeIdentity> g_closedSettled;

// The line of the device carried bytes until then (a later moment already noted stays).
void NoteLineBusy(const QString& devicePath, Clock::time_point until) {
    std::lock_guard lock(g_inputMutex);
    auto it = g_lastInput.find(devicePath);
    if (it == g_lastInput.end())
        g_lastInput.insert(devicePath, until);
    else if (*it < until)
        *it = until;
}

// The silence after the last byte a read took that shows the line settled: the frame gap of the
// settings last applied to the device (none known: no silence does).
bool SettlesLine(const QString& devicePath, int silentMs) {
    const std::optional<LineSettings> line = AppliedLineSettings(devicePath);
    return line && line->BaudRate > 0 && std::chrono::milliseconds(silentMs) >= FrameGap(*line);
}

// Bytes waiting at fd count as just come, before they are dropped.
void NoteWaitingInput(SerialSystem& system, int fd, const QString& devicePath) {
    if (BytesWaiting(system, fd) > 0) NoteInputCame(devicePath);
}

// The wait of KeepFrameGap. takeIn, when given, takes what waits at fd off the terminal and gives
// the count it took; without it the bytes stay, and a count that grew since the last look says
// that more came.
bool WaitForFrameGap(SerialSystem& system, int fd, const QString& devicePath, int boundMs,
                     const std::function<int()>& takeIn) {
    const std::optional<LineSettings> line = AppliedLineSettings(devicePath);
    if (!line) return true;
    const std::chrono::microseconds gap = FrameGap(*line);
    const Clock::time_point deadline = LineNow() + std::chrono::milliseconds(std::max(boundMs, 0));
    int seen = 0; // bytes found waiting at the last look: more than that have just come
    for (;;) {
        const Clock::time_point looked = LineNow();
        if (takeIn) {
            if (takeIn() > 0) NoteInputCame(devicePath);
        } else {
            const int waiting = BytesWaiting(system, fd);
            if (waiting > seen) NoteInputCame(devicePath);
            seen = waiting;
        }
        Clock::time_point last;
        {
            std::lock_guard lock(g_inputMutex);
            const auto it = g_lastInput.constFind(devicePath);
            if (it == g_lastInput.constEnd()) return true;
            last = *it;
        }
        // Silent for the gap as the look found the line (a thread held up after it saw nothing of
        // what came meanwhile), unless the other end meant to have sent more by then (tests).
        const bool silent = last + gap <= looked;
        if (silent && (!g_gapHold || !g_gapHold(devicePath, looked))) return true;
        const Clock::time_point now = LineNow();
        if (now >= deadline) {
            RefuseInTransfer(devicePath, TransferRefusal::LineNotSilent);
            return false;
        }
        Clock::duration left = last + gap - now;
        if (silent) left = std::max(left, Clock::duration(gap)); // held: the next look a gap later
        system.Sleep(std::clamp(left, Clock::duration::zero(), deadline - now));
    }
}

SerialOpenError OpenErrorOf(int err) {
    switch (err) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
    case ENOTDIR:
    case ELOOP:
    case ENOTTY:
        return SerialOpenError::NotFound;
    case EBUSY:
    case EWOULDBLOCK:
        return SerialOpenError::Busy;
    case EACCES:
    case EPERM:
    case EROFS:
        return SerialOpenError::NoRights;
    default:
        return SerialOpenError::Other;
    }
}

} // namespace

std::optional<NodeIdentity> NodeOf(int fd) {
    return MachineSerialSystem().Node(fd);
}

QString LineSettings::Text() const {
    QString stop = StopBitsTimes10 == 15 ? QStringLiteral("1.5") : QString::number(StopBitsTimes10 / 10);
    return QStringLiteral("%1,%2,%3,%4").arg(BaudRate).arg(QChar::fromLatin1(Parity)).arg(DataBits).arg(stop);
}

std::optional<LineSettings> ParseLineSettings(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4) return std::nullopt;
    LineSettings s;
    bool ok = false;
    s.BaudRate = parts[0].trimmed().toInt(&ok);
    if (!ok || s.BaudRate <= 0) return std::nullopt;
    const QString parity = parts[1].trimmed().toUpper();
    if (parity.size() != 1 || !QStringLiteral("NEOMS").contains(parity)) return std::nullopt;
    s.Parity = parity[0].toLatin1();
    s.DataBits = parts[2].trimmed().toInt(&ok);
    if (!ok || s.DataBits < 5 || s.DataBits > 8) return std::nullopt;
    const QString stop = parts[3].trimmed();
    if (stop == QLatin1String("1"))
        s.StopBitsTimes10 = 10;
    else if (stop == QLatin1String("1.5"))
        s.StopBitsTimes10 = 15;
    else if (stop == QLatin1String("2"))
        s.StopBitsTimes10 = 20;
    else
        return std::nullopt;
    return s;
}

SerialDevice::SerialDevice(SerialSystem& system, int fd, QString path, QString devicePath)
    : m_system(&system), m_fd(fd), m_path(std::move(path)), m_devicePath(std::move(devicePath)) {}

SerialDevice::~SerialDevice() {
    Close();
}

std::unique_ptr<SerialDevice> SerialDevice::Open(const QString& path, SerialOpenError* error,
                                                 int* systemError) {
    auto fail = [&](int err) -> std::unique_ptr<SerialDevice> {
        if (error) *error = OpenErrorOf(err);
        if (systemError) *systemError = err;
        return nullptr;
    };
    if (path.isEmpty()) return fail(ENOENT);
    QString device = QFileInfo(path).canonicalFilePath();
    if (device.isEmpty()) device = path;
    const auto refused = [&] {
        if (error) *error = SerialOpenError::Refused;
        if (systemError) *systemError = ENODEV;
        return nullptr;
    };
    if (RefusedInTransfer(device) != TransferRefusal::None) return refused();
    SerialSystem& system = CurrentSerialSystem();
    int err = 0;
    const int fd = system.Open(path, err);
    if (fd < 0) {
        if (err != ENOTTY) NoteOpenFailure(device, err);
        return fail(err);
    }
    if (!AdmitNode(system.Node(fd), device)) {
        system.Close(fd);
        return refused();
    }
    if (!system.Claim(fd)) {
        system.Close(fd); // the holder keeps its exclusive mode
        return fail(EBUSY);
    }
    const bool settled = LineOpened(system, fd, device);
    system.Discard(fd, true, true);
    if (error) *error = SerialOpenError::None;
    if (systemError) *systemError = 0;
    std::unique_ptr<SerialDevice> port(new SerialDevice(system, fd, path, device));
    port->m_settled = settled;
    if (g_openWatch) g_openWatch(device);
    return port;
}

bool SerialDevice::SetTimeouts(const SerialTimeouts& timeouts) {
    if (m_fd < 0) {
        m_lastError = EBADF;
        return false;
    }
    if (timeouts.ReadInterval < 0 || timeouts.ReadTotalMultiplier < 0 || timeouts.ReadTotalConstant < 0 ||
        timeouts.WriteTotalMultiplier < 0 || timeouts.WriteTotalConstant < 0) {
        m_lastError = EINVAL;
        return false;
    }
    m_timeouts = timeouts;
    return true;
}

bool SerialDevice::SetLine(const LineSettings& line) {
    if (m_fd < 0) {
        m_lastError = EBADF;
        return false;
    }
    if (!m_system->ApplyLine(m_fd, line, &m_lastError)) return false;
    RecordLineSettings(m_devicePath, line);
    return true;
}

std::optional<NodeIdentity> SerialDevice::Node() const {
    if (m_fd < 0) return std::nullopt;
    return m_system->Node(m_fd);
}

bool ApplyLineSettings(int fd, const QString& devicePath, const LineSettings& line, int* systemError) {
    if (!MachineSerialSystem().ApplyLine(fd, line, systemError)) return false;
    RecordLineSettings(devicePath, line);
    return true;
}

ReadHold SetReadHold(ReadHold hold) {
    return std::exchange(g_readHold, std::move(hold));
}

ReadWatch SetReadWatch(ReadWatch watch) {
    return std::exchange(g_readWatch, std::move(watch));
}

OpenWatch SetOpenWatch(OpenWatch watch) {
    return std::exchange(g_openWatch, std::move(watch));
}

WriteWatch SetWriteWatch(WriteWatch watch) {
    return std::exchange(g_writeWatch, std::move(watch));
}

QuietHold SetQuietHold(QuietHold hold) {
    return std::exchange(g_quietHold, std::move(hold));
}

bool QuietHeld(const QString& devicePath) {
    return QuietHeld(devicePath, LineNow());
}

bool QuietHeld(const QString& devicePath, std::chrono::steady_clock::time_point by) {
    return g_quietHold && g_quietHold(devicePath, by);
}

GapHold SetGapHold(GapHold hold) {
    return std::exchange(g_gapHold, std::move(hold));
}

int SerialDevice::Read(uint8_t* buffer, int max, const ReadComplete& complete) {
    if (m_fd < 0) {
        m_lastError = EBADF;
        return -1;
    }
    if (max <= 0) return 0;
    const WatchedRead watched(m_devicePath);
    const int total = m_timeouts.ReadTotalMultiplier * max + m_timeouts.ReadTotalConstant;
    const Clock::time_point deadline = LineNow() + std::chrono::milliseconds(total);
    int got = 0;
    // Bytes a write's wait took in come first, as if they had waited at the terminal.
    if (!m_kept.empty()) {
        got = std::min(max, int(m_kept.size()));
        std::copy_n(m_kept.begin(), got, buffer);
        m_kept.erase(m_kept.begin(), m_kept.begin() + got);
        if (!m_firstInput) m_firstInput = LineNow();
        if (complete && complete(buffer, got)) {
            m_settled = true;
            return got;
        }
    }
    // How the read ended tells whether the line has settled: a whole message, or a silence of at
    // least the frame gap after the bytes taken, shows it; bytes cut off by the total time or the
    // buffer's end leave it unsettled; a read that took nothing changes nothing.
    bool whole = false;
    int quietMs = 0; // the silence that ended the read
    while (got < max) {
        int wait = total > 0 ? MillisecondsLeft(deadline) : -1;
        if (total > 0 && wait == 0) break;
        if (got > 0 && m_timeouts.ReadInterval > 0)
            wait = wait < 0 ? m_timeouts.ReadInterval : std::min(wait, m_timeouts.ReadInterval);
        short revents = 0;
        Clock::time_point readyAt;
        const int r = m_system->Wait(m_fd, POLLIN, wait, revents, readyAt);
        if (r < 0) {
            if (errno == EINTR) continue;
            m_lastError = errno;
            if (got > 0) m_settled = false;
            return got > 0 ? got : -1;
        }
        if (r > 0 && (revents & POLLIN) && !m_firstInput) m_firstInput = readyAt;
        if (r == 0) {
            // Silent for the interval (the total not over yet): the end of the message, unless
            // the hold knows more of it is under way.
            const bool totalLeft = total == 0 || MillisecondsLeft(deadline) > 0;
            if (got > 0 && totalLeft && g_readHold && g_readHold(m_devicePath, m_timeouts.ReadInterval))
                continue;
            quietMs = wait;
            break;
        }
        if (!(revents & POLLIN)) {
            if (revents & (POLLHUP | POLLERR | POLLNVAL)) NoteHangUp();
            break;
        }
        const ssize_t n = m_system->Read(m_fd, buffer + got, size_t(max - got));
        if (n > 0) {
            got += int(n);
            NoteInputCame(m_devicePath);
            if (complete && complete(buffer, got)) {
                whole = true;
                break;
            }
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            continue;
        } else {
            if (n < 0) m_lastError = errno;
            // Nothing to read where poll said there was, or the device refusing: it went away.
            if (n == 0 || HangUpError(errno)) NoteHangUp();
            break; // hand back what came
        }
    }
    if (got > 0) m_settled = whole || (quietMs > 0 && SettlesLine(m_devicePath, quietMs));
    return got;
}

int SerialDevice::Write(const uint8_t* buffer, int count) {
    if (m_fd < 0) {
        m_lastError = EBADF;
        return -1;
    }
    m_lineNotSilent = false;
    if (count > 0 && !WaitForFrameGap(*m_system, m_fd, m_devicePath, kFrameGapWaitMs,
                                      [this] { return TakeInWaiting(); })) {
        m_lineNotSilent = true;
        m_lastError = EBUSY;
        return -1;
    }
    const int total = m_timeouts.WriteTotalMultiplier * count + m_timeouts.WriteTotalConstant;
    const Clock::time_point deadline = LineNow() + std::chrono::milliseconds(total);
    if (g_writeWatch && count > 0) g_writeWatch(m_devicePath);
    const Clock::time_point began = LineNow();
    int sent = 0;
    // Bytes on the line: an answer may follow, so the line is not settled until a read has seen it
    // end, and it carries them until their wire time is over.
    const auto wrote = [&] {
        if (sent <= 0) return;
        m_settled = false;
        NoteOutputWent(m_devicePath, sent, began);
    };
    while (sent < count) {
        const ssize_t n = m_system->Write(m_fd, buffer + sent, size_t(count - sent));
        if (n > 0) {
            sent += int(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) {
            m_lastError = errno;
            if (HangUpError(errno)) NoteHangUp();
            wrote();
            return sent > 0 ? sent : -1;
        }
        const int wait = total > 0 ? MillisecondsLeft(deadline) : -1;
        if (wait == 0) break;
        short revents = 0;
        Clock::time_point readyAt;
        const int r = m_system->Wait(m_fd, POLLOUT, wait, revents, readyAt);
        if (r == 0) break;
        if (r < 0 && errno != EINTR) {
            m_lastError = errno;
            break;
        }
    }
    m_writeEnded = LineNow();
    m_firstInput.reset();
    wrote();
    return sent;
}

bool SerialDevice::Flush() {
    if (m_fd < 0) {
        m_lastError = EBADF;
        return false;
    }
    if (!m_system->Drain(m_fd)) {
        m_lastError = errno;
        return false;
    }
    return true;
}

bool SerialDevice::DiscardInput() {
    if (m_fd < 0) {
        m_lastError = EBADF;
        return false;
    }
    NoteWaitingInput(*m_system, m_fd, m_devicePath);
    m_kept.clear();
    if (!m_system->Discard(m_fd, true, false)) {
        m_lastError = errno;
        return false;
    }
    return true;
}

bool SerialDevice::WaitForInput(int ms) {
    if (m_fd < 0) {
        m_lastError = EBADF;
        return false;
    }
    if (!m_kept.empty()) {
        if (!m_firstInput) m_firstInput = LineNow();
        return true;
    }
    const Clock::time_point deadline = LineNow() + std::chrono::milliseconds(std::max(ms, 0));
    for (;;) {
        short revents = 0;
        Clock::time_point readyAt;
        const int r = m_system->Wait(m_fd, POLLIN, MillisecondsLeft(deadline), revents, readyAt);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) m_lastError = errno;
        if (r > 0 && !(revents & POLLIN) && (revents & (POLLHUP | POLLERR | POLLNVAL))) NoteHangUp();
        const bool came = r > 0 && (revents & POLLIN);
        if (came && !m_firstInput) m_firstInput = readyAt;
        return came;
    }
}

void SerialDevice::NoteHangUp() {
    m_hungUp = true;
    RefuseInTransfer(m_devicePath, TransferRefusal::DeviceGone);
}

int SerialDevice::TakeInWaiting() {
    int took = 0;
    while (BytesWaiting(*m_system, m_fd) > 0) {
        uint8_t chunk[512];
        const ssize_t n = m_system->Read(m_fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break; // the write that follows finds a device gone
        m_kept.insert(m_kept.end(), chunk, chunk + n);
        took += int(n);
    }
    return took;
}

bool SerialDevice::Close() {
    if (m_fd < 0) {
        m_lastError = EBADF;
        return false;
    }
    LineClosing(*m_system, m_fd, m_devicePath, m_settled && !m_hungUp);
    m_system->Release(m_fd); // the device may stay open elsewhere; give back shared access
    const int r = m_system->Close(m_fd);
    m_kept.clear();
    m_fd = -1;
    if (r != 0) {
        m_lastError = errno;
        return false;
    }
    return true;
}

std::chrono::microseconds FrameGap(const LineSettings& line) {
    if (line.BaudRate > 19200) return std::chrono::microseconds(1750);
    if (line.BaudRate <= 0) return std::chrono::microseconds(0);
    const int64_t bits =
        1 + line.DataBits + (line.Parity == 'N' ? 0 : 1) + (line.StopBitsTimes10 > 10 ? 2 : 1);
    // 3.5 characters, rounded up to the microsecond.
    return std::chrono::microseconds((bits * 3'500'000 + line.BaudRate - 1) / line.BaudRate);
}

void NoteInputCame(const QString& devicePath) {
    NoteLineBusy(devicePath, LineNow());
}

void NoteOutputWent(const QString& devicePath, int bytes) {
    NoteOutputWent(devicePath, bytes, LineNow());
}

void NoteOutputWent(const QString& devicePath, int bytes, std::chrono::steady_clock::time_point began) {
    const std::optional<LineSettings> line = AppliedLineSettings(devicePath);
    if (bytes <= 0 || !line || line->BaudRate <= 0) return;
    const int64_t bits =
        1 + line->DataBits + (line->Parity == 'N' ? 0 : 1) + (line->StopBitsTimes10 > 10 ? 2 : 1);
    const auto wire =
        std::chrono::microseconds((bits * bytes * 1'000'000 + line->BaudRate - 1) / line->BaudRate);
    NoteLineBusy(devicePath, began + wire);
}

bool NoteLineOpened(int fd, const QString& devicePath) {
    return LineOpened(MachineSerialSystem(), fd, devicePath);
}

void NoteLineClosing(int fd, const QString& devicePath, bool settled) {
    LineClosing(MachineSerialSystem(), fd, devicePath, settled);
}

namespace {

bool LineOpened(SerialSystem& system, int fd, const QString& devicePath) {
    const std::optional<NodeIdentity> node = system.Node(fd);
    bool settled = false;
    {
        std::lock_guard lock(g_inputMutex);
        const auto it = g_closedSettled.constFind(devicePath);
        settled = it != g_closedSettled.constEnd() && node && *it == *node;
        g_closedSettled.remove(devicePath); // open now: its next close says again
    }
    // Bytes the system kept while no port listened: when they came is unknown.
    if (BytesWaiting(system, fd) > 0 || !settled) NoteInputCame(devicePath);
    return settled;
}

void LineClosing(SerialSystem& system, int fd, const QString& devicePath, bool settled) {
    if (BytesWaiting(system, fd) > 0) {
        NoteInputCame(devicePath);
        settled = false;
    }
    const std::optional<NodeIdentity> node = system.Node(fd);
    std::lock_guard lock(g_inputMutex);
    if (settled && node)
        g_closedSettled.insert(devicePath, *node);
    else
        g_closedSettled.remove(devicePath);
}

} // namespace

bool KeepFrameGap(int fd, const QString& devicePath, int boundMs) {
    return WaitForFrameGap(MachineSerialSystem(), fd, devicePath, boundMs, {});
}

QString ComPortPath(int n) {
    if (n < 1) return {};
    const QString link = AppFolder::Join(QStringLiteral("ports/COM%1").arg(n));
    const QFileInfo info(link);
    if (info.exists() || info.isSymLink()) return link;
    const QStringList ports = SystemSerialPorts();
    return n <= ports.size() ? ports[n - 1] : QString();
}

namespace {

std::mutex g_heldMutex;
bool g_held = false;
uint64_t g_holdSpan = 0;
QHash<int, QString> g_heldDevices;

// Each device's node as the span first opened it (NodeIdentity).
QHash<QString, NodeIdentity> g_openedNodes;
QHash<QString, TransferRefusal> g_refused;
TransferRefusal g_latestRefusal = TransferRefusal::None; // the span's first refusal, kept past its end

// Under g_heldMutex, while the devices are held.
void NoteRefusal(const QString& devicePath, TransferRefusal why) {
    if (g_refused.contains(devicePath)) return;
    g_refused.insert(devicePath, why);
    if (g_latestRefusal == TransferRefusal::None) g_latestRefusal = why;
}

QString DeviceOf(const QString& path) {
    if (path.isEmpty()) return {};
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty()) return canonical;
    // A link to nothing: the node it names, so that the link made to point elsewhere later is
    // never taken for the device looked up now.
    if (info.isSymLink()) return info.symLinkTarget();
    return path;
}

} // namespace

QString ComPortDevice(int n) {
    if (n < 1) return {};
    std::unique_lock lock(g_heldMutex);
    if (g_held) {
        const auto it = g_heldDevices.constFind(n);
        if (it != g_heldDevices.constEnd()) return *it;
    }
    lock.unlock();
    const QString device = DeviceOf(ComPortPath(n));
    lock.lock();
    if (g_held) g_heldDevices.insert(n, device);
    return device;
}

void HoldComPortDevices() {
    std::lock_guard lock(g_heldMutex);
    g_held = true;
    ++g_holdSpan;
    g_heldDevices.clear();
    g_openedNodes.clear();
    g_refused.clear();
    g_latestRefusal = TransferRefusal::None;
}

void ReleaseComPortDevices() {
    std::lock_guard lock(g_heldMutex);
    g_held = false;
    g_heldDevices.clear();
    g_openedNodes.clear();
    g_refused.clear();
}

void RefuseInTransfer(const QString& devicePath, TransferRefusal why) {
    std::lock_guard lock(g_heldMutex);
    if (!g_held || devicePath.isEmpty() || why == TransferRefusal::None) return;
    NoteRefusal(devicePath, why);
}

TransferRefusal RefusedInTransfer(const QString& devicePath) {
    std::lock_guard lock(g_heldMutex);
    return g_held ? g_refused.value(devicePath, TransferRefusal::None) : TransferRefusal::None;
}

TransferRefusal LatestTransferRefusal() {
    std::lock_guard lock(g_heldMutex);
    return g_latestRefusal;
}

bool AdmitInTransfer(int fd, const QString& devicePath) {
    return AdmitNode(NodeOf(fd), devicePath);
}

bool AdmitNode(const std::optional<NodeIdentity>& seen, const QString& devicePath) {
    if (!seen) return true; // nothing to compare: the reads will tell
    const NodeIdentity& node = *seen;
    std::lock_guard lock(g_heldMutex);
    if (!g_held) return true;
    if (g_refused.contains(devicePath)) return false;
    const auto first = g_openedNodes.constFind(devicePath);
    if (first == g_openedNodes.constEnd()) {
        g_openedNodes.insert(devicePath, node);
        return true;
    }
    if (*first == node) return true;
    NoteRefusal(devicePath, TransferRefusal::DeviceGone);
    return false;
}

void NoteOpenFailure(const QString& devicePath, int err) {
    if (err != ENOENT && err != ENXIO && err != ENODEV && err != EIO) return;
    std::lock_guard lock(g_heldMutex);
    if (g_held && g_openedNodes.contains(devicePath)) NoteRefusal(devicePath, TransferRefusal::DeviceGone);
}

bool ComPortDevicesHeld() {
    std::lock_guard lock(g_heldMutex);
    return g_held;
}

uint64_t ComPortHoldSpan() {
    std::lock_guard lock(g_heldMutex);
    return g_holdSpan;
}

int ComPortNumber(const QString& name) {
    static const QRegularExpression re(QStringLiteral(R"(^(?:\\\\\.\\)?COM([1-9][0-9]{0,2}):?$)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(name);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QStringList OrderSerialPortNames(QStringList names) {
    auto kind = [](const QString& n) {
        if (n.startsWith(QLatin1String("ttyUSB"))) return 0;
        if (n.startsWith(QLatin1String("ttyACM"))) return 1;
        if (n.startsWith(QLatin1String("ttyS"))) return 3;
        return 2;
    };
    auto split = [](const QString& n) {
        int i = int(n.size());
        while (i > 0 && n[i - 1].isDigit()) --i;
        return std::pair<QString, long long>(n.left(i), i < n.size() ? n.mid(i).toLongLong() : -1);
    };
    std::stable_sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
        if (kind(a) != kind(b)) return kind(a) < kind(b);
        const auto sa = split(a), sb = split(b);
        if (sa.first != sb.first) return sa.first < sb.first;
        return sa.second < sb.second;
    });
    return names;
}

namespace {

// The folders whose change means a port came or went: the device nodes (the kernel makes and
// removes them), the device manager's records (written once it has dealt with a new device) and
// the kernel's list of terminals. A folder that does not exist counts as unchanged.
constexpr const char* kWatchedFolders[] = {"/dev", "/run/udev/data", "/sys/class/tty"};

// A kept list is trusted only once its folders have stayed unchanged this long: a port that
// appears in the middle of a listing, or whose records are still being written, then gets listed
// again at the next look-up.
constexpr int64_t kSettledNs = 2'000'000'000;

struct FolderStamps {
    std::vector<int64_t> changed;
    bool operator==(const FolderStamps&) const = default;
};

std::mutex g_listMutex;
SystemPortSource g_source; // a test's, in place of the system's

FolderStamps CurrentStamps() {
    std::function<std::vector<int64_t>()> changed;
    {
        std::lock_guard lock(g_listMutex);
        changed = g_source.Changed;
    }
    if (changed) return {changed()};
    FolderStamps stamps;
    for (const char* folder : kWatchedFolders) {
        struct stat st {};
        stamps.changed.push_back(
            ::stat(folder, &st) == 0 ? int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec : 0);
    }
    return stamps;
}

bool Settled(const FolderStamps& stamps) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const int64_t nowNs = int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    return std::all_of(stamps.changed.begin(), stamps.changed.end(), [&](int64_t changed) {
        return changed == 0 || std::abs(nowNs - changed) >= kSettledNs;
    });
}

QStringList g_addedPorts;
bool g_listKept = false;
FolderStamps g_listStamps;
QStringList g_keptList;

QStringList ListSystemSerialPorts() {
    std::function<QStringList()> listing;
    {
        std::lock_guard lock(g_listMutex);
        listing = g_source.Listing;
    }
    if (listing) return listing();
    QHash<QString, QString> location;
    QStringList names;
    // Qt lists ttyS ports only when a UART answers behind them.
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        if (location.contains(info.portName())) continue;
        location.insert(info.portName(), info.systemLocation());
        names << info.portName();
    }
    QStringList paths;
    for (const QString& n : OrderSerialPortNames(names)) paths << location.value(n);
    return paths;
}

} // namespace

QStringList SystemSerialPorts() {
    // The stamps are taken before the listing: a change during it shows at the next look-up.
    const FolderStamps stamps = CurrentStamps();
    {
        std::lock_guard lock(g_listMutex);
        if (g_listKept && stamps == g_listStamps) return g_addedPorts + g_keptList;
    }
    const QStringList listed = ListSystemSerialPorts();
    std::lock_guard lock(g_listMutex);
    g_listKept = Settled(stamps);
    g_listStamps = stamps;
    g_keptList = listed;
    return g_addedPorts + listed;
}

void SetAddedSystemSerialPorts(const QStringList& paths) {
    std::lock_guard lock(g_listMutex);
    g_addedPorts = paths;
}

SystemPortSource SetSystemPortSource(SystemPortSource source) {
    std::lock_guard lock(g_listMutex);
    std::swap(g_source, source);
    g_listKept = false; // a list from another source is never given again
    return source;
}

bool ClaimSerialHandle(int fd) {
    return MachineSerialSystem().Claim(fd);
}

bool SerialPortHeld(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == EBUSY;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

std::optional<LineSettings> AppliedLineSettings(const QString& devicePath) {
    std::lock_guard lock(g_recordMutex);
    const auto it = g_applied.constFind(devicePath);
    if (it == g_applied.constEnd()) return std::nullopt;
    return *it;
}

void ForgetLineSettings() {
    std::lock_guard lock(g_recordMutex);
    g_applied.clear();
}

void RecordLineSettings(const QString& devicePath, const LineSettings& line) {
    std::lock_guard lock(g_recordMutex);
    g_applied.insert(devicePath, line);
}
