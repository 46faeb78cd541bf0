#pragma once
// The option-type check before a recipe is sent: the option types (the parameters the driver's
// option-detect list names) are to agree between the recipe and the device.

#include <functional>

// For each slot 0..10 of OptionDetectIDs whose text has at least 3 characters, in order: the
// first recipe item whose BaseParameterID equals it (letter case ignored) is read from the device
// (function 3, slave DeviceAddress, its ParameterAddress, count 1) into a value of its own; the
// recipe is never changed. Items not transferred with the device, and slots that name no item,
// are passed over without a read. The value read (as the transaction would store it: signed,
// or unsigned for display kind "HEX") is compared with the item's Value as a whole number
// (halves to the even neighbour). On a difference AutoOptionParameterName becomes the item's
// ParameterName and the prompt frmAutoOption asks: Yes To All ends the check with true at once,
// No with false; Yes, Esc or the close box go on with the next slot. The flag acted on is
// cleared.
//
// Gives true when the send may go on. A read without a good reply ends the check with false and
// a red log line naming the parameter; any other failure ends it with false as well (the debug
// box "Error In ErrModCalbWizardAutoOptionDetectHandler" only when ShowErrorBoxes is 1).
bool AutoOptionDetect();

// The prompt the check asks on a difference: it sets AutoOptionYes, AutoOptionNo or
// AutoOptionYesToAll, or none (Esc, the close box). The prompt window frmAutoOption installs
// itself (InstallCommsWindows, commsui); with none installed a difference goes on as after Esc.
using OptionPrompt = std::function<void()>;
// Installs the prompt; returns the one installed before.
OptionPrompt SetOptionPrompt(OptionPrompt prompt);
