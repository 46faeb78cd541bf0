// Deleting a folder tree: read-only files and folders, links removed and never followed, a
// closing separator, a missing folder; paths that would take the driver folders with them.
#include "app/modMain.h"
#include "support/TempAppFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Creates any missing parent folders first; a failed open ends only this helper, not the calling
// test, because the ASSERT returns from a void function.
void Write(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}
} // namespace

TEST(KillAllFolder, RemovesReadOnlyContentsAndLinksWithoutFollowingThem) {
    QTemporaryDir dir;
    const QString outside = dir.path() + "/outside";
    Write(outside + "/keep.txt", "keep");
    const QString tree = dir.path() + "/__AB100_V10_Database";
    Write(tree + "/AB100_Driver.sqlite", "db");
    Write(tree + "/ro/locked.txt", "x");
    QFile::setPermissions(tree + "/ro/locked.txt", QFile::ReadOwner);
    QFile::setPermissions(tree + "/ro", QFile::ReadOwner | QFile::ExeOwner);
    ASSERT_TRUE(QFile::link(outside, tree + "/link-to-outside"));
    ASSERT_TRUE(QFile::link(outside + "/keep.txt", tree + "/file-link"));

    // The backslash at the end still names the tree itself.
    EXPECT_TRUE(KillAllFolder(tree + "\\"));
    EXPECT_FALSE(QFileInfo::exists(tree));
    EXPECT_TRUE(QFileInfo::exists(outside + "/keep.txt"));

    // A path that is itself a link loses only the link.
    ASSERT_TRUE(QFile::link(outside, dir.path() + "/alias"));
    // Here the path is itself a link, so success means the link is gone while its target keeps its
    // file.
    EXPECT_TRUE(KillAllFolder(dir.path() + "/alias"));
    EXPECT_FALSE(QFileInfo(dir.path() + "/alias").isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside + "/keep.txt"));

    // A folder that does not exist counts as deleted, with or without a closing separator.
    EXPECT_TRUE(KillAllFolder(dir.path() + "/missing"));
    EXPECT_TRUE(KillAllFolder(dir.path() + "/missing/"));
}

TEST(KillAllFolder, RefusesDotPartsAndWhatHoldsTheDriverFolders) {
    TempAppFolder app;
    const QString database = app.File("Device_Database");
    const QString french = database + "/French";
    const QString driver = french + "/__AB100_V10_Database";
    QTemporaryDir outside;
    // Links from outside the app folder let a case reach Device_Database or French without naming
    // either directly.
    ASSERT_TRUE(QFile::link(database, outside.path() + "/db-link"));
    ASSERT_TRUE(QFile::link(french, outside.path() + "/french-link"));
    struct Case {
        QString path;
        bool deletes; // false: refused, nothing deleted
    };
    // Every refused case resolves to French or above, or ends in a dot part; driver + "/." is
    // refused although it names the driver folder, while driver + "/../__AB100_V10_Database"
    // passes through a dot part and deletes.
    const Case cases[] = {
        {driver + "/..", false},
        {driver + "/../", false},
        {driver + "\\..\\", false},
        {driver + "/.", false},
        {driver + "/sub/../..", false},
        {french, false},
        {french + "/", false},
        {database, false},
        {app.Path(), false},
        {outside.path() + "/db-link/French", false}, // a language folder through a link
        {outside.path() + "/french-link/..", false},
        {driver + "/../__AB100_V10_Database", true}, // the driver folder itself
        {outside.path() + "/french-link", true},     // a link loses only the link
    };
    for (const Case& c : cases) {
        // These files are written again each round because a deleting case removes them; the CD200
        // file shows no case reaches a sibling language folder.
        Write(driver + "/AB100_Driver.sqlite", "db");
        Write(driver + "/sub/keep.xml", "recipe");
        Write(app.File("Device_Database/English/__CD200_V10_Database/CD200_Driver.sqlite"), "db");
        EXPECT_EQ(KillAllFolder(c.path), c.deletes) << c.path.toStdString();
        EXPECT_TRUE(
            QFileInfo::exists(app.File("Device_Database/English/__CD200_V10_Database/CD200_Driver.sqlite")))
            << c.path.toStdString();
        EXPECT_TRUE(QFileInfo(french).isDir()) << c.path.toStdString();
        // keep.xml is expected to survive a refused case and the link case, which deletes only the
        // link; for driver + "/../__AB100_V10_Database", deletes is true and the path does not end
        // in "link", so keep.xml must be gone.
        EXPECT_EQ(QFileInfo::exists(driver + "/sub/keep.xml"), !c.deletes || c.path.endsWith("link"))
            << c.path.toStdString();
    }
    // The last case left no link behind.
    EXPECT_FALSE(QFileInfo(outside.path() + "/french-link").isSymLink());
}
