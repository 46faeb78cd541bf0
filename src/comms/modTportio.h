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

// Answers owed. A request that got no good reply may still be answered later: a device that
// missed it, or one busy for a while, answers it when it can, and every reply to a one-register
// read looks alike. Each Modbus request marks an answer owed on the device it went to when it
// goes out, and a whole reply that checks good for it and begins within the bound clears the mark
// (a reply that begins later cannot be told from another request's answer and clears nothing);
// a mark left wears off kAnswerOwedMs after its request. While a mark lasts on a device, exchanges there are
// careful (see modsendModBusStringn): the request goes out only once the line has been silent for a while
// (WaitForQuietLine), and a read's reply is taken only when it begins within ReplyBoundMs of the request, is
// followed once whole by a short silence (ShortSilenceMs), and a second request of the same register gets
// the same reply.
inline constexpr int kAnswerOwedMs = 2 * (kDocumentedReadMs + 600); // a device that misses two attempts

// A mark for the request that goes out next on the open port's device; -1 without a port. The
// request joins the device's recent requests (kRequestsKept of them, across transfers), whose
// answers a device that fell behind may still send.
int MarkAnswerOwed(const ModbusRequest& request);
// The request of the mark got its answer.
void AnswerCame(int mark);
// An answer may still be owed on the open port's device, or its step is in doubt (below).
bool AnswerMayBeOwed();

// The line's step. A device (or a gateway) that missed a request may have fallen behind for good,
// answering each later request with the answer owed to one some requests before, and those answers
// look alike whatever the values. So a mark that wears off without its answer, its request sent
// after the last answer that named its own request (StepShown), leaves the device's step in doubt,
// and its exchanges stay careful until an answer names its request again.
// How many of a device's latest requests are kept: a device up to this many answers less one
// behind is told by the shape of its answers.
inline constexpr size_t kRequestsKept = 6;
// The reply answers the request of the mark on the open port's device and no other of its recent
// requests: it checks good (or as an exception) for that request, and no other recent request of
// the device whose answer may still be owed (AnswerShown) has an answer of that shape (a read's function and
// byte count; a write's or a loop-back's whole echo; an exception's function). False for a mark no longer
// kept.
bool AnswerNamesRequest(int mark, std::span<const uint8_t> reply);
// An answer came back on the open port's device that names its own request: the device answers
// in step (up to that request).
void StepShown();
// The request of the mark is known to have got its own answer (one that named it, or a reply taken
// in step): no answer to it is owed, so it no longer shapes what names a later request.
void AnswerShown(int mark);
// The count of a read with the function (1 to 4) of the open port's device whose good answer has
// a byte count that no recent request of the device has: for registers 2 or more, for bits 9 or
// more. 0 when none is left (it never is with kRequestsKept requests).
uint16_t NamingReadCount(uint8_t function);
// Registers (or bits) of the open port's device known to exist with the function: a good answer
// to a read of them came in this run. A read of several that got an exception is kept too, so it
// is not asked again.
void NoteReadAnswered(uint8_t function, uint16_t address, uint16_t count, bool exception);
// A read of the one item got no good reply in time (it is slow, or faulty): it is not asked in a
// read of several until its own read is answered again.
void NoteReadTroubled(uint8_t function, uint16_t address);
// Every one of count items from address answered a read with the function; and a read of them,
// or of a part of them, once got an exception.
bool ReadKnownToAnswer(uint8_t function, uint16_t address, uint16_t count);
bool ReadKnownToFail(uint8_t function, uint16_t address, uint16_t count);
// The first address of count items known to answer a read with the function, if there are any.
std::optional<uint16_t> KnownReadBlock(uint8_t function, uint16_t count);
// The open port's device answered a loop-back with nothing (or what named nothing) within its
// bound: it takes none, and is not sent one where another check shows the step.
void NoteNoLoopBack();
bool TakesNoLoopBack();

// The bound within which an answer begins, in milliseconds after its request was written: the
// device's turnaround (100 ms) or twice the slowest good reply the open port's device ever gave,
// whichever is longer, and the wire time of a request and a byte at the line's speed; never more
// than the documented read (kDocumentedReadMs).
int ReplyBoundMs();
// How long the line must have been silent before a careful request, so that an answer the device
// still had under way shows first: the device's own time to answer (its slowest good reply, at
// least the turnaround of 100 ms, and the wire time of a request and a byte) less the time since
// the last request went out to it, and at least the turnaround; never more than the reply bound.
int QuietBeforeRequestMs();
// A good reply of the open port's device that ended ms after its request was written (its first
// byte's time on the line and the reply's wire time). Kept for the device (the port's resolved
// device) across transfers, for as long as the program runs.
void NoteGoodReply(int ms);
// A loop-back's echo of the open port's device that ended ms after its request: kept apart from
// the replies to reads and writes (a device or gateway may answer a loop-back far more slowly or
// quickly than its registers). Until a read or a write has been answered, the device's time to
// answer is the loop-back's.
void NoteLoopBackReply(int ms);
// The bound within which a loop-back's echo begins: as ReplyBoundMs, from the loop-back's own
// slowest echo; the documented read while the device has echoed none.
int LoopBackBoundMs();
// The device's own time to answer as learned so far (its slowest good reply), 0 when none is known.
int KnownAnswerMs(const QString& devicePath);
// The silence after a careful read's first reply, once it is whole: the bound of a device not yet
// heard answering slowly (the turnaround and the wire time of a request and a byte), never more
// than the reply bound. An answer queued close behind comes within it.
int ShortSilenceMs();
// The wire time of bytes at the open port's line speed, in milliseconds (rounded up).
int WireMs(int bytes);

// Waits until the open port's line has been silent for quietMs, throwing away what comes
// meanwhile, for at most capMs in all; true when the silence came. What it threw away (its first
// kThrownKept bytes) is added to thrown, when given, so a caller can still look at it.
bool WaitForQuietLine(int quietMs, int capMs, QByteArray* thrown = nullptr);
// A number of its own for an exchange whose reply has to name it (a careful loop-back's data):
// 1, 2, ... from the start (or ResetPortLayer), never 0.
uint16_t NextExchangeTag();

// Lets ms pass with the port open, throwing away whatever comes meanwhile; gives what it threw
// away (its first kThrownKept bytes), so a caller can still look at it.
inline constexpr int kThrownKept = 1024;
QByteArray DiscardFor(int ms);
// Throws away what waits to be read now, without waiting, and gives it (its first kThrownKept
// bytes).
QByteArray TakeWaitingInput();
// The open device's latest requests (up to kRequestsKept), oldest first.
std::vector<ModbusRequest> RecentRequests();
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
