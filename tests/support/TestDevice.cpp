/*
 * Emulates a field device on the master end of a pseudo-terminal. A thread in Run reads what the
 * program writes to the slave and cuts it into frames: a CRC-valid 8-byte Modbus request, an ASCII
 * frame up to '*', or whatever silence ends. HandleFrame records each frame and answers it from
 * the register and bit maps, through an attached DeviceModel, or not at all, as the test scripted.
 * Tests change settings under m_mutex while the thread runs; the program's port layer reports
 * opens, writes, checks and reads through the static hooks, which find devices by slave path in a
 * global set. Unplug must stop and join the thread before the device goes.
 */
#include "support/TestDevice.h"

#include "platform/AppFolder.h"
#include "support/DeviceModel.h"
#include "support/TestDeadline.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <set>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

namespace {

// After 20 ms of quiet the bytes in hand are handled as one frame, so a frame that no rule
// completes still reaches HandleFrame.
constexpr int kSilenceMs = 20; // ends a frame that no rule completes

// The devices that exist and are plugged in, for AllSettled.
std::mutex g_devicesMutex;
// Devices join this set in the constructor and leave it in Unplug; the static hooks search it by
// slave path under g_devicesMutex.
std::set<TestDevice*> g_devices;

// A busy machine simulated: how long every device sleeps before it handles each frame, and
// before each piece of a reply it sends in pieces after the first.
std::chrono::milliseconds LagForAll() {
    // Read once per run; an unset or non-numeric variable gives 0, so no lag.
    static const std::chrono::milliseconds lag(qEnvironmentVariableIntValue("PARVANE_TEST_DEVICE_LAG_MS"));
    return lag;
}
// Every device keeps the silence between Modbus frames (benchmarks and stress runs of devices
// that ignore a request begun inside it).
bool FrameGapKeptByAll() {
    static const bool kept = qEnvironmentVariableIntValue("PARVANE_TEST_DEVICE_FRAME_GAP") != 0;
    return kept;
}
std::chrono::milliseconds PieceLagForAll() {
    static const std::chrono::milliseconds lag(
        qEnvironmentVariableIntValue("PARVANE_TEST_DEVICE_PIECE_LAG_MS"));
    return lag;
}

// Bytes wait to be read at fd. Asking also moves what was written at the other end of the
// terminal into fd's input, so bytes still on their way count.
bool Readable(int fd) {
    // A zero timeout makes this check return at once.
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

// A wait's bound: the time given, or what the test has left when none is.
std::chrono::milliseconds WaitTime(int timeoutMs) {
    // A negative timeout means the rest of the test's budget.
    return std::chrono::milliseconds(timeoutMs < 0 ? TestDeadline::MsLeft() : timeoutMs);
}
// The protocol register holds one of the two values below; writing the ASCII value switches the
// device over (see ModbusReply).
constexpr uint16_t kProtocolRegister = 132;
constexpr uint16_t kAddressRegister = 2400;
constexpr uint16_t kModbusValue = 7881;
constexpr uint16_t kAsciiValue = 22337;

// Maps termios speed codes to baud rates; an unlisted code gives 0, which callers treat as a line
// with no wire time.
int32_t BaudOf(speed_t code) {
    static const std::pair<speed_t, int32_t> table[] = {
        {B300, 300},       {B600, 600},       {B1200, 1200},     {B2400, 2400},   {B4800, 4800},
        {B9600, 9600},     {B19200, 19200},   {B38400, 38400},   {B57600, 57600}, {B115200, 115200},
        {B230400, 230400}, {B460800, 460800}, {B921600, 921600}, {B110, 110}};
    for (const auto& [c, rate] : table)
        if (c == code) return rate;
    return 0;
}

QByteArray WithCrc(QByteArray frame) {
    const uint16_t crc = TestDevice::Crc16(frame);
    // The CRC goes low byte first, then high byte.
    frame.append(char(crc & 0xFF));
    frame.append(char(crc >> 8));
    return frame;
}

QByteArray ExceptionReply(uint8_t slave, uint8_t function, uint8_t code) {
    QByteArray r;
    r.append(char(slave));
    // The function with its high bit set marks an exception; the CRC is added later.
    r.append(char(function | 0x80));
    r.append(char(code));
    return r;
}

} // namespace

uint16_t TestDevice::Crc16(const QByteArray& bytes) {
    return DeviceModel::Crc(bytes);
}

namespace {

// A new pseudo-terminal's master end, with its slave's name in name.
int OpenPseudoTerminal(char (&name)[128]) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        throw std::runtime_error("TestDevice: no pseudo-terminal");
    // ptsname_r writes into the caller's name, so OpenPseudoTerminalAt can compare it after each
    // open.
    if (::ptsname_r(master, name, sizeof name) != 0) throw std::runtime_error("TestDevice: no slave name");
    return master;
}

// A pseudo-terminal whose slave is node: the kernel gives the lowest free number, so terminals are
// opened (and held) until one has it; when another opener holds it, tried again a little later.
int OpenPseudoTerminalAt(const QString& node, char (&name)[128]) {
    const QByteArray wanted = QFile::encodeName(node);
    // Each round opens up to 64 terminals, holding them so the kernel hands out higher numbers,
    // and stops at the wanted one; if it does not come, all are closed and the round is tried
    // again 20 ms later, until the test's time runs out.
    while (TestDeadline::MsLeft() > 0) {
        std::vector<int> held;
        for (int i = 0; i < 64; ++i) {
            const int master = OpenPseudoTerminal(name);
            if (wanted == name) {
                // The terminals held on the way are freed at once; only the wanted one stays.
                for (const int other : held) ::close(other);
                return master;
            }
            held.push_back(master);
        }
        for (const int other : held) ::close(other);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    throw std::runtime_error("TestDevice: the terminal's number stays taken");
}

} // namespace

TestDevice::TestDevice(uint8_t address, Protocol protocol, const QString& node)
    : m_address(address), m_protocol(protocol), m_gapKept(FrameGapKeptByAll()), m_lag(LagForAll()),
      m_pieceLag(PieceLagForAll()) {
    char name[128] = {};
    // An empty node takes whatever number the kernel gives; a given node is sought so a test can
    // reach a known path.
    m_master = node.isEmpty() ? OpenPseudoTerminal(name) : OpenPseudoTerminalAt(node, name);
    m_slavePath = QString::fromLocal8Bit(name);
    // The device holds its own slave end open; Unplug and UnplugAndFreeNode rely on it to keep the
    // terminal's number taken.
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slave < 0) throw std::runtime_error("TestDevice: slave does not open");
    // Raw, so the line discipline changes no bytes, starting at 9600.
    termios t{};
    ::tcgetattr(m_slave, &t);
    ::cfmakeraw(&t);
    ::cfsetspeed(&t, B9600);
    ::tcsetattr(m_slave, TCSANOW, &t);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    // m_stop ends the thread and every wait; m_wake only makes Run wait again with a new due time.
    m_stop = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_registers[kProtocolRegister] = protocol == Protocol::Modbus ? kModbusValue : kAsciiValue;
    m_thread = std::thread([this] { Run(); });
    // Listed only once everything the hooks and Run use is set up.
    std::lock_guard lock(g_devicesMutex);
    g_devices.insert(this);
}

TestDevice::~TestDevice() {
    // The thread is joined before the descriptors it polls are closed.
    Unplug();
    ::close(m_stop);
    ::close(m_wake);
    if (m_slave >= 0) ::close(m_slave);
}

void TestDevice::UnplugAndFreeNode() {
    Unplug();
    // Closing the slave too frees the terminal's number for reuse.
    if (m_slave >= 0) ::close(m_slave);
    m_slave = -1;
}

bool TestDevice::HangUpLine() {
    // A virtual hang-up of every open of the slave; false if the ioctl is refused.
    if (::ioctl(m_slave, TIOCVHANGUP) != 0) return false;
    // The device's own end was hung up with the program's: a fresh one takes its place (at once,
    // for the threads that look at it), so the master still never sees the program away, and the
    // line is raw again.
    const int fresh = ::open(QFile::encodeName(m_slavePath).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fresh < 0) return false;
    termios t{};
    ::tcgetattr(fresh, &t);
    ::cfmakeraw(&t);
    ::cfsetspeed(&t, B9600);
    ::tcsetattr(fresh, TCSANOW, &t);
    // dup3 puts the fresh open into the same descriptor number; it succeeds only if it returns
    // m_slave. fresh is closed either way, since m_slave now holds its own reference.
    const bool replaced = ::dup3(fresh, m_slave, O_CLOEXEC) == m_slave;
    ::close(fresh);
    return replaced;
}

void TestDevice::SetAdapterEcho(bool on) {
    std::lock_guard lock(m_mutex);
    m_adapterEcho = on;
}

void TestDevice::SetAdapterEchoLatency(int ms) {
    std::lock_guard lock(m_mutex);
    m_echoLatency = std::chrono::milliseconds(ms);
}

void TestDevice::SetNoWireTime(bool on) {
    std::lock_guard lock(m_mutex);
    m_noWireTime = on;
}

void TestDevice::Unplug() {
    {
        std::lock_guard lock(g_devicesMutex);
        // Out of the set first, so no hook reaches a device whose thread is stopping.
        g_devices.erase(this);
    }
    const uint64_t one = 1;
    // The eventfd counter is never read back, so m_stop stays readable and every later wait on it
    // ends at once.
    [[maybe_unused]] const ssize_t w = ::write(m_stop, &one, sizeof one);
    if (m_thread.joinable()) m_thread.join();
    // The slave end the device keeps open holds the terminal's number.
    if (m_master >= 0) ::close(m_master);
    m_master = -1;
}

QString TestDevice::LinkAsPort(int n) const {
    const QString dir = AppFolder::Path() + QStringLiteral("/ports");
    QDir().mkpath(dir);
    const QString link = dir + QStringLiteral("/COM%1").arg(n);
    // Any earlier link of the same number is replaced by a symbolic link to the slave in the
    // current application folder's ports folder.
    QFile::remove(link);
    if (!QFile::link(m_slavePath, link)) throw std::runtime_error("TestDevice: cannot link the port");
    return link;
}

template <class T>
std::optional<T> TestDevice::Lookup(const std::map<uint16_t, T>& map, uint16_t address) const {
    std::lock_guard lock(m_mutex);
    const auto it = map.find(address);
    // The value is copied out under the lock; an absent address gives nullopt.
    return it == map.end() ? std::nullopt : std::optional<T>(it->second);
}

void TestDevice::SetRegister(uint16_t address, uint16_t value) {
    std::lock_guard lock(m_mutex);
    m_registers[address] = value;
}
std::optional<uint16_t> TestDevice::Register(uint16_t address) const {
    return Lookup(m_registers, address);
}
void TestDevice::SetBit(uint16_t address, bool on) {
    std::lock_guard lock(m_mutex);
    m_bits[address] = on;
}
std::optional<bool> TestDevice::Bit(uint16_t address) const {
    return Lookup(m_bits, address);
}
void TestDevice::SetAddress(uint8_t address) {
    std::lock_guard lock(m_mutex);
    m_address = address;
}
uint8_t TestDevice::Address() const {
    std::lock_guard lock(m_mutex);
    return m_address;
}
void TestDevice::SetProtocol(Protocol protocol) {
    std::lock_guard lock(m_mutex);
    m_protocol = protocol;
    m_registers[kProtocolRegister] = protocol == Protocol::Modbus ? kModbusValue : kAsciiValue;
}
TestDevice::Protocol TestDevice::CurrentProtocol() const {
    std::lock_guard lock(m_mutex);
    return m_protocol;
}
void TestDevice::SetFault(uint16_t address, const Fault& fault) {
    std::lock_guard lock(m_mutex);
    // Rules for one address go to the front, so the newest specific rule is tried before older
    // rules and before the catch-all rules, which go to the back.
    m_faults.insert(m_faults.begin(), FaultRule{-1, address, fault});
}
void TestDevice::SetFault(uint8_t function, uint16_t address, const Fault& fault) {
    std::lock_guard lock(m_mutex);
    m_faults.insert(m_faults.begin(), FaultRule{function, address, fault});
}
void TestDevice::SetFaultForAll(const Fault& fault) {
    std::lock_guard lock(m_mutex);
    m_faults.push_back(FaultRule{-1, -1, fault});
}
void TestDevice::ClearFaults() {
    std::lock_guard lock(m_mutex);
    m_faults.clear();
}
void TestDevice::SetAnswerTimes(std::vector<int> ms) {
    std::lock_guard lock(m_mutex);
    // Transmit takes the times in turn, wrapping round; setting them starts again at the first.
    m_answerTimes = std::move(ms);
    m_nextAnswerTime = 0;
}
void TestDevice::SendAfterOpen(int opensAhead, const QByteArray& bytes, int delayMs) {
    std::lock_guard lock(m_mutex);
    // The bytes become due delayMs after the opensAhead-th open of this device's path from now
    // (see ProgramOpened).
    m_afterOpen.push_back({opensAhead, bytes, delayMs});
}

void TestDevice::ProgramOpened(const QString& devicePath) {
    std::lock_guard lock(g_devicesMutex);
    for (TestDevice* device : g_devices) {
        if (device->m_slavePath != devicePath) continue;
        bool wake = false;
        {
            std::lock_guard deviceLock(device->m_mutex);
            const auto now = std::chrono::steady_clock::now();
            // Each pending send loses one count per open; at zero it moves to m_dueAfterOpen with
            // its due time, and m_wake makes Run wait again with that time.
            for (AfterOpen& after : device->m_afterOpen)
                if (--after.OpensLeft == 0) {
                    device->m_dueAfterOpen.push_back(
                        {now + std::chrono::milliseconds(after.DelayMs), after.Bytes});
                    wake = true;
                }
            // An entry given a count of 0 or less never reaches zero here and is dropped unsent.
            std::erase_if(device->m_afterOpen, [](const AfterOpen& after) { return after.OpensLeft <= 0; });
        }
        const uint64_t one = 1;
        if (wake) [[maybe_unused]]
            const ssize_t w = ::write(device->m_wake, &one, sizeof one);
    }
}

void TestDevice::ProgramWrote(const QString& devicePath) {
    std::lock_guard lock(g_devicesMutex);
    for (TestDevice* device : g_devices) {
        if (device->m_slavePath != devicePath) continue;
        std::lock_guard deviceLock(device->m_mutex);
        device->m_writes.push_back(std::chrono::steady_clock::now());
        // A write is a step check only if ProgramChecks came just before it; the flag is taken by
        // this write alone.
        device->m_writeChecks.push_back(std::exchange(device->m_nextWriteChecks, false));
    }
}

void TestDevice::ProgramChecks(const QString& devicePath) {
    std::lock_guard lock(g_devicesMutex);
    for (TestDevice* device : g_devices) {
        if (device->m_slavePath != devicePath) continue;
        std::lock_guard deviceLock(device->m_mutex);
        device->m_nextWriteChecks = true;
    }
}

std::vector<bool> TestDevice::StepCheckFrames() const {
    std::lock_guard lock(m_mutex);
    return m_frameChecks;
}

bool TestDevice::AnswerOverdue(const QString& devicePath, std::chrono::steady_clock::time_point by) {
    std::lock_guard lock(g_devicesMutex);
    // True when the device owes something by by: bytes it will still read, an answer or late
    // answer due by then, or an after-open send due by then.
    return std::any_of(g_devices.begin(), g_devices.end(), [&](const TestDevice* device) {
        if (device->m_slavePath != devicePath) return false;
        std::lock_guard deviceLock(device->m_mutex);
        // Bytes it leaves unread on purpose (busy with an answer) are no answer owed.
        return (!device->m_holdingBack && Readable(device->m_master)) ||
               (device->m_answerDue && *device->m_answerDue <= by) ||
               (device->m_lateDue && *device->m_lateDue <= by) ||
               std::any_of(device->m_dueAfterOpen.begin(), device->m_dueAfterOpen.end(),
                           [&](const LateAnswer& due) { return due.Due <= by; });
    });
}

void TestDevice::SetPacing(bool on) {
    std::lock_guard lock(m_mutex);
    m_pacing = on;
}
void TestDevice::SetFrameGapKept(bool on) {
    std::lock_guard lock(m_mutex);
    m_gapKept = on;
}
std::vector<size_t> TestDevice::IgnoredFrames() const {
    std::lock_guard lock(m_mutex);
    return m_ignored;
}
void TestDevice::SetLag(int ms) {
    std::lock_guard lock(m_mutex);
    m_lag = std::chrono::milliseconds(ms);
}
void TestDevice::SetPieceLag(int ms) {
    std::lock_guard lock(m_mutex);
    m_pieceLag = std::chrono::milliseconds(ms);
}
void TestDevice::SetRequiredLine(Protocol protocol, std::optional<RequiredLine> line) {
    std::lock_guard lock(m_mutex);
    (protocol == Protocol::Modbus ? m_requiredModbus : m_requiredAscii) = line;
}
void TestDevice::SetAsciiHandler(std::function<std::optional<QByteArray>(const QByteArray&)> handler) {
    std::lock_guard lock(m_mutex);
    m_asciiHandler = std::move(handler);
}

int32_t TestDevice::LineBaudRate() const {
    termios t{};
    if (::tcgetattr(m_master, &t) != 0) return 0;
    return BaudOf(::cfgetospeed(&t));
}

std::vector<QByteArray> TestDevice::Frames() const {
    std::lock_guard lock(m_mutex);
    return m_frames;
}
std::vector<std::chrono::steady_clock::time_point> TestDevice::FrameTimes() const {
    std::lock_guard lock(m_mutex);
    return m_frameTimes;
}
std::vector<LineSettings> TestDevice::FrameLines() const {
    std::lock_guard lock(m_mutex);
    return m_frameLines;
}
std::vector<std::chrono::steady_clock::time_point> TestDevice::FrameWriteTimes() const {
    std::lock_guard lock(m_mutex);
    return m_frameWritten;
}
std::vector<TestDevice::ReplyOut> TestDevice::RepliesOut() const {
    std::lock_guard lock(m_mutex);
    return m_repliesOut;
}
std::vector<std::chrono::steady_clock::time_point> TestDevice::ReadEnds() const {
    std::lock_guard lock(m_mutex);
    return m_readEnds;
}
// Every per-frame record is cleared together, so their indexes stay aligned; the counts of replies
// and handled frames are kept.
void TestDevice::ClearFrames() {
    std::lock_guard lock(m_mutex);
    m_frames.clear();
    m_frameChecks.clear();
    m_frameTimes.clear();
    m_frameLines.clear();
    m_frameWritten.clear();
    m_repliesOut.clear();
    m_readEnds.clear();
    m_ignored.clear();
}
void TestDevice::SetNoiseForUnanswered(const QByteArray& bytes) {
    std::lock_guard lock(m_mutex);
    m_noise = bytes;
}
bool TestDevice::WaitForFrames(size_t count, int timeoutMs) const {
    std::unique_lock lock(m_mutex);
    // m_changed is notified whenever a frame is recorded; false if count frames do not exist
    // before the time is up.
    return m_changed.wait_for(lock, WaitTime(timeoutMs), [&] { return m_frames.size() >= count; });
}
int TestDevice::RepliesSent() const {
    std::lock_guard lock(m_mutex);
    return m_replies;
}
bool TestDevice::WaitForReplies(int count, int timeoutMs) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, WaitTime(timeoutMs), [&] { return m_replies >= count; });
}

bool TestDevice::Settled(const QString& eventPort) const {
    std::lock_guard lock(m_mutex);
    // What the model meant to have begun sending by now is still to come.
    if (m_modelDue && *m_modelDue <= std::chrono::steady_clock::now()) return false;
    // A device holding back its answer on purpose counts as settled.
    if (m_holdingBack) return true;
    // The device marks itself busy, under the lock, before it reads: what it has not taken is
    // still in the terminal.
    if (!m_idle || Readable(m_master)) return false;
    // Replies are written whole before the device goes idle; the program's control takes them
    // in while its events run.
    return eventPort != m_slavePath || !Readable(m_slave);
}

bool TestDevice::AllSettled(const QString& eventPort) {
    std::lock_guard lock(g_devicesMutex);
    // Every listed device must be settled; with none listed the answer is true.
    return std::all_of(g_devices.begin(), g_devices.end(),
                       [&](const TestDevice* device) { return device->Settled(eventPort); });
}

bool TestDevice::MoreToCome(const QString& devicePath, int intervalMs) {
    std::lock_guard lock(g_devicesMutex);
    return std::any_of(g_devices.begin(), g_devices.end(), [&](const TestDevice* device) {
        if (device->m_slavePath != devicePath) return false;
        std::lock_guard deviceLock(device->m_mutex);
        // True while a device on that path sends a reply in pieces closer together than
        // intervalMs, the read it belongs to runs, and the next piece is due or the device holds
        // the line regardless.
        return device->m_pieceSpacing && *device->m_pieceSpacing < std::chrono::milliseconds(intervalMs) &&
               device->ReplysReadRunning() &&
               (device->m_holdAlways || std::chrono::steady_clock::now() >= device->m_nextPieceDue);
    });
}

void TestDevice::ProgramReading(const QString& devicePath, bool reading) {
    std::lock_guard lock(g_devicesMutex);
    for (TestDevice* device : g_devices) {
        if (device->m_slavePath != devicePath) continue;
        std::lock_guard deviceLock(device->m_mutex);
        // A read's start raises m_readsBegun, which numbers the program's reads so a reply can be
        // tied to the read that takes it; a read's end records its time.
        if (reading)
            ++device->m_readsBegun;
        else
            device->m_readEnds.push_back(std::chrono::steady_clock::now());
        device->m_programReading = reading;
    }
}

bool TestDevice::WaitForHandled(size_t count, int timeoutMs) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, WaitTime(timeoutMs), [&] { return m_handled >= count; });
}

void TestDevice::Send(const QByteArray& bytes) {
    WriteAll(bytes);
}

bool TestDevice::WriteAll(const QByteArray& bytes) {
    // Held for the whole write, so bytes from two senders never interleave.
    std::lock_guard lock(m_writeMutex);
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // Taken before the write: the program cannot see the bytes any sooner.
        const auto before = std::chrono::steady_clock::now();
        const ssize_t n = ::write(m_master, bytes.constData() + sent, size_t(bytes.size() - sent));
        if (n > 0) {
            sent += n;
            // The start of the latest chunk written; Run compares it with the next request's first
            // write to find requests begun inside the frame gap.
            m_lastByteOut = before.time_since_epoch().count();
            continue;
        }
        // EAGAIN (terminal full) and EINTR lead to a poll for room; any other error ends the write
        // with false.
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
        pollfd p[2] = {{m_master, POLLOUT, 0}, {m_stop, POLLIN, 0}};
        // A stop ends the write even when room has opened at the same moment.
        if (::poll(p, 2, -1) > 0 && (p[1].revents & POLLIN)) return false;
    }
    return true;
}

bool TestDevice::WaitOrStop(std::chrono::microseconds time) const {
    // True when the whole time passed without a stop; a time of zero or less returns true at once.
    if (time.count() <= 0) return true;
    pollfd p{m_stop, POLLIN, 0};
    // Splits microseconds into seconds and nanoseconds: 1500000 µs gives 1 s and 500000000 ns.
    const timespec ts{time_t(time.count() / 1000000), long(time.count() % 1000000) * 1000};
    return ::ppoll(&p, 1, &ts, nullptr) == 0;
}

bool TestDevice::WaitUntilOrStop(std::chrono::steady_clock::time_point time) const {
    // Rounded up, so the wait never ends before time.
    return WaitOrStop(std::chrono::ceil<std::chrono::microseconds>(time - std::chrono::steady_clock::now()));
}

void TestDevice::NoteLateDue() {
    // Called with m_mutex held. The front is the earliest, as the list is kept in due order;
    // m_modelDue is the first answer from the model, which Settled waits for.
    if (m_lateAnswers.empty())
        m_lateDue.reset();
    else
        m_lateDue = m_lateAnswers.front().Due;
    const auto paced =
        std::find_if(m_lateAnswers.begin(), m_lateAnswers.end(), [](const LateAnswer& a) { return a.Paced; });
    m_modelDue = paced == m_lateAnswers.end() ? std::nullopt : std::optional(paced->Due);
}

void TestDevice::NoteReplyBegan(std::chrono::steady_clock::time_point began, std::optional<size_t> answered) {
    std::lock_guard lock(m_mutex);
    // A model's reply is tied to the frame it answers and leaves m_answerDue alone; any other
    // reply belongs to the frame in hand, whose answer is then no longer owed.
    if (answered) {
        m_repliesOut.push_back({*answered, began, began});
        return;
    }
    m_answerDue.reset();
    m_repliesOut.push_back({m_frameIndex, began, began});
}

void TestDevice::NoteReplyEnded() {
    std::lock_guard lock(m_mutex);
    if (!m_repliesOut.empty()) m_repliesOut.back().Ended = std::chrono::steady_clock::now();
}

std::chrono::steady_clock::duration TestDevice::FrameGapOfLine() const {
    const int32_t baud = LineBaudRate();
    if (baud <= 0) return {};
    // Above 19200 the gap is a fixed 1750 µs; below it, 3.5 characters: 10 bits at 9600 give
    // 10·3.5e9/9600 ≈ 3.646 ms. No known baud gives zero, so no request counts as too soon.
    if (baud > 19200) return std::chrono::microseconds(1750);
    return std::chrono::nanoseconds(int64_t(BitsPerCharacter()) * 3'500'000'000LL / baud);
}

int TestDevice::BitsPerCharacter() const {
    // The settings the program applied to the path win; otherwise the character size, parity and
    // stop bits are read from the terminal.
    if (const auto line = AppliedLineSettings(m_slavePath))
        return 1 + line->DataBits + (line->Parity == 'N' ? 0 : 1) + (line->StopBitsTimes10 > 10 ? 2 : 1);
    termios t{};
    ::tcgetattr(m_master, &t);
    const int data = (t.c_cflag & CSIZE) == CS5   ? 5
                     : (t.c_cflag & CSIZE) == CS6 ? 6
                     : (t.c_cflag & CSIZE) == CS7 ? 7
                                                  : 8;
    return 1 + data + ((t.c_cflag & PARENB) ? 1 : 0) + ((t.c_cflag & CSTOPB) ? 2 : 1);
}

void TestDevice::Run() {
    using Clock = std::chrono::steady_clock;
    QByteArray pending;
    uint64_t pendingRead = 0; // the program's read that a reply to what is in hand belongs to
    Clock::time_point lastByte;
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            // Idle only with no bytes in hand, set at each loop's top so Settled sees the state
            // the thread waits in.
            m_idle = pending.isEmpty();
        }
        // No limit unless a frame is in hand (wait out its silence) or an answer is due; the
        // sooner wins. A last byte 5 ms ago leaves 15 ms.
        int wait = -1;
        if (!pending.isEmpty()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                lastByte + std::chrono::milliseconds(kSilenceMs) - Clock::now());
            wait = int(std::max<int64_t>(left.count(), 0));
        }
        if (const auto due = NextDue()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*due - Clock::now());
            const int ms = int(std::max<int64_t>(left.count(), 0));
            wait = wait < 0 ? ms : std::min(wait, ms);
        }
        pollfd p[3] = {{m_master, POLLIN, 0}, {m_stop, POLLIN, 0}, {m_wake, POLLIN, 0}};
        const int r = ::poll(p, 3, wait);
        if (r < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // A stop comes before everything else.
        if (p[1].revents & POLLIN) return;
        if (p[2].revents & POLLIN) {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t n = ::read(m_wake, &count, sizeof count);
            // r == 1 means the wake was the only descriptor ready.
            if (r == 1) continue; // only woken: wait again, with the new answer's time
        }
        // Due answers go out on every pass, whether poll timed out or bytes came.
        if (!SendDueAnswers()) return;
        if (r == 0) {
            // Silence ends whatever came.
            if (!pending.isEmpty() && Clock::now() - lastByte >= std::chrono::milliseconds(kSilenceMs)) {
                HandleFrame(pending, pendingRead);
                pending.clear();
            }
            continue;
        }
        if (p[0].revents & POLLIN) {
            // Taken before the lock, as it reads the terminal and the applied settings.
            const Clock::duration gap = FrameGapOfLine();
            {
                // Busy before the bytes leave the terminal: Settled sees them either there or in
                // hand.
                std::lock_guard lock(m_mutex);
                m_idle = false;
                if (pending.isEmpty()) {
                    // A frame begun while the program reads is answered to that read; otherwise to
                    // the next read it begins.
                    pendingRead = m_programReading ? m_readsBegun : m_readsBegun + 1;
                    // Written when the program's latest write began, or now when none was seen.
                    m_pendingWritten = m_writes.empty() ? Clock::now() : m_writes.back();
                    m_pendingCheck = !m_writeChecks.empty() && m_writeChecks.back();
                    // The silence before it, from the device's last byte to the earliest write.
                    const Clock::time_point began = m_writes.empty() ? Clock::now() : m_writes.front();
                    const Clock::time_point lastOut{Clock::duration(m_lastByteOut.load())};
                    // Too soon when the frame's earliest write began within one gap of the
                    // device's last byte out: with a 3.646 ms gap, a write 2 ms after it marks the
                    // frame to be ignored.
                    m_pendingTooSoon = m_gapKept && m_protocol == Protocol::Modbus && began - lastOut < gap;
                }
                // Cleared at every read of bytes, so only writes seen since the last read count
                // for the next frame.
                m_writes.clear();
                m_writeChecks.clear();
                // min stands for a frame in hand with no answer time yet: AnswerOverdue sees it as
                // due at any time.
                if (!m_answerDue) m_answerDue = Clock::time_point::min(); // in hand, not answered
            }
            char buffer[512];
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n > 0) {
                bool echo = false;
                {
                    std::lock_guard lock(m_mutex);
                    // An echo without latency goes back as the bytes come in; with a latency
                    // HandleFrame echoes the whole frame later.
                    echo = m_adapterEcho && !m_echoLatency;
                }
                if (echo && !WriteAll(QByteArray(buffer, n))) return;
                pending.append(buffer, n);
                lastByte = Clock::now();
            }
        } else if (p[0].revents & (POLLHUP | POLLERR)) {
            // A hang-up or error makes poll return at once; the 5 ms pause keeps the loop from
            // spinning until it clears or a stop comes.
            if (!WaitOrStop(std::chrono::milliseconds(5))) return;
        }
        // Complete frames by the rules of the protocol spoken.
        for (;;) {
            qsizetype length = 0;
            if (CurrentProtocol() == Protocol::Modbus) {
                // Complete only when the first 8 bytes end in the CRC of the first 6; otherwise
                // the bytes wait for more or for the silence.
                if (pending.size() >= 8) {
                    const QByteArray head = pending.left(6);
                    const uint16_t crc = Crc16(head);
                    if (uint8_t(pending[6]) == (crc & 0xFF) && uint8_t(pending[7]) == (crc >> 8)) length = 8;
                }
            } else {
                // indexOf gives -1 when there is no '*', so length 0 and the bytes wait.
                length = pending.indexOf('*') + 1;
            }
            if (length == 0) break;
            const QByteArray frame = pending.left(length);
            pending.remove(0, length);
            HandleFrame(frame, pendingRead);
        }
    }
}

std::optional<std::chrono::steady_clock::time_point> TestDevice::NextDue() const {
    // The earliest due time among the late answers, whose front is the earliest, and the
    // after-open sends; nullopt when nothing is pending.
    std::optional<std::chrono::steady_clock::time_point> next;
    if (!m_lateAnswers.empty()) next = m_lateAnswers.front().Due;
    std::lock_guard lock(m_mutex);
    for (const LateAnswer& due : m_dueAfterOpen)
        if (!next || due.Due < *next) next = due.Due;
    return next;
}

bool TestDevice::SendDueAnswers() {
    // Writes every after-open send and late answer whose time has come; false only when a write
    // was stopped, which ends Run.
    for (;;) {
        QByteArray bytes;
        {
            std::lock_guard lock(m_mutex);
            const auto due =
                std::find_if(m_dueAfterOpen.begin(), m_dueAfterOpen.end(),
                             [](const LateAnswer& a) { return a.Due <= std::chrono::steady_clock::now(); });
            if (due == m_dueAfterOpen.end()) break;
            bytes = due->Bytes;
        }
        if (!WriteAll(bytes)) return false;
        {
            // Gone from the list only once written: the quiet hold sees it overdue until then.
            std::lock_guard lock(m_mutex);
            const auto sent = std::find_if(m_dueAfterOpen.begin(), m_dueAfterOpen.end(),
                                           [&](const LateAnswer& a) { return a.Bytes == bytes; });
            if (sent != m_dueAfterOpen.end()) m_dueAfterOpen.erase(sent);
            ++m_replies;
        }
        m_changed.notify_all();
    }
    while (!m_lateAnswers.empty() && m_lateAnswers.front().Due <= std::chrono::steady_clock::now()) {
        const LateAnswer answer = m_lateAnswers.front();
        const auto began = std::chrono::steady_clock::now();
        if (answer.Paced) {
            // The model's: its bytes belong to the program's read that runs now, or else the next.
            {
                std::lock_guard lock(m_mutex);
                m_replyRead = m_programReading ? m_readsBegun : m_readsBegun + 1;
            }
            std::vector<QByteArray> bytes;
            for (const char c : answer.Bytes) bytes.push_back(QByteArray(1, c));
            // One byte a piece at the character time, holding the line for the whole reply, tied
            // to the frame it answers.
            if (!SendInPieces(bytes, {}, CharacterTime(), false, true, answer.Frame)) return false;
            NoteReplyEnded();
        } else if (!WriteAll(answer.Bytes)) {
            return false;
        }
        {
            // Gone from the list only once written: the quiet hold sees it overdue until then.
            std::lock_guard lock(m_mutex);
            m_lateAnswers.erase(m_lateAnswers.begin());
            NoteLateDue();
            if (!answer.Paced)
                m_repliesOut.push_back({answer.Frame, began, std::chrono::steady_clock::now()});
            ++m_replies;
        }
        m_changed.notify_all();
    }
    return true;
}

std::chrono::microseconds TestDevice::CharacterTime() const {
    const int32_t baud = LineBaudRate();
    // Truncated microseconds per character: 10 bits at 9600 give 1041 µs; zero without a known
    // baud.
    return std::chrono::microseconds(baud > 0 ? 1000000LL * BitsPerCharacter() / baud : 0);
}

void TestDevice::SetModel(DeviceModel* model) {
    {
        std::lock_guard lock(m_modelMutex);
        m_model = model;
    }
    // Echo follows the model's axes when a model is attached; detaching it leaves echo as it was.
    if (model) SetAdapterEcho(model->Axes().AdapterEcho);
}

// Hands the frame to the model with the time its last byte left the wire, then queues each
// transmission it returns as a paced late answer; false with no model or no answer.
bool TestDevice::HearWithModel(const QByteArray& frame) {
    // Heard whole once its last byte has crossed the wire after the program wrote it, as Transmit
    // times a reply.
    const int32_t baud = LineBaudRate();
    bool noWireTime;
    {
        std::lock_guard lock(m_mutex);
        noWireTime = m_noWireTime;
    }
    // Rounded up to whole microseconds: 8 bytes of 10 bits at 9600 give ceil(80000000/9600) = 8334
    // µs.
    const std::chrono::microseconds wire(
        baud > 0 && !noWireTime ? (1000000LL * BitsPerCharacter() * frame.size() + baud - 1) / baud : 0);
    const std::chrono::microseconds perByte = CharacterTime();
    std::vector<DeviceModel::Transmission> out;
    {
        std::lock_guard lock(m_modelMutex);
        if (!m_model) return false;
        out = m_model->Heard(frame, m_frameWrittenAt + wire);
    }
    std::lock_guard lock(m_mutex);
    for (const DeviceModel::Transmission& t : out) {
        // One transmission at a time, as the simulated line sends them: each when it is due (a late
        // answer so that it ends then), or once the line is free of the device's others.
        const auto begin = DeviceModel::Schedule(
            m_modelBusy, t,
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(perByte * t.Bytes.size()));
        m_lateAnswers.push_back({begin, t.Bytes, m_frameIndex, true});
    }
    // Stable, so transmissions due at the same time keep the model's order.
    std::stable_sort(m_lateAnswers.begin(), m_lateAnswers.end(),
                     [](const LateAnswer& a, const LateAnswer& b) { return a.Due < b.Due; });
    NoteLateDue();
    return !out.empty();
}

bool TestDevice::LineAccepted(Protocol protocol) const {
    std::optional<RequiredLine> need;
    {
        std::lock_guard lock(m_mutex);
        need = protocol == Protocol::Modbus ? m_requiredModbus : m_requiredAscii;
    }
    // With a requirement for the protocol, the baud must match unless it is 0; each nonzero
    // parity, data bits or stop bits field must match what was applied, and with nothing applied
    // such a field cannot be met.
    if (!need) return true;
    if (need->BaudRate != 0 && need->BaudRate != LineBaudRate()) return false;
    if (need->Parity == 0 && need->DataBits == 0 && need->StopBitsTimes10 == 0) return true;
    const auto applied = AppliedLineSettings(m_slavePath);
    if (!applied) return false;
    return (need->Parity == 0 || need->Parity == applied->Parity) &&
           (need->DataBits == 0 || need->DataBits == applied->DataBits) &&
           (need->StopBitsTimes10 == 0 || need->StopBitsTimes10 == applied->StopBitsTimes10);
}

TestDevice::Fault TestDevice::TakeFault(int function, int address) {
    std::lock_guard lock(m_mutex);
    // The first matching rule with uses left wins: a positive Times counts down, a negative one
    // never runs out, zero is spent; -1 in a rule matches anything. No match gives a default-made
    // Fault.
    for (FaultRule& rule : m_faults) {
        if (rule.Spec.Times == 0) continue;
        if (rule.Function != -1 && rule.Function != function) continue;
        if (rule.Address != -1 && rule.Address != address) continue;
        if (rule.Spec.Times > 0) --rule.Spec.Times;
        return rule.Spec;
    }
    return {};
}

// Records the frame with its write time, check mark and line, answers it through echo, the model
// or ModbusReply/AsciiReply with the scripted faults, writes noise when nothing was answered, and
// counts it handled.
void TestDevice::HandleFrame(const QByteArray& frame, uint64_t replyRead) {
    std::chrono::milliseconds lag;
    {
        std::lock_guard lock(m_mutex);
        lag = m_lag;
        m_replyRead = replyRead;
    }
    // A stop during the lag drops the frame unrecorded.
    if (!WaitOrStop(lag)) return;
    const Protocol protocol = CurrentProtocol();
    bool tooSoon = false; // begun inside the silence the device keeps
    LineSettings line = AppliedLineSettings(m_slavePath).value_or(LineSettings{});
    // The baud always comes from the terminal, whatever the applied settings say.
    line.BaudRate = LineBaudRate();
    {
        std::lock_guard lock(m_mutex);
        m_frameIndex = m_frames.size();
        m_frameWrittenAt = m_pendingWritten;
        m_frames.push_back(frame);
        m_frameChecks.push_back(std::exchange(m_pendingCheck, false));
        m_frameTimes.push_back(std::chrono::steady_clock::now());
        m_frameWritten.push_back(m_frameWrittenAt);
        m_frameLines.push_back(line);
        // The frame's answer counts as owed until Transmit sets a real time or handling ends.
        m_answerDue = std::chrono::steady_clock::time_point::min();
        tooSoon = std::exchange(m_pendingTooSoon, false);
        // A frame begun inside the silence is recorded and listed as ignored, but never answered.
        if (tooSoon) m_ignored.push_back(m_frameIndex);
    }
    m_changed.notify_all();
    std::optional<std::chrono::milliseconds> echoLatency;
    {
        std::lock_guard lock(m_mutex);
        if (m_adapterEcho) echoLatency = m_echoLatency;
    }
    if (echoLatency) {
        // The adapter hands the frame back once its last byte has crossed the wire and its latency
        // has passed; the reply comes after it.
        const int32_t baud = LineBaudRate();
        const std::chrono::microseconds wire(
            baud > 0 ? (1000000LL * BitsPerCharacter() * frame.size() + baud - 1) / baud : 0);
        // 8 bytes of 10 bits at 9600 take 8334 µs; with 5 ms latency the echo goes at the write
        // plus 13.334 ms.
        const auto at = m_frameWrittenAt + wire + *echoLatency;
        {
            // Nothing is owed before the adapter hands the frame back: a wait that ends sooner
            // sees a silent line, as on a real adapter.
            std::lock_guard lock(m_mutex);
            m_answerDue = at;
        }
        if (!WaitUntilOrStop(at) || !WriteAll(frame)) return;
        {
            std::lock_guard lock(m_mutex);
            m_answerDue = std::chrono::steady_clock::time_point::min();
        }
        // The reply cannot begin before the echo is back (see Transmit's start).
        m_busyUntil = std::max(m_busyUntil, at);
    }
    bool modelAnswers;
    {
        std::lock_guard lock(m_modelMutex);
        modelAnswers = m_model && protocol == Protocol::Modbus;
    }
    bool answered = false;
    if (modelAnswers) {
        // A model hears only Modbus frames; ASCII frames still take the built-in path below.
        if (!tooSoon && LineAccepted(protocol)) answered = HearWithModel(frame);
    } else if (!tooSoon && LineAccepted(protocol)) {
        Fault fault;
        bool switchToAscii = false;
        std::optional<uint8_t> newAddress;
        std::optional<QByteArray> reply = protocol == Protocol::Modbus
                                              ? ModbusReply(frame, switchToAscii, newAddress, fault)
                                              : AsciiReply(frame, fault);
        const bool loopBack = protocol == Protocol::Modbus && frame.size() >= 2 && uint8_t(frame[1]) == 8;
        bool gateway = false;
        if (protocol == Protocol::Modbus) {
            std::lock_guard lock(m_mutex);
            gateway = m_gatewayLoopBack;
            // m_loseNext drops one reply; a loop-back while m_loopBackLosesNext is set is dropped
            // itself and arms the drop for the next request too.
            if (std::exchange(m_loseNext, false)) reply.reset();
            if (m_loopBackLosesNext && loopBack) {
                reply.reset();
                m_loseNext = true;
            }
        }
        if (protocol == Protocol::Modbus && reply && fault.Kind != FaultKind::Silence &&
            !(loopBack && gateway)) {
            std::lock_guard lock(m_mutex);
            // A reply exists only for an 8-byte request, so bytes 2 and 3 are there.
            const int address = uint8_t(frame[2]) << 8 | uint8_t(frame[3]);
            // Falling behind starts at the given address, or at any address when it is negative,
            // and then stays on.
            if (m_fallBehindAt && (*m_fallBehindAt < 0 || *m_fallBehindAt == address)) {
                m_oneBehind = true;
                m_fallBehindAt.reset();
            }
            // Each reply is held, and the oldest is sent once more than m_answersBehind wait: with
            // 1, the first request gets nothing and each later one the reply before it. The sent
            // reply carries no fault.
            if (m_oneBehind) {
                m_behindHeld.push_back(*reply);
                reply.reset();
                if (m_behindHeld.size() > m_answersBehind) {
                    reply = m_behindHeld.front();
                    m_behindHeld.pop_front();
                }
                fault = Fault{};
            }
        }
        answered = reply && fault.Kind != FaultKind::Silence;
        if (answered) Transmit(*reply, fault, int(frame.size()));
        // Protocol and address change only after the reply, so the reply goes out as the device
        // was.
        if (switchToAscii) SetProtocol(Protocol::Ascii);
        if (newAddress) SetAddress(*newAddress);
    }
    QByteArray noise;
    {
        std::lock_guard lock(m_mutex);
        noise = m_noise;
    }
    // Noise stands in for every unanswered frame, ignored and refused ones too.
    if (!answered && !noise.isEmpty()) WriteAll(noise);
    {
        std::lock_guard lock(m_mutex);
        m_answerDue.reset();
        ++m_handled;
    }
    m_changed.notify_all();
}

void TestDevice::SetLoopBackLosesNextRequest(bool on) {
    const std::lock_guard lock(m_mutex);
    m_loopBackLosesNext = on;
    m_loseNext = false;
}

void TestDevice::SetLoopBackAnsweredByGateway(bool on) {
    const std::lock_guard lock(m_mutex);
    m_gatewayLoopBack = on;
}

void TestDevice::SetReadOfSeveral(SeveralReads what, int lateMsOrCode) {
    const std::lock_guard lock(m_mutex);
    m_several = what;
    m_severalArgument = lateMsOrCode;
}

void TestDevice::FallBehindAt(int address) {
    FallBehindAt(address, 1);
}

void TestDevice::FallBehindAt(int address, int answers) {
    const std::lock_guard lock(m_mutex);
    m_fallBehindAt = address;
    m_oneBehind = false;
    // At least one answer behind; replies held from before are dropped.
    m_answersBehind = size_t(std::max(answers, 1));
    m_behindHeld.clear();
}

void TestDevice::SetLiveRegister(uint16_t address, uint16_t step) {
    const std::lock_guard lock(m_mutex);
    m_liveSteps[address] = step;
    // Each read adds step before answering, wrapping at 16 bits; an absent register starts at 0.
    if (!m_registers.count(address)) m_registers[address] = 0;
}

// Once the unlock register is written, each read of the status register returns the next value of
// sequence, repeating the last one when reads outrun it.
void TestDevice::ScriptCalibration(uint16_t unlockRegister, uint16_t statusRegister,
                                   std::vector<uint16_t> sequence) {
    std::lock_guard lock(m_mutex);
    m_calibrationUnlock = unlockRegister;
    m_calibrationStatus = statusRegister;
    m_calibrationSequence = std::move(sequence);
    m_calibrationStarted = false;
    m_calibrationReads = 0;
    if (!m_registers.count(unlockRegister)) m_registers[unlockRegister] = 0;
    if (!m_registers.count(statusRegister)) m_registers[statusRegister] = 0;
}

size_t TestDevice::CalibrationStatusReads() const {
    std::lock_guard lock(m_mutex);
    return m_calibrationReads;
}

// Checks the request's length, CRC and slave (own or broadcast 0), applies the fault and the
// read-of-several setting, builds the reply from the maps, spoils it as the fault says and adds
// the CRC; nullopt means no answer.
std::optional<QByteArray> TestDevice::ModbusReply(const QByteArray& frame, bool& switchToAscii,
                                                  std::optional<uint8_t>& newAddress, Fault& fault) {
    if (frame.size() != 8) return std::nullopt;
    const uint16_t crc = Crc16(frame.left(6));
    if (uint8_t(frame[6]) != (crc & 0xFF) || uint8_t(frame[7]) != (crc >> 8)) return std::nullopt;
    const uint8_t slave = uint8_t(frame[0]);
    const uint8_t function = uint8_t(frame[1]);
    const uint16_t address = uint16_t(uint8_t(frame[2]) << 8 | uint8_t(frame[3]));
    const uint16_t value = uint16_t(uint8_t(frame[4]) << 8 | uint8_t(frame[5]));
    const uint8_t own = Address();
    if (slave != own && slave != 0) return std::nullopt;

    fault = TakeFault(function, address);
    if (fault.Kind == FaultKind::Silence) return std::nullopt;
    uint16_t count = value;
    // Applies only to reads of more than one item by function 2 or 3; a fault already set for the
    // request keeps its place for Late and Exception.
    if ((function == 2 || function == 3) && value > 1) {
        SeveralReads several;
        int argument;
        {
            std::lock_guard lock(m_mutex);
            several = m_several;
            argument = m_severalArgument;
        }
        switch (several) {
        case SeveralReads::Answers:
            break;
        case SeveralReads::Nothing:
            return std::nullopt;
        case SeveralReads::Late:
            if (fault.Kind == FaultKind::None) fault = Fault::Late(argument);
            break;
        case SeveralReads::FirstItemOnly:
            count = 1;
            break;
        case SeveralReads::Exception:
            if (fault.Kind == FaultKind::None) fault = Fault::Exception(uint8_t(argument));
            break;
        }
    }
    QByteArray reply;
    if (fault.Kind == FaultKind::Exception) {
        reply = ExceptionReply(own, function, fault.ExceptionCode);
    } else {
        std::lock_guard lock(m_mutex);
        auto fail = [&](uint8_t code) { reply = ExceptionReply(own, function, code); };
        switch (function) {
        case 2: {
            // A count out of range gives exception 3, and any missing item exception 2.
            if (count < 1 || count > 2000) {
                fail(3);
                break;
            }
            // Bits are packed low bit first: bit i goes to byte i/8 at position i%8, so 10 bits
            // take 2 bytes.
            QByteArray data((count + 7) / 8, '\0');
            for (int i = 0; i < count && reply.isEmpty(); ++i) {
                const auto it = m_bits.find(uint16_t(address + i));
                if (it == m_bits.end())
                    fail(2);
                else if (it->second)
                    data[i / 8] = char(uint8_t(data[i / 8]) | (1 << (i % 8)));
            }
            if (reply.isEmpty()) reply = QByteArray(1, char(own)) + char(2) + char(data.size()) + data;
            break;
        }
        case 3: {
            if (count < 1 || count > 125) {
                fail(3);
                break;
            }
            // A scripted calibration under way: the status register reads its next count.
            if (m_calibrationStarted && address == m_calibrationStatus && !m_calibrationSequence.empty()) {
                m_registers[address] =
                    m_calibrationSequence[std::min(m_calibrationReads, m_calibrationSequence.size() - 1)];
                ++m_calibrationReads;
            }
            // The step is added before the read, so the first read already shows one step.
            if (const auto live = m_liveSteps.find(address); live != m_liveSteps.end())
                m_registers[address] = uint16_t(m_registers[address] + live->second);
            QByteArray data;
            for (int i = 0; i < count && reply.isEmpty(); ++i) {
                const auto it = m_registers.find(uint16_t(address + i));
                if (it == m_registers.end())
                    fail(2);
                else
                    data += QByteArray(1, char(it->second >> 8)) + char(it->second & 0xFF);
            }
            if (reply.isEmpty()) reply = QByteArray(1, char(own)) + char(3) + char(data.size()) + data;
            break;
        }
        case 5:
            if (value != 0xFF00 && value != 0)
                fail(3);
            else if (!m_bits.count(address))
                fail(2);
            else {
                // 0xFF00 sets the bit and 0 clears it; the reply echoes the request.
                m_bits[address] = value == 0xFF00;
                reply = frame.left(6);
            }
            break;
        case 6:
            if (!m_registers.count(address))
                fail(2);
            else {
                m_registers[address] = value;
                reply = frame.left(6);
                if (m_calibrationUnlock && address == *m_calibrationUnlock) {
                    m_calibrationStarted = true;
                    m_calibrationReads = 0;
                }
                // Both changes are carried out by HandleFrame after the reply goes out; addresses
                // outside 1..247 change nothing.
                if (address == kProtocolRegister && value == kAsciiValue) switchToAscii = true;
                if (address == kAddressRegister && value >= 1 && value <= 247) newAddress = uint8_t(value);
            }
            break;
        case 8:
            // Only subfunction 0 is answered, by echoing the request.
            if (address == 0)
                reply = frame.left(6);
            else
                fail(1);
            break;
        default:
            fail(1);
            break;
        }
    }
    // A broadcast changes state above but is never answered.
    if (slave == 0) return std::nullopt; // broadcast: carried out, never answered
    reply[0] = char(own);

    // These faults spoil the reply before the CRC is added, so the CRC still matches the spoiled
    // bytes; BadCrc spoils the CRC itself.
    switch (fault.Kind) {
    case FaultKind::WrongSlave:
        reply[0] = char(own + 1);
        break;
    case FaultKind::WrongFunction:
        reply[1] = char(uint8_t(reply[1]) + 1);
        break;
    case FaultKind::WrongByteCount:
        // A read reply's byte count is raised by one; any other reply loses its last byte.
        if ((function == 2 || function == 3) && !(uint8_t(reply[1]) & 0x80))
            reply[2] = char(uint8_t(reply[2]) + 1);
        else
            reply.chop(1);
        break;
    case FaultKind::WrongData:
        // Flips the lowest bit of the last byte.
        reply[reply.size() - 1] = char(uint8_t(reply[reply.size() - 1]) ^ 0x01);
        break;
    default:
        break;
    }
    reply = WithCrc(reply);
    if (fault.Kind == FaultKind::BadCrc) {
        reply[reply.size() - 2] = char(~uint8_t(reply[reply.size() - 2]));
        reply[reply.size() - 1] = char(~uint8_t(reply[reply.size() - 1]));
    }
    return reply;
}

std::optional<QByteArray> TestDevice::AsciiReply(const QByteArray& frame, Fault& fault) {
    // -2 matches no function or address, so only rules given -1 for both apply.
    fault = TakeFault(-2, -2); // only the faults for every request apply here
    std::function<std::optional<QByteArray>(const QByteArray&)> handler;
    {
        std::lock_guard lock(m_mutex);
        handler = m_asciiHandler;
    }
    // A handler's answer wins; nullopt from it falls through to the built-in frames.
    if (handler)
        if (auto answer = handler(frame)) return answer;
    if (!frame.startsWith('L') || !frame.endsWith('*')) return std::nullopt;
    qsizetype i = 1;
    while (i < frame.size() && frame[i] >= '0' && frame[i] <= '9') ++i;
    const QByteArray address = frame.mid(1, i - 1);
    const QByteArray body = frame.mid(i, frame.size() - i - 1);
    if (address != QByteArray::number(Address())) return std::nullopt;
    if (body == "??") return "L" + address + "?A*";
    std::lock_guard lock(m_mutex);
    // These two bodies, in this order, switch the device to Modbus, with no reply to either.
    if (body == "b#78810") {
        m_changeRequested = true;
    } else if (body == "bI" && m_changeRequested) {
        m_changeRequested = false;
        m_protocol = Protocol::Modbus;
        m_registers[kProtocolRegister] = kModbusValue;
    }
    return std::nullopt;
}

// Waits for the request to be whole on the wire or for the device's earlier sending to end, then
// for the next scripted answer time, and sends the reply as the fault says: queued late, in
// pieces, byte by byte, paced or in one write.
void TestDevice::Transmit(QByteArray reply, const Fault& fault, int requestSize) {
    bool pacing;
    bool noWireTime;
    {
        std::lock_guard lock(m_mutex);
        pacing = m_pacing;
        noWireTime = m_noWireTime;
    }
    const int32_t baud = LineBaudRate();
    // Pacing spaces bytes by the character time: 11 bits at 19200 give 572 µs.
    const std::chrono::microseconds perByte(pacing && baud > 0 ? 1000000LL * BitsPerCharacter() / baud : 0);
    // The request's own time on the wire, rounded up, paced or not: no answer begins before the
    // request is whole (unless the line has no wire time).
    const std::chrono::microseconds requestTime(
        baud > 0 && !noWireTime ? (1000000LL * BitsPerCharacter() * requestSize + baud - 1) / baud : 0);
    int answerMs = 0;
    {
        std::lock_guard lock(m_mutex);
        // The times cycle: with {0, 50}, answers alternate between no delay and 50 ms.
        if (!m_answerTimes.empty()) answerMs = m_answerTimes[m_nextAnswerTime++ % m_answerTimes.size()];
    }
    // From the program's write: the request's own time on the wire (or the end of what kept the
    // device busy), then the device's time.
    const auto start = std::max(m_frameWrittenAt + requestTime, m_busyUntil);
    const auto replyAt = start + std::chrono::milliseconds(answerMs);
    // While it waits the device is marked as holding back, so Settled counts it settled and
    // AnswerOverdue ignores its unread bytes; the answer is owed one character after until.
    const auto holdUntil = [&](std::chrono::steady_clock::time_point until) {
        {
            std::lock_guard lock(m_mutex);
            m_holdingBack = true;
            m_answerDue = until + perByte;
        }
        const bool waited = WaitUntilOrStop(until);
        {
            std::lock_guard lock(m_mutex);
            m_holdingBack = false;
        }
        return waited;
    };
    {
        std::lock_guard lock(m_mutex);
        m_answerDue = replyAt + perByte;
    }
    if (!WaitUntilOrStop(start)) return;
    if (answerMs > 0 && !holdUntil(replyAt)) return;
    // The reply is queued to go DelayMs after replyAt and Transmit returns, so the device reads
    // on; in LatestOnly mode with an answer waiting, the new reply takes its place.
    if (fault.Kind == FaultKind::Late && fault.WhileLate != Meanwhile::Wait) {
        // Held back while the device goes on reading.
        const auto due = replyAt + std::chrono::milliseconds(fault.DelayMs);
        std::lock_guard lock(m_mutex);
        if (!m_lateAnswers.empty() && m_meanwhile == Meanwhile::LatestOnly) {
            m_lateAnswers.back().Bytes = reply;
            m_lateAnswers.back().Frame = m_frameIndex;
        } else {
            m_lateAnswers.push_back({due, reply, m_frameIndex});
            std::stable_sort(m_lateAnswers.begin(), m_lateAnswers.end(),
                             [](const LateAnswer& a, const LateAnswer& b) { return a.Due < b.Due; });
        }
        m_meanwhile = fault.WhileLate;
        m_queueGapMs = fault.QueueGapMs;
        NoteLateDue();
        m_answerDue.reset();
        return;
    }
    // In Queue mode this reply goes behind the last waiting one, QueueGapMs after it.
    if (!m_lateAnswers.empty() && m_meanwhile == Meanwhile::Queue) {
        std::lock_guard lock(m_mutex);
        m_lateAnswers.push_back(
            {m_lateAnswers.back().Due + std::chrono::milliseconds(m_queueGapMs), reply, m_frameIndex});
        NoteLateDue();
        m_answerDue.reset();
        return;
    }
    // In LatestOnly mode the waiting answer is overwritten with this reply.
    if (!m_lateAnswers.empty() && m_meanwhile == Meanwhile::LatestOnly) {
        std::lock_guard lock(m_mutex);
        m_lateAnswers.back().Bytes = reply;
        m_lateAnswers.back().Frame = m_frameIndex;
        m_answerDue.reset();
        return;
    }
    const auto sendAt =
        fault.Kind == FaultKind::Late ? replyAt + std::chrono::milliseconds(fault.DelayMs) : replyAt;
    if (fault.Kind == FaultKind::Late && !holdUntil(sendAt)) return;
    // The line stays busy until the reply's last character, which is when the next request's
    // answer may start.
    m_busyUntil = sendAt + perByte * reply.size();
    if (fault.Kind == FaultKind::GarbageBefore) reply.prepend(fault.Garbage);

    const bool byteByByte = fault.Kind == FaultKind::ByteByByte;
    const bool gapped = fault.Kind == FaultKind::Gapped;
    if (fault.Kind == FaultKind::QueuedBehind) {
        // QueuedBehind sends the fault's bytes first, then the reply QueueGapMs later.
        if (!SendInPieces({fault.Garbage, reply}, std::chrono::milliseconds(fault.QueueGapMs), {}, false,
                          true))
            return;
    } else if (byteByByte || gapped || perByte.count() > 0) {
        const std::chrono::milliseconds gap(byteByByte || gapped ? fault.ByteGapMs : 0);
        std::vector<QByteArray> bytes;
        for (const char c : reply) bytes.push_back(QByteArray(1, c));
        // Byte-by-byte replies wait for the program's read to take each byte; gapped ones do not
        // hold the line while it reads.
        if (!SendInPieces(bytes, gap, perByte, byteByByte, !gapped)) return;
    } else {
        NoteReplyBegan(std::chrono::steady_clock::now());
        if (!WriteAll(reply)) return;
    }
    NoteReplyEnded();
    {
        std::lock_guard lock(m_mutex);
        ++m_replies;
    }
    m_changed.notify_all();
}

// Each piece waits its own wire time before it is written; pieces after the first also wait for
// the read to take the last one (with handOver), then the piece lag and the gap. The first write
// records when the reply began.
bool TestDevice::SendInPieces(const std::vector<QByteArray>& pieces, std::chrono::microseconds gap,
                              std::chrono::microseconds perByte, bool handOver, bool holdAlways,
                              std::optional<size_t> answered) {
    std::chrono::milliseconds lag;
    {
        std::lock_guard lock(m_mutex);
        lag = m_pieceLag;
        // With a 2 ms gap and 572 µs a byte, pieces come 2.572 ms apart.
        m_pieceSpacing = gap + perByte;
        m_holdAlways = holdAlways;
        m_nextPieceDue = std::chrono::steady_clock::now() + perByte;
    }
    bool sent = true;
    for (size_t i = 0; i < pieces.size() && sent; ++i) {
        if (i > 0) sent = (!handOver || WaitWhileTheReadTakes()) && WaitOrStop(lag) && WaitOrStop(gap);
        // A byte is there once its last bit has crossed the wire. The next is due a gap after
        // this one went out (taken before the write: a thread held up after it makes it overdue
        // sooner, never later).
        sent = sent && WaitOrStop(perByte * pieces[i].size());
        const auto writtenAt = std::chrono::steady_clock::now();
        if (i == 0) NoteReplyBegan(writtenAt, answered);
        sent = sent && WriteAll(pieces[i]);
        std::lock_guard lock(m_mutex);
        m_nextPieceDue = writtenAt + gap + perByte;
    }
    {
        std::lock_guard lock(m_mutex);
        // Cleared at the end, stopped or not, so MoreToCome stops reporting pieces.
        m_pieceSpacing.reset();
    }
    return sent;
}

bool TestDevice::ReplysReadRunning() const {
    // The read now running is the one this reply was given to.
    return m_programReading && m_readsBegun == m_replyRead;
}

// While the program's read of the reply runs, the device waits for it to take the last byte in;
// once that read has ended (or before it has begun) the line goes at its own pace.
bool TestDevice::WaitWhileTheReadTakes() const {
    // Checks every 200 µs while that read runs and bytes are left on the slave; true once they are
    // taken or the read has ended, false on a stop.
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (!ReplysReadRunning()) return true;
        }
        if (!Readable(m_slave)) return true;
        if (!WaitOrStop(std::chrono::microseconds(200))) return false;
    }
}
