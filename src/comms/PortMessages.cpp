#include "comms/PortMessages.h"

#include "platform/MsgBox.h"
#include "state/Globals.h"

#include <QSet>

namespace {
QSet<QString> g_toldNoRights;
} // namespace

void ShowPortOpenFailure(const PortOpenResult& result) {
    switch (result.Status) {
    case PortOpenStatus::Opened:
    case PortOpenStatus::Unavailable:
        return;
    case PortOpenStatus::NoRights:
        if (g_toldNoRights.contains(result.Path)) return;
        g_toldNoRights.insert(result.Path);
        MsgBox(QStringLiteral("Unable to open %1 (%2): you have no rights to use this serial port. "
                              "Join the dialout group (sudo adduser $USER dialout) and log in again.")
                   .arg(result.PortName, result.Path),
               vbExclamation);
        return;
    case PortOpenStatus::TimeoutsRefused:
        MsgBox(QStringLiteral("Unable to set timeouts for port %1 Error: %2")
                   .arg(result.PortName)
                   .arg(result.Error));
        return;
    case PortOpenStatus::SettingsInvalid:
        MsgBox(
            QStringLiteral("Unable to build Comm DCB %1 Error: %2").arg(result.Settings).arg(result.Error));
        return;
    case PortOpenStatus::SettingsRefused:
        MsgBox(QStringLiteral("Unable to set Comm DCB %1 Error: %2").arg(result.Settings).arg(result.Error));
        return;
    }
}

void ShowPortWriteFailure(const PortWriteResult& result) {
    switch (result.Status) {
    case PortWriteStatus::NothingToSend:
        MsgBox(G.LanguageTexts.Item(QStringLiteral("COMM16")), vbOKOnly);
        return;
    case PortWriteStatus::TooLong:
        MsgBox(QStringLiteral(
                   "The frame is too long to send: %1 hexadecimal digits, at most %2 fit in one frame.")
                   .arg(result.Length)
                   .arg(kMaxFrameDigits));
        return;
    case PortWriteStatus::Written:
    case PortWriteStatus::NotHex:
    case PortWriteStatus::NotOpen:
        return;
    }
}

void ForgetToldPorts() {
    g_toldNoRights.clear();
}
