/*
 * Decides whether a test's shared file or machine feature is there. Outside CI, it records each
 * test that went without one in two lists kept in function-local statics, which
 * SkippedForSharedFixtures and SkippedForMachine give out. Under CI nothing is listed, because the
 * REQUIRE macros fail the test there instead.
 */
#include "support/SharedFixtures.h"

#include <QFile>

namespace {
QStringList& Skipped() {
    static QStringList skipped;
    return skipped;
}
QStringList& SkippedOnMachine() {
    static QStringList skipped;
    return skipped;
}
// The current test's name, with what it wanted.
QString SkipEntry(const QString& wanted) {
    // Outside a running test there is no current test info, and the entry is named "?".
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString name =
        test ? QString::fromUtf8(test->test_suite_name()) + QLatin1Char('.') + QString::fromUtf8(test->name())
             : QStringLiteral("?");
    return name + QStringLiteral(" (") + wanted + QLatin1Char(')');
}
} // namespace

QString SharedFixture(const QString& relative) {
    return QStringLiteral(PARVANE_FIXTURES_DIR "/") + relative;
}

bool HaveSharedFixture(const QString& relative) {
    const QString path = SharedFixture(relative);
    if (QFile::exists(path)) return true;
    if (UnderCi()) return false;
    Skipped().append(SkipEntry(relative));
    return false;
}

const QStringList& SkippedForSharedFixtures() {
    return Skipped();
}

bool HaveOnMachine(bool present, const QString& what) {
    if (present) return true;
    if (!UnderCi()) SkippedOnMachine().append(SkipEntry(what));
    return false;
}

const QStringList& SkippedForMachine() {
    return SkippedOnMachine();
}

bool UnderCi() {
    // Only the exact value true counts; 1 or TRUE do not.
    return qEnvironmentVariable("CI") == QLatin1String("true");
}
