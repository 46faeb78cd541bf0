#pragma once
// The one rule by which a driver folder under Device_Database\<language> carries its driver's
// name, and the names derived from that driver name. Every listing, the install and the deletion
// use it: a sub-folder is a driver folder when its own name (never the rest of its path) is "__",
// the driver name and "_Database" (the suffix in any letter case), the driver name has more than
// four characters and it may name a driver (DriverLoader::IsUsableName).

#include <QString>
#include <utility>

namespace DriverFolders {

// The driver name that a folder's own name carries, or the empty text when the folder is no
// driver folder. A path is cut to its last component first.
QString DriverNameOf(const QString& folderName);

// True when DriverNameOf gives a name.
bool IsDriverFolder(const QString& folderName);

// The folder name of a driver: "__" + driver name + "_Database".
QString FolderNameOf(const QString& driverName);

// The device name: the driver name less its last four characters ("AB100_V10" gives "AB100").
QString DeviceNameOf(const QString& driverName);

// The driver list's two columns: the name split at its last "_" before the final character, the
// "_" itself in neither part ("AB100_V10" gives "AB100" and "V10"); without such a "_" the whole
// name and an empty second part.
std::pair<QString, QString> SplitDriverName(const QString& driverName);

} // namespace DriverFolders
