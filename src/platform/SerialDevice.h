#pragma once
// The serial ports of the machine under their program names COM1..COM16, and one open port
// over POSIX termios: exclusive open, line settings from a text like "19200,E,8,1", and reads
// and writes that keep the program's time-outs (built on poll()). Called on the application's
// main thread, every wait of a read or write on the device (and WaitForInput) runs window events
// meanwhile, so the window repaints and takes its clicks; the time-outs are kept all the same.
// In another thread, or without an application object, the thread sleeps in poll(). The silence
// a write keeps after the last byte received (KeepFrameGap) is such a wait too, and a bounded one.
//
// COMn is <application folder>/ports/COMn when that entry exists (normally a symbolic link to
// a device node or a pseudo-terminal); otherwise the n-th serial port the system lists, USB
// and ACM adapters first, then other adapters, then ttyS ports with hardware behind them.
//
// Exclusive use: an open port holds an flock() lock on the device and sets TIOCEXCL, so a
// second opener in this program or in another instance of it is refused. Other code that
// opens a serial port by other means (the event-driven port control over QSerialPort) checks
// SerialPortHeld() before it opens and then calls ClaimSerialHandle() on its own handle, so
// the two refuse a port that the other holds.

#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>
#include <vector>

// Line settings: baud rate, parity letter (N, E, O, M, S), data bits (5 to 8), stop bits
// (10 = 1, 15 = 1.5, 20 = 2).
struct LineSettings {
    int32_t BaudRate = 0;
    char Parity = 'N';
    int DataBits = 8;
    int StopBitsTimes10 = 10;

    // The settings text: "19200,E,8,1".
    QString Text() const;
    bool operator==(const LineSettings&) const = default;
};

// True when a port can be set to the baud rate (the standard rates from 50 to 1000000).
bool SupportedBaudRate(int32_t rate);

// Reads a settings text "baud,parity,data bits,stop bits" (blanks around the parts allowed,
// the parity letter in either case). Nothing for a text that is no such settings.
std::optional<LineSettings> ParseLineSettings(const QString& text);

// The time-outs of reads and writes, in milliseconds. A read of n bytes lasts at most
// ReadTotalMultiplier * n + ReadTotalConstant; once a byte has come it also ends when the
// line stays silent for ReadInterval. A write of n bytes lasts at most
// WriteTotalMultiplier * n + WriteTotalConstant. Zero in a total means no limit of that kind.
struct SerialTimeouts {
    int ReadInterval = 0;
    int ReadTotalMultiplier = 0;
    int ReadTotalConstant = 0;
    int WriteTotalMultiplier = 0;
    int WriteTotalConstant = 0;
    bool operator==(const SerialTimeouts&) const = default;
};

// Why an open failed.
enum class SerialOpenError {
    None,
    NotFound, // no such port, or not a terminal device
    Busy,     // held by this program's other port layer or by another process
    NoRights, // the user may not open the device (not in the dialout group)
    Other,
    Refused, // refused for the rest of the transfer (RefusedInTransfer says why)
};

class SerialSystem;

// A device node as it was opened: made anew (an adapter reset or swapped, a terminal opened again
// under the same number), it differs in its inode or its change time.
struct NodeIdentity {
    dev_t Device = 0;
    ino_t Inode = 0;
    dev_t Node = 0;
    int64_t ChangedNs = 0;
    bool operator==(const NodeIdentity&) const = default;
};

class SerialDevice {
public:
    // Opens the device at path exclusively, with empty buffers. Nothing on failure; *error
    // (when given) says why and *systemError holds errno.
    static std::unique_ptr<SerialDevice> Open(const QString& path, SerialOpenError* error = nullptr,
                                              int* systemError = nullptr);
    ~SerialDevice();
    SerialDevice(const SerialDevice&) = delete;
    SerialDevice& operator=(const SerialDevice&) = delete;

    // The operating-system handle (file descriptor); -1 once closed.
    int Handle() const { return m_fd; }
    // The device path as opened and its canonical form (the node a link points to).
    QString Path() const { return m_path; }
    QString DevicePath() const { return m_devicePath; }

    bool SetTimeouts(const SerialTimeouts& timeouts);
    SerialTimeouts Timeouts() const { return m_timeouts; }
    // Raw 8-bit line, no flow control, the given speed, parity, data and stop bits.
    bool SetLine(const LineSettings& line);

    // Tells a read that the bytes received so far (buffer, count) make a whole message, so it
    // ends without waiting for the line to fall silent.
    using ReadComplete = std::function<bool(const uint8_t* buffer, int count)>;

    // Reads up to max bytes under the time-outs; returns the count read (0 on time-out),
    // -1 on a failure. A given complete is asked after every piece that arrives. An installed
    // read hold (SetReadHold) may keep a read going through a silence.
    int Read(uint8_t* buffer, int max, const ReadComplete& complete = {});
    // Writes count bytes under the time-outs; returns the count written, -1 on a failure
    // before anything was written. The first byte goes out only once the line has been silent
    // for the frame gap since it was last busy (KeepFrameGap, NoteLineOpened). A line that does not fall
    // silent for it within kFrameGapWaitMs gets nothing: -1, and LineNotSilent() says why. What
    // comes in during that wait is taken off the terminal (so that a full input buffer never
    // hides new bytes) and kept for the next Read or WaitForInput, as if it still waited there.
    int Write(const uint8_t* buffer, int count);
    // The last write wrote nothing because the line never fell silent for the frame gap within
    // kFrameGapWaitMs (another device or noise sending on it).
    bool LineNotSilent() const { return m_lineNotSilent; }
    // Waits until everything written has left.
    bool Flush();
    // Drops what has been received and not yet read (kept bytes too).
    bool DiscardInput();
    // Waits up to ms for received bytes (nothing is read); true when some wait to be read.
    bool WaitForInput(int ms);
    // Gives up the port; true on success. Later calls fail.
    bool Close();

    // When the last write ended, and when the first byte after it was there to be read: the moment
    // a wait (WaitForInput or a read) saw it come, also when a window's own event loop held the
    // thread inside that wait, or the start of the read or wait that found it waiting. Nothing
    // before a write, or while nothing has come since it.
    std::optional<std::chrono::steady_clock::time_point> LastWriteEnded() const { return m_writeEnded; }
    std::optional<std::chrono::steady_clock::time_point> FirstInputSeen() const { return m_firstInput; }

    // errno of the last failing call.
    int LastError() const { return m_lastError; }
    // The other end hung up (an adapter pulled out or reset): the device is gone for the rest of
    // the transfer (see RefusedInTransfer).
    bool HungUp() const { return m_hungUp; }

    // The node of the open handle; nothing when the system cannot tell.
    std::optional<NodeIdentity> Node() const;

private:
    SerialDevice(SerialSystem& system, int fd, QString path, QString devicePath);
    void NoteHangUp();
    // Reads what waits at the terminal into m_kept; the count taken.
    int TakeInWaiting();
    SerialSystem* m_system; // the system it was opened on
    int m_fd = -1;
    bool m_hungUp = false;
    // The line has settled since the last frame written through this port, or since the open
    // (NoteLineOpened): a read ended on a whole message or on a silence of the frame gap.
    bool m_settled = false;
    bool m_lineNotSilent = false;
    std::vector<uint8_t> m_kept; // received during a write's wait for the frame gap, not yet read
    QString m_path;
    QString m_devicePath;
    SerialTimeouts m_timeouts;
    int m_lastError = 0;
    std::optional<std::chrono::steady_clock::time_point> m_writeEnded;
    std::optional<std::chrono::steady_clock::time_point> m_firstInput;
};

// The silence between frames on a line (Modbus RTU's): 3.5 characters of its settings (start,
// data, parity and stop bits, 1.5 stop bits counted as 2), and 1750 microseconds above 19200 baud.
// A device that keeps it takes a request begun sooner after the last byte on the line for part of
// what came before, and answers nothing.
std::chrono::microseconds FrameGap(const LineSettings& line);

// What the program has seen of a device's line (its canonical path) is kept for the device for as
// long as the program runs, whichever opener saw it, across closes and opens: until when the line
// was last busy, and whether it had settled when its port was last closed.
//
// Bytes came in at the device now, or were found waiting. SerialDevice notes what it reads, drops
// or finds waiting; the event-driven serial control notes what it takes in.
void NoteInputCame(const QString& devicePath);
// A frame of bytes began to go out at began: the line carries it until its wire time at the
// settings last applied to the device is over (a write hands the bytes to the system sooner).
void NoteOutputWent(const QString& devicePath, int bytes);
void NoteOutputWent(const QString& devicePath, int bytes, std::chrono::steady_clock::time_point began);
// A port of the device was opened on the terminal handle fd; its buffers are emptied after this
// call. While no port listened, the line went unseen. Bytes the system kept meanwhile (found
// waiting now) came at a time unknown, so they count as just come. Otherwise the silence before the
// next frame counts from what was seen before the close: from the last byte received or written
// where the close left the line settled (NoteLineClosing); else (a request unanswered, bytes cut
// off or left unread, a serial control's close, the device's first open in this run, or its node
// made anew since) from this open, so that the tail of anything under way at the open shows before
// a frame goes out. True when the line was taken as settled.
bool NoteLineOpened(int fd, const QString& devicePath);
// A port of the device is about to be closed (fd still open). settled: since the last frame written
// through it, a read ended on a whole message or on a silence of at least the frame gap after the
// bytes it took (SerialDevice keeps that), so no answer is under way. Bytes waiting unread count as
// just come and leave the line unsettled.
void NoteLineClosing(int fd, const QString& devicePath, bool settled);

// The longest a write waits for the line to fall silent for the frame gap: as long as the longest
// read waits for a reply that never comes (10 ms a byte for 255 bytes, and 10 ms).
inline constexpr int kFrameGapWaitMs = 2560;

// Before a write to the open terminal handle fd of devicePath: waits until the line has been
// silent for the frame gap of the settings last applied to the device (AppliedLineSettings) since
// the line was last busy there (NoteInputCame, NoteOutputWent, NoteLineOpened), and gives true. Bytes waiting
// unread in fd, found now or coming meanwhile, count as just come. Returns true at once when the line was
// never seen busy there or no settings are known. The wait is one on the device like a read's: on the
// application's main thread window events run meanwhile (SerialDevice's waits above). A line that is not
// silent for the gap within boundMs (a device left sending, a second master, noise on a line without bias)
// gives false: nothing may be written, and while the devices are held the rest of the transfer refuses the
// device (TransferRefusal::LineNotSilent). The bytes stay unread in fd, for a caller whose own event loop
// takes them in (the serial control); SerialDevice::Write takes them in itself.
bool KeepFrameGap(int fd, const QString& devicePath, int boundMs = kFrameGapWaitMs);

// The node of an open handle; nothing when the system cannot tell.
std::optional<NodeIdentity> NodeOf(int fd);

// The path COMn stands for (n from 1): the ports entry, or the system's port; empty when there
// is none.
QString ComPortPath(int n);

// The device to open for COMn: the node the ports entry leads to (where it leads to nothing,
// the path it names), or the system's port; empty when there is none. While the devices are
// held (HoldComPortDevices), each COMn is looked up once, at its first use, and every later
// call gives that same device, whatever the ports folder or the system's list says meanwhile:
// one operation never goes on with another device than the one it began with.
QString ComPortDevice(int n);

// Holding the devices of COMn: from Hold to Release every COMn stands for the device it stood
// for at its first look-up in that span. Spans do not nest (the transfer scope that calls these
// counts its own nesting).
void HoldComPortDevices();
void ReleaseComPortDevices();
bool ComPortDevicesHeld();
// A number that changes at every HoldComPortDevices: the same while one span lasts.
uint64_t ComPortHoldSpan();

// Why the rest of a transfer refuses a device. A device that hung up (an adapter pulled out or
// reset), whose node could no longer be opened, or whose node was made anew since the transfer
// first opened it (the same name, another device: an adapter reset or swapped) is gone; a line
// whose adapter sends back what the program sends is refused too, and so is a line that never fell
// silent for the frame gap before a frame (KeepFrameGap): another device or noise sends on it, and
// so is a device whose answer was owed to an earlier request (it answers behind: the step check).
// While the devices are held (HoldComPortDevices), every later open of such a device in that span
// fails (SerialDevice::Open with SerialOpenError::Refused, the serial control alike); the next span
// opens afresh.
enum class TransferRefusal { None, DeviceGone, AdapterEchoes, LineNotSilent, AnswersBehind };
void RefuseInTransfer(const QString& devicePath, TransferRefusal why);
TransferRefusal RefusedInTransfer(const QString& devicePath);
// Why the latest span refused a device (the first refusal in it, whichever device): while the
// devices are held, the running span's; once it has ended, still that span's, until the next
// begins. So what reports a transfer's failure after its end can still name the cause.
TransferRefusal LatestTransferRefusal();
// For an open handle of devicePath while the devices are held: false (and the device refused)
// when the transfer refuses it or its node is not the one the span first opened. The serial
// control calls it after its own open; SerialDevice::Open does so itself.
bool AdmitInTransfer(int fd, const QString& devicePath);
// As AdmitInTransfer, for a handle whose node is known (nothing: it cannot be told).
bool AdmitNode(const std::optional<NodeIdentity>& node, const QString& devicePath);
// An open of devicePath failed with the system's error err: a device the span had opened whose
// node is gone is refused from then on.
void NoteOpenFailure(const QString& devicePath, int err);

// The port number in a name "COM3", "Com3:" or "\\.\COM12" (letter case ignored); 0 for any
// other name.
int ComPortNumber(const QString& name);

// The serial ports the system lists, as device paths in COMn order. The list is kept and
// given again while nothing was plugged in or pulled out since (the device folders unchanged
// for a while), so a look-up costs a few file-status calls rather than a walk over every port.
QStringList SystemSerialPorts();

// Device paths listed in front of the system's own ports, as if adapters were plugged in
// (tests and benchmarks put a simulated device there); empty for none.
void SetAddedSystemSerialPorts(const QStringList& paths);

// Where the system's ports come from, for tests: Listing in place of the walk over the system's
// ports (device paths in COMn order), Changed in place of the times the device folders last
// changed (nanoseconds since the epoch; a different value means a port came or went). An empty
// function is the system's own. Installing a source (SetSystemPortSource) drops the kept list and
// returns the source it replaces.
struct SystemPortSource {
    std::function<QStringList()> Listing;
    std::function<std::vector<int64_t>()> Changed;
};
SystemPortSource SetSystemPortSource(SystemPortSource source);

// The order of COMn among port names such as "ttyUSB0": ttyUSB and ttyACM first, then other
// adapters, then ttyS; by number within each kind.
QStringList OrderSerialPortNames(QStringList names);

// True when another opener holds the port at path (checked without disturbing it).
bool SerialPortHeld(const QString& path);

// Takes exclusive hold of an already open terminal handle, as SerialDevice::Open does; false
// when another opener holds the port (the caller then closes its handle).
bool ClaimSerialHandle(int fd);

// Applies the line settings to an open terminal handle (raw 8-bit line, no flow control, as
// SerialDevice::SetLine does) and records them for devicePath. False with *systemError set
// when the speed or the character format cannot be set.
bool ApplyLineSettings(int fd, const QString& devicePath, const LineSettings& line,
                       int* systemError = nullptr);

// The last line settings applied to the device node at devicePath (canonical path) by this
// program, whatever the device kept: pseudo-terminals always run 8 data bits without parity.
std::optional<LineSettings> AppliedLineSettings(const QString& devicePath);
// Forgets every line setting noted so far (tests).
void ForgetLineSettings();
// Notes settings applied to a device by code that does not go through SerialDevice.
void RecordLineSettings(const QString& devicePath, const LineSettings& line);

// Something a read also waits for when the line has been silent for its interval with part of a
// message in hand: asked with the port's device path (canonical) and the interval in
// milliseconds, it says whether the other end has more of the message under way that it means
// to send within that interval. While it says so, the read goes on waiting, within its total
// time. Tests install one: their simulated devices run in threads of this process, which a busy
// machine may hold up between two pieces of a reply far longer than the devices meant. The
// program installs none, and then the interval of silence ends a read.
using ReadHold = std::function<bool(const QString& devicePath, int intervalMs)>;
// Installs the hold (an empty one removes it) and returns the one it replaces.
ReadHold SetReadHold(ReadHold hold);

// Told, with the port's device path (canonical), when a read begins (true) and when it ends
// (false). Tests install one, so that their simulated devices know whether the program is
// reading a reply or has given up on it. The program installs none.
using ReadWatch = std::function<void(const QString& devicePath, bool reading)>;
// Installs the watch (an empty one removes it) and returns the one it replaces.
ReadWatch SetReadWatch(ReadWatch watch);

// Told, with the device path (canonical), when a port has been opened (its buffers emptied).
// Tests install one, so that a simulated device can time an answer from the program's open. The
// program installs none.
using OpenWatch = std::function<void(const QString& devicePath)>;
OpenWatch SetOpenWatch(OpenWatch watch);

// Told, with the device path (canonical), just before a write puts bytes on the line. Tests
// install one, so that a simulated device times its answer from the moment the request was
// written, not from when its thread got to it. The program installs none.
using WriteWatch = std::function<void(const QString& devicePath)>;
WriteWatch SetWriteWatch(WriteWatch watch);

// Asked, with the port's device path (canonical), when a wait for a quiet line has seen the
// silence it waits for, or a wait for a reply's first byte has seen none: whether the other end
// meant to have sent something by the time given (by now, or by the end of the wait) and has not
// yet, so that the wait goes on. Tests install one, for their simulated devices run in threads of
// this process, which a busy machine may hold up. The program installs none.
using QuietHold = std::function<bool(const QString& devicePath, std::chrono::steady_clock::time_point by)>;
QuietHold SetQuietHold(QuietHold hold);
// The installed hold's answer; false when none is installed.
bool QuietHeld(const QString& devicePath);
bool QuietHeld(const QString& devicePath, std::chrono::steady_clock::time_point by);

// Asked, with the port's device path (canonical), when a write's wait for the frame gap
// (KeepFrameGap) has seen the line silent for the gap at a look that began at lookedAt: whether
// the other end meant to have put bytes on the line by then that the look could not see (bytes due
// by then and not yet sent, or sent only once the look had begun), so that the wait goes on. Tests
// install one while their simulated line carries bytes from a thread of this process, which a busy
// machine may hold up. The program installs none.
using GapHold =
    std::function<bool(const QString& devicePath, std::chrono::steady_clock::time_point lookedAt)>;
GapHold SetGapHold(GapHold hold);
