#pragma once
// Driver packages and the driver folders they install into, and the DeviceDrivers table.
//
// A package's file name, less ".zip" (any letter case), ends in a language code (EN, FR, GE,
// IT or SP, any letter case); what precedes it must be a driver folder name (modDriverFolders.h),
// for example "__AB100_V10_DatabaseFR.zip". English packages hold the driver folder itself at
// their top (the first part of every entry, any letter case); the other languages' packages hold
// its contents.

#include <QString>
#include <QStringList>
#include <optional>

namespace DriverPackages {

struct PackageName {
    QString Language;   // "English", "French", ...
    QString FolderName; // "__AB100_V10_Database"
    QString Prefix;     // the folder name less "Database": "__AB100_V10_"
};

// What a package's file name (without its folder) tells; nothing when it names no package.
std::optional<PackageName> ParsePackageName(const QString& title);

// The driver folder a package installs into (it may not exist yet).
QString TargetFolder(const PackageName& name);

// Unpacks the package into its driver folder (ZipPackage::Install), the target given by
// TargetFolder. Raises AppError when the package is refused or the unpacking fails; the driver
// folders are then as they were.
void InstallPackage(const QString& zipPath, const PackageName& name);

// The name a driver folder takes beside itself just before it is deleted (".deleting-" and a
// unique number), so that no listing shows a folder half deleted.
QString DeletingPath(const QString& driverFolder);

// Whether a folder name in a language folder is one that an install (ZipPackage) or a deletion
// gives its folders while it runs, exactly (nothing after it, not even a line feed): what such a
// folder holds is no driver.
bool IsLeftoverName(const QString& folderName);

// Removes the folders that installs and deletions stopped before their end (the program killed)
// left in the language folders, with all they hold; links inside are removed, never followed.
// One that a running install or deletion marks (ZipPackage::FolderLock), of this or another
// instance, or whose language folder another holds locked, is passed over without waiting. A
// folder that cannot be removed (one that holds a mount point among them) stays. The diagnostics
// log says once per run of each folder passed over or left (its path is then given back, for that
// first time only).
QStringList RemoveLeftovers();

// Rewrites the settings database's DeviceDrivers table with these rows (four texts each) in one
// transaction: either every row is written or the table stays as it was (raises AppError).
void WriteDeviceDrivers(const QList<QStringList>& rows);

} // namespace DriverPackages
