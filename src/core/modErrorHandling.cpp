#include "core/modErrorHandling.h"

#include <new>

namespace {
ErrorBoxHook g_errorBox;
}

AppError::AppError(int32_t number, QString source, QString description)
    : Number(number), Source(std::move(source)), Description(std::move(description)) {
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
    throw AppError(number, source, description.isEmpty() ? RuntimeErrorText(number) : description);
}

QString GetErrorTextFromResource(int32_t) {
    return QStringLiteral("An unknown error has occurred!");
}

void RaiseError(int32_t number, const QString& source) {
    throw AppError(number + Err::ObjectErrorBase, source, GetErrorTextFromResource(number));
}

void ShowErrorInBox(const QString& label) {
    if (g_errorBox) g_errorBox(label);
}

ErrorBoxHook SetErrorBoxHook(ErrorBoxHook hook) {
    std::swap(hook, g_errorBox);
    return hook;
}

AppError CurrentError() {
    try {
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
        body();
        return true;
    } catch (...) {
        AppError e = CurrentError();
        if (error) *error = e;
        ShowErrorInBox(label);
        return false;
    }
}
