#pragma once
// What the timing of a run allowed, from what the test device saw: when the program wrote each
// frame, when each reply went out, when the program's reads ended. A stray answer (one the device
// sends for an earlier request) spoils an exchange only when it comes while the program reads that
// exchange's replies; on a busy machine the program may run late enough for a stray meant to come
// between two exchanges to come inside one. A test asserts what depends on that only when the run
// shows the stray kept clear, and says so when it did not. A sweep in which no case could make
// such a check fails (run as one process): the check is never left out for good.

#include "support/TestDevice.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

namespace ReplyTiming {

using Clock = std::chrono::steady_clock;

// The reply the device sent for a frame (its index in Frames), if it has gone out.
inline std::optional<TestDevice::ReplyOut> ReplyTo(const TestDevice& device, size_t frame) {
    for (const TestDevice::ReplyOut& out : device.RepliesOut())
        if (out.Frame == frame) return out;
    return std::nullopt;
}

// The n-th end (1: the first) of a program read after a time, if there was one.
inline std::optional<Clock::time_point> ReadEndAfter(const TestDevice& device, Clock::time_point after,
                                                     int n = 1) {
    for (const Clock::time_point end : device.ReadEnds())
        if (end > after && --n == 0) return end;
    return std::nullopt;
}

// The stray answer went out wholly before from, or began after to (or has not gone out).
inline bool KeptClear(const std::optional<TestDevice::ReplyOut>& stray, Clock::time_point from,
                      Clock::time_point to) {
    return !stray || stray->Ended < from || stray->Began > to;
}

// How late the machine ran while it lives: a thread that sleeps a millisecond at a time and
// records how much longer than that its longest sleep lasted (a thread of this process held up).
class LatenessProbe {
public:
    LatenessProbe()
        : m_thread([this] {
              while (!m_stop) {
                  const Clock::time_point before = Clock::now();
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
                  const auto late = Clock::now() - before - std::chrono::milliseconds(1);
                  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(late).count();
                  if (ms > m_worstMs) m_worstMs = ms;
              }
          }) {}
    ~LatenessProbe() {
        m_stop = true;
        m_thread.join();
    }
    LatenessProbe(const LatenessProbe&) = delete;
    LatenessProbe& operator=(const LatenessProbe&) = delete;
    std::chrono::milliseconds Worst() const { return std::chrono::milliseconds(m_worstMs.load()); }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<int64_t> m_worstMs{0};
    std::thread m_thread;
};

// The cases of one sweep run in this process, and those whose timing allowed the check.
class SweepChecks {
public:
    // Counts a case; says so when its timing did not allow the check.
    void Count(bool allowed, const std::string& what) {
        ++m_ran;
        if (allowed)
            ++m_checked;
        else
            std::cout << "note: " << ::testing::UnitTest::GetInstance()->current_test_info()->name()
                      << ": not checked, the machine ran late: " << what << std::endl;
    }
    // Fails the sweep when it ran cases and none of them made the check (TearDownTestSuite). A
    // process that ran one case alone (ctest runs each case so) is no sweep: its note says it.
    void Verdict(const char* check) {
        if (m_ran > 1 && m_checked == 0)
            ADD_FAILURE() << "no case of the sweep (" << m_ran << " run) could check " << check
                          << ": the machine ran late in every one";
        else if (m_checked < m_ran)
            std::cout << "note: " << m_checked << " of " << m_ran << " cases checked " << check << std::endl;
        m_ran = m_checked = 0;
    }

private:
    int m_ran = 0;
    int m_checked = 0;
};

} // namespace ReplyTiming
