/*
 * Drives one serial port through QSerialPort for the event-style control: the setters check values
 * and keep them in members, and SetPortOpen(true) turns them into an open, claimed port with line
 * settings, handshaking and DTR applied. Arriving data and written bytes come through QSerialPort
 * signals and become OnComm events by the receive and send thresholds. A 100 ms timer polls the
 * driver's event counters and raises one event for each counter that moved. Output first follows
 * the port number to its current device and keeps the frame gap. Failures raise through
 * ThrowRuntimeError with a CommErr number.
 */
#include "platform/CommControl.h"

#include "core/modErrorHandling.h"
#include "platform/SerialDevice.h"

#include <QFile>
#include <QSerialPort>
#include <QTimer>
#include <cerrno>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// The line monitor's polling period: a line change is noticed at most this long after the driver
// counts it.
constexpr int kLineMonitorMs = 100;

// [[noreturn]] lets every failing branch end in this call, with the control's source name on each
// error.
[[noreturn]] void Raise(int32_t number, const QString& description) {
    ThrowRuntimeError(number, QStringLiteral("VantorComm"), description);
}

} // namespace

CommControl::CommControl(QObject* parent) : QObject(parent) {
    m_port = new QSerialPort(this);
    m_lineMonitor = new QTimer(this);
    m_lineMonitor->setInterval(kLineMonitorMs);
    connect(m_port, &QSerialPort::readyRead, this, &CommControl::ReadyRead);
    connect(m_port, &QSerialPort::bytesWritten, this, &CommControl::BytesWritten);
    connect(m_port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
        // The device went away (an adapter pulled out): give the port up rather than spin on it.
        if (e != QSerialPort::ResourceError || !m_port->isOpen()) return;
        // The device is recorded as gone for the running transfer before the port closes, so a
        // later open in the same transfer is refused at the RefusedInTransfer check without trying
        // the device.
        RefuseInTransfer(m_devicePath, TransferRefusal::DeviceGone);
        SetPortOpen(false);
    });
    connect(m_lineMonitor, &QTimer::timeout, this, &CommControl::PollLine);
}

// Closing through SetPortOpen stops the timer and notes the line closing, as an explicit close
// does.
CommControl::~CommControl() {
    if (m_port->isOpen()) SetPortOpen(false);
}

// Only the number is stored; whether a device exists under it is checked at open time, by
// ComPortDevice.
void CommControl::SetCommPort(int16_t n) {
    if (PortOpen()) Raise(CommErr::PortAlreadyOpen, QStringLiteral("Port already open"));
    if (n < 1 || n > 255) Raise(CommErr::InvalidPortNumber, QStringLiteral("Invalid Port Number"));
    m_commPort = n;
    emit CommPortSet();
}

// The text is parsed before anything changes, so a bad text leaves the stored settings and the
// open port as they were; a refused apply also raises before m_settings is replaced.
void CommControl::SetSettings(const QString& text) {
    const std::optional<LineSettings> line = ParseLineSettings(text);
    if (!line) Raise(CommErr::InvalidPropertyValue, QStringLiteral("Invalid property value"));
    if (PortOpen()) {
        int error = 0;
        if (!ApplyLineSettings(int(m_port->handle()), m_devicePath, *line, &error))
            Raise(CommErr::CannotSetState, QStringLiteral("Could not set comm state, error %1").arg(error));
        // Run again after the line settings, which leave flow control off.
        ApplyHandshaking();
    }
    m_settings = text;
}

bool CommControl::PortOpen() const {
    return m_port->isOpen();
}

void CommControl::SetPortOpen(bool open) {
    if (!open) {
        m_lineMonitor->stop();
        // Whether the line has settled after what this control sent is not followed here: the next
        // open waits out a frame gap from its own moment.
        if (m_port->isOpen()) {
            NoteLineClosing(int(m_port->handle()), m_devicePath, false);
            m_port->close();
        }
        // Cleared even when the port was already closed, so DevicePath() is empty after any close.
        m_devicePath.clear();
        return;
    }
    if (m_port->isOpen()) Raise(CommErr::PortAlreadyOpen, QStringLiteral("Port already open"));
    // These flags describe only the latest open, so they are reset before this open can fail.
    m_refusedForRights = false;
    m_refusedPath.clear();
    const QString path = ComPortDevice(m_commPort);
    if (path.isEmpty()) Raise(CommErr::InvalidPortNumber, QStringLiteral("Invalid Port Number"));
    const std::optional<LineSettings> line = ParseLineSettings(m_settings);
    if (!line) Raise(CommErr::InvalidPropertyValue, QStringLiteral("Invalid property value"));
    // A port held elsewhere is refused before the device is touched.
    if (SerialPortHeld(path)) Raise(CommErr::PortAlreadyOpen, QStringLiteral("Port already open"));
    const auto gone = [&] {
        Raise(CommErr::DeviceNotAvailable, QStringLiteral("The device is not available: %1").arg(path));
    };
    // A device already refused in the running transfer is refused again without an open attempt.
    if (RefusedInTransfer(path) != TransferRefusal::None) gone();

    m_port->setPortName(path);
    if (!m_port->open(QIODevice::ReadWrite)) {
        // The toolkit says the same when another program holds the port's lock file: the user
        // lacks rights only when the device itself refuses him.
        if (m_port->error() == QSerialPort::PermissionError &&
            ::access(QFile::encodeName(path).constData(), R_OK | W_OK) == 0)
            Raise(CommErr::PortAlreadyOpen, QStringLiteral("Port already open"));
        if (m_port->error() == QSerialPort::PermissionError) {
            m_refusedForRights = true;
            m_refusedPath = path;
            Raise(CommErr::DeviceNotAvailable,
                  QStringLiteral("COM%1 (%2): you have no rights to use this serial port; join the "
                                 "dialout group and log in again")
                      .arg(m_commPort)
                      .arg(path));
        }
        // Other open failures raise DeviceNotAvailable without a note.
        if (m_port->error() == QSerialPort::DeviceNotFoundError) NoteOpenFailure(path, ENOENT);
        gone();
    }
    // A failure in this check or the next closes the port again, so the failed open leaves it
    // closed.
    if (!AdmitInTransfer(int(m_port->handle()), path)) {
        m_port->close();
        gone();
    }
    if (!ClaimSerialHandle(int(m_port->handle()))) {
        m_port->close();
        Raise(CommErr::PortAlreadyOpen, QStringLiteral("Port already open"));
    }
    // Set before the line settings so that the close on a refused setting notes the line under
    // this path and then clears it.
    m_devicePath = path;
    int error = 0;
    if (!ApplyLineSettings(int(m_port->handle()), m_devicePath, *line, &error)) {
        SetPortOpen(false);
        Raise(CommErr::CannotSetState, QStringLiteral("Could not set comm state, error %1").arg(error));
    }
    ApplyHandshaking();
    // DTR follows the stored DTREnable only once the port is configured.
    m_port->setDataTerminalReady(m_dtrEnable);
    NoteLineOpened(int(m_port->handle()), m_devicePath);
    // Clears the port's buffers, so Input starts from data that arrives after the open.
    m_port->clear();

    // Line changes and line errors come from the driver's event counters, where it keeps them.
    serial_icounter_struct c{};
    // Without the counters (a driver that does not support the ioctl) the monitor never starts and
    // no line events are raised for this port.
    if (::ioctl(int(m_port->handle()), TIOCGICOUNT, &c) == 0) {
        // The baseline: PollLine raises events only for counts that change after this point.
        m_counts = {c.cts, c.dsr, c.dcd, c.rng, c.frame, c.overrun, c.parity, c.brk, c.buf_overrun};
        m_lineMonitor->start();
    }
}

void CommControl::SetHandshaking(int16_t handshaking) {
    // 3 is accepted and handled as 2 by ApplyHandshaking.
    if (handshaking < 0 || handshaking > 3)
        Raise(CommErr::InvalidPropertyValue, QStringLiteral("Invalid property value"));
    m_handshaking = handshaking;
    if (PortOpen()) ApplyHandshaking();
}

void CommControl::ApplyHandshaking() {
    // The line settings leave flow control off; only another choice needs the port touched.
    if (!m_port->isOpen()) return;
    // 1 selects XOn/XOff; 2 and 3 both select RTS/CTS.
    if (m_handshaking == 1)
        m_port->setFlowControl(QSerialPort::SoftwareControl);
    else if (m_handshaking >= 2)
        m_port->setFlowControl(QSerialPort::HardwareControl);
}

void CommControl::SetDTREnable(bool on) {
    m_dtrEnable = on;
    if (PortOpen()) m_port->setDataTerminalReady(on);
}

// signal is a QSerialPort::PinoutSignal value, passed as int by the three public readers.
bool CommControl::LineHolding(int signal) const {
    if (!PortOpen())
        Raise(CommErr::PortNotOpen, QStringLiteral("Operation valid only when the port is open"));
    // Cleared first so that an error left from an earlier operation is not taken as this read's
    // failure.
    m_port->clearError();
    const QSerialPort::PinoutSignals lines = m_port->pinoutSignals();
    if (m_port->error() != QSerialPort::NoError)
        Raise(CommErr::LineStateUnavailable,
              QStringLiteral("The port cannot report its modem lines: %1").arg(m_port->errorString()));
    return lines.testFlag(QSerialPort::PinoutSignal(signal));
}

bool CommControl::CTSHolding() const {
    return LineHolding(QSerialPort::ClearToSendSignal);
}

bool CommControl::DSRHolding() const {
    return LineHolding(QSerialPort::DataSetReadySignal);
}

bool CommControl::CDHolding() const {
    return LineHolding(QSerialPort::DataCarrierDetectSignal);
}

// 0 while closed rather than raising, unlike Input and Output.
int32_t CommControl::InBufferCount() const {
    return m_port->isOpen() ? int32_t(m_port->bytesAvailable()) : 0;
}

// Only a non-empty device that differs from the one opened reopens the port.
void CommControl::FollowPortName() {
    if (!m_port->isOpen()) return;
    const QString device = ComPortDevice(m_commPort);
    if (device.isEmpty()) return; // nothing under the number now: the open port is all there is
    if (device == m_devicePath) return;
    // The reopen uses the stored settings, handshaking and DTR; a failed SetPortOpen(true) raises
    // and leaves the port closed, and bytes not read from the old device are lost.
    SetPortOpen(false);
    SetPortOpen(true);
}

bool CommControl::Output(const QString& text) {
    if (!PortOpen())
        Raise(CommErr::PortNotOpen, QStringLiteral("Operation valid only when the port is open"));
    FollowPortName();
    // A reply just taken in: the line's silence after it first, as after every frame received. A
    // line that never falls silent gets nothing (and the transfer refuses it from then on).
    if (!KeepFrameGap(int(m_port->handle()), m_devicePath)) return false;
    // The wait ran window events: a handler may have closed the port meanwhile.
    if (!PortOpen()) return false;
    const QByteArray bytes = text.toLatin1();
    NoteOutputWent(m_devicePath, int(bytes.size()));
    m_port->write(bytes);
    m_port->flush(); // hand it to the driver now rather than at the next event
    return true;
}

QString CommControl::Input() {
    if (!PortOpen())
        Raise(CommErr::PortNotOpen, QStringLiteral("Operation valid only when the port is open"));
    // With InputLen 0 everything buffered is taken; otherwise at most InputLen bytes, e.g. 10 of
    // 25 waiting leaves 15 for the next call.
    const QByteArray bytes = m_inputLen > 0 ? m_port->read(m_inputLen) : m_port->readAll();
    return QString::fromLatin1(bytes);
}

// m_event holds the code while the OnComm handlers run, where CommEvent() reads it, and keeps the
// last code afterwards.
void CommControl::RaiseCommEvent(int16_t code) {
    m_event = code;
    emit OnComm();
}

void CommControl::ReadyRead() {
    // Every arrival is noted for the frame gap, before the threshold test and whether or not an
    // event follows.
    NoteInputCame(m_devicePath);
    // With RThreshold 1 every arrival raises Receive; with 0 none does.
    if (m_rThreshold > 0 && m_port->bytesAvailable() >= m_rThreshold) RaiseCommEvent(ComEvent::Receive);
}

void CommControl::BytesWritten() {
    // Send fires when the bytes still queued fall to SThreshold or fewer, e.g. with 16 it fires
    // once 16 or fewer are left; 0 disables it.
    if (m_sThreshold > 0 && m_port->bytesToWrite() <= m_sThreshold) RaiseCommEvent(ComEvent::Send);
}

void CommControl::PollLine() {
    if (!m_port->isOpen()) return;
    serial_icounter_struct c{};
    // A failed counter read (such as a device that went away) stops the monitor and raises DCB
    // once.
    if (::ioctl(int(m_port->handle()), TIOCGICOUNT, &c) != 0) {
        m_lineMonitor->stop();
        RaiseCommEvent(ComEvent::DCB);
        return;
    }
    const LineCounts before = m_counts;
    m_counts = {c.cts, c.dsr, c.dcd, c.rng, c.frame, c.overrun, c.parity, c.brk, c.buf_overrun};
    // When several counters moved in one period the events come in this fixed order; a counter
    // that moved several times in the period still raises one event.
    const std::pair<bool, int16_t> events[] = {
        {m_counts.cts != before.cts, ComEvent::CTS},
        {m_counts.dsr != before.dsr, ComEvent::DSR},
        {m_counts.dcd != before.dcd, ComEvent::CD},
        {m_counts.rng != before.rng, ComEvent::Ring},
        {m_counts.brk != before.brk, ComEvent::Break},
        {m_counts.frame != before.frame, ComEvent::Frame},
        {m_counts.overrun != before.overrun, ComEvent::Overrun},
        {m_counts.bufOverrun != before.bufOverrun, ComEvent::RxOver},
        {m_counts.parity != before.parity, ComEvent::RxParity},
    };
    // isOpen is tested before each event because an OnComm handler may close the port; the
    // remaining events are then dropped.
    for (const auto& [happened, code] : events)
        if (happened && m_port->isOpen()) RaiseCommEvent(code);
}
