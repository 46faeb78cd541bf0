// Driver packages unpacked with libzip: the checks every entry passes before anything is
// written, the temporary folder beside the target, and files the package does not hold staying.
#include "platform/ZipPackage.h"
#include "core/modErrorHandling.h"
#include "support/FileBytes.h"
#include "support/ZipMaker.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Everything below a folder, as relative paths.
QStringList Tree(const QString& folder) {
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) out << it.next().mid(folder.size() + 1);
    out.sort();
    return out;
}

class ZipPackageTest : public ::testing::Test {
protected:
    QString Zip(const std::vector<ZipItem>& items) {
        const QString path = dir.path() + "/p.zip";
        MakeZip(path, items);
        return path;
    }
    QTemporaryDir dir;
    QString parent = dir.path() + "/lang";
    QString target = parent + "/__AB100_V10_Database";
    void SetUp() override { QDir().mkpath(parent); }
};

} // namespace

TEST_F(ZipPackageTest, UnpacksContentsOrTheNamedTopFolder) {
    ZipPackage::Install(
        Zip({{"AB100_Driver.sqlite", "db"}, {"sub\\inner.txt", "in"}, {"empty/", {}, ZipItem::Folder}}),
        target);
    EXPECT_EQ(Tree(target), (QStringList{"AB100_Driver.sqlite", "empty", "sub", "sub/inner.txt"}));
    EXPECT_EQ(Tree(parent), (QStringList{"__AB100_V10_Database", "__AB100_V10_Database/AB100_Driver.sqlite",
                                         "__AB100_V10_Database/empty", "__AB100_V10_Database/sub",
                                         "__AB100_V10_Database/sub/inner.txt"}));

    const QString english = parent + "/__CD200_V10_Database";
    ZipPackage::Install(Zip({{"__cd200_v10_database/", {}, ZipItem::Folder},
                             {"__CD200_V10_DATABASE/CD200_Driver.sqlite", "x"}}),
                        english, "__CD200_V10_Database");
    EXPECT_EQ(Tree(english), QStringList{"CD200_Driver.sqlite"});
    EXPECT_THROW(
        ZipPackage::Install(Zip({{"other/CD200_Driver.sqlite", "x"}}), english, "__CD200_V10_Database"),
        AppError);
}

TEST_F(ZipPackageTest, AReinstallReplacesFilesAndKeepsTheUsersOwn) {
    WriteBytes(target + "/AB100_Driver.sqlite", "old");
    WriteBytes(target + "/__AB100_Parvane/__AB100_Recipes/mine.xml", "recipe");
    ZipPackage::Install(
        Zip({{"AB100_Driver.sqlite", "new"}, {"__AB100_Parvane/__AB100_Recipes/", {}, ZipItem::Folder}}),
        target);
    EXPECT_EQ(ReadAll(target + "/AB100_Driver.sqlite"), "new");
    EXPECT_EQ(ReadAll(target + "/__AB100_Parvane/__AB100_Recipes/mine.xml"), "recipe");
    EXPECT_EQ(Tree(parent).filter(".install").size(), 0); // nothing left beside the target
}

TEST_F(ZipPackageTest, HostileEntriesAreRefusedBeforeAnythingIsWritten) {
    WriteBytes(target + "/AB100_Driver.sqlite", "old");
    const QStringList before = Tree(dir.path());
    const std::vector<std::vector<ZipItem>> hostile = {
        {{"ok.txt", "a"}, {"../escape.txt", "x"}},
        {{"ok.txt", "a"}, {"sub\\..\\..\\escape.txt", "x"}},
        {{"/etc/escape.txt", "x"}},
        {{"C:\\escape.txt", "x"}},
        {{"c:escape.txt", "x"}},
        {{"a//b.txt", "x"}},
        {{"./a.txt", "x"}},
        {{"link", "/etc/passwd", ZipItem::Link}},
        {{"AB100_Driver.sqlite", "new"}, {"big.bin", QByteArray(300, 'b')}}, // over the entry limit below
    };
    ZipPackage::Limits limits;
    limits.MaxEntrySize = 200;
    for (const auto& items : hostile) {
        const QString zip = Zip(items);
        EXPECT_THROW(ZipPackage::Install(zip, target, {}, limits), AppError)
            << items.back().Name.toStdString();
        EXPECT_EQ(Tree(dir.path()).filter(QRegularExpression("^(?!p\\.zip$)")),
                  before.filter(QRegularExpression("^(?!p\\.zip$)")));
        EXPECT_EQ(ReadAll(target + "/AB100_Driver.sqlite"), "old");
    }
}

TEST_F(ZipPackageTest, LimitsOnCountAndTotalAndEncryptedEntries) {
    ZipPackage::Limits limits;
    limits.MaxEntries = 2;
    EXPECT_THROW(ZipPackage::Install(Zip({{"a", "1"}, {"b", "2"}, {"c", "3"}}), target, {}, limits),
                 AppError);
    limits = {};
    limits.MaxTotalSize = 150;
    EXPECT_THROW(ZipPackage::Install(Zip({{"a", QByteArray(100, 'a')}, {"b", QByteArray(100, 'b')}}), target,
                                     {}, limits),
                 AppError);
    EXPECT_FALSE(QFileInfo::exists(target));
    try {
        const QString zip = Zip({{"secret.txt", "hidden", ZipItem::Encrypted}});
        EXPECT_THROW(ZipPackage::Install(zip, target), AppError);
    } catch (const std::runtime_error&) {
        GTEST_SKIP() << "libzip without encryption support";
    }
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(ZipPackageTest, AFileThatIsNoZipIsRefused) {
    WriteBytes(dir.path() + "/bad.zip", "not a zip at all");
    EXPECT_THROW(ZipPackage::Install(dir.path() + "/bad.zip", target), AppError);
    EXPECT_THROW(ZipPackage::Install(dir.path() + "/missing.zip", target), AppError);
    EXPECT_FALSE(QFileInfo::exists(target));
}
