#pragma once
// The shared fixture folder (PARVANE_FIXTURES_DIR): public sample files kept beside the checkout,
// never in it. A test that needs one of them starts with
//     REQUIRE_SHARED_FIXTURE(QStringLiteral("access/nwind.mdb"));
// Where the file is absent the test skips quietly and is named in a list printed at the end of
// the run; under CI (CI=true) its absence fails the test.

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

#define REQUIRE_SHARED_FIXTURE(relative)                                                                     \
    do {                                                                                                     \
        const QString wanted_ = (relative);                                                                  \
        if (!HaveSharedFixture(wanted_)) {                                                                   \
            if (UnderCi())                                                                                   \
                FAIL() << "shared fixture " << SharedFixture(wanted_).toStdString() << " not found";         \
            GTEST_SKIP();                                                                                    \
        }                                                                                                    \
    } while (false)
