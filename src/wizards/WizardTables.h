#pragma once
// The two driver tables that only their wizards read: the calibration rows ("_CALB_Parameters")
// and the operator-display slots ("_OPD_BaseParameter"). Each wizard loads its table when its
// window loads, from the selected driver's database, through the database layer as the driver
// loader does: driver, device and language names that could leave their folders or that a table
// name cannot hold are refused before anything is opened, and the table is checked against the
// tables that exist.
//
// Columns are read by position. Register columns (RangeAddress, PasswordAddress,
// CalibrationStatusAddress, Address) take 0 to 65535 and are kept as the 16 bits that go on the
// wire (RegisterOf gives the register back). A Null cell, a text where a number belongs or a
// number out of range ends the load at that row with an AppError naming table, row and column;
// rows added before it stay.

#include "model/DriverCollections.h"

#include <QString>
#include <cstdint>

namespace WizardTables {

// The driver name the device-selection dialog shows (less surrounding blanks), or "" when that
// dialog is not loaded.
QString SelectedDriverName();

// Fills rows (appending) from DeviceName + "_CALB_Parameters".
void LoadCalibrationRows(coll_WIZ_Calibration& rows);

// Fills rows (appending) from DeviceName + "_OPD_BaseParameter".
void LoadOperatorDisplayRows(coll_OPD_BaseParameter& rows);

// A register kept in a 16-bit field, as the unsigned register number.
inline int32_t RegisterOf(int16_t field) {
    return int32_t(uint16_t(field));
}

} // namespace WizardTables
