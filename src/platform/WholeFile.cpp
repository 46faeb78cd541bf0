#include "platform/WholeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdlib>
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

bool WriteAll(int fd, const char* p, qint64 left) {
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

// What stands at a name that is not a plain file, worded as the system words its reasons.
QString NotAPlainFile(mode_t mode) {
    if (S_ISDIR(mode)) return SystemErrorText(EISDIR);
    if (S_ISFIFO(mode)) return QStringLiteral("Is a FIFO");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("Is a device file");
    if (S_ISSOCK(mode)) return QStringLiteral("Is a socket");
    return QStringLiteral("Is not a plain file");
}

} // namespace

bool Write(const QString& path, const QByteArray& bytes, QString* error, Link link) {
    Stream file(path, link);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.Commit()) return true;
    if (error) *error = file.errorString();
    return false;
}

Stream::Stream(const QString& path, Link link, QObject* parent)
    : QIODevice(parent), m_path(path), m_link(link) {}

Stream::~Stream() {
    Discard();
}

bool Stream::Fail(int errorNumber, const QString& where) {
    return Fail(SystemErrorText(errorNumber), where);
}

bool Stream::Fail(const QString& reason, const QString& where) {
    m_failed = true;
    setErrorString(where.isEmpty() ? reason : reason + QStringLiteral(": ") + where);
    return false;
}

bool Stream::ResolveLinks(QString& target) {
    const QByteArray name = QFile::encodeName(m_path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    // The whole chain, as the system follows it (a relative target counts from its link's folder).
    if (char* real = ::realpath(name.constData(), nullptr)) {
        target = QFile::decodeName(real);
        ::free(real);
        return true;
    }
    const int reason = errno;
    if (reason != ENOENT) return Fail(reason); // a loop: "Too many levels of symbolic links"
    // The chain ends nowhere: the reason names where it leads, and nothing is written.
    QByteArray at = name;
    for (int hop = 0; hop < 40; ++hop) {
        if (::lstat(at.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        char buffer[4096];
        const ssize_t n = ::readlink(at.constData(), buffer, sizeof buffer);
        if (n <= 0 || size_t(n) >= sizeof buffer) break;
        const QByteArray next(buffer, qsizetype(n));
        if (next.startsWith('/')) {
            at = next;
        } else {
            const qsizetype slash = at.lastIndexOf('/');
            at = (slash < 0 ? QByteArray() : at.left(slash + 1)) + next;
        }
    }
    return Fail(ENOENT, QFile::decodeName(at));
}

void Stream::Discard() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    if (!m_temp.isEmpty()) ::unlink(m_temp.constData());
    m_temp.clear();
}

bool Stream::open(OpenMode mode) {
    if (isOpen() || (mode & ~QIODevice::Unbuffered) != QIODevice::WriteOnly) return Fail(EINVAL);
    m_failed = false;
    QString target = m_path;
    if (m_link == Link::Follow && !ResolveLinks(target)) return false;
    m_target = QFile::encodeName(target);

    // What stands at the name now: a plain file keeps its permissions. Where the link is
    // followed, anything but a plain file is refused; where it is replaced, only a directory is.
    struct stat st {};
    const bool exists = (m_link == Link::Follow ? ::stat(m_target.constData(), &st)
                                                : ::lstat(m_target.constData(), &st)) == 0;
    if (exists && (S_ISDIR(st.st_mode) || (m_link == Link::Follow && !S_ISREG(st.st_mode)))) {
        // The reason names what stands there, and where when links led there.
        return Fail(NotAPlainFile(st.st_mode), target == m_path ? QString() : target);
    }
    const bool keepMode = exists && S_ISREG(st.st_mode);

    // A name of our own beside the target, made with O_EXCL so no other file is touched.
    const QFileInfo targetInfo(target);
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        m_temp = QFile::encodeName(
            targetInfo.absolutePath() + QLatin1Char('/') + QLatin1Char('.') + targetInfo.fileName() +
            QStringLiteral(".%1.part").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        m_fd = ::open(m_temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (m_fd < 0 && errno != EEXIST) {
            m_temp.clear();
            return Fail(errno);
        }
    }
    if (m_fd < 0) {
        m_temp.clear();
        return Fail(EEXIST);
    }
    if (keepMode && ::fchmod(m_fd, st.st_mode & 07777) != 0) {
        const int saved = errno;
        Discard();
        return Fail(saved);
    }
    return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 Stream::writeData(const char* data, qint64 size) {
    if (m_fd < 0 || m_failed) return -1;
    if (!WriteAll(m_fd, data, size)) {
        Fail(errno);
        return -1;
    }
    return size;
}

bool Stream::Commit() {
    if (!isOpen() || m_fd < 0) return m_failed ? false : Fail(EBADF);
    QIODevice::close();
    if (m_failed) {
        Discard();
        return false;
    }
    bool ok = ::fsync(m_fd) == 0;
    int saved = errno;
    if (::close(m_fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    m_fd = -1;
    // rename() replaces the name itself: a link there is replaced, not the file it names.
    if (ok && ::rename(m_temp.constData(), m_target.constData()) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        Discard();
        return Fail(saved);
    }
    m_temp.clear();
    return true;
}

void Stream::Cancel() {
    if (isOpen()) QIODevice::close();
    Discard();
}

} // namespace WholeFile
