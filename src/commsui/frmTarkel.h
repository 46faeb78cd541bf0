#pragma once
// The hidden port window: it shows the port owner (comms/PortOwner.h), the home of the
// event-driven serial-port control VantorComm and of the received text Receive. Never shown;
// loaded on first use, it stays loaded for the whole run, and unloading it ends the program.
// The engines use the port owner and never load this window.

#include "comms/PortOwner.h"
#include "widgets/FormInstance.h"

#include <QString>
#include <QWidget>
#include <cstdint>

class CommControl;
class QLabel;
class QTextEdit;

class frmTarkel : public QWidget, public DefaultInstance<frmTarkel> {
    Q_OBJECT
public:
    frmTarkel();

    // Empties Receive, sets the caption (text "HEAD1") and, when the control's port is closed,
    // opens the first of COM1..COM4 that opens.
    void Form_Load();
    // Closes the control's port and ends the program at once.
    void Form_Unload(int& cancel);

    // The owner's receive and line-event handling (PortOwner::VantorComm_OnComm); the text it
    // shows goes, after "Status: ", to sbrStatus.
    void VantorComm_OnComm();

    // The owner's port scan (PortOwner::ScanPorts).
    void ScanPorts(int16_t first, int16_t last);

    // The port owner's control.
    CommControl* VantorComm = nullptr;
    // Shows the owner's received text (the same document).
    QTextEdit* Receive = nullptr;
    QLabel* sbrStatus = nullptr;
};
