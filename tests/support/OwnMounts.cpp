/*
 * Reruns the current test in a child process under unshare, with a mount namespace of its own, and
 * gives scoped tmpfs and bind mounts for use there. RunWithOwnMounts first tries a user namespace
 * with a mount namespace, then a mount namespace alone. Each way is probed by running `true` in
 * it, and the first that works runs this test binary, filtered to the one test, with
 * PARVANE_OWN_MOUNTS set. The child's exit and output decide whether this test passes, skips or
 * fails. ScopedMount keeps the folder only when mount succeeds, so its destructor unmounts only
 * what took.
 */
#include "support/OwnMounts.h"
#include "support/TestDeadline.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/mount.h>

namespace {

// How a process ended, for a report.
QString Ending(const QProcess& process) {
    // A process that a signal ended gives the signal's number as its code.
    if (process.exitStatus() == QProcess::CrashExit)
        return QStringLiteral("crashed (signal %1)").arg(process.exitCode());
    return QStringLiteral("ended with exit status %1").arg(process.exitCode());
}

} // namespace

Mounts RunWithOwnMounts(QString* why) {
    // Only the child started below has this set, so the child goes on with the body instead of
    // starting a child of its own.
    if (qEnvironmentVariableIsSet("PARVANE_OWN_MOUNTS")) return Mounts::Own;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name());
    // --map-root-user makes the caller root inside the new user namespace, so the first way can
    // mount without real root.
    const QList<QStringList> ways{{"--user", "--map-root-user", "--mount"}, {"--mount"}};
    for (const QStringList& options : ways) {
        const QString way = QStringLiteral("unshare ") + options.join(QLatin1Char(' '));
        // Whether this way makes a namespace at all: a program that does nothing, run in one. Only
        // a namespace that cannot be made counts as missing.
        QProcess probe;
        probe.setProcessChannelMode(QProcess::MergedChannels);
        probe.start("unshare", options + QStringList{"--", "true"});
        if (!probe.waitForStarted(TestDeadline::MsLeft())) {
            *why += way + QStringLiteral(": cannot be started: ") + probe.errorString() + QLatin1Char('\n');
            continue;
        }
        // A probe that hangs past the deadline is killed and reaped. Being ended by a signal, it
        // then fails the check below, and the next way is tried.
        if (!probe.waitForFinished(TestDeadline::MsLeft())) {
            probe.kill();
            probe.waitForFinished();
        }
        if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0) {
            *why += way + QStringLiteral(" ") + Ending(probe) + QStringLiteral(": ") +
                    QString::fromLocal8Bit(probe.readAll()) + QLatin1Char('\n');
            continue;
        }

        // The namespace can be made: whatever becomes of the test in it is the test's result.
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PARVANE_OWN_MOUNTS", "1");
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start("unshare", options + QStringList{"--", QCoreApplication::applicationFilePath(), filter});
        if (!child.waitForStarted(TestDeadline::MsLeft())) {
            ADD_FAILURE() << "the test in its own mount namespace (" << way.toStdString()
                          << ") did not start: " << child.errorString().toStdString();
            // Once a namespace could be made, a failure is the test's own result and not a missing
            // namespace. So ChildRan is returned, and no other way is tried.
            return Mounts::ChildRan;
        }
        if (!child.waitForFinished(TestDeadline::MsLeft())) {
            child.kill();
            child.waitForFinished();
            ADD_FAILURE() << "the test in its own mount namespace (" << way.toStdString()
                          << ") did not end; its output:\n"
                          << QString::fromLocal8Bit(child.readAll()).toStdString();
            return Mounts::ChildRan;
        }
        const QString output = QString::fromLocal8Bit(child.readAll());
        const bool ended = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
        // The child's exit status is 0 both when the test passes and when it skips. Only gtest's
        // summary line for the single filtered test tells the two apart.
        if (ended && output.contains("[  PASSED  ] 1 test")) return Mounts::ChildRan;
        if (ended && output.contains("[  SKIPPED ] 1 test")) {
            *why = output;
            return Mounts::ChildSkipped;
        }
        ADD_FAILURE() << "the test in its own mount namespace (" << way.toStdString() << ") "
                      << Ending(child).toStdString() << "; its output:\n"
                      << output.toStdString();
        return Mounts::ChildRan;
    }
    return Mounts::Unavailable;
}
ScopedMount ScopedMount::Tmpfs(const QString& folder) {
    ScopedMount m;
    QDir().mkpath(folder);
    // The tmpfs is limited to 1 MiB and allows no setuid or device files.
    if (mount("parvane-test", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
              "size=1m") == 0)
        m.m_folder = folder;
    else
        m.m_why = QString::fromLocal8Bit(strerror(errno));
    return m;
}

ScopedMount ScopedMount::Bind(const QString& source, const QString& folder) {
    ScopedMount m;
    QDir().mkpath(folder);
    if (mount(QFile::encodeName(source).constData(), QFile::encodeName(folder).constData(), nullptr, MS_BIND,
              nullptr) == 0)
        m.m_folder = folder;
    else
        m.m_why = QString::fromLocal8Bit(strerror(errno));
    return m;
}

ScopedMount::~ScopedMount() {
    // MNT_DETACH unmounts lazily, so a folder that is still in use does not keep the mount in
    // place.
    if (!m_folder.isEmpty()) umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}
