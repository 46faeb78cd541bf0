#pragma once
// For tests of a port the user may not open. The application folder is opened to every user
// first (in the test), then the child process of a death test drops its rights: as root it
// becomes nobody, as another user it makes the test device's terminal unreadable. A child that
// cannot do either exits with code 3.

#include "support/TempAppFolder.h"

#include <QFile>
#include <QString>
#include <sys/stat.h>
#include <unistd.h>

// Lets every user into the application folder and its ports folder.
inline void OpenAppFolderToEveryone(const TempAppFolder& app) {
    QFile::setPermissions(app.Path(), QFile::Permissions(0x7555));
    QFile::setPermissions(app.File(QStringLiteral("ports")), QFile::Permissions(0x7555));
}

// In the child: loses the right to open the terminal at ptyPath.
inline void LoseRightsToPort(const QString& ptyPath) {
    if (geteuid() == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    } else if (chmod(ptyPath.toLocal8Bit().constData(), 0) != 0) {
        _exit(3);
    }
}
