#pragma once
// A serial line on a virtual clock with a device model at its far end, installed in place of the
// machine's own system (SerialSystem): the program's port layer, exchanges and step check run on it
// unchanged, in one thread, with no pseudo-terminal and no real time. Time passes only when the
// program waits: a wait ends at once at the moment what it waits for happens (or its time is up).
//
// The line carries bytes at the wire's pace of the settings the program applied: a frame written
// is heard by the device once its last byte is off the wire, and the device's answers come in byte
// by byte at that pace, one transmission after another. An adapter that echoes hands each frame
// back as it goes out. Every frame on the line is recorded with its virtual time.

#include "platform/SerialSystem.h"
#include "support/DeviceModel.h"

#include <QByteArray>
#include <QString>
#include <map>
#include <optional>
#include <vector>

class SimulatedLine : public SerialSystem {
public:
    // The device at path; the clock begins at start.
    SimulatedLine(DeviceModel& device, QString path, Clock::time_point start);
    ~SimulatedLine() override;

    // Installs the line (and puts back the system before it when destroyed).
    void Install();

    Clock::time_point Now() override { return m_now; }
    void Sleep(Clock::duration time) override;
    int Wait(int fd, short events, int ms, short& revents, Clock::time_point& readyAt) override;
    int Open(const QString& path, int& err) override;
    int Close(int fd) override;
    ssize_t Read(int fd, uint8_t* buffer, size_t count) override;
    ssize_t Write(int fd, const uint8_t* buffer, size_t count) override;
    int BytesWaiting(int fd) override;
    bool Drain(int fd) override;
    bool Discard(int fd, bool input, bool output) override;
    std::optional<NodeIdentity> Node(int fd) override;
    bool Claim(int fd) override;
    void Release(int fd) override;
    bool ApplyLine(int fd, const LineSettings& line, int* systemError) override;

    // What went over the line, in order: the program's frames (ToDevice) and what came back.
    struct Frame {
        Clock::time_point At;
        bool ToDevice;
        QByteArray Bytes;
    };
    const std::vector<Frame>& Frames() const { return m_frames; }
    // Every frame with its virtual time in milliseconds from the start, one a line.
    QString Transcript() const;
    Clock::time_point Start() const { return m_start; }
    // Another sender or noise on the line from now on: a byte every millisecond, so that the line
    // never falls silent for the frame gap.
    void StartNoise();

private:
    bool Valid(int fd) const { return fd == kFd && m_open; }
    Clock::duration CharTime() const;
    void Arrive(Clock::time_point begin, const QByteArray& bytes, bool fromDevice);
    // Puts the noise due up to until on the line.
    void FillNoise(Clock::time_point until);

    static constexpr int kFd = 7000;
    DeviceModel& m_device;
    QString m_path;
    Clock::time_point m_start;
    Clock::time_point m_now;
    Clock::time_point m_outFree; // the program's transmitter is free from then
    // What the device has put or will put on the line: each transmission's span.
    std::vector<std::pair<Clock::time_point, Clock::time_point>> m_deviceBusy;
    std::multimap<Clock::time_point, uint8_t> m_incoming; // bytes coming in, by when each is there
    std::optional<Clock::time_point> m_noiseNext;         // the next noise byte, while there is noise
    std::vector<Frame> m_frames;
    int32_t m_baud = 19200;
    int m_bits = 10;
    bool m_open = false;
    bool m_installed = false;
    SerialSystem* m_before = nullptr;
};
