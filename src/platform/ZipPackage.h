#pragma once
// Driver packages: zip files unpacked in the process with libzip. Every entry is checked before
// anything is written: '\' counts as a separator; no absolute path, drive letter, empty, "." or
// ".." part; no link, device or encrypted entry; limits on the number of entries and on their
// sizes, by the sizes the package states and again by the bytes written. The entries go to a
// temporary folder beside the target and are then renamed into the target, each file over its
// namesake, so files of the target that the package does not hold (the user's recipes) stay.
// A refused or failed package leaves the target as it was (a rename that fails half-way leaves
// the files renamed so far) and raises AppError with a description of the reason.

#include <QString>
#include <QStringList>
#include <cstdint>

namespace ZipPackage {

struct Limits {
    int64_t MaxEntries = 10000;
    int64_t MaxEntrySize = int64_t(256) << 20; // 256 MiB
    int64_t MaxTotalSize = int64_t(1) << 30;   // 1 GiB
};

// The package's entries, checked: relative paths with '/' separators; folder entries end in
// '/'. Raises AppError naming the first entry refused.
QStringList CheckedEntries(const QString& zipPath, const Limits& limits = {});

// Unpacks the package into the folder `target` (made when missing; its parent must exist).
// With a topFolder, every entry must lie in a folder of that name (letter case ignored) at the
// package's top, and that folder's contents are what is unpacked; without one, the package's
// top level is. Raises AppError when the package is refused or a step fails.
void Install(const QString& zipPath, const QString& target, const QString& topFolder = {},
             const Limits& limits = {});

} // namespace ZipPackage
