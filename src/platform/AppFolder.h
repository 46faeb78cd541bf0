#pragma once
// The application folder (settings database, Device_Database, Help Files, Log_Reports) and
// paths below it. Paths given with backslashes use '/'; where a path component does not exist
// as written, the one that matches it without regard to letter case is taken.

#include <QString>

namespace AppFolder {

// The application folder, without a trailing separator.
QString Path();

// Makes dir the application folder (tests, or a folder chosen at start-up).
void SetPath(const QString& dir);

// Finds the application folder: the executable's own folder when it holds the settings
// database, otherwise the per-user data folder, seeded on first start from the installed copy.
QString Locate();

// Copies the folder from into the folder to: every folder, and every file whose name is not
// there yet as a file. A symbolic link at a file's name is replaced by the copy, never written
// through. A file that cannot be copied is left out.
void Seed(const QString& from, const QString& to);

// The folder plus a relative path such as "\Device_Database\English", resolved. The folder's own
// path is taken as it stands: a backslash in it is a character of a folder's name.
QString Join(const QString& relative);

// Turns the program's backslash separators into '/': every backslash of a path outside the
// application folder, and those after the folder's own path in a path inside it (a backslash in
// the folder's own path is a character of its name, never a separator).
QString Slashes(const QString& path);

// Turns backslashes into '/' (Slashes) and takes, for every component that is missing as written,
// the existing one that matches it without regard to case. Components that match nothing stay;
// the application folder's own path, where the path begins with it, is taken as it stands.
QString Resolve(const QString& path);

// True when a name from outside (driver folder, package entry, setting) can be used as one
// path component: not empty, no '/', '\', ".." or NUL.
bool IsSafeName(const QString& name);

// Raises an error naming what and the name unless IsSafeName(name).
void CheckSafeName(const QString& name, const QString& what);

} // namespace AppFolder
