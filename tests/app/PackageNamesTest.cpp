// What a driver package's file name tells: language, driver folder and prefix.
#include "app/modDriverPackages.h"

#include <gtest/gtest.h>

// Each title is parsed on its own; a null language marks a title the parser must refuse, and any
// value it returns for such a title fails the case.
TEST(PackageNames, NameTheDriverFolderAndLanguage) {
    struct Case {
        const char* title;
        const char* language; // nullptr: refused
        const char* prefix;
    };
    // Titles mixing "Database" case and ".ZIP" show that those parts match whatever their letter
    // case, while the prefix comes back with the title's own case.
    const Case cases[] = {
        {"__AB100_V10_DatabaseFR.zip", "French", "__AB100_V10_"},
        {"__AB100_V10_Databasefr.ZIP", "French", "__AB100_V10_"},
        {"__AB100_V10_DATABASEEn.zip", "English", "__AB100_V10_"},
        {"__DX5_V10_DatabaseGE.zip", "German", "__DX5_V10_"},
        {"__AB100_V10_DatabaseSP.zip", "Spanish", "__AB100_V10_"},
        {"__AB100_V10_DatabaseIT.zip", "Italian", "__AB100_V10_"},
        {"__AB100_V10_DatabaseNL.zip", nullptr, nullptr}, // no such language
        {"AB100_V10_DatabaseFR.zip", nullptr, nullptr},   // no "__": no driver folder
        {"AB100EN.zip", nullptr, nullptr},
        {"AB_D100EN.zip", nullptr, nullptr},
        {"__AB100_V10_DatabaseFR.rar", nullptr, nullptr},
        {"__AB.1_V10_DatabaseFR.zip", nullptr, nullptr}, // no usable driver name
        {"__AB_DatabaseFR.zip", nullptr, nullptr},       // driver name too short
        {"EN.zip", nullptr, nullptr},
        {".zip", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const auto name = DriverPackages::ParsePackageName(QString::fromLatin1(c.title));
        if (!c.language) {
            EXPECT_FALSE(name.has_value()) << c.title;
            continue;
        }
        // ASSERT ends the whole test at the first valid title that fails to parse, so the fields
        // are never read from an empty optional.
        ASSERT_TRUE(name.has_value()) << c.title;
        EXPECT_EQ(name->Language, QString::fromLatin1(c.language)) << c.title;
        EXPECT_EQ(name->Prefix, QString::fromLatin1(c.prefix)) << c.title;
        // The folder name is compared ignoring case: "__AB100_V10_Databasefr.ZIP" gives prefix
        // "__AB100_V10_", so its folder must equal "__AB100_V10_Database" in any letter case.
        EXPECT_EQ(name->FolderName.toLower(), (name->Prefix + "Database").toLower()) << c.title;
    }
}

TEST(PackageNames, LeftoverNamesAreExactlyThoseInstallsAndDeletionsGive) {
    // These cases accept ".install-" with 1 to 16 lowercase hex digits and ".deleting-" with 32.
    // They refuse 17 or 31 digits, uppercase, no digits and any line break before or after, so the
    // whole name must match.
    const std::pair<QString, bool> cases[] = {
        {".install-0", true},
        {".install-3f9a0c2b11d4e5f6", true},
        {".install-abc\n", false},
        {".install-abc\r", false},
        {"\n.install-abc", false},
        {".install-", false},
        {".install-ABC", false},
        {".install-3f9a0c2b11d4e5f60", false}, // seventeen digits
        {".install-mine", false},
        {".deleting-0123456789abcdef0123456789abcdef", true},
        {".deleting-0123456789abcdef0123456789abcdef\n", false},
        {".deleting-0123456789abcdef0123456789abcde", false},
        {".deleting-notes", false},
    };
    for (const auto& [name, leftover] : cases)
        EXPECT_EQ(DriverPackages::IsLeftoverName(name), leftover) << name.toStdString();
}
