#pragma once
// Errors of the program: one exception type carrying number, source and description,
// raised by RaiseError and by the runtime checks (type mismatch, overflow, range), and the
// error trap every handler keeps, and the developer log every trap writes to.

#include <QLoggingCategory>
#include <QString>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

// Runtime error numbers the program raises and tests for.
namespace Err {
constexpr int32_t ObjectErrorBase = -2147221504; // 0x80040000: base of record-type errors
constexpr int32_t InvalidProcedureCall = 5;
constexpr int32_t Overflow = 6;
constexpr int32_t OutOfMemory = 7;
constexpr int32_t SubscriptOutOfRange = 9;
constexpr int32_t TypeMismatch = 13;
constexpr int32_t FileNotFound = 53;
constexpr int32_t FileAlreadyOpen = 55;
constexpr int32_t PermissionDenied = 70;
constexpr int32_t PathNotFound = 76;
constexpr int32_t ObjectRequired = 424;
constexpr int32_t DatabaseError = 3000; // a failure reported by the database layer
constexpr int32_t XmlError = 3100;      // a document that cannot be parsed or written
constexpr int32_t DeviceIOError = 57;
} // namespace Err

class AppError : public std::exception {
public:
    AppError(int32_t number, QString source, QString description);

    int32_t Number;
    QString Source;
    QString Description;

    const char* what() const noexcept override { return m_what.constData(); }

private:
    QByteArray m_what;
};

// The standard description of a runtime error number ("Overflow", "Type mismatch", ...).
QString RuntimeErrorText(int32_t number);

// Raises a runtime error with its standard description (or the one given).
[[noreturn]] void ThrowRuntimeError(int32_t number, const QString& source = {},
                                    const QString& description = {});

// The program's string resource with that number; the program carries none.
QString GetErrorTextFromResource(int32_t number);

// Raises error number + ObjectErrorBase with the given source and the resource text.
[[noreturn]] void RaiseError(int32_t number, const QString& source);

// What every trap does with a failure it caught: writes it to the developer log (label and, when
// called while an exception is handled, that failure's number, source and description), then
// shows the debug box "Error In " + label, only when ShowErrorBoxes is 1: it runs the hook the
// program installs at start (InstallErrorBoxes, state/Globals.h); with none installed it shows
// nothing.
void ShowErrorInBox(const QString& label);

// Installs what ShowErrorInBox runs; returns the hook installed before.
using ErrorBoxHook = std::function<void(const QString& label)>;
ErrorBoxHook SetErrorBoxHook(ErrorBoxHook hook);

// Runs body under a handler's error trap: any failure ends the body, is written to the developer
// log (label, number, source and description), shows the debug box (only when ShowErrorBoxes
// is 1) and returns false. The failure, if any, is stored in *error.
bool ErrorTrap(const QString& label, const std::function<void()>& body, AppError* error = nullptr);

// A window handler wrapped in its trap, for a connect line:
//   connect(cmdAdd, &QPushButton::clicked, this, Trapped("ErrMaincmdAddClickHandler", this,
//   &frmMain::cmdAdd_Click)); connect(lst, &QListWidget::itemDoubleClicked, this,
//   Trapped("ErrMainlstDblClickHandler", [this] { ... }));
// The slot takes the handler's own arguments (the first ones of the signal) and runs the handler
// under ErrorTrap with the label.
template <class Receiver, class Class, class Result, class... Args>
auto Trapped(const char* label, Receiver* receiver, Result (Class::*handler)(Args...)) {
    return [label = QString::fromLatin1(label), receiver, handler](Args... args) {
        ErrorTrap(label, [&] { (static_cast<Class*>(receiver)->*handler)(std::forward<Args>(args)...); });
    };
}

namespace TrappedDetail {
template <class F, class Call> struct Slot;
template <class F, class C, class R, class... Args> struct Slot<F, R (C::*)(Args...) const> {
    static auto Make(QString label, F f) {
        return [label = std::move(label), f = std::move(f)](Args... args) {
            ErrorTrap(label, [&] { f(std::forward<Args>(args)...); });
        };
    }
};
} // namespace TrappedDetail

template <class F> auto Trapped(const char* label, F f) {
    return TrappedDetail::Slot<F, decltype(&F::operator())>::Make(QString::fromLatin1(label), std::move(f));
}

// The developer log: every failure a trap or the event loop's last guard catches goes to the
// logging category "parvane.errors" (standard error by default) and, when a file is set, is
// appended to that file with the time. The file is the program's own: a symbolic link or anything
// but a plain file at its name is never written through (a link is replaced by a new file), it
// starts afresh beside one previous file (".1") once it passes DeveloperLogLimit bytes (where
// something that cannot be replaced stands at ".1", without keeping the previous one, which its
// first line then says), and a file that cannot be written is left out without a failure.
Q_DECLARE_LOGGING_CATEGORY(lcErrors)
constexpr qint64 DeveloperLogLimit = 1024 * 1024;

// Writes one line to the developer log.
void WriteDeveloperLog(const QString& line);

// The line a caught failure leaves: "<where>: error <number> (<source>): <description>".
QString FailureLogLine(const QString& where, const AppError& error);

// Sets what gives the developer log file's path at each write (empty: no file); returns the one
// set before. The program sets the log folder of its application folder at start.
using DeveloperLogPath = std::function<QString()>;
DeveloperLogPath SetDeveloperLogPath(DeveloperLogPath path);

// For tests: the next run of the trap with that label (of any trap, when label is empty) fails
// with error inside its body, before the body runs. Disarming drops such a failure that no trap
// has taken yet, and tells whether there was one.
void FailInTrap(const QString& label, const AppError& error);
bool DisarmTrapFailure();

// Turns the exception being handled into an AppError (for traps that need its text).
AppError CurrentError();
