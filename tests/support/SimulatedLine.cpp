/*
 * Carries out the serial system's calls on a virtual clock: m_now moves only in Sleep, Wait and
 * Drain, and every byte headed for the program waits in m_incoming, keyed by the moment it is
 * whole. Write places the program's frame after whatever it is still sending, echoes it if the
 * adapter does, and hands it to the device model with its end time. Each transmission the model
 * returns is placed by DeviceModel::Schedule and spread byte by byte by Arrive. Read,
 * BytesWaiting, Discard and Wait first top up noise, then look only at bytes due by m_now. Open
 * must come first, since Valid needs m_open and the one fixed descriptor.
 */
#include "support/SimulatedLine.h"

#include "platform/SerialDevice.h"

#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <poll.h>

// The transmitter is free from the start, so the first write begins at start.
SimulatedLine::SimulatedLine(DeviceModel& device, QString path, Clock::time_point start)
    : m_device(device), m_path(std::move(path)), m_start(start), m_now(start), m_outFree(start) {}

// Puts back only what Install replaced; a line never installed leaves the system alone.
SimulatedLine::~SimulatedLine() {
    if (m_installed) InstallSerialSystem(m_before);
}

void SimulatedLine::Install() {
    m_before = InstallSerialSystem(this);
    m_installed = true;
}

SerialSystem::Clock::duration SimulatedLine::CharTime() const {
    // At the default 10 bits and 19200 baud: 10·1e9/19200 = 520833 ns a character; the max keeps a
    // zero baud from dividing by zero.
    return std::chrono::nanoseconds(int64_t(m_bits) * 1'000'000'000 / std::max(m_baud, 1));
}

void SimulatedLine::Sleep(Clock::duration time) {
    // Zero or negative durations leave the clock alone, so time never runs backwards.
    if (time > Clock::duration::zero()) m_now += time;
}

// Writes are always ready; for reads the clock jumps straight to the first due byte if it comes
// within the limit, or else to the limit, so no wait takes real time. readyAt is the virtual
// moment the result holds.
int SimulatedLine::Wait(int fd, short events, int ms, short& revents, Clock::time_point& readyAt) {
    revents = 0;
    readyAt = m_now;
    if (!Valid(fd)) {
        revents = POLLNVAL;
        return 1;
    }
    if (events & POLLOUT) {
        revents = POLLOUT;
        return 1;
    }
    // A wait without limit and nothing to come would last for ever: an hour stands for it.
    const Clock::time_point limit = m_now + std::chrono::milliseconds(ms < 0 ? 3'600'000 : ms);
    // Noise is filled only 2 ms ahead: with noise on, a byte comes every millisecond, so the next
    // one always falls inside that window.
    FillNoise(std::min(limit, m_now + std::chrono::milliseconds(2)));
    if (!m_incoming.empty() && m_incoming.begin()->first <= m_now) {
        revents = POLLIN;
        return 1;
    }
    // Due within the limit: the clock advances to exactly that byte's moment.
    if (!m_incoming.empty() && m_incoming.begin()->first <= limit) {
        m_now = m_incoming.begin()->first;
        readyAt = m_now;
        revents = POLLIN;
        return 1;
    }
    // Nothing by the limit: the wait times out at it and returns 0, as poll does.
    m_now = limit;
    readyAt = m_now;
    return 0;
}

int SimulatedLine::Open(const QString& path, int& err) {
    // Only the configured path opens, and only once at a time: a second open gets EBUSY until
    // Close.
    if (path != m_path) {
        err = ENOENT;
        return -1;
    }
    if (m_open) {
        err = EBUSY;
        return -1;
    }
    m_open = true;
    err = 0;
    return kFd;
}

int SimulatedLine::Close(int fd) {
    if (!Valid(fd)) {
        errno = EBADF;
        return -1;
    }
    m_open = false;
    // What the device sends while no port listens is lost, as the system drops it at the next open.
    return 0;
}

ssize_t SimulatedLine::Read(int fd, uint8_t* buffer, size_t count) {
    if (!Valid(fd)) {
        errno = EBADF;
        return -1;
    }
    FillNoise(m_now);
    size_t n = 0;
    // Takes up to count of the bytes due by now; the multimap keeps bytes with equal times in the
    // order they were inserted. Nothing due gives EAGAIN, as on a nonblocking descriptor.
    while (n < count && !m_incoming.empty() && m_incoming.begin()->first <= m_now) {
        buffer[n++] = m_incoming.begin()->second;
        m_incoming.erase(m_incoming.begin());
    }
    if (n == 0) {
        errno = EAGAIN;
        return -1;
    }
    return ssize_t(n);
}

void SimulatedLine::Arrive(Clock::time_point begin, const QByteArray& bytes, bool fromDevice) {
    m_frames.push_back({begin, !fromDevice, bytes});
    // Byte i is whole at begin + (i+1)·CharTime, one character after the byte before it.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        m_incoming.insert({begin + CharTime() * (i + 1), uint8_t(bytes[i])});
}

ssize_t SimulatedLine::Write(int fd, const uint8_t* buffer, size_t count) {
    if (!Valid(fd)) {
        errno = EBADF;
        return -1;
    }
    const QByteArray frame(reinterpret_cast<const char*>(buffer), qsizetype(count));
    // A write made while an earlier one is still on the wire starts when that one ends: at 19200
    // 8N1 an 8-byte frame takes about 4.17 ms, so a second write 1 ms later begins at about 4.17
    // ms.
    const Clock::time_point begin = std::max(m_now, m_outFree);
    const Clock::time_point end = begin + CharTime() * qsizetype(count);
    m_outFree = end;
    m_frames.push_back({begin, true, frame});
    // The echo comes back byte by byte as each byte leaves, ahead of any reply, since the device
    // hears the frame only at end.
    if (m_device.Axes().AdapterEcho) {
        for (size_t i = 0; i < count; ++i)
            m_incoming.insert({begin + CharTime() * int64_t(i + 1), buffer[i]});
    }
    // The device sends one transmission at a time: each begins when it is due, or once the line is
    // free of the device's others.
    for (const DeviceModel::Transmission& t : m_device.Heard(frame, end)) {
        // Schedule books the span in m_deviceBusy and returns a start that overlaps none of the
        // device's other transmissions.
        const Clock::time_point from = DeviceModel::Schedule(m_deviceBusy, t, CharTime() * t.Bytes.size());
        Arrive(from, t.Bytes, true);
    }
    return ssize_t(count);
}

int SimulatedLine::BytesWaiting(int fd) {
    if (!Valid(fd)) return 0;
    FillNoise(m_now);
    int waiting = 0;
    // Counts only bytes due by now; those scheduled later are not waiting yet.
    for (auto it = m_incoming.begin(); it != m_incoming.end() && it->first <= m_now; ++it) ++waiting;
    return waiting;
}

bool SimulatedLine::Drain(int fd) {
    if (!Valid(fd)) {
        errno = EBADF;
        return false;
    }
    // Waits on the virtual clock until the program's last written byte has left the wire.
    m_now = std::max(m_now, m_outFree);
    return true;
}

bool SimulatedLine::Discard(int fd, bool input, bool) {
    if (!Valid(fd)) {
        errno = EBADF;
        return false;
    }
    FillNoise(m_now);
    // Drops only the input that has arrived by now; device replies scheduled later still come. The
    // output flag is ignored.
    if (input) m_incoming.erase(m_incoming.begin(), m_incoming.upper_bound(m_now));
    return true;
}

std::optional<NodeIdentity> SimulatedLine::Node(int fd) {
    if (!Valid(fd)) return std::nullopt;
    return NodeIdentity{1, 4242, 2, 0};
}

bool SimulatedLine::Claim(int fd) {
    return Valid(fd);
}

void SimulatedLine::Release(int) {}

bool SimulatedLine::ApplyLine(int fd, const LineSettings& line, int* systemError) {
    if (!Valid(fd) || line.BaudRate <= 0) {
        if (systemError) *systemError = EINVAL;
        return false;
    }
    m_baud = line.BaudRate;
    // Start bit, data bits, a parity bit unless 'N', and two stop bits whenever StopBitsTimes10
    // exceeds 10: 8E1 gives 1+8+1+1 = 11.
    m_bits = 1 + line.DataBits + (line.Parity == 'N' ? 0 : 1) + (line.StopBitsTimes10 > 10 ? 2 : 1);
    return true;
}

void SimulatedLine::StartNoise() {
    // Noise begins one millisecond from now and is logged once, as a marker frame.
    m_noiseNext = m_now + std::chrono::milliseconds(1);
    m_frames.push_back({m_now, false, QByteArray("noise from here on")});
}

void SimulatedLine::FillNoise(Clock::time_point until) {
    if (!m_noiseNext) return;
    // Leaves m_noiseNext at the first millisecond past until, so repeated calls add each noise
    // byte once.
    for (; *m_noiseNext <= until; *m_noiseNext += std::chrono::milliseconds(1))
        m_incoming.insert({*m_noiseNext, 0x00});
}

QString SimulatedLine::Transcript() const {
    QStringList lines;
    // Each line holds the time since start in milliseconds with two decimals, padded to 10, the
    // direction, and the bytes as spaced upper-case hex.
    for (const Frame& f : m_frames)
        lines << QStringLiteral("%1 ms %2 %3")
                     .arg(std::chrono::duration_cast<std::chrono::microseconds>(f.At - m_start).count() /
                              1000.0,
                          10, 'f', 2)
                     .arg(f.ToDevice ? QStringLiteral("->") : QStringLiteral("<-"))
                     .arg(QString::fromLatin1(f.Bytes.toHex(' ').toUpper()));
    return lines.join(QLatin1Char('\n'));
}
