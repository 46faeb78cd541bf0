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

Mounts RunWithOwnMounts(QString* why) {
    if (qEnvironmentVariableIsSet("PARVANE_OWN_MOUNTS")) return Mounts::Own;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name());
    const QList<QStringList> ways{{"--user", "--map-root-user", "--mount"}, {"--mount"}};
    for (const QStringList& options : ways) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PARVANE_OWN_MOUNTS", "1");
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start("unshare", options + QStringList{"--", QCoreApplication::applicationFilePath(), filter});
        if (!child.waitForStarted(TestDeadline::MsLeft())) {
            *why += QStringLiteral("unshare cannot be started: ") + child.errorString() + QLatin1Char('\n');
            continue;
        }
        if (!child.waitForFinished(240000)) {
            child.kill();
            child.waitForFinished();
            ADD_FAILURE() << "the test in its own mount namespace did not end";
            return Mounts::ChildRan;
        }
        const QString output = QString::fromLocal8Bit(child.readAll());
        if (output.contains("[  PASSED  ] 1 test")) return Mounts::ChildRan;
        if (output.contains("[  FAILED  ]")) {
            ADD_FAILURE() << output.toStdString();
            return Mounts::ChildRan;
        }
        *why += output;
    }
    return Mounts::Unavailable;
}

ScopedMount ScopedMount::Tmpfs(const QString& folder) {
    ScopedMount m;
    QDir().mkpath(folder);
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
    if (!m_folder.isEmpty()) umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}
