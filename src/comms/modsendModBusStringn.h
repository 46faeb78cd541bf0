#pragma once
// The Modbus RTU master transaction: reads or writes one register or bit of the device with at
// most two attempts, logs request and reply in the diagnostics log, and stores a value read into
// the recipe.
//
// The port is the one the serial-port control frmTarkel.VantorComm names (port number and
// settings text); the transaction closes the control's port first and leaves it closed, and
// opens the port layer's port only around each attempt. Window events run during every wait; a
// transaction (or loop-back) that a handler starts inside one of them, without asking
// TransferRunning first, is refused with NotSent before it sends anything. The transaction
// puts its own frames back into SentFrameHex and ReceivedFrameHex after every wait.
//
// The log's request line ("Sent:") stands for a frame written whole to the line. A request that
// never went out, its port refused or its write failed, has a line of its own instead: "Not sent:",
// the frame and why in parentheses ("the port did not open", "the device went away", ...).
//
// Timing of one attempt: the write, one read that ends 20 ms after the last byte (80 ms below
// 4800 baud) or, with ModbusReadEndsAtFrame, as soon as a whole reply has come, at most 2560 ms
// when nothing comes; a reply is decoded after a further 10 ms; a reply that is not good is
// followed by a pause of 900 ms in all after the read (600 ms when fewer than two bytes came).
// Window events run during every wait.

#include <QString>
#include <cstdint>
#include <functional>

// Told of each attempt of a transaction before the port opens: the port name ("Com1:") and the
// settings text. The message tool installs one that writes them into its boxes (commsui,
// InstallCommsWindows); none is installed at first.
using ExchangeListener = std::function<void(const QString& portName, const QString& settings)>;
// Installs the listener; returns the one installed before.
ExchangeListener SetExchangeListener(ExchangeListener listener);

// Asked before a good reply's value is stored into the recipe items with the identifier (a value
// read, or a write's echo): false leaves the recipe as it is, and the transaction is still Good.
// The watch grid installs one for the length of an update, so that nothing it reads is stored
// over what the user set meanwhile. None is installed at first.
using StoreGuard = std::function<bool(const QString& BaseParameterID)>;
// Installs the guard; returns the one installed before.
StoreGuard SetStoreGuard(StoreGuard guard);
// True unless a guard is installed and refuses the store.
bool StoreAllowed(const QString& BaseParameterID);

// What became of a transaction, for callers that count failures.
enum class ModbusStatus {
    Good,          // a good reply: a value read was stored (unless the store guard refused it)
    Exception,     // the device answered with an exception (its text is in the log)
    NoReply,       // two attempts, and nothing came in the last one
    BadReply,      // two attempts, and the last one brought a reply that is not good
    Unconfirmed,   // two attempts, and the last one's reply was well formed, but the line's step could
                   // not be shown, so it could have been an answer owed to an earlier request
    PortNotOpened, // the port did not open; nothing was sent
    DeviceGone,    // the device went away during the transfer (its port hung up, or its node came
                   // back as another device): nothing more goes to it in the transfer
    AnswersBehind, // an answer the device gave was owed to an earlier request: nothing more goes to it
                   // in the transfer
    AdapterEchoes, // the serial adapter sends back what the program sends: nothing more goes out
                   // on the line in the transfer
    LineNotSilent, // the line never fell silent before the request (another device or noise sending
                   // on it, kFrameGapWaitMs): the request was not sent, nor is anything more in the
                   // transfer
    NotSent,       // refused before anything was sent: a parameter not transferred or read-only,
                   // a slave address or function code outside 0..255, or another exchange
                   // under way (started inside one of its waits)
    ValueNotHeld,  // a register write of a value no 16-bit register holds: nothing was sent
    Failed,        // the failure path: the "RR15" box, the communication-error line, CommErrorFlag
};

// What became of a transaction, in words for the log ("no reply from the device", ...).
QString ModbusStatusText(ModbusStatus status);

// Whether the request went out and its answer was waited for to the end: a good reply, an
// exception, no reply, a reply that is not good.
bool ExchangeRanItsCourse(ModbusStatus status);
// Whether the transfer refuses the device or its line from this status on (the device went away,
// the adapter echoes, the line never falls silent): nothing more goes out in the transfer.
bool TransferRefusedBy(ModbusStatus status);

// Whether a write's value may be shown. A secret value (an unlock code) never reaches the log,
// SentFrameHex or ReceivedFrameHex (its bytes and the CRC bytes after them read "**"), and a
// reply to it stores nothing.
enum class FrameDisplay { Shown, Secret };

// What the identifier of a transaction does. Store: the items with it receive the value of a good
// reply (a value read, or a write's echo). GateOnly: it only picks the parameter whose flags let
// the write through; nothing of the reply reaches the recipe, which already holds the value
// written in its own form (a decimal item's shown text, a check item's 1).
enum class ReplyUse { Store, GateOnly };

// True when a 16-bit register holds the value: -32768..65535 (a negative value goes out in
// two's complement).
constexpr bool RegisterHolds(int64_t value) {
    return value >= -32768 && value <= 65535;
}

// The red line of a register value that no register holds; nothing was sent.
QString ValueNotHeldLine(const QString& parameterName, int64_t value);

// One transaction. FunctionCode: 2 read a bit, 3 read a register, 5 write a coil (65280 on,
// 0 off), 6 write a register, 8 diagnostics, or any other code (no gate, nothing decoded).
// RegisterAddress goes out as an unsigned 16-bit number; ValueOrCount as the low 16 bits of its
// two's complement (-1 as FF FF). A write (5 or 6) of a value that RegisterHolds refuses is never
// sent, not even its low 16 bits: it logs ValueNotHeldLine in red (the name of the first recipe
// item with BaseParameterID, or the identifier itself) and returns ValueNotHeld. BaseParameterID names the
// recipe items that receive a value read, compared exactly; a placeholder identifier receives nothing.
//
// Gate (codes 2, 3, 5, 6, the first recipe item with the identifier): a read of an item not
// transferred with the device, or a write of one not transferred or read-only (unless its
// MasterCategory contains "Operator" or "Calibration"), returns NotSent at once, silently.
//
// A good reply sets ModbusExchangeDone (cleared at the start of every transaction) and stores
// into every item with the identifier: Value and ScreenText (the number; a register value
// 0x8000..0xFFFF reads as -32768..-1), for display kind "HEX" the unsigned value with the
// upper-case hexadecimal digits as ScreenText (a coil write's echo FF00 stores 1, 0000 stores 0),
// then the bit-wise flags, the option text of the
// row with that value, RangeHasDecimal for "Universal_Input_Range"; DecimalPointPosition follows
// the "Decimal_Point_Position" item. An exception reply logs its text and stores nothing.
// Status panel 2 shows "SBAR1: SBAR2" while the transaction runs and "SBAR1 : SBAR3" after a
// good reply from the addressed slave and function.
//
// An adapter that sends back what the program sends: a read (functions 1 to 4) whose request comes
// back as itself, whatever follows it, got the adapter's echo, never the device's answer (no read's
// reply is its request), also where it came too late and was thrown away unread: the transaction
// returns AdapterEchoes, the rest of the transfer is refused and one red line ("PV422") says why. A
// read that got a well-formed answer (an exception reply too), or nothing at all and threw nothing
// away, shows the line free of echo for the rest of the transfer. A write's echo is the
// device's answer and the adapter's alike: a write (5 or 6) on a line not yet shown free of echo in
// the running transfer first reads its register (function 2 for a coil, 3 for a register; no log
// line, nothing stored, the frame tables left to the write). When that read met the echo, or the
// port did not open, or the failure box came, the write is not sent and its status is the read's.
ModbusStatus SendModBusString(int16_t FunctionCode, int16_t SlaveAddress, int32_t RegisterAddress,
                              int32_t ValueOrCount, const QString& BaseParameterID,
                              FrameDisplay display = FrameDisplay::Shown, ReplyUse use = ReplyUse::Store);

// Writes the text of an exception code into the log in red, without a time: 1 "Invalid
// Function", 2 "Illegal Data Address", 3 "Illegal Value of parameter"; other codes write nothing.
void HandleException(uint8_t code);

// A hexadecimal piece as two digits: one digit gets a leading "0", two stay; more than two show
// the box "Error In Passing Data..This Should Never Happen" and come back unchanged.
QString ErrFormat(const QString& piece);
