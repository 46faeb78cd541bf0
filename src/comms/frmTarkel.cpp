/*
 * Hosts the serial control VantorComm. The constructor creates it together with the Receive box
 * and the status label, and routes every OnComm event to VantorComm_OnComm. Form_Load empties
 * Receive and scans ports 1 to 4. FindCommPort closes the port and scans again over 1 to 16 on the
 * shared instance. Received characters pile up in Receive until SendTestCommand or ClearReceived
 * empties it.
 */
#include "comms/frmTarkel.h"

#include "app/Globals.h"
#include "app/modErrorHandling.h"
#include "comms/Delay.h"
#include "comms/modStatusPanel.h"
#include "platform/CommControl.h"
#include "platform/EndProgram.h"
#include "platform/MsgBox.h"
#include "widgets/WindowKit.h"

#include <QLabel>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// The texts of the events the handler reports: line events go to the event text, line errors to
// the error text; other codes report nothing.
struct ReportedEvent {
    int16_t code;
    const char* text;
    bool error;
};
// Each code appears once, so one event changes at most one text; a code missing here (other than
// Receive) changes neither text, yet the status is still refreshed with the older text.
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

frmTarkel::frmTarkel() {
    setObjectName(QStringLiteral("frmTarkel"));
    VantorComm = MakeControl<CommControl>(this, "VantorComm");
    Receive = MakeControl<QTextEdit>(this, "Receive");
    Receive->setAcceptRichText(false);
    sbrStatus = MakeControl<QLabel>(this, "sbrStatus");
    sbrStatus->setText(QStringLiteral("Port Not Yet Opened"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Receive);
    layout->addWidget(sbrStatus);
    connect(VantorComm, &CommControl::OnComm, this, &frmTarkel::VantorComm_OnComm);
}

void frmTarkel::Form_Load() {
    Receive->clear();
    setWindowTitle(Caption("HEAD1"));
    ScanPorts(1, 4);
}

void frmTarkel::Form_Unload(int& /*cancel*/) {
    ErrorTrap(QStringLiteral("ErrTarkelFormUnloadHandler"), [&] {
        if (VantorComm->PortOpen()) VantorComm->SetPortOpen(false);
        EndProgram();
    });
}

void frmTarkel::ScanPorts(int16_t first, int16_t last) {
    // Any exception from setting the number or opening moves on to the next number. For example,
    // with 1..4 and no port opening, CommPortNumber ends as 5.
    for (int16_t n = first; n <= last; ++n) {
        try {
            VantorComm->SetCommPort(n);
            VantorComm->SetPortOpen(true);
            G.CommPortNumber = n;
            return;
        } catch (...) {
            // not there, held elsewhere or refusing: try the next one
        }
    }
    G.CommPortNumber = int16_t(last + 1);
}

void frmTarkel::VantorComm_OnComm() {
    ErrorTrap(QStringLiteral("ErrTarkelVantorCommOnCommHandler"), [&] {
        const int16_t code = VantorComm->CommEvent();
        if (code == ComEvent::Receive) {
            const QString text = VantorComm->Input();
            QTextCursor cursor(Receive->document());
            // Appending through a cursor at the document's end puts new characters after all
            // earlier ones, wherever the user's caret is.
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(text);
        } else {
            for (const ReportedEvent& e : kReportedEvents)
                if (e.code == code) (e.error ? ErrorText : EventText) = QString::fromLatin1(e.text);
        }
        // Once any line event has set EventText it is never emptied, so later errors still update
        // ErrorText while the status keeps showing the event text.
        const QString shown = !EventText.isEmpty() ? EventText : ErrorText;
        if (shown.isEmpty()) return;
        SetStatusPanel(2, shown);
        sbrStatus->setText(QStringLiteral("Status: ") + shown);
    });
}

void FindCommPort() {
    frmTarkel* w = frmTarkel::Instance();
    try {
        // A failure while closing is ignored so that the scan still runs.
        if (w->VantorComm->PortOpen()) w->VantorComm->SetPortOpen(false);
    } catch (...) {
    }
    w->ScanPorts(1, 16);
}

void SendTestCommand() {
    frmTarkel* w = frmTarkel::Instance();
    if (w->VantorComm->PortOpen()) w->VantorComm->Output(QStringLiteral("L01??*"));
    // The wait lets OnComm events append the reply to Receive before it is shown.
    Delay(200);
    MsgBox(w->Receive->toPlainText(), vbOKOnly);
    w->Receive->clear();
}

QString ReceivedText() {
    return frmTarkel::Instance()->Receive->toPlainText();
}

void ClearReceived() {
    frmTarkel::Instance()->Receive->clear();
}
