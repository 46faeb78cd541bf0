#include "support/SharedFixtures.h"

#include <QFile>

namespace {
QStringList& Skipped() {
    static QStringList skipped;
    return skipped;
}
} // namespace

QString SharedFixture(const QString& relative) {
    return QStringLiteral(PARVANE_FIXTURES_DIR "/") + relative;
}

bool HaveSharedFixture(const QString& relative) {
    const QString path = SharedFixture(relative);
    if (QFile::exists(path)) return true;
    if (UnderCi()) return false;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString name =
        test ? QString::fromUtf8(test->test_suite_name()) + QLatin1Char('.') + QString::fromUtf8(test->name())
             : QStringLiteral("?");
    Skipped().append(name + QStringLiteral(" (") + relative + QLatin1Char(')'));
    return false;
}

const QStringList& SkippedForSharedFixtures() {
    return Skipped();
}

bool UnderCi() {
    return qEnvironmentVariable("CI") == QLatin1String("true");
}
