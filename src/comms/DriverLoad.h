#pragma once
// Loading the chosen driver as the selection dialog's Go does (frmSelect::FillCollections calls
// it): the driver loader (state/modDriverLoader.h) with its warnings written to the diagnostics
// log, and a failure shown.

#include <QString>

// Loads the driver whose list entry is driverEntry for the device DeviceName into the driver
// collections, the recipe and the option-detect slots; true after a complete load. A failure
// shows a message box titled "Error" with the error's source, "-->" and its description (and the
// "Error In " debug box when ShowErrorBoxes is 1) and gives false; the records added before it
// stay.
bool FillCollections(const QString& driverEntry);
