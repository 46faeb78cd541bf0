#include "platform/AppFolder.h"
#include "core/modErrorHandling.h"
#include "support/TempAppFolder.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(AppFolder, ResolvesExactAndOtherCaseComponents) {
    TempAppFolder app;
    QDir(app.Path()).mkpath(QStringLiteral("Device_Database/English/__Dev100_r01_Database"));
    QFile f(app.File(QStringLiteral("Device_Database/English/__Dev100_r01_Database/Dev100_Driver.sqlite")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    const QString expected =
        app.File(QStringLiteral("Device_Database/English/__Dev100_r01_Database/Dev100_Driver.sqlite"));
    EXPECT_EQ(AppFolder::Join(
                  QStringLiteral("\\Device_Database\\English\\__Dev100_r01_Database\\Dev100_Driver.sqlite")),
              expected);
    EXPECT_EQ(AppFolder::Join(
                  QStringLiteral("\\device_database\\ENGLISH\\__dev100_R01_database\\dev100_driver.SQLITE")),
              expected);
    // A component that matches nothing stays as written; the rest still resolves.
    EXPECT_EQ(AppFolder::Join(QStringLiteral("device_Database/English/missing/x.txt")),
              app.File(QStringLiteral("Device_Database/English/missing/x.txt")));
    EXPECT_EQ(AppFolder::Join(QStringLiteral("Log_Reports/")), app.File(QStringLiteral("Log_Reports/")));
}

TEST(AppFolder, RefusesNamesThatLeaveTheFolder) {
    for (const char* bad : {"", "..", "a/b", "a\\b", "x..y", "../etc", "/abs"})
        EXPECT_FALSE(AppFolder::IsSafeName(QString::fromLatin1(bad))) << bad;
    for (const char* good : {"Dev100_r01", "AB100_V10", "name with blank", "a.b"})
        EXPECT_TRUE(AppFolder::IsSafeName(QString::fromLatin1(good))) << good;
    try {
        AppFolder::CheckSafeName(QStringLiteral("../x"), QStringLiteral("driver name"));
        FAIL();
    } catch (const AppError& e) {
        EXPECT_TRUE(e.Description.contains(QStringLiteral("driver name")));
        EXPECT_TRUE(e.Description.contains(QStringLiteral("../x")));
    }
}
