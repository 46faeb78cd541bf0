#pragma once
// Driver packages: zip files unpacked in the process with libzip. Every entry is checked before
// anything is written: '\' counts as a separator; no absolute path, drive letter, empty, "." or
// ".." part; no link, device or encrypted entry; limits on the number of entries and on their
// sizes, by the sizes the package states and again by the bytes written, and no entry may unpack
// to more (or fewer) bytes than its header states.
//
// An install is one swap. The package is unpacked into a staging folder made beside the target;
// the target's files and folders that the package does not hold (the user's recipes) are carried
// into it (hard links, copies where the file system refuses a link); the staging folder is
// written to the disk and then takes the target's place in one step, and the old tree is deleted
// after. The side files SQLite keeps beside a database (its "-journal", "-wal" and "-shm") are
// never carried for a database the package brings: they belong to the database it replaces, and
// SQLite would apply them to the new one. Every file of the package that begins as a SQLite
// database does is opened once where it was unpacked and checked (PRAGMA quick_check) before the
// swap; a damaged one refuses the package, and so does a file named as a driver database is
// (ending in ".sqlite", in any letter case) that does not begin as one, or a folder so named. A
// target that holds a mount point (MountPointIn), or that another install or deletion has marked
// (FolderLock), is refused before anything is written; so is a package whose target's parent
// another install or deletion holds locked (never waited for). A refused or failed
// package leaves the target exactly as it was, removes the staging folder and raises AppError
// with the reason (the system's own where a system call failed, SQLite's where a database is
// damaged).
//
// The staging folder, and the old tree from the swap until it is deleted, are named ".install-"
// and a number in hexadecimal (IsInstallFolderName); an install stopped between the two (the
// program killed) leaves such a folder beside the target. Both are marked (FolderLock) for as long
// as the install runs, and so is the target.

#include "core/modErrorHandling.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace ZipPackage {

struct Limits {
    int64_t MaxEntries = 10000;
    int64_t MaxEntrySize = int64_t(256) << 20; // 256 MiB
    int64_t MaxTotalSize = int64_t(1) << 30;   // 1 GiB
};

// The number of the AppError that refuses a package for its size: an entry or the whole package
// over the limits, by the sizes the package states or by the bytes it unpacks to. Every other
// refusal is numbered Err::PathNotFound (Err::FileAlreadyOpen where another install or deletion
// works).
constexpr int32_t TooLargeError = Err::Overflow;

// The package's entries, checked: relative paths with '/' separators; folder entries end in
// '/'. Raises AppError naming the first entry refused.
QStringList CheckedEntries(const QString& zipPath, const Limits& limits = {});

// Unpacks the package into the folder `target` (made when missing; its parent must exist).
// With a topFolder, every entry must lie in a folder of that name (letter case ignored) at the
// package's top, and that folder's contents are what is unpacked; without one, the package's
// top level is. A package path names the target's existing file or folder of that name in any
// letter case. The target's folders keep their permissions. Raises AppError when the package is
// refused or a step fails; the target is then as it was. Nothing waits for another install or
// deletion: where one works in the target or holds the target's folder (its parent) locked, the
// AppError is numbered Err::FileAlreadyOpen.
void Install(const QString& zipPath, const QString& target, const QString& topFolder = {},
             const Limits& limits = {});

// Whether a name is one that an install gives its folders beside the target while it runs: exactly
// ".install-" and one to sixteen small hexadecimal digits, nothing after them.
bool IsInstallFolderName(const QString& name);

// The first mount point at or below `path`: a folder where another file system, or another mount of
// the same one (a bind mount), is mounted; empty when there is none, or when `path` is no folder
// (a link is never followed). Install refuses a target that holds one, and RemoveTree removes
// nothing of a tree that holds one.
QString MountPointIn(const QString& path);

// Deletes a folder tree: the folder with every file and folder in it, read-only ones included.
// Links inside are removed, never followed; a path that is itself a link loses only the link. A
// path that does not exist does nothing. A tree that holds a mount point (MountPointIn) is left
// whole, and the removal never descends into another file system or mount even where one appears
// while it runs, nor into a folder swapped for another after it was looked at. However deep the tree,
// the removal holds a few file descriptors only: it goes back up through "..", checked to be the
// folder it came from. A folder without its owner's rights is given them to be emptied, and one that
// stays gets the rights it had back. Returns false when something could not be removed (what could
// be removed is gone).
bool RemoveTree(const QString& path);

// A mark on a folder that an install or a deletion works in, held while the object lives: a lock
// on the folder itself (flock), so that it stays with the folder when that is renamed, and goes
// when the process ends however it ends. Every instance of the program honours it, whatever its
// runtime folder: a folder that one marked is never removed by another. An install marks its
// staging folder and the installed folder it replaces; a deletion marks the folder before it is
// renamed aside.
class FolderLock {
public:
    explicit FolderLock(const QString& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Held: the mark is this object's. InUse: another holder (another install or deletion, of this
    // program or another instance) has it. Unavailable: the folder cannot be opened or its file
    // system takes no such lock.
    enum class State { Held, InUse, Unavailable };
    State Status() const { return m_state; }

private:
    int m_fd = -1;
    State m_state = State::Unavailable;
};

// What became of a folder that an install or a deletion left.
enum class Leftover { Removed, InUse, Stays };

// Removes what an install or a deletion left under `path` (as RemoveTree does) unless one still
// works in it (its FolderLock is held by anyone) or holds the folder it lies in locked: that one is
// passed over (InUse), never waited for. A leftover of the user's own whose owner rights were taken
// away gets them back before it is marked, and keeps the mended rights only when it goes: one that
// stays, or is passed over, has the rights it had again. Stays when something could not be removed
// or the folder cannot be marked.
Leftover RemoveLeftover(const QString& path);

// Tests watch the folders that an install or a deletion works in: the watcher is called with the
// staging folder of an install once it is filled, before the swap, and with every tree that
// RemoveTree is about to remove once it has been checked. None by default.
void SetWorkWatcher(std::function<void(const QString& folder)> watcher);

} // namespace ZipPackage
