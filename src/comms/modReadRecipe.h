#pragma once
// Reading the whole recipe from the connected device.

class TransferProgress;

// Reads every recipe item marked for communication from the device, one Modbus request each
// (function 3 for a register, 2 for a bit, slave DeviceAddress, the item's ParameterAddress,
// count 1), and writes each step into the diagnostics log. A character-protocol device is
// switched to Modbus for the read (200 ms after each frame) and back afterwards. With
// LoopBackBeforeTransfer on, a device that fails the loop-back test stops the read before any
// request: "RR17" on the wizard, RecipeReadOK false, nothing in the recipe changed, and a device
// that the read switched is given back to the character protocol as at the end of a read.
//
// After the reading: the first item at register 132 shows "Ascii" and holds 22337 when the
// device was switched, else "Modbus" and 7881; a switched device gets 22337 written to register
// 132 and the switch back is confirmed; the input range, decimal point and the shown texts of
// the "TEXT" items are rebuilt; the knock-on limits are applied; "RangeUnits" items take the
// input range's units; "Goto_Conf_flag" ends with value and limits 0.
//
// A request without a good reply does not stop the read: it gets a red log line naming the
// parameter, and the end of the reading logs how many were read and how many failed (shown on
// the wizard's status label too, so that it says the read is done).
// RecipeReadOK is false when no item brought a good reply (a recipe without any item marked
// for communication, read without a Cancel, counts as read). An address outside 0..65535 is not
// requested and counts as failed. A step that fails (a missing text key, a number out of range)
// is skipped and the next one runs; the read shows no message box.
//
// Cancel: the wizard's Cancel overwrites ReadRecipeIndex (with the recipe's count) inside one
// of the read's waits. Seen before the reading starts, no item is requested; seen during it, the
// request under way completes and no further one is made. Either way the rest of the run (the
// switch back, the rebuilding) goes on in full, and progress is not touched again.
//
// progress is the wizard's status label and progress bar (see TransferProgress.h), or nullptr;
// the bar grows by one step per recipe item, the step being the frame's width divided by the
// item count.
void ReadDeviceRecipe(TransferProgress* progress = nullptr);
