/*
 * Tests how AppFolder maps the program's relative names onto a folder on disk, and how it seeds a
 * user folder from an installed one. Each test builds its folders in temporary directories. Join
 * and Resolve are expected to match each path component to an existing entry whatever its letter
 * case. Slashes treats a backslash as part of a name only inside the folder's own path. IsSafeName
 * and CheckSafeName refuse names that could reach outside the folder, and Seed fills in missing
 * files without following links.
 */
#include "platform/AppFolder.h"
#include "core/modErrorHandling.h"
#include "support/FileBytes.h"
#include "support/TempAppFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Both spellings must give the one file created below, so every component is looked up on disk
// rather than compared as text.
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
    // A trailing slash survives: the expected path ends in one too.
    EXPECT_EQ(AppFolder::Join(QStringLiteral("Log_Reports/")), app.File(QStringLiteral("Log_Reports/")));
}

// The folder's path holds "x\y" as a single directory name, so turning every backslash into a
// separator would point at a different folder.
TEST(AppFolder, ABackslashInTheFoldersOwnPathIsACharacterOfItsName) {
    TempAppFolder outer;
    const QString folder = outer.File(QStringLiteral("x\\y/App"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Device_Database/English")));
    // From here on, Join, Resolve and Slashes are measured against this folder; the last two cases
    // only share its text as a prefix or lie outside it, so their backslashes, including the one
    // in "x\y", become separators.
    AppFolder::SetPath(folder);
    const QString english = folder + QStringLiteral("/Device_Database/English");
    // The program's own relative names, and whole paths built from the folder's path with them.
    const std::pair<QString, QString> cases[] = {
        {AppFolder::Join(QStringLiteral("\\device_database\\ENGLISH")), english},
        {AppFolder::Resolve(folder + QStringLiteral("\\Device_Database\\english")), english},
        {AppFolder::Resolve(folder + QStringLiteral("/device_Database/English/")),
         english + QLatin1Char('/')},
        {AppFolder::Slashes(folder + QStringLiteral("\\Device_Database\\English")), english},
        {AppFolder::Slashes(folder), folder},
        // Outside the folder every backslash is a separator, as before.
        {AppFolder::Slashes(outer.File(QStringLiteral("a\\b"))), outer.File(QStringLiteral("a/b"))},
        {AppFolder::Slashes(folder + QStringLiteral("-other\\b")),
         outer.File(QStringLiteral("x/y/App-other/b"))},
    };
    // Compared as std::string so a failing case prints both paths as text.
    for (const auto& [got, expected] : cases) EXPECT_EQ(got.toStdString(), expected.toStdString());
}

// Any slash, backslash or ".." anywhere is refused, as are the empty name and absolute paths;
// "x..y" fails while "a.b" passes, so the test is on the pair of dots, not on a dot.
TEST(AppFolder, RefusesNamesThatLeaveTheFolder) {
    for (const char* bad : {"", "..", "a/b", "a\\b", "x..y", "../etc", "/abs"})
        EXPECT_FALSE(AppFolder::IsSafeName(QString::fromLatin1(bad))) << bad;
    for (const char* good : {"Dev100_r01", "AB100_V10", "name with blank", "a.b"})
        EXPECT_TRUE(AppFolder::IsSafeName(QString::fromLatin1(good))) << good;
    // CheckSafeName must throw; reaching FAIL() means it returned normally. The message has to
    // name both the role given and the refused value.
    try {
        AppFolder::CheckSafeName(QStringLiteral("../x"), QStringLiteral("driver name"));
        FAIL();
    } catch (const AppError& e) {
        EXPECT_TRUE(e.Description.contains(QStringLiteral("driver name")));
        EXPECT_TRUE(e.Description.contains(QStringLiteral("../x")));
    }
}

// Seed must copy only what the user folder lacks, and it must replace a link with a real file
// rather than write through it.
TEST(AppFolder, SeedingCopiesWhatIsMissingAndReplacesLinksWithoutWritingThroughThem) {
    QTemporaryDir installed, user, outside;
    WriteBytes(installed.filePath("Parvane-DB.sqlite"), "settings");
    WriteBytes(installed.filePath("Help Files/English/help.chm"), "help");
    WriteBytes(installed.filePath("Log_Reports/.keep"), "");
    const QString victim = outside.filePath("victim");
    WriteBytes(victim, "the user's own file");
    const QString missing = outside.filePath("not-there");
    ASSERT_TRUE(QFile::link(missing, user.filePath("Parvane-DB.sqlite")));
    QDir().mkpath(user.filePath("Help Files/English"));
    ASSERT_TRUE(QFile::link(victim, user.filePath("Help Files/English/help.chm")));
    // A real file already in place must survive as "kept" rather than be overwritten by the
    // installed copy.
    WriteBytes(user.filePath("Log_Reports/.keep"), "kept");

    AppFolder::Seed(installed.path(), user.path());
    EXPECT_EQ(ReadAll(user.filePath("Parvane-DB.sqlite")), "settings");
    EXPECT_EQ(ReadAll(user.filePath("Help Files/English/help.chm")), "help");
    EXPECT_FALSE(QFileInfo(user.filePath("Help Files/English/help.chm")).isSymLink());
    EXPECT_EQ(ReadAll(user.filePath("Log_Reports/.keep")), "kept");
    EXPECT_EQ(ReadAll(victim), "the user's own file");
    EXPECT_FALSE(QFileInfo::exists(missing));
}
