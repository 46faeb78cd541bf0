#pragma once
// The port layer of the Modbus exchanges: open one COM port by name with a settings text,
// write one frame given as hex text with its CRC appended, read one reply of at most 255
// bytes as hex text, close. Callers open and close around every exchange; the port is held
// exclusively (the event-driven port control closes its own first).
//
// Time-outs set at every open: a read of 255 bytes lasts at most 10 ms a byte + 10 ms
// (2560 ms) and, once a byte has come, ends after a silence of 20 ms (80 ms when CommBaudRate
// is below 4800); a write lasts at most 10 ms a byte + 30 ms. A call returns only when done, but
// on the window's thread every wait on the device runs window events meanwhile (SerialDevice.h),
// so a handler that would start other device work checks TransferRunning() first.
//
// The layer tells the user nothing: it returns what became of an open or a write, and the
// operation that called it shows the box (comms/PortMessages.h).

#include "comms/modModbusFrame.h"
#include "platform/SerialDevice.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// What became of an open.
enum class PortOpenStatus {
    Opened,
    Unavailable,     // no such port, or one held by another program
    NoRights,        // the user has no rights to the port
    TimeoutsRefused, // the time-outs could not be set
    SettingsInvalid, // the settings text names no line settings
    SettingsRefused, // the line settings could not be applied
    Refused,         // refused for the rest of the transfer (RefusedInTransfer says why)
};
struct PortOpenResult {
    PortOpenStatus Status = PortOpenStatus::Unavailable;
    QString PortName; // as given
    QString Path;     // the device the name stands for (ComPortDevice)
    QString Settings; // as given
    int Error = 0;    // the system's error number, where one was had
    explicit operator bool() const { return Status == PortOpenStatus::Opened; }
};

// Opens portName ("Com3:", "COM3") with the settings text ("19200,E,8,1"), closing first any
// port the layer still holds. The port is the device the name stands for (ComPortDevice): within
// a transfer, the one it stood for at the transfer's first open. When the time-outs or the settings cannot be
// applied the port is closed again.
PortOpenResult OpenPort(const QString& portName, const QString& settings);

// The longest frame text a write takes: 127 bytes and a lone digit.
inline constexpr int kMaxFrameDigits = 255;

// What became of a write.
enum class PortWriteStatus {
    Written,
    NothingToSend, // an empty text given to SendPortString
    TooLong,       // more than 255 characters
    NotHex,        // a character that is no hex digit
    NotOpen,       // no port open
    LineNotSilent, // the line never fell silent for the frame gap within 2560 ms (another device or
                   // noise sending on it): nothing was written, and the transfer refuses the line
};
struct PortWriteResult {
    PortWriteStatus Status = PortWriteStatus::Written;
    int16_t Written = 0; // the bytes written, CRC included
    int Length = 0;      // the characters of the text given
    // The whole frame went out: every byte of the text and the two CRC bytes.
    bool WholeFrame() const { return Status == PortWriteStatus::Written && Written == Length / 2 + 2; }
};

// Writes the frame of a hex text (two digits a byte; a lone last digit is dropped) followed
// by its CRC, low byte first. A text of more than 255 characters or with a character that is
// no hex digit writes nothing; nor does anything while no port is open. The frame goes out once
// the line has been silent for 3.5 characters (1.75 ms above 19200 baud) since the last byte
// received from the device, in this exchange or an earlier one (SerialDevice::Write, FrameGap),
// window events running meanwhile; a line not silent for that long within 2560 ms
// (kFrameGapWaitMs) gets nothing (LineNotSilent).
PortWriteResult WritePort(const QString& frameHex);

// One read of at most 255 bytes: the bytes as upper-case hex text, or "" when nothing came.
// A given complete ends the read as soon as it says the bytes so far make a whole reply; the
// time-outs still bound it.
QString ReadPort(const SerialDevice::ReadComplete& complete = {});

// Waits until everything written has left the port.
void FlushPort();

// Empties what the port has received and not yet been read.
void DiscardInput();

// The longest a read waits when nothing comes: 10 ms a byte for 255 bytes, and 10 ms.
inline constexpr int kDocumentedReadMs = 2560;

// How long an answer may still come to a request that got no good reply: a device that missed it,
// or one busy for a while, answers it when it can (StepCheck keeps what is owed).
inline constexpr int kAnswerOwedMs = 2 * (kDocumentedReadMs + 600); // a device that misses two attempts

// The device the open port stands for; empty while none is open.
QString OpenPortDevice();

// The wire time of bytes at the open port's line speed, in milliseconds (rounded up).
int WireMs(int bytes);

// Waits until the open port's line has been silent for quietMs, throwing away what comes
// meanwhile, for at most capMs in all; true when the silence came. What it threw away (its first
// kThrownKept bytes) is added to thrown, when given, so a caller can still look at it.
bool WaitForQuietLine(int quietMs, int capMs, QByteArray* thrown = nullptr);
// As WaitForQuietLine before a request: false when the line never fell silent even for the frame gap
// of its settings within capMs (another device or noise sending on it): the transfer then refuses
// the line (TransferRefusal::LineNotSilent) and nothing may be written. A line that fell silent for
// the gap but not for quietMs lets the request go out.
bool QuietLineBeforeRequest(int quietMs, int capMs, QByteArray* thrown = nullptr);

// Lets ms pass with the port open, throwing away whatever comes meanwhile; gives what it threw
// away (its first kThrownKept bytes), so a caller can still look at it.
inline constexpr int kThrownKept = 1024;
QByteArray DiscardFor(int ms);
// Throws away what waits to be read now, without waiting, and gives it (its first kThrownKept
// bytes).
QByteArray TakeWaitingInput();
// Waits up to ms for the first byte of a reply (nothing is read); true when one came.
bool InputWithin(int ms);
// When the first byte that the last InputWithin or read saw came on the line, in milliseconds
// after the last write ended: the time the line took, never the time the thread spent elsewhere
// (a window's own event loop run inside the wait). -1 when none came since that write.
int FirstByteAfterWriteMs();
// One read as ReadPort that lasts at most totalMs in all and, once a byte has come, ends at a
// silence of silenceMs (or of the time-outs' interval, if longer), or when complete says so.
QString ReadPortWithin(int totalMs, int silenceMs, const SerialDevice::ReadComplete& complete = {});

// True while a Modbus transaction or loop-back runs (ExchangeScope).
bool ExchangeUnderWay();

// Held by a Modbus transaction or loop-back for its whole run. Their waits run window events; an
// exchange that a handler starts meanwhile (one that did not ask TransferRunning first) is refused
// before it sends anything, for its frames would fall between this one's and its open would take
// the port from under this one's read.
class ExchangeScope {
public:
    ExchangeScope();
    ~ExchangeScope();
    ExchangeScope(const ExchangeScope&) = delete;
    ExchangeScope& operator=(const ExchangeScope&) = delete;
    // Another exchange was under way: this one must send nothing.
    bool Refused() const { return m_refused; }

private:
    bool m_refused;
};

// Closes the port; nonzero on success, 0 when there was none to close.
int32_t ClosePort();

// True while the layer holds an open port (a transaction is under way).
bool PortLayerOpen();

// Nonzero when the system knows COMn (the port is not opened).
bool PortExists(int16_t n);

// Writes a frame (as WritePort); an empty text writes nothing and gives NothingToSend.
PortWriteResult SendPortString(const QString& frameHex);

// The handle of the last open: -1 after an open that failed at once; kept after a close.
int32_t PortHandle();

// The time-outs an open sets for the baud rate CommBaudRate holds.
SerialTimeouts PortTimeoutsFor(int32_t baudRate);

// Puts the layer back as at start (tests): the port closed, the handle -1, the buffers empty.
void ResetPortLayer();
