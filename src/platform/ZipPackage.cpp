#include "platform/ZipPackage.h"

#include "core/modErrorHandling.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <system_error>
#include <unistd.h>
#include <vector>
#include <zip.h>

namespace ZipPackage {

namespace {

const QString Source = QStringLiteral("ZipPackage");

[[noreturn]] void Fail(const QString& description) {
    ThrowRuntimeError(Err::PathNotFound, Source, description);
}

// The package unpacks to more than the limits allow.
[[noreturn]] void TooLarge(const QString& description) {
    ThrowRuntimeError(TooLargeError, Source, description);
}

// Another install or deletion (of this program or another instance) works in the folder.
[[noreturn]] void InUse(const QString& folder) {
    ThrowRuntimeError(
        Err::FileAlreadyOpen, Source,
        QStringLiteral("The folder %1 is being changed by another install or deletion").arg(folder));
}

struct ZipArchive {
    zip_t* z = nullptr;
    explicit ZipArchive(const QString& path) {
        int error = 0;
        z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
        if (!z) {
            zip_error_t e;
            zip_error_init_with_code(&e, error);
            const QString why = QString::fromUtf8(zip_error_strerror(&e));
            zip_error_fini(&e);
            Fail(QStringLiteral("The package %1 cannot be read: %2").arg(QFileInfo(path).fileName(), why));
        }
    }
    ~ZipArchive() {
        if (z) zip_discard(z);
    }
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;
};

struct Entry {
    zip_uint64_t Index = 0;
    QString Path; // relative to the unpacked top, '/' separators, no trailing '/'
    bool IsDir = false;
    int64_t Size = 0;       // as the package's header states
    bool SizeKnown = false; // whether it states one
};

// Whether a package file bears the name of a driver database, which the driver loader opens
// with SQLite: such a file has to be one.
bool IsDatabaseName(const QString& path) {
    return path.endsWith(QLatin1String(".sqlite"), Qt::CaseInsensitive);
}

// Checks every entry and gives the ones to unpack.
std::vector<Entry> Check(zip_t* z, const QString& topFolder, const Limits& limits, QStringList* names) {
    const zip_int64_t count = zip_get_num_entries(z, 0);
    if (count < 0) Fail(QStringLiteral("The package's entries cannot be read"));
    if (count > limits.MaxEntries)
        Fail(QStringLiteral("The package holds %1 entries; at most %2 are allowed")
                 .arg(count)
                 .arg(limits.MaxEntries));
    std::vector<Entry> entries;
    int64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(z, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!raw) Fail(QStringLiteral("The name of entry %1 cannot be read").arg(i + 1));
        const QString original = QString::fromUtf8(raw);
        QString name = original;
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const auto refuse = [&](const QString& why) {
            Fail(QStringLiteral("The package entry \"%1\" is refused: %2").arg(original, why));
        };
        bool isDir = name.endsWith(QLatin1Char('/'));
        if (name.startsWith(QLatin1Char('/'))) refuse(QStringLiteral("an absolute path"));
        QStringList parts = name.split(QLatin1Char('/'));
        if (isDir) parts.removeLast();
        if (parts.isEmpty()) refuse(QStringLiteral("an empty name"));
        if (parts.first().size() >= 2 && parts.first()[1] == QLatin1Char(':') && parts.first()[0].isLetter())
            refuse(QStringLiteral("a drive letter"));
        for (const QString& part : parts) {
            if (part.isEmpty()) refuse(QStringLiteral("an empty path part"));
            if (part == QLatin1String(".") || part == QLatin1String(".."))
                refuse(QStringLiteral("a \".\" or \"..\" part"));
        }

        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z, zip_uint64_t(i), 0, &st) != 0)
            refuse(QStringLiteral("its details cannot be read"));
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            refuse(QStringLiteral("it is encrypted"));
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(z, zip_uint64_t(i), 0, &opsys, &attributes) == 0 &&
            opsys == ZIP_OPSYS_UNIX) {
            const mode_t type = mode_t(attributes >> 16) & S_IFMT;
            if (type == S_IFLNK) refuse(QStringLiteral("it is a link"));
            if (type != 0 && type != S_IFREG && type != S_IFDIR)
                refuse(QStringLiteral("it is a device or other special file"));
            if (type == S_IFDIR) isDir = true;
        }
        const int64_t size = (st.valid & ZIP_STAT_SIZE) ? int64_t(st.size) : 0;
        if (size > limits.MaxEntrySize)
            TooLarge(QStringLiteral("The package entry \"%1\" is refused: %2 bytes, more than the %3 allowed")
                         .arg(original)
                         .arg(size)
                         .arg(limits.MaxEntrySize));
        total += size;
        if (total > limits.MaxTotalSize)
            TooLarge(QStringLiteral("The package unpacks to more than the %1 bytes allowed")
                         .arg(limits.MaxTotalSize));

        if (!topFolder.isEmpty()) {
            if (parts.first().compare(topFolder, Qt::CaseInsensitive) != 0)
                refuse(QStringLiteral("it does not lie in the folder %1").arg(topFolder));
            parts.removeFirst();
            if (parts.isEmpty()) {
                if (!isDir) refuse(QStringLiteral("a file where the folder %1 belongs").arg(topFolder));
                continue;
            }
        }
        // A folder bearing a driver database's name would leave the driver loader without its
        // database: it is refused as a file so named that is no database is.
        for (qsizetype k = 0; k < parts.size() - (isDir ? 0 : 1); ++k)
            if (IsDatabaseName(parts[k]))
                Fail(QStringLiteral("The file %1 of the package is not a database: it is a folder")
                         .arg(QStringList(parts.mid(0, k + 1)).join(QLatin1Char('/'))));
        entries.push_back(Entry{zip_uint64_t(i), parts.join(QLatin1Char('/')), isDir, size,
                                (st.valid & ZIP_STAT_SIZE) != 0});
        if (names) *names << parts.join(QLatin1Char('/')) + (isDir ? QStringLiteral("/") : QString());
    }
    return entries;
}

// A file descriptor closed when it goes out of scope.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    // Closes now; false (errno set) when the close reports an error of a write
    // before it.
    bool Close() {
        const int f = fd;
        fd = -1;
        return ::close(f) == 0;
    }
};

std::string Native(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString Reason(int error) {
    return QString::fromStdString(std::generic_category().message(error));
}

bool Exists(const QString& path) {
    struct stat s;
    return ::lstat(Native(path).c_str(), &s) == 0;
}

void WriteAll(int fd, const char* data, size_t size, const QString& shown) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail(QStringLiteral("The file %1 cannot be written: %2").arg(shown, Reason(errno)));
        }
        data += n;
        size -= size_t(n);
    }
}

// The first bytes of every SQLite database file.
constexpr char SqliteHeader[] = "SQLite format 3";
constexpr size_t SqliteHeaderSize = sizeof SqliteHeader; // with its closing zero byte

// Writes one file entry as the new file `dest`, counting the bytes written
// against the size the entry's header states and against the limits: a chunk
// that would pass them is never written. True when the file begins as a SQLite
// database does.
bool Unpack(zip_t* z, const Entry& e, const QString& dest, const Limits& limits, int64_t& total,
            std::vector<char>& buffer) {
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> in(zip_fopen_index(z, e.Index, 0), zip_fclose);
    if (!in)
        Fail(QStringLiteral("The package entry \"%1\" cannot be opened: %2")
                 .arg(e.Path, QString::fromUtf8(zip_strerror(z))));
    Fd out(::open(Native(dest).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (out.fd < 0) Fail(QStringLiteral("The file %1 cannot be written: %2").arg(dest, Reason(errno)));
    int64_t written = 0;
    std::string start; // the file's first bytes, as many as a database's header
    for (;;) {
        const zip_int64_t n = zip_fread(in.get(), buffer.data(), buffer.size());
        if (n < 0)
            Fail(QStringLiteral("The package entry \"%1\" is damaged: %2")
                     .arg(e.Path, QString::fromUtf8(zip_file_strerror(in.get()))));
        if (n == 0) break;
        written += n;
        total += n;
        if (e.SizeKnown && written > e.Size)
            Fail(QStringLiteral("The package entry \"%1\" unpacks to more than the "
                                "%2 bytes its header states")
                     .arg(e.Path, QString::number(e.Size)));
        if (written > limits.MaxEntrySize || total > limits.MaxTotalSize)
            TooLarge(
                QStringLiteral("The package entry \"%1\" unpacks to more bytes than allowed").arg(e.Path));
        WriteAll(out.fd, buffer.data(), size_t(n), dest);
        if (start.size() < SqliteHeaderSize)
            start.append(buffer.data(), std::min(size_t(n), SqliteHeaderSize - start.size()));
    }
    if (e.SizeKnown && written != e.Size)
        Fail(QStringLiteral("The package entry \"%1\" unpacks to %2 bytes, not the "
                            "%3 its header states")
                 .arg(e.Path, QString::number(written), QString::number(e.Size)));
    if (!out.Close()) Fail(QStringLiteral("The file %1 cannot be written: %2").arg(dest, Reason(errno)));
    return start == std::string(SqliteHeader, SqliteHeaderSize);
}

// Makes the folders of the relative path `rel` below `base` that are missing;
// `what` opens the message of a failure.
void MakeFolders(const QString& base, const QString& rel, const QString& what) {
    QString path = base;
    for (const QString& part : rel.split(QLatin1Char('/'))) {
        path += QLatin1Char('/') + part;
        if (::mkdir(Native(path).c_str(), 0777) == 0) continue;
        const int error = errno;
        struct stat s;
        if (error == EEXIST && ::lstat(Native(path).c_str(), &s) == 0 && S_ISDIR(s.st_mode)) continue;
        Fail(QStringLiteral("%1: %2").arg(what, Reason(error)));
    }
}

// Names the package's paths after the target's existing files and folders: each
// part of a path takes the name that the target, or an entry named before it,
// gives it in any letter case (the name as written first).
class NameMap {
public:
    NameMap(const QString& target, bool targetExists) : m_target(target), m_exists(targetExists) {}

    QString Map(const QString& path) {
        QString mapped;
        for (const QString& part : path.split(QLatin1Char('/'))) {
            Names& names = NamesIn(mapped);
            QString name = part;
            if (!names.Exact.contains(part)) {
                const auto found = names.Folded.constFind(part.toCaseFolded());
                if (found != names.Folded.cend()) {
                    name = *found;
                } else {
                    names.Exact.insert(part);
                    names.Folded.insert(part.toCaseFolded(), part);
                }
            }
            mapped = mapped.isEmpty() ? name : mapped + QLatin1Char('/') + name;
        }
        return mapped;
    }

private:
    struct Names {
        QSet<QString> Exact;
        QHash<QString, QString> Folded; // case-folded name -> the first name listed
    };
    Names& NamesIn(const QString& folder) {
        auto it = m_names.find(folder);
        if (it != m_names.end()) return *it;
        Names names;
        if (m_exists) {
            const QString path = folder.isEmpty() ? m_target : m_target + QLatin1Char('/') + folder;
            for (const QString& e : QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                         QDir::NoDotAndDotDot)) {
                names.Exact.insert(e);
                if (!names.Folded.contains(e.toCaseFolded())) names.Folded.insert(e.toCaseFolded(), e);
            }
        }
        return *m_names.insert(folder, names);
    }
    QString m_target;
    bool m_exists;
    QHash<QString, Names> m_names; // by mapped folder path, "" for the target itself
};

// Checks that the entry can go where its mapped path lies in the existing
// target: its folders are folders there (not files, not links) and a file does
// not take a folder's place.
void CheckPlace(const QString& target, const QString& mapped, bool isDir) {
    const QStringList parts = mapped.split(QLatin1Char('/'));
    QString at = target;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        at += QLatin1Char('/') + parts[i];
        struct stat s;
        if (::lstat(Native(at).c_str(), &s) != 0) return; // nothing there, nor below
        if (i + 1 < parts.size() || isDir) {
            if (S_ISLNK(s.st_mode)) Fail(QStringLiteral("%1 is a link, not a folder").arg(at));
            if (!S_ISDIR(s.st_mode)) Fail(QStringLiteral("%1 is a file, not a folder").arg(at));
        } else if (S_ISDIR(s.st_mode)) {
            Fail(QStringLiteral("%1 is a folder, not a file").arg(at));
        }
    }
}

const QString InstallPrefix = QStringLiteral("/.install-");

// A name for a folder of an install beside the others of `parent`.
QString InstallName(const QString& parent) {
    return parent + InstallPrefix + QString::number(QRandomGenerator::system()->generate64(), 16);
}

// A new folder beside the others of `parent`, under a name nobody else chose:
// made, never taken over (a link or folder of that name makes another name be
// tried).
QString MakeStagingFolder(const QString& parent) {
    for (int attempt = 1;; ++attempt) {
        const QString path = InstallName(parent);
        if (::mkdir(Native(path).c_str(), 0777) == 0) return path;
        if (errno != EEXIST || attempt == 100)
            Fail(QStringLiteral("The folder %1 cannot be made: %2").arg(path, Reason(errno)));
    }
}

// A name beside the others of `parent` that nothing holds.
QString UnusedName(const QString& parent) {
    for (;;) {
        const QString path = InstallName(parent);
        if (!Exists(path)) return path;
    }
}

// Copies a file the file system refuses to link: contents, permissions and
// times.
void CopyFile(const QString& from, const QString& to, const struct stat& s) {
    const auto fail = [&](int error) {
        Fail(QStringLiteral("The file %1 cannot be kept: %2").arg(from, Reason(error)));
    };
    Fd in(::open(Native(from).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (in.fd < 0) fail(errno);
    Fd out(::open(Native(to).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.fd < 0) fail(errno);
    std::vector<char> buffer(size_t(1) << 16);
    for (;;) {
        const ssize_t n = ::read(in.fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail(errno);
        if (n == 0) break;
        WriteAll(out.fd, buffer.data(), size_t(n), to);
    }
    const timespec times[2] = {s.st_atim, s.st_mtim};
    if (::fchmod(out.fd, s.st_mode & 07777) != 0 || ::futimens(out.fd, times) != 0 || !out.Close())
        fail(errno);
}

// The endings SQLite gives the files it keeps beside a database: its rollback
// journal, its write-ahead log and the log's index.
const char* const SideFileEndings[] = {"-journal", "-wal", "-shm"};

// Whether `path` is a side file of a database that the package brings: one of
// the package's files followed by a side file's ending. Such a file belongs to
// the database it replaces, and SQLite would take it as the new one's.
bool IsReplacedSideFile(const QString& path, const QSet<QString>& packageFiles) {
    for (const char* ending : SideFileEndings) {
        const QLatin1String e(ending);
        if (path.endsWith(e) && packageFiles.contains(path.left(path.size() - e.size()))) return true;
    }
    return false;
}

// Carries what the folder `from` of the installed driver holds and the folder
// `to` of the new one does not into it: files (and links, never followed) as
// hard links or copies, folders made and filled in turn; never the side files of
// a database the package replaces (`packageFiles`: the package's files in the new
// folder). Every folder of `from` is recorded with its permissions, given to the
// new folder at the end.
void Carry(const QString& from, const QString& to, const QSet<QString>& packageFiles,
           std::vector<std::pair<QString, mode_t>>& modes) {
    Fd folder(::open(Native(from).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.fd < 0) Fail(QStringLiteral("The folder %1 cannot be read: %2").arg(from, Reason(errno)));
    std::unique_ptr<DIR, int (*)(DIR*)> listing(::fdopendir(folder.fd), ::closedir);
    if (!listing) Fail(QStringLiteral("The folder %1 cannot be read: %2").arg(from, Reason(errno)));
    folder.fd = -1; // the listing owns it now
    for (;;) {
        errno = 0;
        const dirent* e = ::readdir(listing.get());
        if (!e) {
            if (errno != 0) Fail(QStringLiteral("The folder %1 cannot be read: %2").arg(from, Reason(errno)));
            break;
        }
        const QByteArray name(e->d_name);
        if (name == "." || name == "..") continue;
        const QString src = from + QLatin1Char('/') + QFile::decodeName(name);
        const QString dst = to + QLatin1Char('/') + QFile::decodeName(name);
        struct stat s, d;
        if (::lstat(Native(src).c_str(), &s) != 0)
            Fail(QStringLiteral("The file %1 cannot be kept: %2").arg(src, Reason(errno)));
        const bool there = ::lstat(Native(dst).c_str(), &d) == 0;
        if (S_ISDIR(s.st_mode)) {
            if (!there && ::mkdir(Native(dst).c_str(), 0700) != 0)
                Fail(QStringLiteral("The folder %1 cannot be made: %2").arg(dst, Reason(errno)));
            if (there && !S_ISDIR(d.st_mode)) Fail(QStringLiteral("%1 is a folder, not a file").arg(src));
            modes.emplace_back(dst, s.st_mode & 07777);
            Carry(src, dst, packageFiles, modes);
            continue;
        }
        if (there) continue; // the package's file takes its place
        if (IsReplacedSideFile(dst, packageFiles)) continue;
        if (::linkat(AT_FDCWD, Native(src).c_str(), AT_FDCWD, Native(dst).c_str(), 0) == 0) continue;
        const int error = errno;
        if (error != EXDEV && error != EPERM && error != EMLINK && error != EACCES && error != EOPNOTSUPP)
            Fail(QStringLiteral("The file %1 cannot be kept: %2").arg(src, Reason(error)));
        if (S_ISREG(s.st_mode)) {
            CopyFile(src, dst, s);
        } else if (S_ISLNK(s.st_mode)) {
            std::vector<char> target(size_t(s.st_size) + 1);
            const ssize_t n = ::readlink(Native(src).c_str(), target.data(), target.size());
            if (n < 0 || size_t(n) >= target.size() ||
                ::symlink(std::string(target.data(), size_t(n)).c_str(), Native(dst).c_str()) != 0)
                Fail(QStringLiteral("The link %1 cannot be kept: %2").arg(src, Reason(n < 0 ? errno : EIO)));
        } else {
            Fail(QStringLiteral("The file %1 cannot be kept: %2").arg(src, Reason(error)));
        }
    }
}

// Opens a database of the package where it was unpacked and checks it
// (PRAGMA quick_check); raises AppError with what SQLite reports when it is
// damaged or cannot be checked. Nothing beside it is left behind: SQLite removes the log it makes
// for a database in WAL mode when it closes, and what it leaves of side files
// the package did not bring goes too.
void CheckDatabase(const QString& path, const QString& shown, const QSet<QString>& packageFiles) {
    // SQLite refuses a link anywhere in the name it opens with SQLITE_OPEN_NOFOLLOW: it is given the
    // folder's real path, so that only a database file that is itself a link is refused. The folders
    // above it (an application folder reached through a link, a language folder that is one) are
    // the user's.
    const QFileInfo info(path);
    std::unique_ptr<char, void (*)(void*)> folder(::realpath(Native(info.absolutePath()).c_str(), nullptr),
                                                  ::free);
    if (!folder)
        Fail(
            QStringLiteral("The database %1 of the package cannot be checked: %2").arg(shown, Reason(errno)));
    const std::string opening = std::string(folder.get()) + '/' + Native(info.fileName());
    sqlite3* db = nullptr;
    const int opened =
        sqlite3_open_v2(opening.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> connection(db, sqlite3_close);
    QStringList problems;
    QString failure;
    int code = opened;
    if (opened != SQLITE_OK) {
        failure = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(opened));
    } else {
        sqlite3_stmt* raw = nullptr;
        int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &raw, nullptr);
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
        while (rc == SQLITE_OK || rc == SQLITE_ROW) {
            rc = sqlite3_step(raw);
            if (rc != SQLITE_ROW) break;
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
            const QString row = QString::fromUtf8(text ? text : "");
            if (row != QLatin1String("ok") && problems.size() < 3) problems << row;
        }
        if (rc != SQLITE_DONE) {
            code = sqlite3_errcode(db);
            failure = QString::fromUtf8(sqlite3_errmsg(db));
        }
    }
    connection.reset();
    for (const char* ending : SideFileEndings) {
        const QString side = path + QLatin1String(ending);
        if (!packageFiles.contains(side)) ::unlink(Native(side).c_str());
    }
    if (failure.isEmpty() && problems.isEmpty()) return;
    const int primary = code & 0xff;
    if (!failure.isEmpty() && primary != SQLITE_CORRUPT && primary != SQLITE_NOTADB)
        Fail(QStringLiteral("The database %1 of the package cannot be checked: %2").arg(shown, failure));
    Fail(QStringLiteral("The database %1 of the package is damaged: %2")
             .arg(shown, failure.isEmpty() ? problems.join(QStringLiteral("; ")) : failure));
}

// Exchanges two folders of the same parent in one step, or where the file
// system refuses that, in two renames (the first undone when the second fails).
// Gives the path that now holds what `target` held.
QString Exchange(const QString& staging, const QString& target) {
    if (::renameat2(AT_FDCWD, Native(staging).c_str(), AT_FDCWD, Native(target).c_str(), RENAME_EXCHANGE) ==
        0)
        return staging;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        Fail(QStringLiteral("The folder %1 cannot be replaced: %2").arg(target, Reason(errno)));
    const QString aside = UnusedName(QFileInfo(target).absolutePath());
    if (::rename(Native(target).c_str(), Native(aside).c_str()) != 0)
        Fail(QStringLiteral("The folder %1 cannot be replaced: %2").arg(target, Reason(errno)));
    if (::rename(Native(staging).c_str(), Native(target).c_str()) != 0) {
        const int error = errno;
        ::rename(Native(aside).c_str(), Native(target).c_str());
        Fail(QStringLiteral("The folder %1 cannot be replaced: %2").arg(target, Reason(error)));
    }
    return aside;
}

// Moves the staging folder to the name of a target that does not exist, never
// over one that appeared meanwhile.
void MoveInto(const QString& staging, const QString& target) {
    int result =
        ::renameat2(AT_FDCWD, Native(staging).c_str(), AT_FDCWD, Native(target).c_str(), RENAME_NOREPLACE);
    if (result != 0 && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
        errno = EEXIST;
        result = Exists(target) ? -1 : ::rename(Native(staging).c_str(), Native(target).c_str());
    }
    if (result != 0) Fail(QStringLiteral("The folder %1 cannot be made: %2").arg(target, Reason(errno)));
}

// Writes what the file system holds to the disk.
void Flush(const QString& folder) {
    Fd fd(::open(Native(folder).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.fd < 0 || ::syncfs(fd.fd) != 0)
        Fail(QStringLiteral("The folder %1 cannot be written to the disk: %2").arg(folder, Reason(errno)));
}

// What a test watches (SetWorkWatcher).
std::function<void(const QString&)>& Watcher() {
    static std::function<void(const QString&)> watcher;
    return watcher;
}

void Watch(const QString& folder) {
    if (Watcher()) Watcher()(folder);
}

// What statx tells of a file or folder, links not followed and no automount set off.
struct Identity {
    dev_t Dev = 0;
    ino_t Ino = 0;
    mode_t Mode = 0;
    bool MountRoot = false; // the root of a mount, where the kernel tells
};

// Of `name` in the open folder `dirfd`, or of `dirfd` itself when `name` is empty.
bool Identify(int dirfd, const char* name, Identity& id) {
    struct statx x;
    const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (*name ? 0 : AT_EMPTY_PATH);
    if (::statx(dirfd, name, flags, STATX_TYPE | STATX_MODE | STATX_INO, &x) != 0) return false;
    id.Dev = makedev(x.stx_dev_major, x.stx_dev_minor);
    id.Ino = x.stx_ino;
    id.Mode = x.stx_mode;
    id.MountRoot =
        (x.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (x.stx_attributes & STATX_ATTR_MOUNT_ROOT);
    return true;
}

// Whether a folder inside a tree on the device `dev` is a mount point: the root of a mount (a bind
// mount of the same file system included), or on another device.
bool IsMountPoint(const Identity& folder, dev_t dev) {
    return folder.MountRoot || folder.Dev != dev;
}

// The names an open folder holds, "." and ".." left out; false when it cannot be read whole.
bool Names(int dirfd, std::vector<std::string>& names) {
    const int copy = ::fcntl(dirfd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return false;
    std::unique_ptr<DIR, int (*)(DIR*)> listing(::fdopendir(copy), ::closedir);
    if (!listing) {
        ::close(copy);
        return false;
    }
    ::rewinddir(listing.get());
    for (;;) {
        errno = 0;
        const dirent* e = ::readdir(listing.get());
        if (!e) return errno == 0;
        const std::string name(e->d_name);
        if (name != "." && name != "..") names.push_back(name);
    }
}

// The mount points the kernel lists for this process, as paths.
QStringList MountPoints() {
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList points;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 5) continue;
        // Blanks, tabs, line feeds and backslashes in the path are written as \ and three octal
        // digits.
        const QByteArray& field = fields[4];
        QByteArray point;
        for (qsizetype i = 0; i < field.size(); ++i) {
            if (field[i] == '\\' && i + 3 < field.size()) {
                bool ok = false;
                const int code = field.mid(i + 1, 3).toInt(&ok, 8);
                if (ok) {
                    point += char(code);
                    i += 3;
                    continue;
                }
            }
            point += field[i];
        }
        points << QFile::decodeName(point);
    }
    return points;
}

// One folder of a walk down a tree: what it holds, how far the walk has come in it, what it is and
// where it lies. A walk holds the descriptor of the folder it is in and no other, so no depth makes
// it run out of descriptors.
struct Level {
    std::vector<std::string> Names;
    size_t Next = 0;
    ino_t Ino = 0;
    std::string Name;    // its name in the folder above
    QString Shown;       // its path, as a search for mount points gives it
    bool Whole = true;   // a removal: everything in it could be removed so far
    bool Mended = false; // a removal: its owner's rights were added, and Rights are what it had
    mode_t Rights = 0;
};

// Gives the folder `name` in the open folder `dirfd` the rights `rights` back, where it is still
// the folder `ino`.
void PutRightsBack(int dirfd, const char* name, ino_t ino, mode_t rights) {
    Identity id;
    if (Identify(dirfd, name, id) && id.Ino == ino && S_ISDIR(id.Mode))
        ::fchmodat(dirfd, name, rights, AT_SYMLINK_NOFOLLOW);
}

// Opens the folder of the last level again from the top folder `top` (the first level), by the
// names recorded, each checked to be the folder recorded; false when one was swapped meanwhile.
bool Reopen(int top, dev_t dev, const std::vector<Level>& levels, Fd& current) {
    Fd at(::fcntl(top, F_DUPFD_CLOEXEC, 0));
    if (at.fd < 0) return false;
    for (size_t i = 1; i < levels.size(); ++i) {
        Fd sub(::openat(at.fd, levels[i].Name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        Identity id;
        if (sub.fd < 0 || !Identify(sub.fd, "", id) || id.Ino != levels[i].Ino || IsMountPoint(id, dev))
            return false;
        std::swap(at.fd, sub.fd);
    }
    std::swap(current.fd, at.fd);
    return true;
}

// Goes from the folder open in `current` back up to the folder of the last level, through "..",
// which has to be that folder; where ".." cannot be opened (a folder without the right to search
// it), by Reopen. False when the folder was moved elsewhere meanwhile: the walk then stops.
bool GoUp(int top, dev_t dev, const std::vector<Level>& levels, Fd& current) {
    Fd up(::openat(current.fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (up.fd < 0) return Reopen(top, dev, levels, current);
    Identity id;
    if (!Identify(up.fd, "", id) || id.Dev != dev || id.Ino != levels.back().Ino) return false;
    std::swap(current.fd, up.fd);
    return true;
}

// The first mount point below the open folder `dirfd` (shown as `shown`) on the device `dev`.
QString MountPointBelow(int dirfd, const QString& shown, dev_t dev) {
    Identity top;
    Fd current(::fcntl(dirfd, F_DUPFD_CLOEXEC, 0));
    if (current.fd < 0 || !Identify(dirfd, "", top)) return {};
    std::vector<Level> levels(1);
    levels[0].Ino = top.Ino;
    levels[0].Shown = shown;
    Names(current.fd, levels[0].Names);
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.Next == level.Names.size()) {
            levels.pop_back();
            if (levels.empty() || !GoUp(dirfd, dev, levels, current)) return {};
            continue;
        }
        const std::string name = level.Names[level.Next++];
        Identity id;
        if (!Identify(current.fd, name.c_str(), id) || !S_ISDIR(id.Mode)) continue;
        const QString path =
            level.Shown + QLatin1Char('/') + QFile::decodeName(QByteArray::fromStdString(name));
        if (IsMountPoint(id, dev)) return path;
        Fd sub(::openat(current.fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        Identity opened;
        if (sub.fd < 0 || !Identify(sub.fd, "", opened)) continue;
        if (opened.Ino != id.Ino || IsMountPoint(opened, dev)) return path; // mounted meanwhile
        Level below;
        below.Ino = id.Ino;
        below.Name = name;
        below.Shown = path;
        Names(sub.fd, below.Names);
        std::swap(current.fd, sub.fd);
        levels.push_back(std::move(below));
    }
    return {};
}

// Removes what the open folder `dirfd` on the device `dev` holds, never descending into a mount
// point; false when something stays.
bool RemoveContents(int dirfd, dev_t dev) {
    Identity top;
    Fd current(::fcntl(dirfd, F_DUPFD_CLOEXEC, 0));
    if (current.fd < 0 || !Identify(dirfd, "", top)) return false;
    std::vector<Level> levels(1);
    levels[0].Ino = top.Ino;
    levels[0].Whole = Names(current.fd, levels[0].Names);
    for (;;) {
        Level& level = levels.back();
        if (level.Next == level.Names.size()) {
            if (levels.size() == 1) return level.Whole;
            const Level done = std::move(level);
            levels.pop_back();
            if (!GoUp(dirfd, dev, levels, current)) return false;
            Level& above = levels.back();
            if (!done.Whole) above.Whole = false;
            if (::unlinkat(current.fd, done.Name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
                above.Whole = false;
                // A folder that stays keeps the rights it had.
                if (done.Mended) PutRightsBack(current.fd, done.Name.c_str(), done.Ino, done.Rights);
            }
            continue;
        }
        const std::string name = level.Names[level.Next++];
        Identity id;
        if (!Identify(current.fd, name.c_str(), id)) {
            if (errno != ENOENT) level.Whole = false;
            continue;
        }
        if (!S_ISDIR(id.Mode)) {
            if (::unlinkat(current.fd, name.c_str(), 0) != 0 && errno != ENOENT) level.Whole = false;
            continue;
        }
        if (IsMountPoint(id, dev)) {
            level.Whole = false;
            continue;
        }
        // A folder without the owner's rights would keep its contents: it is opened up first.
        const bool mended =
            (id.Mode & 0700) != 0700 &&
            ::fchmodat(current.fd, name.c_str(), (id.Mode & 07777) | 0700, AT_SYMLINK_NOFOLLOW) == 0;
        Fd sub(::openat(current.fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        Identity opened;
        // What was opened has to be the folder looked at, not a mount made over it meanwhile.
        if (sub.fd < 0 || !Identify(sub.fd, "", opened) || opened.Ino != id.Ino ||
            IsMountPoint(opened, dev)) {
            level.Whole = false;
            if (mended) PutRightsBack(current.fd, name.c_str(), id.Ino, id.Mode & 07777);
            continue;
        }
        Level below;
        below.Ino = id.Ino;
        below.Name = name;
        below.Mended = mended;
        below.Rights = id.Mode & 07777;
        below.Whole = Names(sub.fd, below.Names);
        std::swap(current.fd, sub.fd);
        levels.push_back(std::move(below));
    }
}

// A lock on a language folder for the moment between making a staging folder and marking it, so
// that no removal of leftovers takes the new folder in between: shared for installs, exclusive
// for a removal. It is never waited for: another holds it only for that moment, so a few short
// retries find it free, and one that another process keeps (a program stopped while it held it)
// makes the lock Busy. Where the folder cannot be opened or its file system takes no lock, nothing
// waits either (Unavailable).
struct ParentLock {
    enum class State { Held, Busy, Unavailable };
    int fd = -1;
    State state = State::Unavailable;
    ParentLock(const QString& parent, int how)
        : fd(::open(Native(parent).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd < 0) return;
        constexpr int Retries = 10;
        for (int attempt = 0;;) {
            if (::flock(fd, how | LOCK_NB) == 0) {
                state = State::Held;
                return;
            }
            if (errno == EINTR) continue;
            if (errno != EWOULDBLOCK) return;
            if (++attempt > Retries) {
                state = State::Busy;
                return;
            }
            ::usleep(20000);
        }
    }
    ~ParentLock() {
        if (fd >= 0) ::close(fd);
    }
    ParentLock(const ParentLock&) = delete;
    ParentLock& operator=(const ParentLock&) = delete;
};

// Removes a tree when it goes out of scope.
struct TreeGuard {
    QString path;
    ~TreeGuard() {
        if (!path.isEmpty()) RemoveTree(path);
    }
};

} // namespace

QStringList CheckedEntries(const QString& zipPath, const Limits& limits) {
    ZipArchive archive(zipPath);
    QStringList names;
    Check(archive.z, {}, limits, &names);
    return names;
}

void Install(const QString& zipPath, const QString& target, const QString& topFolder, const Limits& limits) {
    ZipArchive archive(zipPath);
    const std::vector<Entry> entries = Check(archive.z, topFolder, limits, nullptr);

    const QFileInfo targetInfo(target);
    const QString parent = targetInfo.absolutePath();
    if (!QFileInfo(parent).isDir()) Fail(QStringLiteral("The folder %1 does not exist").arg(parent));
    if (targetInfo.isSymLink() || (targetInfo.exists() && !targetInfo.isDir()))
        Fail(QStringLiteral("%1 is no folder").arg(target));
    const bool over = targetInfo.exists();
    // The installed driver is marked for the whole install, so that its old tree is marked from the
    // swap on too; a driver folder that holds a mount point is never replaced, since its old tree
    // could not be removed after.
    std::optional<FolderLock> targetLock;
    if (over) {
        const QString mount = MountPointIn(target);
        if (!mount.isEmpty())
            Fail(QStringLiteral("The folder %1 holds another file system, mounted at %2").arg(target, mount));
        targetLock.emplace(target);
        if (targetLock->Status() == FolderLock::State::InUse) InUse(target);
    }

    // Where each entry goes, checked against the installed driver before anything
    // is written.
    NameMap names(target, over);
    std::vector<QString> mapped;
    mapped.reserve(entries.size());
    for (const Entry& e : entries) {
        mapped.push_back(names.Map(e.Path));
        if (over) CheckPlace(target, mapped.back(), e.IsDir);
    }

    QString stagingPath;
    std::optional<FolderLock> stagingLock;
    {
        const ParentLock making(parent, LOCK_SH);
        if (making.state == ParentLock::State::Busy) InUse(parent);
        stagingPath = MakeStagingFolder(parent);
        stagingLock.emplace(stagingPath);
    }
    TreeGuard staging{stagingPath}; // removed while the marks are held
    int64_t total = 0;
    std::vector<char> buffer(size_t(1) << 16);
    QSet<QString> packageFiles;    // in the staging folder
    std::vector<size_t> databases; // the entries that begin as SQLite databases do
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const QString dest = staging.path + QLatin1Char('/') + mapped[i];
        if (e.IsDir) {
            MakeFolders(staging.path, mapped[i], QStringLiteral("The folder %1 cannot be made").arg(dest));
            continue;
        }
        const qsizetype slash = mapped[i].lastIndexOf(QLatin1Char('/'));
        if (slash > 0)
            MakeFolders(staging.path, mapped[i].left(slash),
                        QStringLiteral("The folder for %1 cannot be made").arg(e.Path));
        const bool database = Unpack(archive.z, e, dest, limits, total, buffer);
        if (!database && IsDatabaseName(mapped[i]))
            Fail(QStringLiteral("The file %1 of the package is not a database: it does not begin as a "
                                "SQLite database does")
                     .arg(e.Path));
        if (database) databases.push_back(i);
        packageFiles.insert(dest);
    }

    // The user's files, and the permissions of the installed folders.
    std::vector<std::pair<QString, mode_t>> modes;
    if (over) {
        struct stat s;
        if (::lstat(Native(target).c_str(), &s) != 0 || !S_ISDIR(s.st_mode))
            Fail(QStringLiteral("%1 is no folder").arg(target));
        modes.emplace_back(staging.path, s.st_mode & 07777);
        Carry(target, staging.path, packageFiles, modes);
    }
    // Every database of the package opens as it will when the driver is loaded, and is whole.
    for (const size_t i : databases)
        CheckDatabase(staging.path + QLatin1Char('/') + mapped[i], entries[i].Path, packageFiles);
    for (auto it = modes.rbegin(); it != modes.rend(); ++it)
        if (::chmod(Native(it->first).c_str(), it->second) != 0)
            Fail(QStringLiteral("The folder %1 cannot be made: %2").arg(it->first, Reason(errno)));
    Flush(staging.path);
    Watch(staging.path);
    if (over) {
        staging.path = Exchange(staging.path, target); // the old tree now, gone with the guard
    } else {
        MoveInto(staging.path, target);
        staging.path.clear();
    }
    // The new name reaches the disk with its folder.
    Fd folder(::open(Native(parent).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd >= 0) ::fsync(folder.fd);
}

bool IsInstallFolderName(const QString& name) {
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("\\.install-[0-9a-f]{1,16}")));
    return pattern.match(name).hasMatch();
}

QString MountPointIn(const QString& path) {
    const std::string native = Native(path);
    struct stat s;
    if (::lstat(native.c_str(), &s) != 0 || !S_ISDIR(s.st_mode)) return {};
    // The mounts the kernel lists at or below the folder's real path: these are found even below a
    // folder that cannot be read.
    if (char* real = ::realpath(native.c_str(), nullptr)) {
        const QString root = QFile::decodeName(real);
        ::free(real);
        const QString below = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
        for (const QString& point : MountPoints())
            if (point == root || point.startsWith(below))
                return point == root ? path : path + QLatin1Char('/') + point.mid(below.size());
    }
    // The folder itself, then every folder below, by what the kernel tells of each.
    Fd folder(::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    Identity self;
    if (folder.fd < 0 || !Identify(folder.fd, "", self)) return {};
    if (self.MountRoot || (::lstat((native + "/..").c_str(), &s) == 0 && s.st_dev != self.Dev)) return path;
    return MountPointBelow(folder.fd, path, self.Dev);
}

bool RemoveTree(const QString& path) {
    const std::string native = Native(path);
    struct stat s;
    if (::lstat(native.c_str(), &s) != 0) return errno == ENOENT || errno == ENOTDIR;
    if (!S_ISDIR(s.st_mode)) return ::unlink(native.c_str()) == 0 || errno == ENOENT;
    if (!MountPointIn(path).isEmpty()) return false;
    Watch(path);
    const bool mended =
        (s.st_mode & 0700) != 0700 &&
        ::fchmodat(AT_FDCWD, native.c_str(), (s.st_mode & 07777) | 0700, AT_SYMLINK_NOFOLLOW) == 0;
    // A folder that stays keeps the rights it had.
    const auto stays = [&] {
        if (mended) PutRightsBack(AT_FDCWD, native.c_str(), s.st_ino, s.st_mode & 07777);
        return false;
    };
    Fd folder(::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    Identity id;
    if (folder.fd < 0 || !Identify(folder.fd, "", id) || id.Ino != s.st_ino || id.Dev != s.st_dev ||
        id.MountRoot)
        return stays();
    if (!RemoveContents(folder.fd, id.Dev)) return stays();
    folder.Close();
    return ::rmdir(native.c_str()) == 0 || errno == ENOENT || stays();
}

FolderLock::FolderLock(const QString& folder)
    : m_fd(::open(Native(folder).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)) {
    if (m_fd < 0) return;
    while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        m_state = errno == EWOULDBLOCK ? State::InUse : State::Unavailable;
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    m_state = State::Held;
}

FolderLock::~FolderLock() {
    if (m_fd >= 0) ::close(m_fd);
}

Leftover RemoveLeftover(const QString& path) {
    struct stat s;
    if (::lstat(Native(path).c_str(), &s) != 0) return errno == ENOENT ? Leftover::Removed : Leftover::Stays;
    if (!S_ISDIR(s.st_mode)) return RemoveTree(path) ? Leftover::Removed : Leftover::Stays;
    const std::string native = Native(path);
    std::optional<FolderLock> lock;
    bool mended = false;
    {
        const ParentLock removing(QFileInfo(path).absolutePath(), LOCK_EX);
        if (removing.state == ParentLock::State::Busy) return Leftover::InUse;
        // A folder of the user's own that lacks the owner's rights cannot be opened to be marked:
        // its rights are mended first (links never followed).
        if (s.st_uid == ::geteuid() && (s.st_mode & 0700) != 0700)
            mended =
                ::fchmodat(AT_FDCWD, native.c_str(), (s.st_mode & 07777) | 0700, AT_SYMLINK_NOFOLLOW) == 0;
        lock.emplace(path);
    }
    // One that another works in, or that stays, keeps its rights.
    const auto putBack = [&] {
        struct stat now;
        if (mended && ::lstat(native.c_str(), &now) == 0 && now.st_ino == s.st_ino && now.st_dev == s.st_dev)
            ::fchmodat(AT_FDCWD, native.c_str(), s.st_mode & 07777, AT_SYMLINK_NOFOLLOW);
    };
    if (lock->Status() != FolderLock::State::Held) {
        putBack();
        return lock->Status() == FolderLock::State::InUse ? Leftover::InUse : Leftover::Stays;
    }
    if (RemoveTree(path)) return Leftover::Removed;
    putBack();
    return Leftover::Stays;
}

void SetWorkWatcher(std::function<void(const QString& folder)> watcher) {
    Watcher() = std::move(watcher);
}

} // namespace ZipPackage
