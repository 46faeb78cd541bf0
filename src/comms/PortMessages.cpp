/*
 * Turns port-layer results and a transfer's refusals into what the user sees: red diagnostics
 * lines, message boxes and status panel 2. A refusal is told at most once for each hold span of
 * the COM port devices, by comparing g_toldRefusalSpan with ComPortHoldSpan(). A rights box names
 * each device node at most once a run, through g_toldNoRights, which NoRightsText also fills and
 * ForgetToldPorts empties. The status and report texts are all built on TransferFailureCause,
 * which reads LatestTransferRefusal().
 */
#include "comms/PortMessages.h"

#include "comms/modFile.h"
#include "comms/modStatusPanel.h"
#include "platform/MsgBox.h"
#include "platform/SerialDevice.h"
#include "state/Globals.h"

#include <QFileInfo>
#include <QSet>
#include <QStringList>

namespace {
// Canonical device paths already named in a rights box, so several COMn links to one node count as
// one.
QSet<QString> g_toldNoRights;
uint64_t g_toldRefusalSpan = 0; // the span of transfers whose refusal was told
} // namespace

void TellTransferRefusal(TransferRefusal why) {
    if (why == TransferRefusal::None || !ComPortDevicesHeld()) return;
    // A second refusal in the same span is dropped, so the first cause stays the one told.
    if (g_toldRefusalSpan == ComPortHoldSpan()) return;
    g_toldRefusalSpan = ComPortHoldSpan();
    // Any refusal not matched above, LineNotSilent among them, gets PV427.
    const char* key = why == TransferRefusal::DeviceGone      ? "PV421"
                      : why == TransferRefusal::AdapterEchoes ? "PV422"
                      : why == TransferRefusal::AnswersBehind ? "PV451"
                                                              : "PV427";
    AddTextToBox(DiagnosticsLog(), LanguageText(key), LogColour::Red);
}

QString TransferFailureCause(CauseWording wording) {
    const bool brief = wording == CauseWording::Brief;
    switch (LatestTransferRefusal()) {
    case TransferRefusal::None:
        return {};
    case TransferRefusal::AdapterEchoes:
        return LanguageText(brief ? "PV425" : "PV423");
    case TransferRefusal::DeviceGone:
        return LanguageText(brief ? "PV426" : "PV424");
    case TransferRefusal::LineNotSilent:
        return LanguageText(brief ? "PV430" : "PV429");
    case TransferRefusal::AnswersBehind:
        return LanguageText(brief ? "PV453" : "PV452");
    }
    // Reached only for a value outside the listed enumerators.
    return {};
}

// True when the transfer had refused something before the test, or when the line never fell silent
// during it. Any other refusal that arose during the test does not count.
bool LoopBackNeverWentOut(TransferRefusal refusedBefore) {
    return refusedBefore != TransferRefusal::None ||
           LatestTransferRefusal() == TransferRefusal::LineNotSilent;
}

QString UnconfirmedStatusText() {
    // The cause alone: the panel holds a short line.
    const QString cause = TransferFailureCause(CauseWording::Brief);
    // With no known cause, the panel falls back to the generic SBAR14 text.
    return cause.isEmpty() ? LanguageText("SBAR14") : cause;
}

void ShowTransferEndStatus() {
    try {
        if (LatestTransferRefusal() != TransferRefusal::None) {
            SetStatusPanel(2, UnconfirmedStatusText());
            return;
        }
        // Only the exact in-progress text, SBAR1 and SBAR2 joined by ": ", is replaced.
        if (StatusPanel(2) == LanguageText("SBAR1") + QStringLiteral(": ") + LanguageText("SBAR2"))
            SetStatusPanel(2, LanguageText("SBAR32"));
    } catch (...) {
        // A text missing from the table leaves the panel as it was: the transfer's end goes on.
    }
}

QString WithTransferFailureCause(const QString& text) {
    const QString cause = TransferFailureCause();
    if (cause.isEmpty()) return text;
    // For example, "Read failed" with a known cause gives that text, a blank line, then the cause;
    // an empty text gives the cause alone.
    return text.isEmpty() ? cause : text + QStringLiteral("\r\n\r\n") + cause;
}

void ShowPortOpenFailure(const PortOpenResult& result) {
    switch (result.Status) {
    case PortOpenStatus::Opened:
        return;
    case PortOpenStatus::Unavailable:
        // The device the transfer had opened is no longer there: the log says it went away.
        TellTransferRefusal(RefusedInTransfer(result.Path));
        return;
    case PortOpenStatus::Refused:
        TellTransferRefusal(RefusedInTransfer(result.Path));
        return;
    case PortOpenStatus::NoRights:
        // The n of COMn is taken from the port name, so the box names the port as the user knows
        // it.
        TellPortsWithoutRights({{ComPortNumber(result.PortName), result.Path}});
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
    case PortWriteStatus::LineNotSilent:
        TellTransferRefusal(TransferRefusal::LineNotSilent);
        return;
    case PortWriteStatus::Written:
    // These three are told nowhere: a success, a text that is not hex, and a write with no port
    // open.
    case PortWriteStatus::NotHex:
    case PortWriteStatus::NotOpen:
        return;
    }
}

namespace {
// The device node itself, not the link in the ports folder that names it.
QString DeviceOf(const PortWithoutRights& p) {
    // canonicalFilePath() is empty for a path that does not exist; the path as given is used then.
    const QString canonical = QFileInfo(p.Path).canonicalFilePath();
    return canonical.isEmpty() ? p.Path : canonical;
}

QString RightsText(const QStringList& named) {
    return LanguageText("PV330") + QLatin1Char(' ') + named.join(QStringLiteral(", ")) +
           QStringLiteral("\r\n") + LanguageText("PV331");
}
} // namespace

void TellPortsWithoutRights(const QList<PortWithoutRights>& ports) {
    QStringList named;
    for (const PortWithoutRights& p : ports) {
        const QString device = DeviceOf(p);
        // Skipping devices already told also drops duplicates within the same list.
        if (g_toldNoRights.contains(device)) continue;
        g_toldNoRights.insert(device);
        named << QStringLiteral("COM%1 (%2)").arg(p.Port).arg(device);
    }
    // When every port was told before, no box is shown at all.
    if (named.isEmpty()) return;
    MsgBox(RightsText(named), vbExclamation);
}

QString NoRightsText(const QList<PortWithoutRights>& ports) {
    QStringList named;
    for (const PortWithoutRights& p : ports) {
        const QString device = DeviceOf(p);
        // Unlike TellPortsWithoutRights, every port is named here, yet each still counts as told
        // for later boxes.
        g_toldNoRights.insert(device);
        named << QStringLiteral("COM%1 (%2)").arg(p.Port).arg(device);
    }
    return RightsText(named);
}

void ForgetToldPorts() {
    g_toldNoRights.clear();
}
