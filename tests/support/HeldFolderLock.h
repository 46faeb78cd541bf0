#pragma once
// What another instance of the program holds while it works in a folder: a lock (flock) on the
// folder taken through an open of its own, as a second process takes it. The lock is let go when
// the object goes, or at the latest shortly before the running test's time is up, so that a
// program that waits for it ends the test with a failure (Released() then tells) instead of a hang.

#include "support/TestDeadline.h"

#include <QFile>
#include <QString>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <utility>

class HeldFolderLock {
public:
    explicit HeldFolderLock(const QString& folder)
        : m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        m_held = m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
        if (!m_held) return;
        const auto until = std::chrono::steady_clock::now() +
                           std::chrono::milliseconds(std::max(1, TestDeadline::MsLeft() - 20000));
        m_watchdog = std::thread([this, until] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_done.wait_until(lock, until, [this] { return m_ending; })) {
                m_released = true;
                ::close(std::exchange(m_fd, -1));
            }
        });
    }
    ~HeldFolderLock() {
        if (m_watchdog.joinable()) {
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_ending = true;
            }
            m_done.notify_all();
            m_watchdog.join();
        }
        if (m_fd >= 0) ::close(m_fd);
    }
    HeldFolderLock(const HeldFolderLock&) = delete;
    HeldFolderLock& operator=(const HeldFolderLock&) = delete;

    // Whether the lock was taken.
    bool Held() const { return m_held; }
    // Whether the lock had to be let go because the test's time was nearly up.
    bool Released() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_released;
    }

private:
    int m_fd = -1;
    bool m_held = false;
    bool m_released = false;
    bool m_ending = false;
    std::mutex m_mutex;
    std::condition_variable m_done;
    std::thread m_watchdog;
};
