#pragma once
// The event-driven serial-port control: a port number (COMn, see SerialDevice.h), a settings
// text like "19200,E,7,1", an open state, output, buffered input and an OnComm event raised for
// received characters, sent characters and line events, over QSerialPort.
//
// Received characters reach the control's input buffer, and the receive event fires, only while
// window events are processed (the program idle, or inside Delay). The port is held exclusively:
// the control refuses a port that the Modbus port layer or another program holds, and the port
// layer refuses a port the control holds. The line settings go to the port through the same
// code as the port layer's, so they are recorded for the port (pseudo-terminals keep 8 data bits
// without parity whatever is set).
//
// Failures raise AppError with the numbers below, as the control's users expect: the port scan
// counts any of them as a port that did not open.

#include <QObject>
#include <QString>
#include <cstdint>

class QSerialPort;
class QTimer;

namespace CommErr {
constexpr int32_t InvalidPropertyValue = 380;  // a settings text that is no settings
constexpr int32_t InvalidPortNumber = 8002;    // no port under that number, or a number outside 1..255
constexpr int32_t PortAlreadyOpen = 8005;      // the control's port is open, or another opener holds it
constexpr int32_t DeviceNotAvailable = 8010;   // the port exists but does not open
constexpr int32_t CannotSetState = 8015;       // the line settings were refused
constexpr int32_t PortNotOpen = 8018;          // input or output while the port is closed
constexpr int32_t LineStateUnavailable = 8020; // the port cannot report its modem lines
} // namespace CommErr

// The event codes CommEvent() gives in OnComm.
namespace ComEvent {
constexpr int16_t Send = 1;      // the output buffer fell to SThreshold characters
constexpr int16_t Receive = 2;   // RThreshold or more characters are waiting
constexpr int16_t CTS = 3;       // the CTS line changed
constexpr int16_t DSR = 4;       // the DSR line changed
constexpr int16_t CD = 5;        // the carrier-detect line changed
constexpr int16_t Ring = 6;      // a ring was detected
constexpr int16_t EndOfFile = 7; // the end-of-file character came
constexpr int16_t Break = 1001;
constexpr int16_t CTSTimeout = 1002;
constexpr int16_t DSRTimeout = 1003;
constexpr int16_t Frame = 1004;
constexpr int16_t Overrun = 1006;
constexpr int16_t CDTimeout = 1007;
constexpr int16_t RxOver = 1008; // receive buffer overflow
constexpr int16_t RxParity = 1009;
constexpr int16_t TxFull = 1010;
constexpr int16_t DCB = 1011; // the port's control block could not be read
} // namespace ComEvent

class CommControl : public QObject {
    Q_OBJECT
public:
    explicit CommControl(QObject* parent = nullptr);
    ~CommControl() override;

    // The port number, 1 at creation. Setting it while the port is open raises PortAlreadyOpen;
    // a number outside 1..255 raises InvalidPortNumber.
    int16_t CommPort() const { return m_commPort; }
    void SetCommPort(int16_t n);

    // The settings text ("4800,N,8,1" at creation). A text that is no settings raises
    // InvalidPropertyValue; while the port is open the new settings apply at once.
    QString Settings() const { return m_settings; }
    void SetSettings(const QString& text);

    // Opens or closes the port. Opening an open port raises PortAlreadyOpen; closing a closed
    // one does nothing. An open that fails raises and leaves the port closed.
    bool PortOpen() const;
    void SetPortOpen(bool open);
    // Whether the last open failed because the user may not open the port (DeviceNotAvailable
    // was raised for it), and the device it stood for; a later open clears it.
    bool OpenRefusedForRights() const { return m_refusedForRights; }
    QString RefusedDevicePath() const { return m_refusedPath; }

    // 0 none, 1 XOn/XOff, 2 RTS/CTS, 3 both (taken as RTS/CTS); none at creation.
    int16_t Handshaking() const { return m_handshaking; }
    void SetHandshaking(int16_t handshaking);
    bool DTREnable() const { return m_dtrEnable; }
    void SetDTREnable(bool on);

    // The handshake lines as the port reports them (CTS, DSR, carrier detect). A closed port
    // raises PortNotOpen; a port that cannot report its modem lines (a pseudo-terminal, an
    // adapter without them) raises LineStateUnavailable.
    bool CTSHolding() const;
    bool DSRHolding() const;
    bool CDHolding() const;

    // Characters waiting before the receive event fires (0: no receive event); 1 at creation.
    int16_t RThreshold() const { return m_rThreshold; }
    void SetRThreshold(int16_t n) { m_rThreshold = n; }
    // Characters left in the output buffer at which the send event fires (0: none).
    int16_t SThreshold() const { return m_sThreshold; }
    void SetSThreshold(int16_t n) { m_sThreshold = n; }
    // Characters one Input() takes (0: everything received).
    int16_t InputLen() const { return m_inputLen; }
    void SetInputLen(int16_t n) { m_inputLen = n; }
    int16_t InBufferSize() const { return m_inBufferSize; }
    void SetInBufferSize(int16_t n) { m_inBufferSize = n; }
    int16_t OutBufferSize() const { return m_outBufferSize; }
    void SetOutBufferSize(int16_t n) { m_outBufferSize = n; }
    // Characters received and not yet taken.
    int32_t InBufferCount() const;

    // Writes the text, one byte per character (ISO 8859-1); PortNotOpen while closed. When the
    // port number has come to name another device since the port was opened (a ports/COMn link
    // made or changed, an adapter plugged in), the port is first opened again on the device the
    // number names now (ComPortDevice: within a transfer, the one it named at the transfer's
    // first look-up), with the same settings, so that these frames go where the Modbus port
    // layer's will; what the old device had sent and was not taken is dropped. A reopen that
    // fails raises as SetPortOpen(true) does and leaves the port closed. The text goes out only
    // once the line has been silent for the frame gap since the last byte received (KeepFrameGap,
    // SerialDevice.h), as the port layer's frames do; window events run while it waits. A line
    // that is not silent for the gap within kFrameGapWaitMs (another device or noise sending on
    // it) gets nothing: false, and within a transfer the rest of it refuses the device
    // (TransferRefusal::LineNotSilent), which the window reporting the transfer names. Nothing goes
    // out either when a handler closed the port during the wait. True when the text went out.
    bool Output(const QString& text);
    // Takes received characters (InputLen of them, or all), one per byte; PortNotOpen while
    // closed.
    QString Input();

    // The code of the event being raised (ComEvent).
    int16_t CommEvent() const { return m_event; }
    // Raises OnComm with the code, as the line monitor does for line changes and errors.
    void RaiseCommEvent(int16_t code);

    // The device path of the open port; empty while closed.
    QString DevicePath() const { return m_devicePath; }

signals:
    void OnComm();
    // The port number was set (SetCommPort), whether or not it changed.
    void CommPortSet();

private:
    void FollowPortName();
    void ReadyRead();
    void BytesWritten();
    void PollLine();
    void ApplyHandshaking();
    bool LineHolding(int signal) const;

    QSerialPort* m_port = nullptr;
    QTimer* m_lineMonitor = nullptr;
    int16_t m_commPort = 1;
    bool m_refusedForRights = false;
    QString m_refusedPath;
    QString m_settings = QStringLiteral("4800,N,8,1");
    int16_t m_handshaking = 0;
    bool m_dtrEnable = false;
    int16_t m_rThreshold = 1;
    int16_t m_sThreshold = 0;
    int16_t m_inputLen = 0;
    int16_t m_inBufferSize = 1024;
    int16_t m_outBufferSize = 512;
    int16_t m_event = 0;
    QString m_devicePath;
    // The line's event counters as last read, for the line monitor.
    struct LineCounts {
        int cts = 0, dsr = 0, dcd = 0, rng = 0, frame = 0, overrun = 0, parity = 0, brk = 0, bufOverrun = 0;
    } m_counts;
};
