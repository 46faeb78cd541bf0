#pragma once
// Files written whole or not at all, and the system's own words for a failure.
//
// WriteWhole writes the bytes into a new file beside the target (made with the permissions a new
// file gets under the user's umask), flushes it to the disk and renames it over the target, so
// the target holds either what it held before or all of the new bytes. A target that exists
// keeps its permissions; a symbolic link is written through to the file it names. A failure
// gives the reason in the system's words ("No space left on device"), and the target is left
// as it was.

#include <QByteArray>
#include <QString>

namespace WholeFile {

// The system's text for an errno value.
QString SystemErrorText(int errorNumber);

// Writes bytes to path whole or not at all. True on success; otherwise *error (when given) says
// why, in the system's words.
bool Write(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// The permission bits a newly made file gets under the process's umask (0666 less the umask).
unsigned NewFileMode();

} // namespace WholeFile
