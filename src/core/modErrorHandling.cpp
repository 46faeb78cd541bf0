/*
 * Raises and reports the program's failures. AppError carries number, source and description, and
 * ThrowRuntimeError and RaiseError build it. ErrorTrap runs a body, turns whatever it throws into
 * an AppError through CurrentError, and hands the label to ShowErrorInBox, which logs the failure
 * and then runs the installed box hook. WriteDeveloperLog sends each line to the logging category
 * and appends it, stamped, to the file the path function names, rotating that file past
 * DeveloperLogLimit. FailInTrap arms one failure that the next matching ErrorTrap takes before its
 * body runs.
 */
#include "core/modErrorHandling.h"

#include <QDateTime>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcErrors, "parvane.errors")

namespace {
ErrorBoxHook g_errorBox;
DeveloperLogPath g_logPath;
std::optional<std::pair<QString, AppError>> g_failInTrap;
// Set together with g_failInTrap under g_failMutex, so TakeArmedFailure can skip the lock in the
// usual case where nothing is armed.
std::atomic<bool> g_failArmed{false};
std::mutex g_failMutex;

// The failure armed for the trap with this label, taken.
std::optional<AppError> TakeArmedFailure(const QString& label) {
    if (!g_failArmed.load(std::memory_order_relaxed)) return std::nullopt;
    const std::lock_guard lock(g_failMutex);
    // An empty armed label matches every trap; any other label leaves the failure armed for its
    // own trap.
    if (!g_failInTrap || (!g_failInTrap->first.isEmpty() && g_failInTrap->first != label))
        return std::nullopt;
    AppError error = g_failInTrap->second;
    g_failInTrap.reset();
    g_failArmed = false;
    return error;
}
std::recursive_mutex g_logMutex;

// Opens the log file for appending without following a link at its name; a link found there is
// removed (not what it names) and the file made anew. Anything but a plain file is refused.
// With `afresh`, what the file held is dropped.
int OpenLogFile(const QByteArray& path, bool afresh) {
    const int flags =
        O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | (afresh ? O_TRUNC : 0);
    int fd = ::open(path.constData(), flags, 0666);
    // O_NOFOLLOW fails with ELOOP when the name is a symbolic link; the link itself is unlinked,
    // and O_EXCL makes the second open fail if anything took the name in between.
    if (fd < 0 && errno == ELOOP && ::unlink(path.constData()) == 0)
        fd = ::open(path.constData(), flags | O_EXCL, 0666);
    if (fd < 0) return -1;
    struct stat st {};
    // O_NONBLOCK keeps a pipe at the name from stalling the open; this check then refuses it, a
    // device or anything else that is not a regular file.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

QByteArray Stamped(const QString& line) {
    const QString stamped =
        QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs) + QLatin1Char(' ') + line;
    // Line breaks become spaces so each entry stays on one line: "a\nb" is written as "<time> a b"
    // and a newline.
    return stamped.toUtf8().replace('\n', ' ').replace('\r', ' ') + '\n';
}

void AppendToLogFile(const QString& path, const QString& line) {
    const QByteArray native = QFile::encodeName(path);
    QByteArray text = Stamped(line);
    bool afresh = false;
    struct stat st {};
    // lstat, so a link is not measured; at DeveloperLogLimit (1048576) bytes or more the file is
    // renamed to ".1" before this line is written.
    if (::lstat(native.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= DeveloperLogLimit) {
        // A link at the second name is replaced, never its target. What cannot be replaced there
        // (a folder) keeps its place, and the log starts afresh without its previous file.
        if (::rename(native.constData(), (native + ".1").constData()) != 0) {
            const QString why = QString::fromLocal8Bit(std::strerror(errno));
            // Without the rename the full file would only grow, so it is truncated on open and the
            // note is stamped ahead of the line.
            afresh = true;
            text.prepend(Stamped(QStringLiteral("The log passed %1 bytes and starts afresh: the previous log "
                                                "was not kept, as %2 cannot be replaced (%3).")
                                     .arg(DeveloperLogLimit)
                                     .arg(path + QStringLiteral(".1"), why)));
        }
    }
    const int fd = OpenLogFile(native, afresh);
    if (fd < 0) return;
    const char* data = text.constData();
    qsizetype left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        // A partial write advances and writes the rest; an interrupted call retries, while an
        // error or a zero-byte write stops and loses what is left.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) break;
        data += written;
        left -= written;
    }
    ::close(fd);
}
} // namespace

AppError::AppError(int32_t number, QString source, QString description)
    : Number(number), Source(std::move(source)), Description(std::move(description)) {
    // Built once here so what() returns a pointer that lives as long as the error.
    m_what = QStringLiteral("%1 (%2): %3").arg(Number).arg(Source, Description).toUtf8();
}

QString RuntimeErrorText(int32_t number) {
    switch (number) {
    case Err::InvalidProcedureCall:
        return QStringLiteral("Invalid procedure call or argument");
    case Err::Overflow:
        return QStringLiteral("Overflow");
    case Err::OutOfMemory:
        return QStringLiteral("Out of memory");
    case Err::SubscriptOutOfRange:
        return QStringLiteral("Subscript out of range");
    case Err::TypeMismatch:
        return QStringLiteral("Type mismatch");
    case Err::FileNotFound:
        return QStringLiteral("File not found");
    case Err::FileAlreadyOpen:
        return QStringLiteral("File already open");
    case Err::DeviceIOError:
        return QStringLiteral("Device I/O error");
    case Err::PermissionDenied:
        return QStringLiteral("Permission denied");
    case Err::PathNotFound:
        return QStringLiteral("Path not found");
    case Err::ObjectRequired:
        return QStringLiteral("Object required");
    default:
        return QStringLiteral("Application-defined or object-defined error");
    }
}

void ThrowRuntimeError(int32_t number, const QString& source, const QString& description) {
    // An empty description falls back to the standard text: 13 gives "Type mismatch".
    throw AppError(number, source, description.isEmpty() ? RuntimeErrorText(number) : description);
}

QString GetErrorTextFromResource(int32_t) {
    return QStringLiteral("An unknown error has occurred!");
}

void RaiseError(int32_t number, const QString& source) {
    // Offsets into the record-type range: RaiseError(3, s) throws number -2147221504 + 3 =
    // -2147221501.
    throw AppError(number + Err::ObjectErrorBase, source, GetErrorTextFromResource(number));
}

void ShowErrorInBox(const QString& label) {
    // Every trap comes here: the failure being handled, if any, goes to the developer log first.
    if (std::current_exception())
        WriteDeveloperLog(FailureLogLine(label, CurrentError()));
    else
        WriteDeveloperLog(label + QStringLiteral(": a failure without an error raised"));
    if (g_errorBox) g_errorBox(label);
}

ErrorBoxHook SetErrorBoxHook(ErrorBoxHook hook) {
    std::swap(hook, g_errorBox);
    return hook;
}

AppError CurrentError() {
    try {
        // Rethrows the exception being handled so it can be sorted by type; the caller must be
        // inside a handler, which ShowErrorInBox checks with current_exception.
        throw;
    } catch (const AppError& e) {
        return e;
    } catch (const std::bad_alloc&) {
        return AppError(Err::OutOfMemory, {}, RuntimeErrorText(Err::OutOfMemory));
    } catch (const std::exception& e) {
        return AppError(Err::InvalidProcedureCall, {}, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return AppError(Err::InvalidProcedureCall, {}, RuntimeErrorText(Err::InvalidProcedureCall));
    }
}

bool ErrorTrap(const QString& label, const std::function<void()>& body, AppError* error) {
    try {
        // Thrown inside the try so an armed failure takes the same path as one from the body, and
        // the body never runs.
        if (std::optional<AppError> armed = TakeArmedFailure(label)) throw *armed;
        body();
        return true;
    } catch (...) {
        AppError e = CurrentError();
        if (error) *error = e;
        ShowErrorInBox(label);
        return false;
    }
}

QString FailureLogLine(const QString& where, const AppError& error) {
    return QStringLiteral("%1: error %2 (%3): %4")
        .arg(where)
        .arg(error.Number)
        .arg(error.Source, error.Description);
}

void WriteDeveloperLog(const QString& line) {
    // The log never fails its caller: whatever goes wrong here is dropped.
    try {
        qCWarning(lcErrors).noquote() << line;
        const std::lock_guard lock(g_logMutex);
        const QString path = g_logPath ? g_logPath() : QString();
        // No path function, or one that gives an empty path, leaves the line on the logging
        // category only.
        if (path.isEmpty()) return;
        AppendToLogFile(path, line);
    } catch (...) {
    }
}

DeveloperLogPath SetDeveloperLogPath(DeveloperLogPath path) {
    const std::lock_guard lock(g_logMutex);
    std::swap(path, g_logPath);
    return path;
}

void FailInTrap(const QString& label, const AppError& error) {
    const std::lock_guard lock(g_failMutex);
    g_failInTrap.emplace(label, error);
    g_failArmed = true;
}

bool DisarmTrapFailure() {
    const std::lock_guard lock(g_failMutex);
    const bool armed = g_failInTrap.has_value();
    g_failInTrap.reset();
    g_failArmed = false;
    return armed;
}
