#pragma once
// Errors of the program: one exception type carrying number, source and description,
// raised by RaiseError and by the runtime checks (type mismatch, overflow, range), and the
// error trap every handler keeps.

#include <QString>
#include <cstdint>
#include <exception>
#include <functional>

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

// Shows the debug box "Error In " + label, only when ShowErrorBoxes is 1: it runs the hook the
// program installs at start (InstallErrorBoxes, state/Globals.h); with none installed it does
// nothing.
void ShowErrorInBox(const QString& label);

// Installs what ShowErrorInBox runs; returns the hook installed before.
using ErrorBoxHook = std::function<void(const QString& label)>;
ErrorBoxHook SetErrorBoxHook(ErrorBoxHook hook);

// Runs body under a handler's error trap: any failure ends the body, shows the debug box
// (only when ShowErrorBoxes is 1) and returns false. The failure, if any, is stored in *error.
bool ErrorTrap(const QString& label, const std::function<void()>& body, AppError* error = nullptr);

// Turns the exception being handled into an AppError (for traps that need its text).
AppError CurrentError();
