#pragma once
// Tests that mount file systems run in a child process with a mount namespace of its own
// (`unshare`, with a user namespace where that is allowed), so that no mount outlives the test or
// shows outside it, even when the test fails. Such a test starts with
//     REQUIRE_OWN_MOUNTS();
// Its body then runs in the child; the test that started the child takes the child's result and
// ends there: a child that fails, crashes or does not end fails the test with how it ended and its
// output, and one whose test skipped skips it with that output. Only where no such namespace can be
// made (unshare refuses even a program that does nothing) is the test listed at the end of the run
// among those the machine cannot run, or fails under CI.

#include "support/SharedFixtures.h"

#include <QString>

enum class Mounts { Own, ChildRan, ChildSkipped, Unavailable };

// Own: this is the child, the body goes on. ChildRan: a child was started for the test (a failure,
// a crash or a hang there fails this test). ChildSkipped: the child's test skipped (`why` holds its
// output). Unavailable: no namespace could be made (`why` tells what was tried).
Mounts RunWithOwnMounts(QString* why);

#define REQUIRE_OWN_MOUNTS()                                                                                 \
    do {                                                                                                     \
        QString why_;                                                                                        \
        const Mounts where_ = RunWithOwnMounts(&why_);                                                       \
        if (where_ == Mounts::ChildRan) return;                                                              \
        if (where_ == Mounts::ChildSkipped) GTEST_SKIP() << why_.toStdString();                              \
        if (where_ == Mounts::Unavailable) {                                                                 \
            if (UnderCi())                                                                                   \
                FAIL() << "no mount namespace of its own can be made here:\n" << why_.toStdString();         \
            REQUIRE_ON_MACHINE(false, "a mount namespace of its own (unshare: root, or user namespaces)");   \
        }                                                                                                    \
    } while (false)

// A file system in memory (tmpfs) mounted over `folder` (made when missing), or `source` bound
// over it; unmounted when the object goes. Mounted() tells whether it took; Why() why not.
class ScopedMount {
public:
    static ScopedMount Tmpfs(const QString& folder);
    static ScopedMount Bind(const QString& source, const QString& folder);
    ~ScopedMount();
    ScopedMount(ScopedMount&& other) noexcept : m_folder(other.m_folder), m_why(other.m_why) {
        other.m_folder.clear();
    }
    ScopedMount(const ScopedMount&) = delete;
    ScopedMount& operator=(const ScopedMount&) = delete;
    ScopedMount& operator=(ScopedMount&&) = delete;

    bool Mounted() const { return !m_folder.isEmpty(); }
    QString Why() const { return m_why; }

private:
    ScopedMount() = default;
    QString m_folder; // mounted over; empty when nothing is
    QString m_why;
};
