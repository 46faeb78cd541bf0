#pragma once
// Automatic detection of the connected device's address and line settings.

#include <QString>
#include <array>

class TransferProgress;

// The line settings the detection tries, in order: rows 1 to 21 with the Modbus loop-back test,
// rows 22 to 25 with the character-protocol probe. Some settings stand in more than one row; each
// row is tried in its turn.
inline constexpr std::array<const char*, 25> AutoDetectSettings = {
    "4800,N,8,1", "4800,E,7,1", "9600,N,8,1", "19200,N,8,1", "2400,N,8,1", "1200,N,8,1", "4800,N,8,1",
    "4800,E,8,1", "4800,E,8,1", "9600,E,8,1", "19200,E,8,1", "2400,E,8,1", "1200,E,8,1", "4800,E,8,1",
    "4800,O,8,1", "4800,O,8,1", "9600,O,8,1", "19200,O,8,1", "2400,O,8,1", "1200,O,8,1", "4800,O,8,1",
    "1200,E,7,1", "2400,E,7,1", "9600,E,7,1", "19200,E,7,1"};

// Looks for the device on the serial-port control's line.
//
// First pass, for AutoDetectAddress from 1 to 255: DeviceAddress := the address, 5 ms; then for
// rows 1 to 21: at row 2, for addresses up to 99, the character-protocol probe at "4800,E,7,1"
// (the port found anew with FindCommPort and opened, 200 ms); then the row's settings, 10 ms,
// "Checking With Modbus: Address :" + address + " Settings: " + row on the wizard, and the
// loop-back test. Then 100 ms, and a second pass for addresses 1 to 99 with the probe (100 ms) at
// rows 22 to 25, showing "Checking With ASCII: Address :" + address + " Settings: " + row.
// Receive is emptied before every probe and after every failed loop-back test.
//
// A loop-back echo is a Modbus result: DeviceAddress, CommBaudRate, CommParity, CommDataBits and
// CommStopBits from the row, ProtocolName := text "COMM11", AsciiDeviceDetected cleared, and the
// wizard shows "RR21" + the row + " on Address " + the address. A probe answer is a
// character-protocol result: the same with text "COMM12", AsciiDeviceDetected set, and "RR20"
// (first pass) or "RR21" (second pass) in front. The control keeps the row's settings then.
//
// A try whose transfer refused the device (the adapter sends back what the program sends, or the
// device went away during the try) ends the detection: the wizard shows the cause
// (TransferFailureCause), and everything is given back as after a detection without a result.
//
// Cancel: the wizard's Cancel sets AutoDetectAddress to 300 inside one of the waits; the first
// pass sees it before its next row, the second when it moves on to the next address, and the
// wizard is not touched once it has been seen. Ending without a result, cancelled or by an error
// of the serial-port control (which reaches the caller), the detection gives DeviceAddress and
// the control's settings back the values they had when it started; the port found stays.
//
// wizard is the settings label of the wizard that started it (see TransferProgress.h), or
// nullptr.
void CommsAutoDetect(TransferProgress* wizard = nullptr);
