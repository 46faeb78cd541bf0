#include "commsui/frmTarkel.h"

#include "core/modErrorHandling.h"
#include "platform/CommControl.h"
#include "platform/EndProgram.h"
#include "state/Globals.h"
#include "widgets/WindowKit.h"

#include <QLabel>
#include <QTextEdit>
#include <QVBoxLayout>

frmTarkel::frmTarkel() {
    setObjectName(QStringLiteral("frmTarkel"));
    PortOwner* owner = PortOwner::Instance();
    VantorComm = owner->VantorComm;
    Receive = MakeControl<QTextEdit>(this, "Receive");
    Receive->setAcceptRichText(false);
    Receive->setDocument(owner->Receive);
    sbrStatus = MakeControl<QLabel>(this, "sbrStatus");
    sbrStatus->setText(QStringLiteral("Port Not Yet Opened"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Receive);
    layout->addWidget(sbrStatus);
    connect(owner, &PortOwner::StatusShown, this,
            [this](const QString& shown) { sbrStatus->setText(QStringLiteral("Status: ") + shown); });
}

void frmTarkel::Form_Load() {
    Receive->clear();
    setWindowTitle(Caption("HEAD1"));
    if (!VantorComm->PortOpen()) ScanPorts(1, 4);
}

void frmTarkel::Form_Unload(int& /*cancel*/) {
    ErrorTrap(QStringLiteral("ErrTarkelFormUnloadHandler"), [&] {
        if (VantorComm->PortOpen()) VantorComm->SetPortOpen(false);
        EndProgram();
    });
}

void frmTarkel::ScanPorts(int16_t first, int16_t last) {
    PortOwner::Instance()->ScanPorts(first, last);
}

void frmTarkel::VantorComm_OnComm() {
    PortOwner::Instance()->VantorComm_OnComm();
}
