#pragma once
// The program's version: major, minor and revision numbers, from the build.

#include "core/Version.h"

#include <QString>

namespace AppVersion {

constexpr int Major = PARVANE_VERSION_MAJOR;
constexpr int Minor = PARVANE_VERSION_MINOR;
constexpr int Revision = PARVANE_VERSION_REVISION;

// The version as the program's messages write it: major, ".", then minor and revision with
// nothing between them (1.2 with revision 5 reads "1.25").
inline QString Text() {
    return QString::number(Major) + QLatin1Char('.') + QString::number(Minor) + QString::number(Revision);
}

} // namespace AppVersion
