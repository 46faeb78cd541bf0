#include "app/modDriverFolders.h"

#include "state/modDriverLoader.h"

namespace {
const QString kPrefix = QStringLiteral("__");
const QString kSuffix = QStringLiteral("_Database");
constexpr int kMinimumLength = 5; // more than four characters: the device name keeps one at least
} // namespace

namespace DriverFolders {

QString DriverNameOf(const QString& folderName) {
    QString name = folderName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (name.endsWith(QLatin1Char('/'))) name.chop(1);
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    if (!name.startsWith(kPrefix) || !name.endsWith(kSuffix, Qt::CaseInsensitive)) return {};
    const QString driver = name.mid(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    if (driver.size() < kMinimumLength || !DriverLoader::IsUsableName(driver)) return {};
    return driver;
}

bool IsDriverFolder(const QString& folderName) {
    return !DriverNameOf(folderName).isEmpty();
}

QString FolderNameOf(const QString& driverName) {
    return kPrefix + driverName + kSuffix;
}

QString DeviceNameOf(const QString& driverName) {
    return driverName.left(std::max<qsizetype>(0, driverName.size() - 4));
}

std::pair<QString, QString> SplitDriverName(const QString& driverName) {
    if (driverName.size() < 2) return {driverName, QString()};
    const qsizetype at = driverName.lastIndexOf(QLatin1Char('_'), driverName.size() - 2);
    if (at < 0) return {driverName, QString()};
    return {driverName.left(at), driverName.mid(at + 1)};
}

} // namespace DriverFolders
