// The one rule that tells a driver folder and its driver name, and the split of the name that
// the driver list shows.
#include "app/modDriverFolders.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(DriverFolders, TakeTheNameFromTheFolderNameOnly) {
    struct Case {
        const char* folder;
        const char* name; // nullptr: no driver folder
    };
    const Case cases[] = {
        {"__AB100_V10_Database", "AB100_V10"},
        {"__DX5_V10_Database", "DX5_V10"},             // a name starting with D is fine
        {"__ABCDEF_DX_V10_Database", "ABCDEF_DX_V10"}, // so is "_D" inside the name
        {"__AB100_V10_DATABASE", "AB100_V10"},         // the ending in any case
        {"__A_B_C_Database", "A_B_C"},
        {"__ABCD_Database", nullptr},    // four characters are too few
        {"AB100_V10_Database", nullptr}, // no leading "__"
        {"__AB100_V10_Data", nullptr},
        {"Old", nullptr},
        {"__AB.100_V10_Database", nullptr}, // a table name cannot hold '.'
        {"__AB[1]_V10_Database", nullptr},
        {"__AB100_V10_Database_Database", "AB100_V10_Database"},
    };
    for (const Case& c : cases) {
        const auto name = DriverFolders::DriverNameOf(QString::fromLatin1(c.folder));
        if (c.name) {
            ASSERT_TRUE(name.has_value()) << c.folder;
            EXPECT_EQ(*name, QString::fromLatin1(c.name)) << c.folder;
        } else {
            EXPECT_FALSE(name.has_value()) << c.folder;
        }
    }
    EXPECT_EQ(DriverFolders::DeviceNameOf("AB100_V10"), "AB100");
    EXPECT_EQ(DriverFolders::FolderNameOf("AB100_V10"), "__AB100_V10_Database");
}

TEST(DriverFolders, SplitAtTheLastUnderscoreBeforeTheLastCharacter) {
    using P = std::pair<QString, QString>;
    EXPECT_EQ(DriverFolders::SplitDriverName("AB100_V10"), P("AB100", "V10"));
    EXPECT_EQ(DriverFolders::SplitDriverName("A_B_C"), P("A_B", "C"));
    EXPECT_EQ(DriverFolders::SplitDriverName("ABCDE_"), P("ABCDE_", ""));
    EXPECT_EQ(DriverFolders::SplitDriverName("AB_CD_"), P("AB", "CD_"));
    EXPECT_EQ(DriverFolders::SplitDriverName("ABCDEF"), P("ABCDEF", ""));
}

TEST(DriverFolders, ListSubFoldersInNameOrderIgnoringCase) {
    QTemporaryDir dir;
    for (const char* d : {"b", "A", "c", "B2", "a1"}) QDir(dir.path()).mkdir(QLatin1String(d));
    QStringList names;
    for (const QString& p : DriverFolders::SubFolders(dir.path())) names << QDir(p).dirName();
    EXPECT_EQ(names, (QStringList{"A", "a1", "b", "B2", "c"}));
    EXPECT_TRUE(DriverFolders::SubFolders(dir.path() + "/missing").isEmpty());
    EXPECT_TRUE(DriverFolders::SubFolders(QString()).isEmpty());
}
