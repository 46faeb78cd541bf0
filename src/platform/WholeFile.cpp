#include "platform/WholeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace WholeFile {

QString SystemErrorText(int errorNumber) {
    char buffer[256];
    // The GNU form returns the text (in buffer or a static string).
    return QString::fromLocal8Bit(strerror_r(errorNumber, buffer, sizeof buffer));
}

unsigned NewFileMode() {
    // The umask is read by making a file, since reading it otherwise changes it for every thread.
    const QString probe = QStringLiteral("/proc/self/status");
    QFile status(probe);
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const unsigned mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok) return 0666u & ~mask;
            }
    }
    return 0644u;
}

namespace {

bool Failed(QString* error, int errorNumber) {
    if (error) *error = SystemErrorText(errorNumber);
    return false;
}

bool WriteAll(int fd, const QByteArray& bytes) {
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

} // namespace

bool Write(const QString& path, const QByteArray& bytes, QString* error) {
    QString target = path;
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString resolved = info.symLinkTarget();
        if (!resolved.isEmpty()) target = resolved;
    }
    const QFileInfo targetInfo(target);
    if (targetInfo.exists() && !targetInfo.isFile()) return Failed(error, EISDIR);

    // A name of our own beside the target, made with O_EXCL so no other file is touched.
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = QFile::encodeName(
            targetInfo.absolutePath() + QLatin1Char('/') + QLatin1Char('.') + targetInfo.fileName() +
            QStringLiteral(".%1.part").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return Failed(error, errno);
    }
    if (fd < 0) return Failed(error, EEXIST);

    struct stat st {};
    bool ok = true;
    if (targetInfo.exists() && ::stat(QFile::encodeName(target).constData(), &st) == 0)
        ok = ::fchmod(fd, st.st_mode & 07777) == 0;
    ok = ok && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    int saved = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok && ::rename(temp.constData(), QFile::encodeName(target).constData()) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        ::unlink(temp.constData());
        return Failed(error, saved);
    }
    return true;
}

} // namespace WholeFile
