#pragma once
// A simulated controller on a pseudo-terminal, for tests of everything that talks to a device.
//
// The device holds the master end of a pty and runs in a thread of its own (the program's port
// layer blocks the thread that reads). The program reaches it through the slave end, normally
// as <application folder>/ports/COMn (LinkAsPort, with a TempAppFolder in place).
//
// It speaks one protocol at a time:
// - Modbus RTU: functions 2 (read bits), 3 (read registers), 5 (write a coil: FF00 on, 0000
//   off), 6 (write a register) and 8 sub-function 0 (echo), over a register map and a bit map
//   (functions 2 and 5 share the bit map). An address not in the map gets exception 2, another
//   function exception 1, a bad value or count exception 3. A request for another slave or with
//   a bad CRC gets no reply; slave address 0 is carried out without a reply. Writing 22337 to
//   register 132 switches the device to the character protocol after its reply; writing an
//   address of 1 to 247 to register 2400 makes it the device's address after the reply.
// - The character protocol: frames "L" + address + body + "*". The probe "La??*" is answered
//   "La?A*"; "Lab#78810*" asks to change to Modbus, and "LabI*" carries the change out (no
//   replies to these two). A handler can answer frames its own way (SetAsciiHandler).
//
// Faults, per register address (and optionally per function), or for every request: an
// exception reply, a wrong slave address, a wrong function byte, a wrong byte count, changed
// data, a late reply, a reply byte by byte, a bad CRC, garbage before the frame, silence.
// Exception and silence leave the map untouched; the others spoil only the reply. Character
// frames take only the faults for every request, and of them late, byte by byte, garbage and
// silence.
//
// Timing: the device takes the request's wire time before it answers (paced or not: no device can
// answer a request before the whole of it has come; SetNoWireTime plays a line without wire time,
// a simulator's), and with pacing on it sends each reply byte
// at the wire time of the baud rate the program set (read with tcgetattr on the
// device's own end; character size from the port layer's record of what it applied, since a
// Linux pty always runs 8 data bits without parity). Like a real line, the device sends at its own
// pace whether or not the program reads: a reply byte by byte goes out one byte at a time,
// ByteGapMs apart, and while the program's read of that reply runs, each byte only once the
// program has taken the previous one in (so the program gets it in pieces); once that read has
// ended, the rest goes at the wire's pace and waits in the terminal. The device knows of the
// program's reads through the port layer's read watch (ProgramReading, installed by the test
// main). A gapped reply goes out byte by byte ByteGapMs apart at the wire's pace, never handed
// over. A required line makes the device answer only while the program's line matches it.
//
// Late answers: a Late fault holds the reply DelayMs. What the device does with requests that come
// meanwhile is the fault's Meanwhile: they wait unread (Wait, a device busy with the late one),
// are answered at once (Answer), are answered in order after the late one, QueueGapMs apart
// (Queue), or the newest takes the late answer's place and is answered when that was due
// (LatestOnly).
//
// Every frame received is recorded in order, so tests compare the bytes on the line. Frames are
// split as the device reads them: a Modbus request is complete after 8 bytes with a good CRC,
// a character frame at its "*", anything else after 20 ms of silence.
//
// A busy machine: the program's timed waits (Delay) last in tests until every device is settled
// (AllSettled, installed by the test main), so a reply that the program reads after such a wait
// is there however late the device's thread runs. Likewise a read of the port layer that falls
// silent while a device is sending a reply in pieces meant to come closer together than the
// read's interval of silence goes on until the next piece comes (MoreToCome, installed by the
// test main as the read hold), while the program's read of that reply runs: the gaps the program
// sees are the ones the device meant, however late its thread runs between two pieces. A gapped
// reply holds a read only once its next piece is overdue: a read that ends before the gap the
// device meant is over is not kept going. A lag (SetLag, or for every device the environment
// variable PARVANE_TEST_DEVICE_LAG_MS) makes the device sleep before it handles each frame, and a
// piece lag (SetPieceLag, or PARVANE_TEST_DEVICE_PIECE_LAG_MS) before each piece of a reply after
// the first, as a thread held up on a busy machine: run under them, a test that would not hold
// there fails. The device times its answers from the moment the program wrote the request (the
// port layer's write watch, ProgramWrote), not from when its thread got to it, and a wait for a
// quiet line or for a reply's first byte goes on while the device has bytes it has not read, a
// frame in hand it has not answered yet, or an answer it meant to have begun by the wait's end
// (AnswerOverdue, the port layer's quiet hold). What went out when is recorded (RepliesOut), with
// the times the program wrote each frame (FrameWriteTimes) and ended its reads (ReadEnds), so a
// test can tell what the timing on a busy machine allowed.
//
// A device model (SetModel, support/DeviceModel.h) may answer in the device's place: the one
// description of a device that the simulated line (support/SimulatedLine.h) drives too. While one is
// set, every whole Modbus frame is told to the model, heard whole when the program wrote it (its
// write watch) and its wire time had passed, and what the model puts on the line goes out at the
// times it gives (one transmission after another, never two at once), byte by byte at the wire's
// pace, while the device goes on reading; the device's own maps, faults, answer times and
// behaviours are left aside. The holds know of what the model still means to send: an answer
// due by a wait's end keeps the quiet hold, a transmission under way keeps a read going through its
// silences, and one due and not yet out keeps the device unsettled.

#include "platform/SerialDevice.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class DeviceModel;

class TestDevice {
public:
    enum class Protocol { Modbus, Ascii };

    enum class FaultKind {
        None,
        Exception,      // exception reply with ExceptionCode
        WrongSlave,     // reply from slave address + 1
        WrongFunction,  // reply with function byte + 1
        WrongByteCount, // reads: byte count + 1; other replies: last data byte left out
        WrongData,      // the last byte before the CRC changed (the CRC fits the changed reply)
        Late,           // reply after DelayMs; requests meanwhile as Meanwhile says
        ByteByByte,     // one byte at a time, each ByteGapMs after the program took the last
        Gapped,         // one byte at a time, ByteGapMs apart at the wire's pace
        QueuedBehind,   // Garbage (an answer owed to an earlier request), the reply QueueGapMs later
        BadCrc,         // CRC bytes inverted
        GarbageBefore,  // Garbage, then the reply
        Silence,        // no reply
    };

    // What a device holding back a late answer does with the requests that come meanwhile.
    enum class Meanwhile {
        Wait,       // leaves them unread until the late answer is out, then answers them
        Answer,     // answers them at once; the late answer goes out at its time
        Queue,      // answers them in order after the late answer, QueueGapMs apart
        LatestOnly, // the newest takes the late answer's place and is answered when that was due
    };

    struct Fault {
        FaultKind Kind = FaultKind::None;
        uint8_t ExceptionCode = 2;
        int DelayMs = 3000;
        int ByteGapMs = 5;
        QByteArray Garbage = QByteArray("\x00\xFF\x13", 3);
        int Times = -1; // requests it spoils before it wears off; -1 for all
        Meanwhile WhileLate = Meanwhile::Wait;
        int QueueGapMs = 30;

        static Fault Exception(uint8_t code) { return {FaultKind::Exception, code}; }
        static Fault Late(int ms, Meanwhile meanwhile = Meanwhile::Wait) {
            Fault f{FaultKind::Late, 2, ms};
            f.WhileLate = meanwhile;
            return f;
        }
        static Fault ByteByByte(int gapMs) { return {FaultKind::ByteByByte, 2, 0, gapMs}; }
        static Fault Gapped(int gapMs) { return {FaultKind::Gapped, 2, 0, gapMs}; }
        static Fault Of(FaultKind kind) { return {kind}; }
        // Once: for the next request only.
        Fault Once() const {
            Fault f = *this;
            f.Times = 1;
            return f;
        }
    };

    // A line the device insists on; 0 in a field accepts anything there.
    struct RequiredLine {
        int32_t BaudRate = 0;
        char Parity = 0;
        int DataBits = 0;
        int StopBitsTimes10 = 0;
    };

    // A node (a /dev/pts name that UnplugAndFreeNode gave back) makes the device come back under
    // that name, as an adapter reset or swapped: it waits until the terminal's number is free.
    explicit TestDevice(uint8_t address = 1, Protocol protocol = Protocol::Modbus, const QString& node = {});
    ~TestDevice();
    TestDevice(const TestDevice&) = delete;
    TestDevice& operator=(const TestDevice&) = delete;

    // The program's end of the line (/dev/pts/N).
    QString SlavePath() const { return m_slavePath; }
    // Makes <application folder>/ports/COMn a link to the program's end; returns the link.
    QString LinkAsPort(int n) const;
    // Pulls the device out: it stops and closes its end, so the program's end hangs up and its
    // /dev/pts node goes. Until this object is destroyed the terminal's number stays taken, so
    // that a terminal opened meanwhile (by this test or another process) never appears under
    // the old name and makes the device seem back.
    void Unplug();
    // Pulls the device out and gives the terminal's number back once the program has closed its
    // end, so that another device may come back under the same name (see the constructor).
    void UnplugAndFreeNode();
    // Hangs the line up from the device's end, as a modem that lost its carrier: every open of the
    // program's end is hung up (its reads end, its writes fail), while the device stays at its node,
    // unchanged, and answers the next open of it. Needs the right to hang up a terminal (root);
    // false without it.
    bool HangUpLine();

    // An adapter that sends back every byte the program sends, at once, before the device (if it
    // answers at all) hears the request: a two-wire adapter without echo suppression.
    void SetAdapterEcho(bool on);
    // With the adapter's echo on: each frame is handed back whole ms after its last byte was on the
    // line (the program's write and the frame's wire time), as a USB adapter hands on what it
    // received, rather than each byte as soon as the device's end has it. The device's own reply
    // follows the echo.
    void SetAdapterEchoLatency(int ms);
    // A device on a line without wire time (a simulator, a server on a virtual or network serial
    // port): it answers as soon as it has the request, before the request's own time on a wire.
    void SetNoWireTime(bool on);

    // The register and bit maps.
    void SetRegister(uint16_t address, uint16_t value);
    std::optional<uint16_t> Register(uint16_t address) const;
    void SetBit(uint16_t address, bool on);
    std::optional<bool> Bit(uint16_t address) const;

    void SetAddress(uint8_t address);
    uint8_t Address() const;
    void SetProtocol(Protocol protocol);
    Protocol CurrentProtocol() const;

    // Faults: for requests at a register address (any function, or one function), or for
    // every request. The first matching fault that has not worn off applies; address faults
    // come before the general one.
    void SetFault(uint16_t address, const Fault& fault);
    void SetFault(uint8_t function, uint16_t address, const Fault& fault);
    void SetFaultForAll(const Fault& fault);
    void ClearFaults();

    // The device's own time to answer: each request it answers waits the next of these times (in
    // turn, from the first again after the last) before its reply goes out, the requests that come
    // meanwhile unread, as a device busy working out its answer. Empty: at once.
    void SetAnswerTimes(std::vector<int> ms);
    // At the program's opensAhead-th open of this device from now (1: the next), the device sends
    // bytes delayMs after that open, as an answer owed to an earlier request that comes then.
    void SendAfterOpen(int opensAhead, const QByteArray& bytes, int delayMs);

    void SetPacing(bool on);
    // A device that keeps the silence between Modbus frames: a request that begins less than 3.5
    // characters (1750 microseconds above 19200 baud) after the last byte the device put on the
    // line (a reply, an echo, anything it sent) is taken for part of what came before and
    // ignored: recorded in Frames and IgnoredFrames, never answered. The request begins when the
    // program wrote it (its write watch), or when the device took it in where no write was seen.
    // The environment variable PARVANE_TEST_DEVICE_FRAME_GAP=1 makes every device keep it from the
    // start.
    void SetFrameGapKept(bool on);
    // The frames ignored for beginning inside that silence, as their indexes in Frames.
    std::vector<size_t> IgnoredFrames() const;
    // Milliseconds the device sleeps before it handles each frame.
    void SetLag(int ms);
    // Milliseconds the device sleeps, beyond the gap it means, before each piece of a reply it
    // sends in pieces (byte by byte, or paced), after the first.
    void SetPieceLag(int ms);
    void SetRequiredLine(Protocol protocol, std::optional<RequiredLine> line);
    // The baud rate the program's end runs at, read on the device's end.
    int32_t LineBaudRate() const;

    // Answers character frames before the built-in handling: a value (even empty) is sent as
    // the reply and ends the handling of that frame; nothing lets the device handle it.
    void SetAsciiHandler(std::function<std::optional<QByteArray>(const QByteArray& frame)> handler);

    // Every frame received, in order, when each was complete on the device's side, and the line
    // it came on (the baud rate read on the device's end; parity, data and stop bits as the
    // program last applied them to its end).
    std::vector<QByteArray> Frames() const;
    std::vector<std::chrono::steady_clock::time_point> FrameTimes() const;
    // When the program wrote each frame (the port layer's write watch); the time the device took
    // the frame in where no write was seen.
    std::vector<std::chrono::steady_clock::time_point> FrameWriteTimes() const;
    // Each reply as it went out, in order: the frame it answers (its index in Frames), when its
    // first byte and its last were on the line. A late answer is there when it went out.
    struct ReplyOut {
        size_t Frame;
        std::chrono::steady_clock::time_point Began;
        std::chrono::steady_clock::time_point Ended;
    };
    std::vector<ReplyOut> RepliesOut() const;
    // When the program's reads at this device ended.
    std::vector<std::chrono::steady_clock::time_point> ReadEnds() const;
    std::vector<LineSettings> FrameLines() const;
    // For each frame of Frames: whether the program wrote it as a check of the line's step.
    std::vector<bool> StepCheckFrames() const;
    void ClearFrames();
    // Waits (up to timeoutMs; by default as long as the test has, support/TestDeadline.h) until
    // count frames have been recorded; false on time-out.
    bool WaitForFrames(size_t count, int timeoutMs = -1) const;
    // Replies put on the line so far; waits for a count of them.
    int RepliesSent() const;
    bool WaitForReplies(int count, int timeoutMs = -1) const;
    // Waits until count frames (counted since the device started) have been dealt with
    // completely, answered or not.
    bool WaitForHandled(size_t count, int timeoutMs = -1) const;

    // Bytes the device puts on the line after every frame it does not answer (another slave, a
    // line it does not accept, a frame it cannot read): a noisy line, on which a read that waits
    // for a reply ends after its silence interval instead of its time-out. Empty for none.
    void SetNoiseForUnanswered(const QByteArray& bytes);

    // A scripted calibration: once register unlockRegister is written (function 6), each read
    // of statusRegister answers the next value of the sequence (the last one repeats); before
    // that the status register reads what it holds. Both registers join the map.
    void ScriptCalibration(uint16_t unlockRegister, uint16_t statusRegister, std::vector<uint16_t> sequence);
    // A measured value: every read request of the register (function 3) moves its value on by step
    // before it is answered, so no two requests get the same reply.
    void SetLiveRegister(uint16_t address, uint16_t step);
    // A device (or gateway) that falls one answer behind and never catches up: from the first
    // request of the register at address on (any request for -1), each Modbus request it would
    // answer gets the reply it owed to the one before, and that first one gets none.
    void FallBehindAt(int address);
    // As FallBehindAt, answers behind: each request it would answer gets the reply it owed to the
    // request that many before, and the first that many get none.
    void FallBehindAt(int address, int answers);

    // A device that takes a loop-back (function 8) for a broken frame of another length and so
    // loses the request after it too: it answers neither (libmodbus's server as it ships).
    void SetLoopBackLosesNextRequest(bool on);
    // A gateway that answers loop-backs itself, at once and in step, while the requests it passes
    // on to the device behind it fall behind (FallBehindAt): its loop-back answers never join the
    // answers held back.
    void SetLoopBackAnsweredByGateway(bool on);

    // What the device does with a read of several items (a count above one, functions 2 and 3):
    // answers it (as a rule), answers nothing, answers it ms late (requests meanwhile wait
    // unread), answers it as a read of its first item alone (a device that ignores the count), or
    // answers it with an exception of the code given.
    enum class SeveralReads { Answers, Nothing, Late, FirstItemOnly, Exception };
    void SetReadOfSeveral(SeveralReads what, int lateMsOrCode = 0);

    // Reads of the status register answered since the unlock write.
    size_t CalibrationStatusReads() const;

    // Lets the model answer every Modbus frame from now on (nullptr: the device's own handling
    // again; what the model gave before still goes out). The model's adapter echo turns the
    // device's own on or off (SetAdapterEcho). The caller keeps the model; once this returns with
    // nullptr, or the device is unplugged, the device no longer touches it.
    void SetModel(DeviceModel* model);

    // Puts bytes on the line now, from the calling thread.
    void Send(const QByteArray& bytes);

    // True when the device has dealt with every byte the program wrote to it, and the bytes it
    // put on the line have been taken in by the program, where the program takes them as they
    // come: when eventPort, the device path that the program's event-driven serial control has
    // open (empty when none), is this device's end. A device that holds back a late reply on
    // purpose (a Late fault) counts as settled while it waits.
    bool Settled(const QString& eventPort) const;
    // Every device that exists and is plugged in is settled.
    static bool AllSettled(const QString& eventPort);
    // The device whose end is devicePath is sending a reply in pieces meant to come less than
    // intervalMs apart, has not sent all of them yet, and the program's read of that reply is
    // the one running (the port layer's read hold). A gapped reply only once its next piece is
    // overdue.
    static bool MoreToCome(const QString& devicePath, int intervalMs);
    // The program's port layer began (true) or ended (false) a read at devicePath (its read watch).
    static void ProgramReading(const QString& devicePath, bool reading);
    // The program opened the port at devicePath (its open watch).
    static void ProgramOpened(const QString& devicePath);
    // The program's next write to the port at devicePath is a check of the line's step (its check
    // watch): the frame it makes is marked so (StepCheckFrames).
    static void ProgramChecks(const QString& devicePath);
    // The program is writing to the port at devicePath (its write watch).
    static void ProgramWrote(const QString& devicePath);
    // The device at devicePath has bytes of the program's it has not read or a frame in hand it
    // has not answered yet, or meant to have begun sending bytes by the time given (a reply, a
    // late answer, bytes after an open) and has not yet (the port layer's quiet hold).
    static bool AnswerOverdue(const QString& devicePath, std::chrono::steady_clock::time_point by);

    // The Modbus CRC of bytes (the device's own, independent of the program's).
    static uint16_t Crc16(const QByteArray& bytes);

private:
    struct FaultRule {
        int Function = -1; // -1: any
        int Address = -1;  // -1: any
        Fault Spec;
    };

    template <class T> std::optional<T> Lookup(const std::map<uint16_t, T>& map, uint16_t address) const;
    struct LateAnswer {
        std::chrono::steady_clock::time_point Due;
        QByteArray Bytes;
        size_t Frame = 0;   // the frame it answers
        bool Paced = false; // goes out at the wire's pace (the model's transmissions)
    };

    void Run();
    void HandleFrame(const QByteArray& frame, uint64_t replyRead);
    // Tells the model of the frame in hand and puts what it gives among the answers held back;
    // false when the model gave nothing.
    bool HearWithModel(const QByteArray& frame);
    bool SendDueAnswers();
    std::optional<std::chrono::steady_clock::time_point> NextDue() const;
    bool ReplysReadRunning() const; // under m_mutex
    std::optional<QByteArray> ModbusReply(const QByteArray& frame, bool& switchToAscii,
                                          std::optional<uint8_t>& newAddress, Fault& fault);
    std::optional<QByteArray> AsciiReply(const QByteArray& frame, Fault& fault);
    bool LineAccepted(Protocol protocol) const;
    Fault TakeFault(int function, int address);
    void Transmit(QByteArray reply, const Fault& fault, int requestSize);
    bool WaitOrStop(std::chrono::microseconds time) const;
    bool WaitUntilOrStop(std::chrono::steady_clock::time_point time) const;
    void NoteLateDue(); // under m_mutex
    // A reply to the frame in hand began, or (answered) one held back for another frame.
    void NoteReplyBegan(std::chrono::steady_clock::time_point began, std::optional<size_t> answered = {});
    void NoteReplyEnded();
    bool SendInPieces(const std::vector<QByteArray>& pieces, std::chrono::microseconds gap,
                      std::chrono::microseconds perByte, bool handOver, bool holdAlways,
                      std::optional<size_t> answered = {});
    // The wire time of one character at the line's present settings (0 without a baud rate).
    std::chrono::microseconds CharacterTime() const;
    bool WaitWhileTheReadTakes() const;
    bool WriteAll(const QByteArray& bytes);
    int BitsPerCharacter() const;
    // The silence the device keeps between frames at the line's present settings.
    std::chrono::steady_clock::duration FrameGapOfLine() const;

    int m_master = -1;
    int m_slave = -1; // kept open so the master never sees a hang-up while the program is away
    int m_stop = -1;
    QString m_slavePath;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::mutex m_writeMutex;
    uint8_t m_address;
    Protocol m_protocol;
    bool m_changeRequested = false;
    bool m_pacing = false;
    bool m_gapKept = false;
    // The frame in hand began inside the silence after the device's last byte (m_gapKept).
    bool m_pendingTooSoon = false;
    std::vector<size_t> m_ignored;
    // When the device last began to put bytes on the line (steady clock ticks).
    std::atomic<std::chrono::steady_clock::rep> m_lastByteOut{0};
    bool m_adapterEcho = false;
    std::optional<std::chrono::milliseconds> m_echoLatency;
    bool m_noWireTime = false;
    std::chrono::milliseconds m_lag;
    std::chrono::milliseconds m_pieceLag;
    std::map<uint16_t, uint16_t> m_registers;
    std::map<uint16_t, bool> m_bits;
    std::vector<FaultRule> m_faults;
    std::optional<RequiredLine> m_requiredModbus;
    std::optional<RequiredLine> m_requiredAscii;
    std::function<std::optional<QByteArray>(const QByteArray&)> m_asciiHandler;
    std::vector<QByteArray> m_frames;
    std::vector<std::chrono::steady_clock::time_point> m_frameTimes;
    std::vector<std::chrono::steady_clock::time_point> m_frameWritten;
    std::vector<ReplyOut> m_repliesOut;
    std::vector<std::chrono::steady_clock::time_point> m_readEnds;
    // The program's writes not yet taken in by the device's thread; when the bytes in hand were
    // written, and the frame being answered (the device thread's own).
    std::vector<std::chrono::steady_clock::time_point> m_writes;
    std::vector<bool> m_writeChecks; // beside m_writes: the write was a check of the step
    bool m_nextWriteChecks = false;
    bool m_pendingCheck = false;
    std::vector<bool> m_frameChecks;
    std::chrono::steady_clock::time_point m_pendingWritten;
    std::chrono::steady_clock::time_point m_frameWrittenAt;
    size_t m_frameIndex = 0;
    std::chrono::steady_clock::time_point m_busyUntil; // when the last reply was meant to end
    // When the answer to the frame in hand is meant to begin (the earliest time when the device
    // has not worked it out yet), and when the first late answer held back is due.
    std::optional<std::chrono::steady_clock::time_point> m_answerDue;
    std::optional<std::chrono::steady_clock::time_point> m_lateDue;
    std::vector<LineSettings> m_frameLines;
    QByteArray m_noise;
    std::optional<uint16_t> m_calibrationUnlock;
    uint16_t m_calibrationStatus = 0;
    std::vector<uint16_t> m_calibrationSequence;
    bool m_calibrationStarted = false;
    size_t m_calibrationReads = 0;
    std::map<uint16_t, uint16_t> m_liveSteps;
    std::optional<int> m_fallBehindAt; // the register whose request starts it, -1 for any
    bool m_loopBackLosesNext = false;
    bool m_loseNext = false; // the frame after a loop-back is lost (m_loopBackLosesNext)
    bool m_gatewayLoopBack = false;
    SeveralReads m_several = SeveralReads::Answers;
    int m_severalArgument = 0;
    bool m_oneBehind = false;
    size_t m_answersBehind = 1;
    std::deque<QByteArray> m_behindHeld; // the replies owed to the last requests, oldest first, while behind
    size_t m_handled = 0;
    int m_replies = 0;
    bool m_idle = true;         // waiting for bytes, with no part of a frame in hand
    bool m_holdingBack = false; // waiting out a late reply on purpose
    // Sending a reply in pieces, meant to come this far apart; nothing when not. A read is held
    // for it always, or only once the next piece is overdue.
    std::optional<std::chrono::microseconds> m_pieceSpacing;
    bool m_holdAlways = true;
    std::chrono::steady_clock::time_point m_nextPieceDue;
    // The program's reads: how many began, whether one runs, and the one the reply under way
    // belongs to (the one running when its request came, or else the next to begin).
    uint64_t m_readsBegun = 0;
    bool m_programReading = false;
    uint64_t m_replyRead = 0;
    // Late answers held back on purpose (not for Meanwhile::Wait), in the order they go out; the
    // device thread's own.
    std::vector<LateAnswer> m_lateAnswers;
    Meanwhile m_meanwhile = Meanwhile::Answer;
    int m_queueGapMs = 30;
    // Answer times, the next one's index; bytes to send after an open (opens still to come), and
    // those due at a time (under m_mutex).
    std::vector<int> m_answerTimes;
    size_t m_nextAnswerTime = 0;
    struct AfterOpen {
        int OpensLeft;
        QByteArray Bytes;
        int DelayMs;
    };
    std::vector<AfterOpen> m_afterOpen;
    // The model that answers, and its own lock (held while the device tells it a frame).
    std::mutex m_modelMutex;
    DeviceModel* m_model = nullptr;
    // The spans of the model's transmissions on the line (under m_mutex).
    std::vector<std::pair<std::chrono::steady_clock::time_point, std::chrono::steady_clock::time_point>>
        m_modelBusy;
    // When the first of the model's transmissions held back is due (under m_mutex).
    std::optional<std::chrono::steady_clock::time_point> m_modelDue;
    std::vector<LateAnswer> m_dueAfterOpen;
    int m_wake = -1;

    std::thread m_thread;
};
