#include "app/modDriverFolders.h"

#include <gtest/gtest.h>

using namespace DriverFolders;

TEST(DriverFolders, DriverNameFromTheFolderOwnName) {
    struct Case {
        const char* folder;
        const char* driver; // "" when the folder is no driver folder
    };
    for (const Case& c : {
             Case{"__AB100_V10_Database", "AB100_V10"},
             {"/app/Device_Database/English/__AB100_V10_Database", "AB100_V10"},
             {"/app/Device_Database/English/__AB100_V10_Database/", "AB100_V10"},
             {"C:\\app\\Device_Database\\French\\__AB100_V10_Database", "AB100_V10"},
             {"__AB100_V10_database", "AB100_V10"}, // the suffix in any letter case
             {"__AB100_V10_DATABASE", "AB100_V10"},
             {"__DX5_V10_Database", "DX5_V10"},             // a name beginning with D
             {"__ABCDEF_DX_V10_Database", "ABCDEF_DX_V10"}, // "_D" inside the name
             {"/home/u__x/app/Device_Database/English/__AB100_V10_Database", "AB100_V10"}, // "__" in the path
             {"__ABCDE_Database", "ABCDE"}, // five characters: enough
             {"__ABCD_Database", ""},       // four: no device name would remain
             {"__AB100_V10", ""},           // no suffix
             {"AB100_V10_Database", ""},    // no prefix
             {"_AB100_V10_Database", ""},
             {"x__AB100_V10_Database", ""}, // prefix not at the start
             {"__AB.00_V10_Database", ""},  // a table name cannot hold '.'
             {"__AB[1]_V10_Database", ""},
             {"__AB100_V10_Database.zip", ""},
             {"Backups", ""},
             {"", ""},
         }) {
        EXPECT_EQ(DriverNameOf(QString::fromUtf8(c.folder)), QString::fromUtf8(c.driver)) << c.folder;
        EXPECT_EQ(IsDriverFolder(QString::fromUtf8(c.folder)), *c.driver != 0) << c.folder;
    }
}

TEST(DriverFolders, DeviceNameAndListColumns) {
    struct Case {
        const char* driver;
        const char* device;
        const char* column0;
        const char* column1;
    };
    for (const Case& c : {
             Case{"AB100_V10", "AB100", "AB100", "V10"},
             {"ABCDEF_DX_V10", "ABCDEF_DX", "ABCDEF_DX", "V10"},
             {"AB100V10", "AB10", "AB100V10", ""}, // no "_": all in column 0
             {"ABCDE_", "AB", "ABCDE_", ""},       // a final "_" does not split
             {"AB_C_", "A", "AB", "C_"},
             {"_ABCDE", "_A", "", "ABCDE"},
         }) {
        EXPECT_EQ(DeviceNameOf(QString::fromUtf8(c.driver)), QString::fromUtf8(c.device)) << c.driver;
        const auto [a, b] = SplitDriverName(QString::fromUtf8(c.driver));
        EXPECT_EQ(a, QString::fromUtf8(c.column0)) << c.driver;
        EXPECT_EQ(b, QString::fromUtf8(c.column1)) << c.driver;
    }
    EXPECT_EQ(FolderNameOf(QStringLiteral("AB100_V10")), QStringLiteral("__AB100_V10_Database"));
}
