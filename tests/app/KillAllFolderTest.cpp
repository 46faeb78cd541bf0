// Deleting a folder tree: read-only files and folders, links removed and never followed, a
// closing separator, a missing folder.
#include "app/modMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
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

    EXPECT_TRUE(KillAllFolder(tree + "\\"));
    EXPECT_FALSE(QFileInfo::exists(tree));
    EXPECT_TRUE(QFileInfo::exists(outside + "/keep.txt"));

    // A path that is itself a link loses only the link.
    ASSERT_TRUE(QFile::link(outside, dir.path() + "/alias"));
    EXPECT_TRUE(KillAllFolder(dir.path() + "/alias"));
    EXPECT_FALSE(QFileInfo(dir.path() + "/alias").isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside + "/keep.txt"));

    EXPECT_TRUE(KillAllFolder(dir.path() + "/missing"));
    EXPECT_TRUE(KillAllFolder(dir.path() + "/missing/"));
}
