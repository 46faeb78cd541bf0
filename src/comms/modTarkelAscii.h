#pragma once
// The device family's own character protocol ("Tarkel ASCII") as the program uses it: the
// probe that asks a device whether it is there, the switch of a character-protocol device to
// Modbus before a transfer, and the confirmation of its return afterwards.
//
// All character traffic goes through the serial-port control frmTarkel.VantorComm: a frame is
// plain single-byte text written in one output call, with no checksum and no line end, and
// replies collect in frmTarkel.Receive while events run. A reply counts only when the whole of
// Receive equals it (letter case counting, nothing trimmed).
//
// Which protocol a device speaks is itself a device parameter: "b" in the character protocol,
// register 132 under Modbus, 7881 for Modbus and 22337 for the character protocol. The way back
// to the character protocol is a Modbus write of 22337 to register 132 (the transfer engines
// make it), never a character frame.

#include <QString>
#include <cstdint>

namespace TarkelAscii {
constexpr int32_t ProtocolRegister = 132;     // the device's protocol parameter under Modbus
constexpr int32_t ModbusProtocolValue = 7881; // ... when it speaks Modbus
constexpr int32_t AsciiProtocolValue = 22337; // ... when it speaks the character protocol
constexpr int ProbeWaitMs = 250;              // the switches' wait for the probe's reply
constexpr int ReadChangeWaitMs = 200;         // the read's wait after each frame of the switch
constexpr int SendChangeWaitMs = 250;         // the send's wait after each frame of the switch
} // namespace TarkelAscii

// The frames for a device address, written in decimal without leading zeros (5 gives "L5??*").
QString AsciiProbeFrame(int16_t address);          // "L" a "??*": is the device there?
QString AsciiProbeReply(int16_t address);          // "L" a "?A*": the only text taken as an answer
QString AsciiChangeToModbusFrame(int16_t address); // "L" a "b#78810*": parameter b is to be 7881
QString AsciiExecuteFrame(int16_t address);        // "L" a "bI*": carry out the change of b

// The line settings: the character protocol's (CommBaudRate + ",E,7,1") and those of a device
// switched to Modbus (CommBaudRate + ",N,8,1").
QString AsciiLineSettings();
QString ModbusLineSettings();

// Asks the device at address whether it is there: empties Receive, writes the probe, waits
// waitMs while events run, and compares Receive with the probe reply for that address. On a
// match Receive is emptied and the result is true; otherwise Receive keeps what came. Logs
// nothing, does not touch the line settings and does not open the port: with the control's
// port closed the control raises its error (AppError, CommErr::PortNotOpen).
bool ProbeAsciiDevice(int16_t address, int waitMs);

// Switches a character-protocol device to Modbus before a transfer; true when it did. Does
// anything only when ProtocolName is the text of key "COMM12" or AsciiDeviceDetected is set,
// and then first clears AsciiDeviceDetected. Sets the control to the character-protocol
// settings, opens its port when closed and probes DeviceAddress (250 ms). When the device
// answers: logs "Changing Tarkel ASCII to ModBus" (blue), writes the change request, waits
// changeWaitMs, writes the execute frame, waits changeWaitMs, sets the control to the Modbus
// settings and gives true; whether the device took the change shows in the next Modbus
// exchange. When it does not answer, or the control fails on the way (its error is raised
// after), the control gets back the settings it had before and nothing is logged.
bool SwitchAsciiToModbus(int changeWaitMs);

// Confirms that a device made to leave Modbus (by the write of 22337 to register 132) speaks
// the character protocol again. Logs "Sending Tarkel ASCII Loopback", sets the control to the
// character-protocol settings and opens its port when closed, logs "Tarkel ASCII Loop Back : L"
// + DeviceAddress + "??*" and probes DeviceAddress (250 ms). An answer logs "Recieved : " + the
// reply and "Successfully changed to Tarkel ASCII"; every line is blue and follows an empty
// line. No answer logs nothing more and gives the control back the settings it had before. The
// control's errors are raised (the settings are given back then too).
void SwitchBackToAscii();

// Gives a device that a transfer switched to Modbus back to the character protocol: logs an
// empty line and "Changing Back To Tarkel ASCII" (blue), writes 22337 to register 132 at
// DeviceAddress (function 6; the value goes into no recipe item), then confirms the return
// (SwitchBackToAscii). The control's errors are raised.
void ReturnToAscii();
