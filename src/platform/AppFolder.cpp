/*
 * Keeps the application folder's path in one file-local string and builds paths below it. Path
 * fills the string lazily through Locate unless SetPath set it first. Locate prefers the
 * executable's folder when it holds the settings database, otherwise the per-user data folder,
 * seeded from the installed copy. Slashes, Resolve and Join turn backslashes into '/' and match
 * missing components without regard to case through ResolveBelow, leaving the folder's own prefix
 * untouched via FolderPartOf. Because FolderPartOf reads the stored path, their results depend on
 * whether a folder is known yet.
 */
#include "platform/AppFolder.h"

#include "core/modErrorHandling.h"
#include "platform/WholeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
// Empty means no folder is known yet; FolderPartOf then treats every path as outside the folder.
QString g_path;

bool HoldsSettingsDatabase(const QString& dir) {
    return QFileInfo::exists(dir + QStringLiteral("/Parvane-DB.sqlite")) ||
           QFileInfo::exists(dir + QStringLiteral("/Parvane-DB.mdb"));
}
} // namespace

namespace AppFolder {

QString Path() {
    // Locate runs only while the stored path is empty, so an empty result from Locate is searched
    // for again on the next call.
    if (g_path.isEmpty()) g_path = Locate();
    return g_path;
}

void SetPath(const QString& dir) {
    QString d = QDir::cleanPath(dir);
    while (d.size() > 1 && d.endsWith(QLatin1Char('/'))) d.chop(1);
    g_path = d;
}

QString Locate() {
    const QString exeDir = QCoreApplication::applicationDirPath();
    if (HoldsSettingsDatabase(exeDir)) return exeDir;
    const QString userDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Seeding happens only when the user folder lacks the database; if the installed copy lacks it
    // too, the user folder is returned unseeded.
    if (!HoldsSettingsDatabase(userDir)) {
        // Seed from the installed copy beside the program.
        const QString installed = QDir::cleanPath(exeDir + QStringLiteral("/../share/parvane"));
        if (HoldsSettingsDatabase(installed)) {
            Seed(installed, userDir);
        }
    }
    return userDir;
}

void Seed(const QString& from, const QString& to) {
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
    while (it.hasNext()) {
        const QString source = it.next();
        // The target repeats the source's part after from below to, so this relies on the
        // iterator's paths beginning with from exactly as given.
        const QString target = to + source.mid(from.size());
        if (it.fileInfo().isDir()) {
            QDir().mkpath(target);
            continue;
        }
        const QFileInfo there(target);
        // An existing regular file or folder at the target is kept; only absent names and symbolic
        // links get the copy.
        if (there.exists() && !there.isSymLink()) continue;
        // The copy is a file of its own: a link at its name gives way to it.
        QFile in(source);
        WholeFile::Stream out(target, WholeFile::Link::Replace);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) continue;
        bool ok = true;
        while (ok && !in.atEnd()) {
            const QByteArray chunk = in.read(qint64(1) << 20);
            // An empty chunk before the end or a short write ends the loop with ok false, so
            // Commit is not called for that file.
            ok = !chunk.isEmpty() && out.write(chunk) == chunk.size();
        }
        if (ok) out.Commit();
    }
}

namespace {

// The length of the leading part of `path` that is the application folder's own path, taken as it
// stands: the folder's path followed by a separator ('/' or the program's '\\') or by nothing. 0
// when the path does not begin so, or no folder is known yet.
qsizetype FolderPartOf(const QString& path) {
    if (g_path.isEmpty() || !path.startsWith(g_path)) return 0;
    const qsizetype n = g_path.size();
    // With the folder "/opt/app", "/opt/apple" gives 0 because 'l' follows, while "/opt/app\x"
    // gives 8.
    if (g_path.endsWith(QLatin1Char('/')) || path.size() == n || path[n] == QLatin1Char('/') ||
        path[n] == QLatin1Char('\\'))
        return n;
    return 0;
}

// Resolves the components of `relative` ('/' separators) below `base`, which stays as written.
QString ResolveBelow(const QString& base, const QString& relative) {
    const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString cur = base;
    const auto join = [](const QString& folder, const QString& name) {
        return folder.isEmpty() ? name
                                : (folder.endsWith(QLatin1Char('/')) ? folder + name : folder + '/' + name);
    };
    for (const QString& part : parts) {
        QString next = join(cur, part);
        // "." and ".." pass through as written; any other missing part takes the first entry that
        // matches it without regard to case, in entryList order, or stays as written when none
        // matches.
        if (part != QLatin1String(".") && part != QLatin1String("..") && !QFileInfo::exists(next)) {
            // An empty base means a relative path, so the current directory is listed.
            const QDir dir(cur.isEmpty() ? QStringLiteral(".") : cur);
            const QStringList entries =
                dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            for (const QString& e : entries) {
                if (e.compare(part, Qt::CaseInsensitive) == 0) {
                    next = join(cur, e);
                    break;
                }
            }
        }
        cur = next;
    }
    // A trailing separator on the relative part is kept on the result.
    if (relative.endsWith(QLatin1Char('/')) && !cur.endsWith(QLatin1Char('/'))) cur += QLatin1Char('/');
    return cur;
}

} // namespace

QString Slashes(const QString& path) {
    const qsizetype own = FolderPartOf(path);
    QString rest = path.mid(own);
    rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path.left(own) + rest;
}

QString Resolve(const QString& path) {
    const QString p = Slashes(path);
    if (p.isEmpty()) return p;
    const qsizetype own = FolderPartOf(p);
    if (own > 0) return ResolveBelow(p.left(own), p.mid(own));
    // An absolute path is resolved from "/", so its first component is joined as "/name".
    const bool absolute = p.startsWith(QLatin1Char('/'));
    return ResolveBelow(absolute ? QStringLiteral("/") : QString(), p);
}

QString Join(const QString& relative) {
    QString r = relative;
    r.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (r.startsWith(QLatin1Char('/'))) r.remove(0, 1);
    return ResolveBelow(Path(), r);
}

bool IsSafeName(const QString& name) {
    // Any "..", even inside a name such as "a..b", refuses the name.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QStringLiteral("..")) && !name.contains(QChar(0));
}

void CheckSafeName(const QString& name, const QString& what) {
    if (!IsSafeName(name))
        ThrowRuntimeError(
            Err::PathNotFound, what,
            QStringLiteral("The %1 \"%2\" is refused: a name may not be empty or hold '/', '\\' or '..'")
                .arg(what, name));
}

} // namespace AppFolder
