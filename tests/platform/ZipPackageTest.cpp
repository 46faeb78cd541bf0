// Driver packages unpacked with libzip: the checks every entry passes before anything is
// written, files the package does not hold staying, and an install that fails anywhere (a
// folder that refuses new files, a full disk, an entry larger than its header states) leaving
// the installed driver as it was.
#include "platform/ZipPackage.h"
#include "core/modErrorHandling.h"
#include "support/FileBytes.h"
#include "support/FileSizeLimit.h"
#include "support/Immutable.h"
#include "support/OwnMounts.h"
#include "support/OwnerRights.h"
#include "support/SharedFixtures.h"
#include "support/SmallDatabase.h"
#include "support/ZipMaker.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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

// Everything below a folder with what an install must keep of it: kind and permissions, the
// contents of files, the targets of links; one line each.
std::string Snapshot(const QString& folder) {
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat s;
        if (lstat(QFile::encodeName(path).constData(), &s) != 0) continue;
        QString line = path.mid(folder.size() + 1) + QStringLiteral(" %1").arg(s.st_mode, 0, 8);
        if (S_ISLNK(s.st_mode)) {
            char link[4096];
            const ssize_t n = readlink(QFile::encodeName(path).constData(), link, sizeof link);
            line += " -> " + QString::fromLocal8Bit(link, n < 0 ? 0 : n);
        } else if (S_ISREG(s.st_mode))
            line += " " + QCryptographicHash::hash(ReadAll(path), QCryptographicHash::Sha1).toHex();
        out << line;
    }
    out.sort();
    return out.join('\n').toStdString();
}

// The rights of a file or folder (its mode's permission bits); -1 when it cannot be looked at.
int Rights(const QString& path) {
    struct stat s;
    return lstat(QFile::encodeName(path).constData(), &s) == 0 ? int(s.st_mode & 07777) : -1;
}

// Mounts a file system in memory with the given limits over the folder.
bool MountSmall(const QString& folder, const QByteArray& options, QString* why) {
    QDir().mkpath(folder);
    if (mount("parvane-test", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
              options.constData()) == 0)
        return true;
    *why = QString::fromLocal8Bit(strerror(errno));
    return false;
}

// Writes a file (and its folders) without failing the test: on a full disk it cannot.
bool TryWrite(const QString& path, const QByteArray& data) {
    QFile f(path);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && f.open(QIODevice::WriteOnly) &&
           f.write(data) == data.size() && f.flush();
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
    ZipPackage::Install(Zip({{"AB100_Driver.sqlite", SmallDatabase()},
                             {"sub\\inner.txt", "in"},
                             {"empty/", {}, ZipItem::Folder}}),
                        target);
    EXPECT_EQ(Tree(target), (QStringList{"AB100_Driver.sqlite", "empty", "sub", "sub/inner.txt"}));
    EXPECT_EQ(Tree(parent), (QStringList{"__AB100_V10_Database", "__AB100_V10_Database/AB100_Driver.sqlite",
                                         "__AB100_V10_Database/empty", "__AB100_V10_Database/sub",
                                         "__AB100_V10_Database/sub/inner.txt"}));

    const QString english = parent + "/__CD200_V10_Database";
    ZipPackage::Install(Zip({{"__cd200_v10_database/", {}, ZipItem::Folder},
                             {"__CD200_V10_DATABASE/CD200_Driver.sqlite", SmallDatabase()}}),
                        english, "__CD200_V10_Database");
    EXPECT_EQ(Tree(english), QStringList{"CD200_Driver.sqlite"});
    EXPECT_THROW(ZipPackage::Install(Zip({{"other/CD200_Driver.sqlite", SmallDatabase()}}), english,
                                     "__CD200_V10_Database"),
                 AppError);
}

TEST_F(ZipPackageTest, AReinstallReplacesFilesAndKeepsTheUsersOwn) {
    WriteBytes(target + "/AB100_Driver.sqlite", "old");
    WriteBytes(target + "/__AB100_Parvane/__AB100_Recipes/mine.xml", "recipe");
    WriteBytes(target + "/__AB100_Parvane/notes/n.txt", "notes");
    ASSERT_TRUE(QFile::link("__AB100_Parvane/notes", target + "/notes-link"));
    ASSERT_TRUE(QFile::setPermissions(target + "/__AB100_Parvane/notes", QFile::ReadOwner | QFile::ExeOwner |
                                                                             QFile::ReadGroup |
                                                                             QFile::ExeGroup));
    // Package paths take the installed names in any letter case.
    ZipPackage::Install(Zip({{"ab100_driver.SQLITE", SmallDatabase("new")},
                             {"__ab100_parvane/__AB100_RECIPES/", {}, ZipItem::Folder},
                             {"__AB100_Parvane/Notes/new.txt", "n"}}),
                        target);
    EXPECT_EQ(Tree(target),
              (QStringList{"AB100_Driver.sqlite", "__AB100_Parvane", "__AB100_Parvane/__AB100_Recipes",
                           "__AB100_Parvane/__AB100_Recipes/mine.xml", "__AB100_Parvane/notes",
                           "__AB100_Parvane/notes/n.txt", "__AB100_Parvane/notes/new.txt", "notes-link"}));
    EXPECT_EQ(ReadAll(target + "/AB100_Driver.sqlite"), SmallDatabase("new"));
    EXPECT_EQ(ReadAll(target + "/__AB100_Parvane/__AB100_Recipes/mine.xml"), "recipe");
    EXPECT_EQ(QFileInfo(target + "/notes-link").symLinkTarget(), target + "/__AB100_Parvane/notes");
    struct stat notes;
    ASSERT_EQ(lstat(QFile::encodeName(target + "/__AB100_Parvane/notes").constData(), &notes), 0);
    EXPECT_EQ(notes.st_mode & 07777, 0550u);
    EXPECT_EQ(Tree(parent).filter(".install").size(), 0); // nothing left beside the target
}

TEST_F(ZipPackageTest, ASubFolderThatRefusesNewFilesLeavesNoHalfInstall) {
    WriteBytes(target + "/AB100_Driver.sqlite", "old");
    WriteBytes(target + "/ro/mine.xml", "recipe");
    const QString ro = target + "/ro";
    // Without the right to write, or (for root, whom permissions do not stop) marked immutable.
    const bool immutable = geteuid() == 0;
    if (immutable ? !SetImmutable(ro, true) : !QFile::setPermissions(ro, QFile::ReadOwner | QFile::ExeOwner))
        GTEST_SKIP() << "the folder cannot be made to refuse new files here";
    if (QFile probe(ro + "/probe"); probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        SetImmutable(ro, false);
        GTEST_SKIP() << "the folder still takes new files";
    }
    const auto install = [&] {
        ZipPackage::Install(Zip({{"AB100_Driver.sqlite", SmallDatabase("new")}, {"ro/new.xml", "n"}}),
                            target);
    };
    EXPECT_NO_THROW(install());
    EXPECT_EQ(ReadAll(target + "/AB100_Driver.sqlite"), SmallDatabase("new"));
    EXPECT_EQ(ReadAll(target + "/ro/new.xml"), "n");
    EXPECT_EQ(ReadAll(target + "/ro/mine.xml"), "recipe");
    // What an immutable folder holds cannot go: the old tree may stay beside, hidden.
    QDirIterator it(dir.path(), QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) SetImmutable(it.next(), false);
}

TEST_F(ZipPackageTest, AnInstallThatFailsAnywhereLeavesTheDriverAsItWas) {
    REQUIRE_OWN_MOUNTS();
    QString why;
    // The driver database replaced, a folder added, files added to the user's recipe folder.
    const QString zip = Zip({{"AB100_Driver.sqlite", SmallDatabase("new")},
                             {"help/", {}, ZipItem::Folder},
                             {"help/a.txt", QByteArray(6000, 'a')},
                             {"help/b.txt", QByteArray(6000, 'b')},
                             {"__ab100_parvane/__AB100_Recipes/", {}, ZipItem::Folder},
                             {"__AB100_Parvane/default.xml", QByteArray(5000, 'd')}});
    const auto fill = [](const QString& driver) {
        return TryWrite(driver + "/AB100_Driver.sqlite", QByteArray(9000, 'o')) &&
               TryWrite(driver + "/__AB100_Parvane/__AB100_Recipes/mine.xml", QByteArray(5000, 'r')) &&
               TryWrite(driver + "/__AB100_Parvane/__AB100_Recipes/sub/other.xml", "r2") &&
               TryWrite(driver + "/notes.txt", "mine") && QFile::link("notes.txt", driver + "/notes-link") &&
               QFile::setPermissions(driver + "/__AB100_Parvane", QFile::ReadOwner | QFile::WriteOwner |
                                                                      QFile::ExeOwner | QFile::ReadGroup |
                                                                      QFile::ExeGroup);
    };
    ASSERT_TRUE(fill(target));
    const std::string before = Snapshot(target);
    ZipPackage::Install(zip, target);
    const std::string after = Snapshot(target);
    ASSERT_NE(before, after);

    // Each limit of the file system from too small for the installed driver to enough for the
    // install: wherever the install stops, the driver is as it was.
    for (const char* limit : {"size", "nr_inodes"}) {
        int failures = 0, installs = 0;
        for (int n = 1; n <= 60 && installs == 0; ++n) {
            const QString mounted = dir.path() + QStringLiteral("/fs-%1-%2").arg(limit).arg(n);
            const QByteArray options = limit == QByteArray("size")
                                           ? "nr_inodes=1000,size=" + QByteArray::number(n * 4) + "k"
                                           : "size=1m,nr_inodes=" + QByteArray::number(n);
            if (!MountSmall(mounted, options, &why)) {
                if (qgetenv("CI") == "true") FAIL() << "tmpfs cannot be mounted: " << why.toStdString();
                GTEST_SKIP() << "tmpfs cannot be mounted: " << why.toStdString();
            }
            const QString driver = mounted + "/lang/__AB100_V10_Database";
            if (fill(driver)) {
                const std::string was = Snapshot(driver);
                EXPECT_EQ(was, before);
                try {
                    ZipPackage::Install(zip, driver);
                    ++installs;
                    EXPECT_EQ(Snapshot(driver), after) << options.constData();
                } catch (const AppError& e) {
                    ++failures;
                    EXPECT_EQ(Snapshot(driver), was)
                        << options.constData() << ": " << e.Description.toStdString();
                    EXPECT_TRUE(e.Description.contains("No space left on device"))
                        << e.Description.toStdString();
                }
                EXPECT_EQ(
                    QDir(mounted + "/lang").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                    QStringList{"__AB100_V10_Database"})
                    << options.constData();
            }
            umount2(QFile::encodeName(mounted).constData(), MNT_DETACH);
        }
        EXPECT_GT(failures, 0) << limit;
        EXPECT_EQ(installs, 1) << limit;
    }
}

TEST_F(ZipPackageTest, AnEntryLargerThanItsHeaderStatesIsRefusedAsItPassesIt) {
    WriteBytes(target + "/AB100_Driver.sqlite", "old");
    const std::string before = Snapshot(target);
    // 16 MiB of zeros compress to a few KiB; the headers then state 1,000 bytes.
    const QString zip =
        Zip({{"AB100_Driver.sqlite", SmallDatabase("new")}, {"big.bin", QByteArray(16 << 20, '\0')}});
    QByteArray bytes = ReadAll(zip);
    int patched = 0;
    for (const auto& [signature, offset] :
         {std::pair<QByteArray, int>{"PK\x03\x04", 22}, {"PK\x01\x02", 24}}) {
        for (qsizetype at = bytes.indexOf(signature); at >= 0; at = bytes.indexOf(signature, at + 1)) {
            quint32 size;
            memcpy(&size, bytes.constData() + at + offset, 4);
            if (size != 16u << 20) continue;
            const quint32 stated = 1000;
            memcpy(bytes.data() + at + offset, &stated, 4);
            ++patched;
        }
    }
    ASSERT_EQ(patched, 2);
    WriteBytes(zip, bytes);
    // A file may not grow past 64 KiB meanwhile: what is written stays small, or the install
    // fails for that instead.
    try {
        FileSizeLimit small(64 << 10);
        ZipPackage::Install(zip, target);
        ADD_FAILURE() << "the package was installed";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.Description.contains("more than the 1000 bytes its header states"))
            << e.Description.toStdString();
    }
    EXPECT_EQ(Snapshot(target), before);
    EXPECT_EQ(Tree(parent),
              (QStringList{"__AB100_V10_Database", "__AB100_V10_Database/AB100_Driver.sqlite"}));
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
        {{"AB100_Driver.sqlite", SmallDatabase("new")},
         {"big.bin", QByteArray(3000, 'b')}}, // over the entry limit below
    };
    ZipPackage::Limits limits;
    limits.MaxEntrySize = 2000;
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
    // The number of the error raised; 0 for none. One for its size tells the window to say so.
    const auto refusal = [&](const std::vector<ZipItem>& items, const ZipPackage::Limits& limits) {
        try {
            ZipPackage::Install(Zip(items), target, {}, limits);
        } catch (const AppError& e) {
            return e.Number;
        }
        return 0;
    };
    ZipPackage::Limits limits;
    limits.MaxEntries = 2;
    EXPECT_EQ(refusal({{"a", "1"}, {"b", "2"}, {"c", "3"}}, limits), Err::PathNotFound);
    limits = {};
    limits.MaxTotalSize = 150;
    EXPECT_EQ(refusal({{"a", QByteArray(100, 'a')}, {"b", QByteArray(100, 'b')}}, limits),
              ZipPackage::TooLargeError);
    limits = {};
    limits.MaxEntrySize = 150;
    EXPECT_EQ(refusal({{"a", QByteArray(100, 'a')}, {"b", QByteArray(200, 'b')}}, limits),
              ZipPackage::TooLargeError);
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

namespace {

// A connection of its own to a SQLite file, as another program would hold one.
class Sqlite {
public:
    explicit Sqlite(const QString& path) {
        EXPECT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &m_db), SQLITE_OK) << path.toStdString();
    }
    ~Sqlite() { sqlite3_close(m_db); }
    Sqlite(const Sqlite&) = delete;
    Sqlite& operator=(const Sqlite&) = delete;
    void Exec(const char* sql) {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(m_db, sql, nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "") << sql;
        sqlite3_free(error);
    }
    // The first column of the first row, or SQLite's message.
    std::string Value(const char* sql) {
        sqlite3_stmt* st = nullptr;
        std::string value;
        if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            value = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        else
            value = sqlite3_errmsg(m_db);
        sqlite3_finalize(st);
        return value;
    }

private:
    sqlite3* m_db = nullptr;
};

// Makes a driver database of several pages at `path` holding `version`; gives its bytes.
QByteArray DriverDatabase(const QString& path, int version) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        Sqlite db(path);
        db.Exec(QStringLiteral("PRAGMA page_size=4096; CREATE TABLE Version(v INTEGER);"
                               "INSERT INTO Version VALUES(%1); CREATE TABLE Filler(b BLOB);"
                               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<40)"
                               "INSERT INTO Filler SELECT randomblob(1000) FROM n;")
                    .arg(version)
                    .toUtf8()
                    .constData());
    }
    return ReadAll(path);
}

} // namespace

TEST_F(ZipPackageTest, TheReplacedDatabasesJournalOrLogNeverReachesTheNewOne) {
    // Another program holds the installed driver database: in a write transaction large enough
    // that SQLite has written its journal, or in WAL mode with a write not yet checkpointed. It
    // holds the user's own database beside it in WAL mode too, whose log stays with it.
    struct Case {
        const char* name;
        const char* hold;
        const char* side;
    };
    const Case cases[] = {
        {"write transaction",
         "PRAGMA cache_size=2; BEGIN; UPDATE Version SET v=3;"
         "INSERT INTO Filler SELECT randomblob(1000) FROM Filler;",
         "-journal"},
        {"WAL", "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; UPDATE Version SET v=77;", "-wal"},
    };
    const QString zip = Zip({{"AB100_Driver.sqlite", DriverDatabase(dir.path() + "/new.sqlite", 2)}});
    const QString db = target + "/AB100_Driver.sqlite", mine = target + "/mine.sqlite";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ZipPackage::RemoveTree(target));
        DriverDatabase(db, 1);
        DriverDatabase(mine, 5);
        Sqlite holder(db), mineHolder(mine);
        holder.Exec(c.hold);
        mineHolder.Exec("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; UPDATE Version SET v=6;");
        ASSERT_TRUE(QFileInfo::exists(db + c.side));

        ZipPackage::Install(zip, target);
        EXPECT_EQ(Tree(target),
                  (QStringList{"AB100_Driver.sqlite", "mine.sqlite", "mine.sqlite-shm", "mine.sqlite-wal"}));
        EXPECT_EQ(Sqlite(db).Value("SELECT v FROM Version"), "2");
        EXPECT_EQ(Sqlite(db).Value("PRAGMA quick_check"), "ok");
        EXPECT_EQ(Sqlite(mine).Value("SELECT v FROM Version"), "6");
    }
}

TEST_F(ZipPackageTest, APackageWithADamagedDatabaseIsRefused) {
    DriverDatabase(target + "/AB100_Driver.sqlite", 1);
    WriteBytes(target + "/mine.xml", "recipe");
    const std::string before = Snapshot(target);
    // A page of the table in the middle overwritten, a database cut short, the header's page size
    // made impossible; a driver database that is text, empty, or whose header lost its first
    // letter (SQLite would not open it as a database either).
    QByteArray damaged = DriverDatabase(dir.path() + "/damaged.sqlite", 2);
    damaged.replace(5 * 4096, 64, QByteArray(64, '\xff'));
    const QByteArray whole = DriverDatabase(dir.path() + "/cut.sqlite", 2);
    QByteArray pageSize = whole, firstLetter = whole;
    pageSize.replace(16, 2, QByteArray("\x00\x03", 2));
    firstLetter[0] = 's';
    const QString isDamaged = "The database AB100_Driver.sqlite of the package is damaged: ";
    const QString isNoDatabase = "The file AB100_Driver.sqlite of the package is not a database: ";
    const std::pair<QByteArray, QString> cases[] = {
        {damaged, isDamaged},         {whole.left(whole.size() / 2), isDamaged},
        {pageSize, isDamaged},        {"driver tables, not a database\n", isNoDatabase},
        {QByteArray(), isNoDatabase}, {firstLetter, isNoDatabase},
    };
    for (const auto& [bytes, reason] : cases) {
        SCOPED_TRACE(bytes.left(16).toStdString());
        const QString zip = Zip({{"AB100_Driver.sqlite", bytes}, {"help.txt", "h"}});
        try {
            ZipPackage::Install(zip, target);
            ADD_FAILURE() << "the package was installed";
        } catch (const AppError& e) {
            EXPECT_TRUE(e.Description.startsWith(reason)) << e.Description.toStdString();
        }
        EXPECT_EQ(Snapshot(target), before);
        EXPECT_EQ(QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"__AB100_V10_Database"});
    }
}

TEST_F(ZipPackageTest, AFolderNamedAsADriverDatabaseIsRefused) {
    WriteBytes(target + "/mine.xml", "recipe");
    const std::string before = Snapshot(target);
    const std::pair<std::vector<ZipItem>, QString> cases[] = {
        {{{"AB100_Driver.sqlite/", {}, ZipItem::Folder}}, "AB100_Driver.sqlite"},
        {{{"AB100_Driver.SQLite/tables.txt", "t"}}, "AB100_Driver.SQLite"},
        {{{"AB100_Driver.sqlite", SmallDatabase()}, {"sub/old.sqlite/", {}, ZipItem::Folder}},
         "sub/old.sqlite"},
    };
    for (const auto& [items, folder] : cases) {
        SCOPED_TRACE(folder.toStdString());
        const QString zip = Zip(items);
        const QString reason = "The file " + folder + " of the package is not a database: it is a folder";
        for (const auto& step : std::vector<std::function<void()>>{
                 [&] { ZipPackage::CheckedEntries(zip); }, [&] { ZipPackage::Install(zip, target); }}) {
            try {
                step();
                ADD_FAILURE() << "the package was taken";
            } catch (const AppError& e) {
                EXPECT_EQ(e.Description, reason);
            }
        }
        EXPECT_EQ(Snapshot(target), before);
        EXPECT_EQ(QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"__AB100_V10_Database"});
    }
}

namespace {

// Takes the watcher away when the test ends, however it ends.
struct Watching {
    explicit Watching(std::function<void(const QString&)> watcher) {
        ZipPackage::SetWorkWatcher(std::move(watcher));
    }
    ~Watching() { ZipPackage::SetWorkWatcher({}); }
};

using State = ZipPackage::FolderLock::State;

} // namespace

TEST_F(ZipPackageTest, WhatAnInstallWorksInIsMarkedAndNoOtherRemovesIt) {
    WriteBytes(target + "/AB100_Driver.sqlite", "old");
    WriteBytes(target + "/mine.xml", "recipe");
    const QString zip = Zip({{"AB100_Driver.sqlite", SmallDatabase("new")}});
    // What another instance finds while the install runs (a lock of its own, as another process
    // takes one): the staging folder before the swap and the old tree after it are marked, and so
    // is the driver folder; its removal of leftovers passes over them.
    QStringList watched;
    bool inside = false;
    std::optional<Watching> watching;
    watching.emplace([&](const QString& folder) {
        if (inside) return;
        inside = true;
        watched << QFileInfo(folder).fileName();
        EXPECT_EQ(ZipPackage::FolderLock(folder).Status(), State::InUse) << folder.toStdString();
        EXPECT_EQ(ZipPackage::FolderLock(target).Status(), State::InUse);
        EXPECT_EQ(ZipPackage::RemoveLeftover(folder), ZipPackage::Leftover::InUse);
        EXPECT_TRUE(QFileInfo(folder).isDir());
        inside = false;
    });
    ZipPackage::Install(zip, target);
    watching.reset();
    ASSERT_EQ(watched.size(), 2); // the staging folder, then the old tree
    EXPECT_TRUE(ZipPackage::IsInstallFolderName(watched[0]) && ZipPackage::IsInstallFolderName(watched[1]));
    EXPECT_EQ(Tree(target), (QStringList{"AB100_Driver.sqlite", "mine.xml"}));
    EXPECT_EQ(ReadAll(target + "/AB100_Driver.sqlite"), SmallDatabase("new"));
    EXPECT_EQ(QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"__AB100_V10_Database"});

    // A leftover that another holds stays until it lets go; a driver folder that another works in
    // is not replaced.
    const QString left = parent + "/.install-5e1f";
    WriteBytes(left + "/AB100_Driver.sqlite", "old");
    {
        const ZipPackage::FolderLock other(left), deleting(target);
        ASSERT_EQ(other.Status(), State::Held);
        EXPECT_EQ(ZipPackage::RemoveLeftover(left), ZipPackage::Leftover::InUse);
        EXPECT_EQ(ReadAll(left + "/AB100_Driver.sqlite"), "old");
        EXPECT_THROW(ZipPackage::Install(Zip({{"AB100_Driver.sqlite", SmallDatabase("newer")}}), target),
                     AppError);
        EXPECT_EQ(ReadAll(target + "/AB100_Driver.sqlite"), SmallDatabase("new"));
    }
    EXPECT_EQ(ZipPackage::RemoveLeftover(left), ZipPackage::Leftover::Removed);
    EXPECT_FALSE(QFileInfo::exists(left));
}

TEST_F(ZipPackageTest, NothingOfATreeThatHoldsAMountPointIsRemovedOrReplaced) {
    REQUIRE_OWN_MOUNTS();
    const QString elsewhere = dir.path() + "/elsewhere";
    const QString recipes = target + "/__AB100_Parvane/__AB100_Recipes";
    WriteBytes(elsewhere + "/theirs.xml", "theirs");
    WriteBytes(target + "/AB100_Driver.sqlite", "old");
    ASSERT_TRUE(QDir().mkpath(recipes));
    const QString zip = Zip({{"AB100_Driver.sqlite", SmallDatabase("new")}});
    // Another file system, a folder of the same one bound there (same device), the folder bound
    // over itself (same device and same folder).
    for (const char* kind : {"tmpfs", "bind", "bind over itself"}) {
        SCOPED_TRACE(kind);
        const ScopedMount mounted = kind == std::string("tmpfs")  ? ScopedMount::Tmpfs(recipes)
                                    : kind == std::string("bind") ? ScopedMount::Bind(elsewhere, recipes)
                                                                  : ScopedMount::Bind(recipes, recipes);
        ASSERT_TRUE(mounted.Mounted()) << mounted.Why().toStdString();
        WriteBytes(recipes + "/mine.xml", "recipe");
        const std::string before = Snapshot(dir.path());
        EXPECT_EQ(ZipPackage::MountPointIn(parent), recipes);
        EXPECT_EQ(ZipPackage::MountPointIn(recipes), recipes);
        EXPECT_FALSE(ZipPackage::RemoveTree(target));
        try {
            ZipPackage::Install(zip, target);
            ADD_FAILURE() << "the driver was replaced";
        } catch (const AppError& e) {
            EXPECT_TRUE(e.Description.contains(recipes)) << e.Description.toStdString();
        }
        EXPECT_EQ(Snapshot(dir.path()), before);
        // Left without its owner's rights, it stays as it was.
        ASSERT_EQ(chmod(QFile::encodeName(target).constData(), 0500), 0);
        EXPECT_EQ(ZipPackage::RemoveLeftover(target), ZipPackage::Leftover::Stays);
        EXPECT_EQ(Rights(target), 0500);
        ASSERT_EQ(chmod(QFile::encodeName(target).constData(), 0755), 0);
    }

    // A mount made after the check, as the removal starts, is not entered either.
    std::optional<ScopedMount> late;
    bool once = false;
    const Watching watching([&](const QString& folder) {
        if (folder != target || std::exchange(once, true)) return;
        late.emplace(ScopedMount::Tmpfs(recipes));
        WriteBytes(recipes + "/mine.xml", "recipe");
    });
    EXPECT_EQ(ZipPackage::MountPointIn(target), QString());
    EXPECT_FALSE(ZipPackage::RemoveTree(target));
    ASSERT_TRUE(late && late->Mounted()) << (late ? late->Why().toStdString() : "");
    EXPECT_EQ(ReadAll(recipes + "/mine.xml"), "recipe");
    EXPECT_FALSE(QFileInfo::exists(target + "/AB100_Driver.sqlite"));
    late.reset();
    EXPECT_TRUE(ZipPackage::RemoveTree(target));
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(ReadAll(elsewhere + "/theirs.xml"), "theirs");
}

namespace {

// A lower limit on the open files of this process (the soft one), for the life of the object.
class OpenFileLimit {
public:
    explicit OpenFileLimit(rlim_t files) {
        m_saved = getrlimit(RLIMIT_NOFILE, &m_limit) == 0;
        rlimit lowered = m_limit;
        lowered.rlim_cur = std::min(files, m_limit.rlim_cur);
        m_saved = m_saved && setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~OpenFileLimit() {
        if (m_saved) setrlimit(RLIMIT_NOFILE, &m_limit);
    }
    OpenFileLimit(const OpenFileLimit&) = delete;
    OpenFileLimit& operator=(const OpenFileLimit&) = delete;
    bool Set() const { return m_saved; }

private:
    rlimit m_limit{};
    bool m_saved = false;
};

// A chain of `depth` folders named "d" below `folder`, made without one open folder per level.
bool MakeChain(const QString& folder, int depth) {
    int at = open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; at >= 0 && i < depth; ++i) {
        const int below =
            mkdirat(at, "d", 0755) == 0 ? openat(at, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        close(at);
        at = below;
    }
    if (at < 0) return false;
    const int file = openat(at, "last.xml", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    close(at);
    return file >= 0 && close(file) == 0;
}

} // namespace

TEST_F(ZipPackageTest, LeftoversWithoutOwnerRightsOrManyLevelsDeepAreRemoved) {
    // Root is stopped by no permission: here it meets them as the leftover's owner does.
    const OwnerRightsOnly owner;
    ASSERT_TRUE(owner.Done());
    struct Case {
        const char* name;
        mode_t top;       // the leftover's own rights
        int depth;        // folders below it
        rlim_t openFiles; // the process's limit on open files while it is removed (0: as it is)
    };
    const Case cases[] = {
        {"no rights at all", 0000, 2, 0},
        {"no right to read", 0300, 2, 0},
        {"1,100 folders deep", 0755, 1100, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString left = parent + "/.install-5e1f";
        ASSERT_TRUE(QDir().mkpath(left));
        WriteBytes(left + "/AB100_Driver.sqlite", "old");
        ASSERT_TRUE(MakeChain(left, c.depth));
        ASSERT_EQ(chmod(QFile::encodeName(left).constData(), c.top), 0);
        std::optional<OpenFileLimit> limit;
        if (c.openFiles) {
            limit.emplace(c.openFiles);
            ASSERT_TRUE(limit->Set());
        }
        EXPECT_EQ(ZipPackage::RemoveLeftover(left), ZipPackage::Leftover::Removed);
        limit.reset();
        EXPECT_FALSE(QFileInfo::exists(left));
        if (QFileInfo::exists(left)) {
            chmod(QFile::encodeName(left).constData(), 0700);
            ASSERT_TRUE(ZipPackage::RemoveTree(left)); // with the descriptors it needs
        }
    }
    // One that another works in keeps the rights it has.
    const QString left = parent + "/.install-5e1f";
    ASSERT_TRUE(QDir().mkpath(left));
    {
        const ZipPackage::FolderLock other(left); // taken while the folder could be read
        ASSERT_EQ(chmod(QFile::encodeName(left).constData(), 0300), 0);
        ASSERT_EQ(other.Status(), State::Held);
        EXPECT_EQ(ZipPackage::RemoveLeftover(left), ZipPackage::Leftover::InUse);
        struct stat s;
        ASSERT_EQ(lstat(QFile::encodeName(left).constData(), &s), 0);
        EXPECT_EQ(s.st_mode & 07777, 0300u);
    }
    EXPECT_EQ(ZipPackage::RemoveLeftover(left), ZipPackage::Leftover::Removed);
}

TEST_F(ZipPackageTest, ALeftoverThatStaysKeepsItsRights) {
    // Root meets permissions as the leftover's owner does; the folder of another user deep inside
    // cannot be emptied, so the leftover stays.
    REQUIRE_ON_MACHINE(geteuid() == 0, "root, to give a folder to another user");
    const OwnerRightsOnly owner;
    ASSERT_TRUE(owner.Done());
    const QString left = parent + "/.install-5e1f";
    ASSERT_TRUE(QDir().mkpath(left));
    WriteBytes(left + "/AB100_Driver.sqlite", "old");
    ASSERT_TRUE(MakeChain(left, 300));
    const QString deep = left + QString("/d").repeated(300);
    const QString middle = left + QString("/d").repeated(150);
    const QString theirs = deep + "/theirs";
    ASSERT_TRUE(QDir().mkpath(theirs));
    WriteBytes(theirs + "/their.xml", "theirs");
    ASSERT_EQ(chown(QFile::encodeName(theirs).constData(), 65534, 65534), 0) << strerror(errno);
    ASSERT_EQ(chmod(QFile::encodeName(theirs).constData(), 0755), 0);
    ASSERT_EQ(chmod(QFile::encodeName(middle).constData(), 0500), 0);
    ASSERT_EQ(chmod(QFile::encodeName(left).constData(), 0500), 0);

    EXPECT_EQ(ZipPackage::RemoveLeftover(left), ZipPackage::Leftover::Stays);
    EXPECT_EQ(Rights(left), 0500);
    EXPECT_EQ(Rights(middle), 0500);
    EXPECT_EQ(Rights(theirs), 0755);
    EXPECT_EQ(ReadAll(theirs + "/their.xml"), "theirs");
    EXPECT_FALSE(QFileInfo::exists(deep + "/last.xml"));
    // Removed as a tree by itself, it stays as it was too.
    EXPECT_FALSE(ZipPackage::RemoveTree(left));
    EXPECT_EQ(Rights(left), 0500);
    EXPECT_EQ(Rights(middle), 0500);

    // Once the other user's folder is gone, the leftover goes.
    ASSERT_EQ(chown(QFile::encodeName(theirs).constData(), geteuid(), getegid()), 0);
    EXPECT_EQ(ZipPackage::RemoveLeftover(left), ZipPackage::Leftover::Removed);
    EXPECT_FALSE(QFileInfo::exists(left));
}
