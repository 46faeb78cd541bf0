#pragma once
// Sending the whole recipe to the connected device.
//
// The device's communication registers, which every device of the family has:
//   132   the protocol it speaks (7881 Modbus, 22337 the character protocol)
//   2400  its slave address
//   2401  its parity
//   2402  its baud rate

#include <QString>
#include <cstdint>

class TransferProgress;

namespace CommRegister {
constexpr int32_t Protocol = 132;
constexpr int32_t Address = 2400;
constexpr int32_t Parity = 2401;
constexpr int32_t Baud = 2402;
} // namespace CommRegister

// The line settings and the address the communication properties dialog shows for the current
// settings, which a send restores at its end: the speed (CommBaudRate), the parity named by the
// first letter of CommParity ("Even" whenever the character protocol is configured; empty for
// another letter), the address (DeviceAddress).
struct PropertiesSettings {
    QString Speed;
    QString Parity;
    int16_t Address = 0;
};
PropertiesSettings CurrentPropertiesSettings();

// Writes every recipe item that is transferred with the device and not read-only, one Modbus
// request each, in recipe order, but for the protocol register (see below): a register (Word set) with
// function 6 and its Value as a whole number (halves to the even neighbour), a coil with function 5 and
// 0xFF00 when Value is exactly 1, else 0. Slave DeviceAddress, register ParameterAddress.
//
// Before anything goes out the diagnostics log is emptied and the values the send will follow
// are checked: the ScreenText of every item at 2400 must be an address 1..255, at 2401 "None",
// "Even" or "Odd" (letter case ignored), at 2402 a baud rate the port layer supports. One that is
// not stops the send there with a red line naming it. An empty recipe sends nothing.
//
// Then: a character-protocol device is switched to Modbus (250 ms after each frame); with
// LoopBackBeforeTransfer on, a device that fails the loop-back test stops the send ("SR3" on the
// wizard); the option types are checked (AutoOptionDetect), and a refusal stops the send. In the
// loop each item at 2400, 2401 or 2402, written or not, is followed once its turn is over: later
// writes go to its address, or on the line with its parity or baud rate (8 data bits, 1 stop
// bit). Items at 132 are passed over in the loop; the first of them is written once, after all
// the others, whatever its flags, so that the device changes protocol only at the end. Afterwards the line
// settings and the address go back to the communication properties' (CommBaudRate, the parity CommParity
// names, "Even" for the character protocol, and DeviceAddress as they stood before the loop), and a switched
// device's return to the character protocol is confirmed. CommBaudRate and CommParity never
// change.
//
// A write without a good reply does not stop the send: it gets a red line naming the parameter,
// and the end logs how many writes had a good reply and how many failed (also shown on the
// wizard). An item whose ParameterAddress is no register address (outside 0..65535) is not
// written and counts as failed; so is a register whose value no 16-bit register holds
// (outside -32768..65535 after rounding), its red line giving the value.
//
// Cancel: the wizard's Cancel overwrites SendRecipeIndex (with the recipe's count) inside one of
// the send's waits. Seen before the loop, no recipe item is written ("Send Recipe Operation
// Stopped"); seen during it, the write under way completes and its item is followed, and no
// further item is written; the protocol register, the restore and the switch back still run.
// The wizard is not touched once Cancel has been seen. Any stop before the loop returns a
// device that the send switched to Modbus to the character protocol (22337 to register 132).
//
// progress is the wizard's status label and progress bar (see TransferProgress.h), or nullptr:
// the bar shows once the option check has passed and grows by one step per recipe item, the
// step being the frame's width divided by the item count; each item transferred with the device
// puts "SR5", a blank and its name in the status label.
//
// An error of the serial-port control, or a register Value that is no 32-bit whole number, ends
// the send where it happens and reaches the caller.
void SendDeviceRecipe(TransferProgress* progress = nullptr);
