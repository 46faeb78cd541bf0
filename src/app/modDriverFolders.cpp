/*
 * Implements the driver-folder naming rule and the folder listing behind it. DriverNameOf checks a
 * folder name and gives the driver name; DeviceNameOf and SplitDriverName derive from that name.
 * SubFolders lists folders in a fixed case-insensitive order, and DriversIn combines the listing
 * with the rule to list a language folder's drivers.
 */
#include "app/modDriverFolders.h"

#include "platform/AppFolder.h"
#include "state/modDriverLoader.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace DriverFolders {

namespace {
const QString Prefix = QStringLiteral("__");
const QString Suffix = QStringLiteral("_Database");
} // namespace

const QStringList& LanguageFolders() {
    static const QStringList names{QStringLiteral("English"), QStringLiteral("French"),
                                   QStringLiteral("German"), QStringLiteral("Italian"),
                                   QStringLiteral("Spanish")};
    return names;
}

std::optional<QString> DriverNameOf(const QString& folderName) {
    // The "__" prefix must match exactly, while the "_Database" ending may be in any letter case.
    if (!folderName.startsWith(Prefix) || !folderName.endsWith(Suffix, Qt::CaseInsensitive))
        return std::nullopt;
    const qsizetype length = folderName.size() - Prefix.size() - Suffix.size();
    // The name must be longer than four characters so the device name is never empty. For example,
    // "__AB100_V10_Database" (20 characters) leaves 20-2-9 = 9 characters, "AB100_V10".
    if (length <= 4) return std::nullopt;
    const QString name = folderName.mid(Prefix.size(), length);
    if (!DriverLoader::IsUsableName(name) || !DriverLoader::IsUsableName(DeviceNameOf(name)))
        return std::nullopt;
    return name;
}

QString DeviceNameOf(const QString& driverName) {
    // The max keeps names shorter than four characters from giving a negative count; "AB" gives an
    // empty string.
    return driverName.left(std::max<qsizetype>(0, driverName.size() - 4));
}

QString FolderNameOf(const QString& driverName) {
    return Prefix + driverName + Suffix;
}

std::pair<QString, QString> SplitDriverName(const QString& driverName) {
    // The search starts one before the last character, so a trailing "_" is not a split point.
    // "AB100_V10" splits to "AB100" and "V10"; "ABC_" finds none and stays whole.
    const qsizetype k =
        driverName.size() >= 2 ? driverName.lastIndexOf(QLatin1Char('_'), driverName.size() - 2) : -1;
    if (k < 0) return {driverName, QString()};
    return {driverName.left(k), driverName.mid(k + 1)};
}

QStringList SubFolders(const QString& folder) {
    if (folder.isEmpty()) return {};
    QDir dir(folder);
    if (!dir.exists()) return {};
    QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    // Names that are equal ignoring case fall back to a case-sensitive compare, so the order is
    // total: "AB" comes before "ab".
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    QStringList paths;
    paths.reserve(names.size());
    for (const QString& n : names) paths << dir.filePath(n);
    return paths;
}

QString LanguageFolderPath(const QString& language) {
    // A language name that fails the safety check gives an empty path, which RemoveLeftovers
    // skips.
    if (!AppFolder::IsSafeName(language)) return {};
    return AppFolder::Join(QStringLiteral("/Device_Database/") + language);
}

QList<DriverFolder> DriversIn(const QString& languageFolder, QStringList* skipped) {
    QList<DriverFolder> drivers;
    for (const QString& path : SubFolders(languageFolder)) {
        const QFileInfo info(path);
        const auto name = DriverNameOf(info.fileName());
        if (!name) {
            if (skipped) *skipped << path;
            continue;
        }
        drivers.append(DriverFolder{*name, path, info.lastModified()});
    }
    return drivers;
}

} // namespace DriverFolders
