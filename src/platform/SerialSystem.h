#pragma once
// What the serial port layer and the exchanges above it ask of the system beneath them: the clock,
// the waits, and the calls on a terminal handle (open, read, write, the bytes waiting, drain, flush,
// close). The program runs on the machine's own (its steady clock, POSIX termios and poll(), with
// window events running during every wait on the application's main thread). A test may install a
// line of its own in its place (a simulated device on a clock of its own): every exchange, the
// step check, the frame gap and the port layer then run on it unchanged.
//
// One is installed at a time, for the whole process; it is used from the thread that runs the
// exchanges.

#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>
#include <sys/types.h>

struct LineSettings;
struct NodeIdentity;

class SerialSystem {
public:
    using Clock = std::chrono::steady_clock;
    virtual ~SerialSystem() = default;

    // The time now on the line's clock.
    virtual Clock::time_point Now() = 0;
    // Lets the time pass in the calling thread (window events run meanwhile on the main thread).
    virtual void Sleep(Clock::duration time) = 0;
    // Waits up to ms milliseconds (-1 without limit, 0 a look) for events (POLLIN or POLLOUT) at
    // the handle, as poll() does: its result, what it saw in revents, and in readyAt the moment the
    // handle became ready (or the start of the wait that found it ready).
    virtual int Wait(int fd, short events, int ms, short& revents, Clock::time_point& readyAt) = 0;

    // Opens a terminal device for reading and writing without waiting: the handle, or -1 with err
    // set (ENOTTY for something that is no terminal).
    virtual int Open(const QString& path, int& err) = 0;
    virtual int Close(int fd) = 0;
    // As read() and write() on a handle that never blocks: -1 with errno (EAGAIN when nothing can
    // be done now).
    virtual ssize_t Read(int fd, uint8_t* buffer, size_t count) = 0;
    virtual ssize_t Write(int fd, const uint8_t* buffer, size_t count) = 0;
    // Bytes received at the handle and not yet read.
    virtual int BytesWaiting(int fd) = 0;
    // Waits until everything written has left; false with errno on a failure.
    virtual bool Drain(int fd) = 0;
    // Drops what was received and not read (input), what was written and has not left (output).
    virtual bool Discard(int fd, bool input, bool output) = 0;
    // The node of an open handle; nothing when it cannot be told.
    virtual std::optional<NodeIdentity> Node(int fd) = 0;
    // Takes exclusive hold of the handle's port (false when another opener holds it), and gives
    // shared access back before a close.
    virtual bool Claim(int fd) = 0;
    virtual void Release(int fd) = 0;
    // Applies line settings to the handle (raw 8-bit line, no flow control); false with *systemError.
    virtual bool ApplyLine(int fd, const LineSettings& line, int* systemError) = 0;
};

// The installed system: the machine's own unless a test installed another.
SerialSystem& CurrentSerialSystem();
// The machine's own, whatever is installed: for handles that other code opened on the machine (the
// event-driven serial control's).
SerialSystem& MachineSerialSystem();
// Installs a system (nullptr for the machine's own) and returns the one it replaces (nullptr when
// that was the machine's own). The caller keeps ownership.
SerialSystem* InstallSerialSystem(SerialSystem* system);

// The time now on the installed system's clock.
inline std::chrono::steady_clock::time_point LineNow() {
    return CurrentSerialSystem().Now();
}

// Milliseconds passed since a start, on the installed system's clock.
class LineTimer {
public:
    LineTimer() : m_start(LineNow()) {}
    void Restart() { m_start = LineNow(); }
    int64_t Elapsed() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(LineNow() - m_start).count();
    }

private:
    std::chrono::steady_clock::time_point m_start;
};
