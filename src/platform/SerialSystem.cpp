#include "platform/SerialSystem.h"

#include "platform/SerialDevice.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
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

using Clock = std::chrono::steady_clock;

struct BaudCode {
    int32_t rate;
    speed_t code;
};
constexpr BaudCode kBaudCodes[] = {
    {50, B50},         {75, B75},         {110, B110},        {134, B134},       {150, B150},
    {200, B200},       {300, B300},       {600, B600},        {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},      {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400},  {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000}};

// Milliseconds left until deadline, rounded up (never negative): a wait never ends before its time.
int MillisecondsLeft(Clock::time_point deadline) {
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
    return us > 0 ? int((us + 999) / 1000) : 0;
}

// One poll() of one descriptor: its result, and what it saw in revents.
int PollOnce(int fd, short events, int ms, short& revents) {
    pollfd p{fd, events, 0};
    const int r = ::poll(&p, 1, ms);
    revents = p.revents;
    return r;
}

// A Unix 98 pseudo-terminal's slave end (device majors 136 to 143).
bool IsPseudoTerminal(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) >= 136 &&
           major(st.st_rdev) <= 143;
}

// The machine's own: its steady clock, termios and poll().
class MachineSystem final : public SerialSystem {
public:
    Clock::time_point Now() override { return Clock::now(); }

    // On the application's main thread window events run meanwhile, as in Wait: the thread sleeps
    // in an event loop that a precise timer quits (the time rounded up to the millisecond).
    // Elsewhere it sleeps.
    void Sleep(Clock::duration time) override {
        const QCoreApplication* app = QCoreApplication::instance();
        if (!app || QThread::currentThread() != app->thread()) {
            std::this_thread::sleep_for(time);
            return;
        }
        const Clock::time_point end = Clock::now() + time;
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(std::max(MillisecondsLeft(end), 1));
        // The application is quitting, and no event loop runs any more: the rest asleep.
        if (loop.exec() < 0) std::this_thread::sleep_until(end);
    }

    // On the application's main thread window events, timers and the rest of the event loop run
    // meanwhile: the thread sleeps in an event loop that a notifier on the descriptor or a precise
    // timer at the wait's end quits, and one poll() without waiting then says what came, so the
    // caller sees what a plain poll() would have given. Elsewhere (another thread, a program
    // without an application object) the thread sleeps in poll() itself. readyAt is the moment the
    // notifier fired, in whichever event loop of the thread ran then (a window's own, run by a
    // handler inside this wait, included), else when a poll() saw it.
    int Wait(int fd, short events, int ms, short& revents, Clock::time_point& readyAt) override {
        revents = 0;
        const QCoreApplication* app = QCoreApplication::instance();
        if (ms == 0 || !app || QThread::currentThread() != app->thread()) {
            const int r = PollOnce(fd, events, ms, revents);
            readyAt = Clock::now();
            return r;
        }
        readyAt = Clock::now();
        int r = PollOnce(fd, events, 0, revents);
        if (r != 0) return r; // ready now, or a failure: nothing to wait for
        const bool limited = ms > 0;
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(ms, 0));
        const auto left = [&] { return MillisecondsLeft(deadline); };
        QEventLoop loop;
        QSocketNotifier notifier(fd, events & POLLOUT ? QSocketNotifier::Write : QSocketNotifier::Read);
        // The first firing is the moment the bytes came. The notifier then rests: while a handler's
        // own event loop holds the thread it would fire again and again for bytes not yet read.
        std::optional<Clock::time_point> fired;
        QObject::connect(&notifier, &QSocketNotifier::activated, &loop, [&] {
            if (!fired) fired = Clock::now();
            notifier.setEnabled(false);
            loop.quit();
        });
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        const auto ready = [&](int result) {
            readyAt = fired.value_or(Clock::now());
            return result;
        };
        for (;;) {
            const int wait = limited ? left() : -1;
            if (wait == 0) return ready(PollOnce(fd, events, 0, revents));
            if (limited) timer.start(wait);
            fired.reset();
            notifier.setEnabled(true);
            // A handler that ran inside may have waited in turn: the time is checked again after it.
            if (loop.exec() < 0) {
                // The application is quitting, and no event loop runs any more: the rest in poll().
                return ready(PollOnce(fd, events, limited ? left() : -1, revents));
            }
            timer.stop();
            r = PollOnce(fd, events, 0, revents);
            if (r != 0) return ready(r);
        }
    }

    int Open(const QString& path, int& err) override {
        const int fd =
            ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            err = errno;
            return -1;
        }
        if (!::isatty(fd)) {
            ::close(fd);
            err = ENOTTY;
            return -1;
        }
        err = 0;
        return fd;
    }
    int Close(int fd) override { return ::close(fd); }
    ssize_t Read(int fd, uint8_t* buffer, size_t count) override { return ::read(fd, buffer, count); }
    ssize_t Write(int fd, const uint8_t* buffer, size_t count) override { return ::write(fd, buffer, count); }
    // Asking also moves what the other end of a pseudo-terminal has written into fd's input.
    int BytesWaiting(int fd) override {
        short revents = 0;
        PollOnce(fd, POLLIN, 0, revents);
        int waiting = 0;
        return ::ioctl(fd, FIONREAD, &waiting) == 0 ? waiting : 0;
    }
    bool Drain(int fd) override { return ::tcdrain(fd) == 0; }
    bool Discard(int fd, bool input, bool output) override {
        if (!input && !output) return true;
        return ::tcflush(fd, input && output ? TCIOFLUSH : input ? TCIFLUSH : TCOFLUSH) == 0;
    }
    std::optional<NodeIdentity> Node(int fd) override {
        struct stat st {};
        if (::fstat(fd, &st) != 0) return std::nullopt;
        return NodeIdentity{st.st_dev, st.st_ino, st.st_rdev,
                            int64_t(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec};
    }
    bool Claim(int fd) override {
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
        ::ioctl(fd, TIOCEXCL);
        return true;
    }
    void Release(int fd) override { ::ioctl(fd, TIOCNXCL); }

    bool ApplyLine(int fd, const LineSettings& line, int* systemError) override {
        auto fail = [&](int err) {
            if (systemError) *systemError = err;
            return false;
        };
        const auto code = std::find_if(std::begin(kBaudCodes), std::end(kBaudCodes),
                                       [&](const BaudCode& b) { return b.rate == line.BaudRate; });
        if (code == std::end(kBaudCodes) || line.DataBits < 5 || line.DataBits > 8) return fail(EINVAL);
        termios t{};
        if (::tcgetattr(fd, &t) != 0) return fail(errno);
        ::cfmakeraw(&t);
        t.c_iflag &= ~tcflag_t(INPCK | IXOFF | IXANY);
        t.c_cflag &= ~tcflag_t(CRTSCTS | CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
        t.c_cflag |= CLOCAL | CREAD;
        static constexpr tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
        t.c_cflag |= sizes[line.DataBits - 5];
        switch (line.Parity) {
        case 'E':
            t.c_cflag |= PARENB;
            break;
        case 'O':
            t.c_cflag |= PARENB | PARODD;
            break;
        case 'M':
            t.c_cflag |= PARENB | PARODD | CMSPAR;
            break;
        case 'S':
            t.c_cflag |= PARENB | CMSPAR;
            break;
        default:
            break;
        }
        if (line.StopBitsTimes10 > 10) t.c_cflag |= CSTOPB;
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        if (::cfsetispeed(&t, code->code) != 0 || ::cfsetospeed(&t, code->code) != 0) return fail(errno);
        if (::tcsetattr(fd, TCSANOW, &t) != 0) {
            // The C library refuses a character size or parity that the driver did not take. A
            // pseudo-terminal always runs 8 bits without parity: there the rest counts.
            const int err = errno;
            termios now{};
            const bool pty = err == EINVAL && IsPseudoTerminal(fd) && ::tcgetattr(fd, &now) == 0 &&
                             ::cfgetospeed(&now) == code->code;
            if (!pty) return fail(err);
        }
        return true;
    }
};

MachineSystem g_machine;
SerialSystem* g_installed = nullptr;

} // namespace

SerialSystem& MachineSerialSystem() {
    return g_machine;
}

SerialSystem& CurrentSerialSystem() {
    return g_installed ? *g_installed : g_machine;
}

SerialSystem* InstallSerialSystem(SerialSystem* system) {
    return std::exchange(g_installed, system == &g_machine ? nullptr : system);
}

bool SupportedBaudRate(int32_t rate) {
    return std::any_of(std::begin(kBaudCodes), std::end(kBaudCodes),
                       [&](const BaudCode& b) { return b.rate == rate; });
}
