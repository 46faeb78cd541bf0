#include "platform/ZipPackage.h"

#include "core/modErrorHandling.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <vector>
#include <zip.h>

namespace ZipPackage {

namespace {

const QString Source = QStringLiteral("ZipPackage");

[[noreturn]] void Fail(const QString& description) {
    ThrowRuntimeError(Err::PathNotFound, Source, description);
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
    int64_t Size = 0;
};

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
            refuse(QStringLiteral("%1 bytes, more than the %2 allowed").arg(size).arg(limits.MaxEntrySize));
        total += size;
        if (total > limits.MaxTotalSize)
            Fail(QStringLiteral("The package unpacks to more than the %1 bytes allowed")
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
        entries.push_back(Entry{zip_uint64_t(i), parts.join(QLatin1Char('/')), isDir, size});
        if (names) *names << parts.join(QLatin1Char('/')) + (isDir ? QStringLiteral("/") : QString());
    }
    return entries;
}

// Writes one file entry, counting the bytes written against the limits.
void Unpack(zip_t* z, const Entry& e, const QString& dest, const Limits& limits, int64_t& total,
            std::vector<char>& buffer) {
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> in(zip_fopen_index(z, e.Index, 0), zip_fclose);
    if (!in)
        Fail(QStringLiteral("The package entry \"%1\" cannot be opened: %2")
                 .arg(e.Path, QString::fromUtf8(zip_strerror(z))));
    QFile out(dest);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        Fail(QStringLiteral("The file %1 cannot be written: %2").arg(dest, out.errorString()));
    int64_t written = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(in.get(), buffer.data(), buffer.size());
        if (n < 0)
            Fail(QStringLiteral("The package entry \"%1\" is damaged: %2")
                     .arg(e.Path, QString::fromUtf8(zip_file_strerror(in.get()))));
        if (n == 0) break;
        written += n;
        total += n;
        if (written > limits.MaxEntrySize || total > limits.MaxTotalSize)
            Fail(QStringLiteral("The package entry \"%1\" unpacks to more bytes than allowed").arg(e.Path));
        if (out.write(buffer.data(), n) != n)
            Fail(QStringLiteral("The file %1 cannot be written: %2").arg(dest, out.errorString()));
    }
    if (!out.flush()) Fail(QStringLiteral("The file %1 cannot be written: %2").arg(dest, out.errorString()));
}

// The existing child of a folder named `name` (letter case ignored when not there as written).
QString Child(const QString& folder, const QString& name) {
    const QString exact = folder + QLatin1Char('/') + name;
    if (QFileInfo::exists(exact) || QFileInfo(exact).isSymLink()) return exact;
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0) return folder + QLatin1Char('/') + e;
    return exact;
}

struct RemoveTree {
    QString path;
    ~RemoveTree() {
        if (path.isEmpty()) return;
        std::error_code ec;
        std::filesystem::remove_all(QFile::encodeName(path).toStdString(), ec);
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

    // Everything is unpacked into a folder beside the target first.
    RemoveTree temp{parent + QStringLiteral("/.install-") + QUuid::createUuid().toString(QUuid::Id128)};
    if (!QDir().mkdir(temp.path)) Fail(QStringLiteral("The folder %1 cannot be made").arg(temp.path));
    int64_t total = 0;
    std::vector<char> buffer(size_t(1) << 16);
    for (const Entry& e : entries) {
        const QString dest = temp.path + QLatin1Char('/') + e.Path;
        if (e.IsDir) {
            if (!QDir().mkpath(dest)) Fail(QStringLiteral("The folder %1 cannot be made").arg(dest));
            continue;
        }
        if (!QDir().mkpath(QFileInfo(dest).absolutePath()))
            Fail(QStringLiteral("The folder for %1 cannot be made").arg(e.Path));
        Unpack(archive.z, e, dest, limits, total, buffer);
    }

    if (!targetInfo.exists()) {
        std::error_code ec;
        std::filesystem::rename(QFile::encodeName(temp.path).toStdString(),
                                QFile::encodeName(target).toStdString(), ec);
        if (ec)
            Fail(QStringLiteral("The folder %1 cannot be made: %2")
                     .arg(target, QString::fromStdString(ec.message())));
        temp.path.clear();
        return;
    }

    // Into an existing folder: first check that every folder and file can go where it belongs,
    // then rename each file over its namesake.
    struct Move {
        QString from, to;
        bool isDir;
    };
    std::vector<Move> moves;
    QDirIterator it(temp.path, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    std::vector<QString> found;
    while (it.hasNext()) found.push_back(it.next());
    std::sort(found.begin(), found.end()); // parents before their contents
    QHash<QString, QString> mapped;        // relative path in temp -> path in target
    for (const QString& from : found) {
        const QString rel = from.mid(temp.path.size() + 1);
        const qsizetype slash = rel.lastIndexOf(QLatin1Char('/'));
        const QString parentRel = slash < 0 ? QString() : rel.left(slash);
        const QString base = parentRel.isEmpty() ? target : mapped.value(parentRel);
        const QString to = Child(base, rel.mid(slash + 1));
        mapped.insert(rel, to);
        const QFileInfo src(from), dst(to);
        if (dst.isSymLink() && src.isDir()) Fail(QStringLiteral("%1 is a link, not a folder").arg(to));
        if (src.isDir() && dst.exists() && !dst.isDir())
            Fail(QStringLiteral("%1 is a file, not a folder").arg(to));
        if (!src.isDir() && dst.isDir() && !dst.isSymLink())
            Fail(QStringLiteral("%1 is a folder, not a file").arg(to));
        moves.push_back(Move{from, to, src.isDir()});
    }
    for (const Move& m : moves) {
        if (m.isDir) {
            if (!QFileInfo(m.to).isDir() && !QDir().mkdir(m.to))
                Fail(QStringLiteral("The folder %1 cannot be made").arg(m.to));
            continue;
        }
        std::error_code ec;
        std::filesystem::rename(QFile::encodeName(m.from).toStdString(),
                                QFile::encodeName(m.to).toStdString(), ec);
        if (ec)
            Fail(QStringLiteral("The file %1 cannot be replaced: %2")
                     .arg(m.to, QString::fromStdString(ec.message())));
    }
}

} // namespace ZipPackage
