#pragma once
// The owner of the event-driven serial-port control VantorComm, whose port number and settings
// text every serial exchange of the program uses, and of the received text Receive, which
// collects every character the control receives. Made on first use (it then opens the first of
// COM1..COM4 that opens) and kept for the whole run. The engines use it without a window; the
// hidden port window frmTarkel (commsui) shows it and keeps its documented controls and events.

#include "comms/PortMessages.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstdint>

class CommControl;
class QTextDocument;

class PortOwner : public QObject {
    Q_OBJECT
public:
    // The owner, made on first use.
    static PortOwner* Instance();

    // Opens the first port of first..last that opens, leaving it open, and sets CommPortNumber
    // to it; when none opens, the port stays closed and CommPortNumber is last + 1. The
    // control's port is expected closed.
    void ScanPorts(int16_t first, int16_t last);
    // The ports the last scan passed over because the user may not open them.
    QList<PortWithoutRights> RefusedForRights() const { return m_refusedForRights; }
    // True after a scan that opened no port, until the control is given a port number again
    // (the user's choice in the properties dialog, or a scan that finds one): the number the
    // control holds meanwhile is only the last one the scan tried.
    bool NoPortFound() const { return m_noPortFound; }

    // Receive and line events: received characters go to the end of Receive; line events and
    // line errors set the event or error text, and the one to show (the event text first)
    // goes to panel 2 of the main status bar and to the listeners of StatusShown.
    void VantorComm_OnComm();

    CommControl* VantorComm = nullptr;
    // Plain text; a view shows it without owning it. The text widget turns CR LF into one line
    // break and A0 into a blank, so readers of what came take ReceivedBytes() instead.
    QTextDocument* Receive = nullptr;

    // The bytes received since Receive was last emptied, exactly as they came. Text put into
    // Receive otherwise (typed, or set by a caller) replaces them with that text's characters.
    QByteArray ReceivedBytes() const { return m_bytes; }
    // Empties Receive and the bytes.
    void EmptyReceive();

    // The last line-event text and the last line-error text; nothing empties them.
    QString EventText;
    QString ErrorText;

signals:
    // The event or error text just shown (see VantorComm_OnComm).
    void StatusShown(const QString& text);

private:
    PortOwner();

    QByteArray m_bytes;
    QList<PortWithoutRights> m_refusedForRights;
    bool m_noPortFound = false;
    bool m_scanning = false;
    bool m_appending = false;
};

// Closes the control's port when it is open, then opens the first of COM1..COM16 that opens
// (see PortOwner::ScanPorts). Nothing is shown: a run that uses no port (a template or a recipe
// file) needs none, and what needs one says why there is none (PortReadyOrSaySo).
void FindCommPort();

// For what needs the port (a read from or a send to the device): true when the control's port
// is open or opens, or a transaction under way holds the port. When no port was found, the
// ports are scanned again first (an adapter plugged in since). Otherwise the user is told in one
// box, whose text goes to *told too: that no serial port could be opened ("PV375"), with the
// ports passed over for want of rights and how to get the rights; or, for a port that was
// chosen, that it could not be opened ("PV170") and why.
bool PortReadyOrSaySo(QString* told = nullptr);

// Writes the character-protocol probe "L01??*" through the control, waits 200 ms while events
// run, shows everything Receive holds (byte for byte) in a message box and empties Receive. With the
// control's port closed nothing is written; the box still shows what Receive holds.
void SendTestCommand();

// What Receive holds, one character per byte received (PortOwner::ReceivedBytes), and emptying
// it: what every reader of received characters uses.
QString ReceivedText();
QByteArray ReceivedBytes();
void ClearReceived();
