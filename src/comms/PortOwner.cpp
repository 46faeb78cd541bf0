/*
 * Owns the serial-port control and the received text that the rest of the program reads replies
 * from. Instance() creates the owner on first use, as a child of the application, and opens the
 * first of COM1 to COM4 that opens. Later scans cover COM1 to COM16 and record the ports refused
 * for want of rights. Receive events append to both the text document Receive and the byte copy
 * m_bytes, which m_appending keeps in step. Other events set EventText or ErrorText and show the
 * result on status panel 2.
 */
#include "comms/PortOwner.h"

#include "comms/Delay.h"
#include "comms/PortMessages.h"
#include "comms/modStatusPanel.h"
#include "comms/modTportio.h"
#include "core/modErrorHandling.h"
#include "platform/CommControl.h"
#include "platform/MsgBox.h"
#include "state/Globals.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// A QPointer goes null if the owner is deleted, and Instance() then makes a new one.
QPointer<PortOwner> g_owner;

// The texts of the events the handler reports: line events go to the event text, line errors to
// the error text; other codes report nothing.
struct ReportedEvent {
    int16_t code;
    const char* text;
    bool error;
};
// Searched by code; a code missing from this table leaves both texts as they were.
constexpr ReportedEvent kReportedEvents[] = {
    {ComEvent::CTS, "Change in CTS Detected", false},
    {ComEvent::DSR, "Change in DSR Detected", false},
    {ComEvent::CD, "Change in CD Detected", false},
    {ComEvent::EndOfFile, "End of File Detected", false},
    {ComEvent::Break, "Break Received", true},
    {ComEvent::CTSTimeout, "CTS Timeout", true},
    {ComEvent::DSRTimeout, "DSR Timeout", true},
    {ComEvent::Frame, "Framing Error", true},
    {ComEvent::Overrun, "Overrun Error", true},
    {ComEvent::CDTimeout, "Carrier Detect Timeout", true},
    {ComEvent::RxOver, "Receive Buffer Overflow", true},
    {ComEvent::RxParity, "Parity Error", true},
    {ComEvent::TxFull, "Transmit Buffer Full", true},
    {ComEvent::DCB, "Error retrieving DCB", true},
};

} // namespace

PortOwner* PortOwner::Instance() {
    if (!g_owner) {
        g_owner = new PortOwner();
        // The first scan covers COM1 to COM4 only; FindCommPort and PortReadyOrSaySo scan up to
        // COM16.
        g_owner->ScanPorts(1, 4);
    }
    return g_owner.data();
}

// With the application as parent, the owner lives until the application object goes.
PortOwner::PortOwner() : QObject(QCoreApplication::instance()) {
    setObjectName(QStringLiteral("PortOwner"));
    VantorComm = new CommControl(this);
    VantorComm->setObjectName(QStringLiteral("VantorComm"));
    Receive = new QTextDocument(this);
    Receive->setObjectName(QStringLiteral("Receive"));
    Receive->setUndoRedoEnabled(false);
    connect(VantorComm, &CommControl::OnComm, this, &PortOwner::VantorComm_OnComm);
    // Setting the port from outside clears the no-port mark; the scan's own SetCommPort calls do
    // not.
    connect(VantorComm, &CommControl::CommPortSet, this, [this] {
        if (!m_scanning) m_noPortFound = false;
    });
    // Anything but the receive event that changes the text (emptying it above all) resets the
    // bytes to what the text now says.
    connect(Receive, &QTextDocument::contentsChanged, this, [this] {
        // The receive handler sets m_appending so its own insert does not rebuild m_bytes from the
        // text; toLatin1 gives one byte per character.
        if (!m_appending) m_bytes = Receive->toPlainText().toLatin1();
    });
}

void PortOwner::ScanPorts(int16_t first, int16_t last) {
    // Rights refusals are gathered afresh for each scan.
    m_refusedForRights.clear();
    m_scanning = true;
    for (int16_t n = first; n <= last; ++n) {
        try {
            // A port that cannot be opened throws; the first one that opens ends the scan and
            // becomes G.CommPortNumber.
            VantorComm->SetCommPort(n);
            VantorComm->SetPortOpen(true);
            G.CommPortNumber = n;
            m_scanning = false;
            m_noPortFound = false;
            return;
        } catch (...) {
            // not there, held elsewhere or refusing: try the next one
            if (VantorComm->OpenRefusedForRights())
                m_refusedForRights.append({n, VantorComm->RefusedDevicePath()});
        }
    }
    m_scanning = false;
    m_noPortFound = true;
    // With no port found, G.CommPortNumber is one past the range: 17 after a scan of 1 to 16.
    G.CommPortNumber = int16_t(last + 1);
}

void PortOwner::VantorComm_OnComm() {
    ErrorTrap(QStringLiteral("ErrTarkelVantorCommOnCommHandler"), [&] {
        const int16_t code = VantorComm->CommEvent();
        if (code == ComEvent::Receive) {
            const QString text = VantorComm->Input();
            // The bytes are added directly, and m_appending keeps the contentsChanged handler from
            // replacing them with the text's own conversion.
            m_bytes += text.toLatin1();
            m_appending = true;
            QTextCursor cursor(Receive);
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(text);
            m_appending = false;
        } else {
            // A match sets only one of ErrorText and EventText; the other keeps its earlier value.
            for (const ReportedEvent& e : kReportedEvents)
                if (e.code == code) (e.error ? ErrorText : EventText) = QString::fromLatin1(e.text);
        }
        // EventText wins whenever both are set. Neither is cleared here, so a later receive event
        // shows the same text again.
        const QString shown = !EventText.isEmpty() ? EventText : ErrorText;
        if (shown.isEmpty()) return;
        SetStatusPanel(2, shown);
        emit StatusShown(shown);
    });
}

void FindCommPort() {
    PortOwner* owner = PortOwner::Instance();
    try {
        // A failure to close is ignored so that the scan still runs.
        if (owner->VantorComm->PortOpen()) owner->VantorComm->SetPortOpen(false);
    } catch (...) {
    }
    owner->ScanPorts(1, 16);
}

bool PortReadyOrSaySo(QString* told) {
    PortOwner* owner = PortOwner::Instance();
    CommControl* control = owner->VantorComm;
    // A transaction under way (its wait lets a timer or a click run) holds the port: it is there.
    if (control->PortOpen() || PortLayerOpen()) return true;
    QString text;
    // After a scan that found nothing, a fresh scan is tried before the user is told. The text is
    // PV375, followed by the rights box when any port refused for rights.
    if (owner->NoPortFound()) {
        owner->ScanPorts(1, 16);
        if (control->PortOpen() || PortLayerOpen()) return true;
        text = LanguageText("PV375");
        const QList<PortWithoutRights> refused = owner->RefusedForRights();
        if (!refused.isEmpty()) text += QStringLiteral("\r\n") + NoRightsText(refused);
    } else {
        try {
            // Otherwise the control's current port is opened. A throw builds PV170 with either the
            // rights text or the port and the error's description.
            control->SetPortOpen(true);
            return true;
        } catch (...) {
            const AppError e = CurrentError();
            const QString port = QStringLiteral("COM") + QString::number(control->CommPort());
            text = LanguageText("PV170") + QStringLiteral("\r\n");
            if (control->OpenRefusedForRights())
                text += NoRightsText({{control->CommPort(), control->RefusedDevicePath()}});
            else
                text += port + QStringLiteral(": ") + e.Description;
        }
    }
    // told receives the same text that the box shows.
    if (told) *told = text;
    MsgBox(text, vbExclamation);
    return false;
}

void SendTestCommand() {
    PortOwner* owner = PortOwner::Instance();
    // The command goes out only when the port is already open; the 200 ms pause, the box and the
    // clearing happen either way.
    if (owner->VantorComm->PortOpen()) owner->VantorComm->Output(QStringLiteral("L01??*"));
    Delay(200);
    // The box shows everything received since the last clearing, not only the answer to this
    // command.
    MsgBox(ReceivedText(), vbOKOnly);
    ClearReceived();
}

QString ReceivedText() {
    return QString::fromLatin1(PortOwner::Instance()->ReceivedBytes());
}

QByteArray ReceivedBytes() {
    return PortOwner::Instance()->ReceivedBytes();
}

void PortOwner::EmptyReceive() {
    // Both the text and the byte copy are emptied, so readers of either see the same thing.
    Receive->clear();
    m_bytes.clear();
}

void ClearReceived() {
    PortOwner::Instance()->EmptyReceive();
}
