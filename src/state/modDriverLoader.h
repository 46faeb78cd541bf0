#pragma once
// The driver loader: reads the selected driver's database into the 14 driver collections, the
// recipe and the option-detect slots. frmSelect::FillCollections runs it when Go is pressed,
// after Go has set DeviceName and made the collections and the recipe new and empty; the
// loader only appends to them.
//
// The database is <DeviceName>_Driver.mdb in the folder __<driver>_Database of the language
// folder <LanguageName> of Device_Database in the application folder, where the driver name is
// the driver list's entry less surrounding spaces. Its tables are named DeviceName followed by a suffix and
// are read in this order:
//   _PAR_ExpertCategory, _DAT_BaseParameter, _DAT_BitWise, _DAT_LinkedRelations, _DAT_Protocols,
//   _DAT_ValueEquations, _GEN_General, _KNK_ACTION, _KNK_BaseParameter, _KNK_KnockIF,
//   _PAR_BaseParameter (each row into PAR_BaseParameterRows and into CurrentRecipe),
//   _PRO_Protocols, _WIZ_Menu, _WIZ_Screens, _OPT_OptionDetect (rows 1..11 into slots 0..10).
// Rows are read in stored order, columns by position (a table may have more columns than are
// read). Each row becomes one record, added through its collection's Add with the row's 1-based
// position as Key, its fields in column order and the relevance flag true; a record is added
// only when every field of its row has converted.
//
// How a field becomes a record field follows the record's column kind:
//   text         the value as text (a number in its ordinary form, a yes/no value as "True" or
//                "False"); the two name columns of _PAR_ExpertCategory lose surrounding spaces,
//                nothing else is trimmed;
//   Int16/Int32  a number, or a text that reads as a number, rounded half to even into the
//                width; ParameterAddress must lie in 0..65535 (a Modbus register or bit);
//   flag         the text of the value through ParseBoolean, true when not 0 ("TRUE", "Wahr",
//                "-1", "2" and a yes/no value convert; "" and "yes" fail), except ScreenNoEdit of
//                _PAR_BaseParameter and DecimalPoint of _DAT_BaseParameter, which take the value
//                itself: a yes/no value, a number (true when not 0), or a word for true or false.
// Null fails every conversion.
//
// Any failure ends the load where it happens, with the record set and connection closed:
// records added before it stay, and the caller shows the error.

#include <QString>
#include <functional>

namespace DriverLoader {

// True when `name` may name a driver or a device: a safe path component (AppFolder::IsSafeName)
// that also holds none of the characters a table name cannot hold (control characters, '.', '!',
// '`', '[', ']', '"'). The device name starts every table name; the driver name names a folder.
bool IsUsableName(const QString& name);

// The documented path of the driver database for the driver name and the device name.
QString DatabasePath(const QString& driverName, const QString& deviceName);

// Loads the driver whose list entry is driverEntry for the device G.DeviceName from the
// language folder G.LanguageName. The eleven option-detect slots are emptied ("" and 0) first.
// A driver, device or language name that could leave its folder or that a table name cannot hold
// is refused before anything is opened. Failures raise AppError: the database layer's errors
// (missing file, table or column) as they come, the conversions' and the slot bound's with the
// program's source and a description naming table, row and column.
void Load(const QString& driverEntry);

// Where the loader's diagnostics-log lines go: a warning for each bit-wise row whose BitWiseID
// is not its position, written after a complete load. The diagnostics log attaches itself
// here; while no sink is set the lines are dropped. Returns the sink it replaces.
using LogSink = std::function<void(const QString& line)>;
LogSink SetLogSink(LogSink sink);

} // namespace DriverLoader
