#pragma once
// A line that is never silent: from the device's end, bytes go onto the line at a steady pace (a
// device left sending, a second master, noise on an RS-485 line without bias resistors), from a
// thread of their own, through the test device (so a device that keeps the frame gap counts them
// as its line's last bytes). The line carries them from construction for as long as given, or
// until Stop.
//
// A busy machine may hold the thread up and open a silence the line was not meant to have. So the
// port layer's gap hold is installed for the line's device while the object lives: a write's wait
// for the frame gap goes on where the bytes were due by its look and not yet sent, or were being
// sent then. A silence the program only thinks it sees (bytes on the line that it cannot see) is
// not held.

#include "platform/SerialDevice.h"
#include "support/TestDevice.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class NoisyLine {
public:
    using Clock = std::chrono::steady_clock;

    // bytesEach bytes every period, for as long as lasting (from now).
    NoisyLine(TestDevice& device, std::chrono::microseconds every, int bytesEach = 1,
              std::chrono::milliseconds lasting = std::chrono::seconds(8))
        : m_state(std::make_shared<State>()) {
        m_state->End = Clock::now() + lasting;
        const QString path = device.SlavePath();
        const std::shared_ptr<State> state = m_state;
        m_previousHold = SetGapHold([state, path](const QString& devicePath, Clock::time_point lookedAt) {
            if (devicePath != path) return false;
            std::lock_guard lock(state->Mutex);
            return state->Sending || state->LastSent >= lookedAt ||
                   (!state->Finished && state->NextDue <= lookedAt);
        });
        m_thread = std::thread([state, &device, every, bytesEach] {
            QByteArray burst;
            for (int i = 0; i < bytesEach; ++i) burst.append(char(i % 2 ? 0x55 : 0xFF));
            std::unique_lock lock(state->Mutex);
            for (;;) {
                const Clock::time_point now = Clock::now();
                if (state->Stopped || now >= state->End) break;
                state->Sending = true;
                lock.unlock();
                device.Send(burst);
                lock.lock();
                state->Sending = false;
                state->LastSent = Clock::now();
                state->NextDue = now + every;
                if (!state->FirstSent) {
                    state->FirstSent = true;
                    state->Changed.notify_all();
                }
                state->Changed.wait_until(lock, std::min(state->NextDue, state->End),
                                          [&] { return state->Stopped; });
            }
            state->Stopped = true;
            state->Finished = true;
            state->Ended = Clock::now();
            state->Changed.notify_all();
        });
        std::unique_lock lock(m_state->Mutex);
        m_state->Changed.wait(lock, [&] { return m_state->FirstSent || m_state->Stopped; });
    }
    ~NoisyLine() {
        Stop();
        SetGapHold(m_previousHold);
    }
    NoisyLine(const NoisyLine&) = delete;
    NoisyLine& operator=(const NoisyLine&) = delete;

    // Ends the noise; the line is silent once this returns.
    void Stop() {
        {
            std::lock_guard lock(m_state->Mutex);
            m_state->Stopped = true;
            m_state->Changed.notify_all();
        }
        if (m_thread.joinable()) m_thread.join();
    }
    // Waits until the noise has ended (its time over, or Stop) and says when it did: the last bytes
    // were on the line before then.
    Clock::time_point Ended() const {
        std::unique_lock lock(m_state->Mutex);
        m_state->Changed.wait(lock, [&] { return m_state->Finished; });
        return m_state->Ended;
    }

private:
    struct State {
        std::mutex Mutex;
        std::condition_variable Changed;
        Clock::time_point End;
        Clock::time_point NextDue;  // the next bytes are meant to be on the line by then
        Clock::time_point LastSent; // when the last bytes were all on the line
        bool Sending = false;
        Clock::time_point Ended;
        bool Stopped = false;
        bool FirstSent = false;
        bool Finished = false; // the thread has put its last bytes on the line
    };
    std::shared_ptr<State> m_state;
    GapHold m_previousHold;
    std::thread m_thread;
};
