#include "app/modMain.h"

#include "app/modDriverFolders.h"
#include "platform/AppFolder.h"
#include "platform/ZipPackage.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The path with the folders above its last part resolved (links and ".." followed), the last
// part as written: what a deletion of the path removes.
QString Resolved(const QString& path) {
    const QFileInfo info(path);
    const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (parent.isEmpty()) return QDir::cleanPath(info.absoluteFilePath());
    return (parent.endsWith(QLatin1Char('/')) ? parent : parent + QLatin1Char('/')) + info.fileName();
}

// True when deleting the path would delete Device_Database or a language folder, as written or
// where its links lead.
bool HoldsDriverFolders(const QString& path) {
    const QString doomed = Resolved(path);
    const QString prefix = doomed.endsWith(QLatin1Char('/')) ? doomed : doomed + QLatin1Char('/');
    QStringList kept{AppFolder::Join(QStringLiteral("Device_Database"))};
    for (const QString& language : DriverFolders::LanguageFolders())
        kept << DriverFolders::LanguageFolderPath(language);
    for (const QString& folder : kept) {
        for (const QString& form : {Resolved(folder), QFileInfo(folder).canonicalFilePath()}) {
            if (form.isEmpty()) continue;
            if (form == doomed || form.startsWith(prefix)) return true;
        }
    }
    return false;
}

} // namespace

bool KillAllFolder(QString path) {
    // The program's backslash separators; one in the application folder's own path is a character
    // of a name.
    path = AppFolder::Slashes(path);
    while (path.endsWith(QLatin1Char('/'))) path.chop(1);
    if (path.isEmpty()) return false;
    const QString last = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (last == QLatin1String(".") || last == QLatin1String("..")) return false;
    if (HoldsDriverFolders(path)) return false;
    return ZipPackage::RemoveTree(path);
}
