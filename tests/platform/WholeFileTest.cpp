// Files written whole or not at all: a file the program names replaces a link planted at its
// name and leaves what the link names untouched; a file the user chose is written through a link,
// or a chain of them, and a chain that ends nowhere or loops, or at no plain file, is refused.
#include "platform/WholeFile.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>
#include <vector>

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

namespace {

// Everything below a folder, links not followed: each name with a link's target as written, a
// file's bytes, or "folder".
std::map<QString, QByteArray> Tree(const QString& folder) {
    std::map<QString, QByteArray> tree;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        QByteArray what = "folder";
        if (info.isSymLink()) {
            char buffer[4096];
            const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buffer, sizeof buffer);
            what = "link to " + QByteArray(buffer, n < 0 ? 0 : qsizetype(n));
        } else if (info.isFile()) {
            what = ReadAll(path);
        }
        tree[QDir(folder).relativeFilePath(path)] = what;
    }
    return tree;
}

} // namespace

// A file the user chose through links is written at the end of the chain, as the system follows
// it: each relative target counts from the folder of its own link. A chain that ends nowhere or
// runs round is refused with the reason, and nothing at all is written.
TEST_F(WholeFileTest, AChosenFileIsWrittenAtTheEndOfItsChainOfLinks) {
    struct Shape {
        const char* what;
        std::vector<std::pair<QString, QString>> links; // name -> target as written (@ = the case's folder)
        QString reaches;                                // the file written; empty when refused
        int error;
        QString named; // what the reason names, beside the system's words
    };
    const Shape shapes[] = {
        {"one level, absolute", {{"chosen.xml", "@/real/r.xml"}}, "real/r.xml", 0, {}},
        {"one level, relative", {{"chosen.xml", "real/r.xml"}}, "real/r.xml", 0, {}},
        {"two levels, each relative to its own folder",
         {{"chosen.xml", "sub/mid.xml"}, {"sub/mid.xml", "../real/r.xml"}},
         "real/r.xml",
         0,
         {}},
        {"three levels, absolute",
         {{"chosen.xml", "@/a.xml"}, {"a.xml", "@/sub/b.xml"}, {"sub/b.xml", "@/real/r.xml"}},
         "real/r.xml",
         0,
         {}},
        {"a linked folder on the way",
         {{"chosen.xml", "to-real/r.xml"}, {"to-real", "real"}},
         "real/r.xml",
         0,
         {}},
        {"a link to nothing", {{"chosen.xml", "missing.xml"}}, {}, ENOENT, "missing.xml"},
        {"two links to nothing",
         {{"chosen.xml", "sub/mid.xml"}, {"sub/mid.xml", "../gone/missing.xml"}},
         {},
         ENOENT,
         "missing.xml"},
        {"a loop of two", {{"chosen.xml", "other.xml"}, {"other.xml", "chosen.xml"}}, {}, ELOOP, {}},
        {"a link to itself", {{"chosen.xml", "chosen.xml"}}, {}, ELOOP, {}},
    };
    int n = 0;
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.what);
        const QString folder = In("case") + QString::number(n++);
        WriteBytes(folder + "/real/r.xml", "old");
        QDir().mkpath(folder + "/sub");
        for (const auto& [name, target] : shape.links) {
            const QString written = QString(target).replace("@", folder);
            ASSERT_EQ(::symlink(QFile::encodeName(written).constData(),
                                QFile::encodeName(folder + "/" + name).constData()),
                      0);
        }
        std::map<QString, QByteArray> expected = Tree(folder);
        QString why;
        const bool written = WholeFile::Write(folder + "/chosen.xml", "new", &why);
        EXPECT_EQ(written, !shape.reaches.isEmpty()) << why.toStdString();
        if (written) {
            expected[shape.reaches] = "new";
        } else {
            EXPECT_TRUE(why.startsWith(WholeFile::SystemErrorText(shape.error))) << why.toStdString();
            EXPECT_TRUE(why.contains(shape.named)) << why.toStdString();
        }
        EXPECT_EQ(Tree(folder), expected); // links stay links, and nothing else is made or changed
    }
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

// A chosen name where no plain file stands is refused before anything is written, and the reason
// names what stands there (and where, when links led there) instead of calling it a folder.
TEST_F(WholeFileTest, AChosenNameThatIsNoPlainFileIsRefusedNamingWhatStandsThere) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(In("pipe")).constData(), 0600), 0);
    QDir().mkpath(In("folder"));
    struct Socket {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ~Socket() { ::close(fd); }
    } sock;
    ASSERT_GE(sock.fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketName = QFile::encodeName(In("socket"));
    ASSERT_LT(size_t(socketName.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketName.constData(), size_t(socketName.size()));
    ASSERT_EQ(::bind(sock.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_TRUE(QFile::link(In("pipe"), In("to-pipe.xml")));
    ASSERT_TRUE(QFile::link("/dev/full", In("to-full.xml")));
    ASSERT_TRUE(QFile::link(In("folder"), In("to-folder.xml")));

    const std::pair<const char*, QString> cases[] = {
        {"pipe", "Is a FIFO"},
        {"socket", "Is a socket"},
        {"folder", WholeFile::SystemErrorText(EISDIR)},
        {"to-pipe.xml", "Is a FIFO: " + QFileInfo(In("pipe")).canonicalFilePath()},
        {"to-full.xml", "Is a device file: /dev/full"},
        {"to-folder.xml",
         WholeFile::SystemErrorText(EISDIR) + ": " + QFileInfo(In("folder")).canonicalFilePath()},
    };
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    for (const auto& [name, reason] : cases) {
        SCOPED_TRACE(name);
        QString why;
        EXPECT_FALSE(WholeFile::Write(In(name), "x", &why));
        EXPECT_EQ(why.toStdString(), reason.toStdString());
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), before);
}
