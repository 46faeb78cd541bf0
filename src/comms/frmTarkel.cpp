#include "comms/frmTarkel.h"

#include "app/Globals.h"
#include "app/modErrorHandling.h"
#include "comms/Delay.h"
#include "comms/modStatusPanel.h"
#include "platform/CommControl.h"
#include "platform/EndProgram.h"
#include "platform/MsgBox.h"

#include <QLabel>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// The texts of the events the handler reports; other codes report nothing.
QString EventTextOf(int16_t code) {
    switch (code) {
    case ComEvent::CTS:
        return QStringLiteral("Change in CTS Detected");
    case ComEvent::DSR:
        return QStringLiteral("Change in DSR Detected");
    case ComEvent::CD:
        return QStringLiteral("Change in CD Detected");
    case ComEvent::EndOfFile:
        return QStringLiteral("End of File Detected");
    default:
        return {};
    }
}

QString ErrorTextOf(int16_t code) {
    switch (code) {
    case ComEvent::Break:
        return QStringLiteral("Break Received");
    case ComEvent::CTSTimeout:
        return QStringLiteral("CTS Timeout");
    case ComEvent::DSRTimeout:
        return QStringLiteral("DSR Timeout");
    case ComEvent::Frame:
        return QStringLiteral("Framing Error");
    case ComEvent::Overrun:
        return QStringLiteral("Overrun Error");
    case ComEvent::CDTimeout:
        return QStringLiteral("Carrier Detect Timeout");
    case ComEvent::RxOver:
        return QStringLiteral("Receive Buffer Overflow");
    case ComEvent::RxParity:
        return QStringLiteral("Parity Error");
    case ComEvent::TxFull:
        return QStringLiteral("Transmit Buffer Full");
    case ComEvent::DCB:
        return QStringLiteral("Error retrieving DCB");
    default:
        return {};
    }
}

} // namespace

frmTarkel::frmTarkel() {
    setObjectName(QStringLiteral("frmTarkel"));
    VantorComm = new CommControl(this);
    VantorComm->setObjectName(QStringLiteral("VantorComm"));
    Receive = new QTextEdit(this);
    Receive->setObjectName(QStringLiteral("Receive"));
    Receive->setAcceptRichText(false);
    sbrStatus = new QLabel(QStringLiteral("Port Not Yet Opened"), this);
    sbrStatus->setObjectName(QStringLiteral("sbrStatus"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Receive);
    layout->addWidget(sbrStatus);
    connect(VantorComm, &CommControl::OnComm, this, &frmTarkel::VantorComm_OnComm);
}

void frmTarkel::Form_Load() {
    Receive->clear();
    setWindowTitle(G.LanguageTexts.Item(QStringLiteral("HEAD1")));
    ScanPorts(1, 4);
}

void frmTarkel::Form_Unload(int& /*cancel*/) {
    ErrorTrap(QStringLiteral("ErrTarkelFormUnloadHandler"), [&] {
        if (VantorComm->PortOpen()) VantorComm->SetPortOpen(false);
        EndProgram();
    });
}

void frmTarkel::ScanPorts(int16_t first, int16_t last) {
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
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(text);
        } else if (const QString e = EventTextOf(code); !e.isEmpty()) {
            EventText = e;
        } else if (const QString e = ErrorTextOf(code); !e.isEmpty()) {
            ErrorText = e;
        }
        const QString shown = !EventText.isEmpty() ? EventText : ErrorText;
        if (shown.isEmpty()) return;
        SetStatusPanel(2, shown);
        sbrStatus->setText(QStringLiteral("Status: ") + shown);
    });
}

void FindCommPort() {
    frmTarkel* w = frmTarkel::Instance();
    try {
        if (w->VantorComm->PortOpen()) w->VantorComm->SetPortOpen(false);
    } catch (...) {
    }
    w->ScanPorts(1, 16);
}

void SendTestCommand() {
    frmTarkel* w = frmTarkel::Instance();
    if (w->VantorComm->PortOpen()) w->VantorComm->Output(QStringLiteral("L01??*"));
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
