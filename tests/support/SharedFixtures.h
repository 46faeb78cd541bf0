#pragma once
// The shared fixture folder (PARVANE_FIXTURES_DIR): public sample files kept beside the checkout,
// never in it. A test that needs one of them starts with
//     REQUIRE_SHARED_FIXTURE(QStringLiteral("access/nwind.mdb"));
// Where the file is absent the test skips quietly and is named in a list printed at the end of
// the run; under CI (CI=true) its absence fails the test.
//
// A test that needs something of the machine that a fresh one may lack (a locale that
// scripts/setup.sh makes) starts alike with
//     REQUIRE_ON_MACHINE(std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr, "the locale de_DE.UTF-8");
// and is listed at the end of the run among the skipped, or fails under CI.

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

// The path of a file of the shared folder ("access/nwind.mdb").
QString SharedFixture(const QString& relative);

// False when the file is absent; outside CI the current test is then listed as skipped for it.
bool HaveSharedFixture(const QString& relative);
bool UnderCi();

// The tests skipped so far for want of a shared file, each with the file it wanted.
const QStringList& SkippedForSharedFixtures();

// Gives `present`; when false, outside CI the current test is listed as skipped for want of `what`.
bool HaveOnMachine(bool present, const QString& what);

// The tests skipped so far for want of something of the machine, each with what it wanted.
const QStringList& SkippedForMachine();

#define REQUIRE_SHARED_FIXTURE(relative)                                                                     \
    do {                                                                                                     \
        const QString wanted_ = (relative);                                                                  \
        if (!HaveSharedFixture(wanted_)) {                                                                   \
            if (UnderCi())                                                                                   \
                FAIL() << "shared fixture " << SharedFixture(wanted_).toStdString() << " not found";         \
            GTEST_SKIP();                                                                                    \
        }                                                                                                    \
    } while (false)

#define REQUIRE_ON_MACHINE(present, what)                                                                    \
    do {                                                                                                     \
        const QString wanted_ = QStringLiteral(what);                                                        \
        if (!HaveOnMachine((present), wanted_)) {                                                            \
            if (UnderCi()) FAIL() << wanted_.toStdString() << " is missing on this machine";                 \
            GTEST_SKIP();                                                                                    \
        }                                                                                                    \
    } while (false)
