#pragma once
// The hidden port window: home of the event-driven serial-port control VantorComm, whose port
// number and settings text every serial exchange of the program uses, and of the box Receive
// that collects every character the control receives. Never shown; loaded on first use, it
// stays loaded for the whole run, and unloading it ends the program.

#include "platform/FormInstance.h"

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

    // Empties Receive, sets the caption (text "HEAD1") and opens the first of COM1..COM4
    // that opens.
    void Form_Load();
    // Closes the control's port and ends the program at once.
    void Form_Unload(int& cancel);

    // Receive and line events: received characters go to the end of Receive; line events and
    // line errors set the event or error text, and the one to show (the event text first)
    // goes to panel 2 of the main status bar and, after "Status: ", to sbrStatus.
    void VantorComm_OnComm();

    // Opens the first port of first..last that opens, leaving it open, and sets CommPortNumber
    // to it; when none opens, the port stays closed and CommPortNumber is last + 1. The
    // control's port is expected closed.
    void ScanPorts(int16_t first, int16_t last);

    CommControl* VantorComm = nullptr;
    QTextEdit* Receive = nullptr;
    QLabel* sbrStatus = nullptr;

    // The last line-event text and the last line-error text; nothing empties them.
    QString EventText;
    QString ErrorText;
};

// Closes the control's port when it is open, then opens the first of COM1..COM16 that opens
// (see frmTarkel::ScanPorts). Loads the port window on its first use.
void FindCommPort();

// Writes the character-protocol probe "L01??*" through the control, waits 200 ms while events
// run, shows everything Receive holds in a message box and empties Receive. With the control's
// port closed nothing is written; the box still shows what Receive holds.
void SendTestCommand();

// The text of Receive, and emptying it: what every reader of received characters uses.
QString ReceivedText();
void ClearReceived();
