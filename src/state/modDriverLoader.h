#pragma once
// The driver loader as the program runs it: the selected driver read into the program's driver
// collections, recipe and option-detect slots. frmSelect::FillCollections runs it when Go is
// pressed, after Go has set DeviceName and made the collections and the recipe new and empty;
// the loader only appends to them. How a driver is read is model/DriverReader.h.

#include "model/DriverReader.h"

#include <QString>

namespace DriverLoader {

// The documented path of the driver database for the driver name and the device name, in the
// language folder G.LanguageName.
QString DatabasePath(const QString& driverName, const QString& deviceName);

// Loads the driver whose list entry is driverEntry for the device G.DeviceName from the
// language folder G.LanguageName into the program's collections (LoadDriver), the option-detect
// slots emptied first. G.DriverDatabasePath becomes the database's path once the names have
// passed. A failure raises the load's AppError; the records added before it stay.
void Load(const QString& driverEntry);

// Where the loader's diagnostics-log lines go while Load runs (DriverRequest::Log). The
// diagnostics log attaches itself here; while no sink is set the lines are dropped. Returns the
// sink it replaces.
LogSink SetLogSink(LogSink sink);

} // namespace DriverLoader
