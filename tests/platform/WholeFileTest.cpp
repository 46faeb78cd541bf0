// Files written whole or not at all: a file the program names replaces a link planted at its
// name and leaves what the link names untouched; a file the user chose is written through one.
#include "platform/WholeFile.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>

namespace {

class WholeFileTest : public ::testing::Test {
protected:
    QString In(const char* name) const { return dir.path() + QLatin1Char('/') + QString::fromLatin1(name); }
    QStringList Files() const {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
    QTemporaryDir dir;
    QTemporaryDir outside; // where a planted link points
};

} // namespace

TEST_F(WholeFileTest, AProgramNamedFileReplacesALinkAndNeverItsTarget) {
    const QString victim = outside.filePath("victim.txt");
    WriteBytes(victim, "the user's own file");
    const QString missing = outside.filePath("not-there.txt");
    // Each way of writing, over a link to a file that exists and over one to a file that does not.
    const std::function<bool(const QString&, const QByteArray&)> writers[] = {
        [](const QString& path, const QByteArray& bytes) { return WholeFile::WriteOwn(path, bytes); },
        [](const QString& path, const QByteArray& bytes) {
            WholeFile::Stream file(path);
            return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.Commit();
        },
    };
    for (const auto& write : writers) {
        for (const QString& target : {victim, missing}) {
            const QString name = In("temp.txt");
            QFile::remove(name);
            ASSERT_TRUE(QFile::link(target, name));
            ASSERT_TRUE(write(name, "the list"));
            EXPECT_FALSE(QFileInfo(name).isSymLink());
            EXPECT_EQ(ReadAll(name), "the list");
            EXPECT_EQ(ReadAll(victim), "the user's own file");
            EXPECT_FALSE(QFile::exists(missing));
        }
    }
    EXPECT_EQ(Files(), QStringList{"temp.txt"});
}

TEST_F(WholeFileTest, AFileTheUserChoseIsWrittenWhereTheLinkLeads) {
    const QString kept = outside.filePath("log.rtf");
    WriteBytes(kept, "old log");
    ASSERT_TRUE(QFile::link(kept, In("log.rtf")));
    QString why;
    ASSERT_TRUE(WholeFile::Write(In("log.rtf"), "new log", &why)) << why.toStdString();
    EXPECT_TRUE(QFileInfo(In("log.rtf")).isSymLink());
    EXPECT_EQ(ReadAll(kept), "new log");
}

TEST_F(WholeFileTest, AStreamIsPutInPlaceWholeOrNotAtAll) {
    const QString name = In("package.zip");
    WriteBytes(name, "the package before");
    {
        WholeFile::Stream file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write("half of a"), 9);
        EXPECT_EQ(ReadAll(name), "the package before");
        file.Cancel();
    }
    {
        WholeFile::Stream file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("given up by going away");
    }
    EXPECT_EQ(ReadAll(name), "the package before");
    EXPECT_EQ(Files(), QStringList{"package.zip"});

    // A directory at the name is refused with the system's reason, before anything is written.
    QDir().mkpath(In("folder.zip"));
    WholeFile::Stream file(In("folder.zip"));
    EXPECT_FALSE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(file.errorString(), WholeFile::SystemErrorText(EISDIR));
    QString why;
    EXPECT_FALSE(WholeFile::WriteOwn(In("folder.zip"), "x", &why));
    EXPECT_EQ(why, WholeFile::SystemErrorText(EISDIR));
    EXPECT_EQ(Files(), QStringList{"package.zip"});
}
