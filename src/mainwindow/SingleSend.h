#pragma once
// Work Online and the single send: with Work Online on (Settings menu, lamp green) Send writes
// the parameter of the parameter-grid row clicked last to the device, with the value in that
// row's value cell, through the Modbus transaction under the parameter's own identifier, so a
// read-only parameter or one not transferred with the device (not "Operator" or "Calibration")
// is not written. The send is logged and its outcome shown in status panel 2.

// Installs the connections of Work Online and Send in every new main window.
void InstallSingleSend();
