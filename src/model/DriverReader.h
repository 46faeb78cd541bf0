#pragma once
// Reading a driver database into the driver collections, from what the caller gives: the
// driver list's entry, the device name, the language folder and the collections to fill. No
// program-wide state is read or written (the application folder aside); the state wrapper
// (state/modDriverLoader.h) gives it the globals.
//
// The database is <device>_Driver.mdb in the folder __<driver>_Database of the language folder
// <language> of Device_Database in the application folder, where the driver name is the driver
// list's entry less surrounding spaces. Its tables are named by the device name followed by a
// suffix and are read in this order:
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
// records added before it stay, and the error is given back for the caller to show.

#include "core/modErrorHandling.h"
#include "model/DriverCollections.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace DriverLoader {

// The collections a driver fills; new and empty as made. Rows are appended to what they hold.
struct DriverData : DriverCollectionSet {
    static constexpr int OptionDetectSlots = 11;

    // The option-detect list, slots 0 to 10: the parameter identifiers and their values.
    std::array<QString, OptionDetectSlots> OptionDetectIDs{};
    std::array<int16_t, OptionDetectSlots> OptionDetectValues{};
};

// Where the loader's diagnostics-log lines go: a notice when an Access driver is imported, and
// a warning for each bit-wise row whose BitWiseID is not its position, written after a complete
// load. Lines are dropped while none is given.
using LogSink = std::function<void(const QString& line)>;

// What to load.
struct DriverRequest {
    QString DriverEntry;  // the driver list's entry (surrounding spaces are dropped)
    QString DeviceName;   // starts every table name
    QString LanguageName; // the language folder
    LogSink Log;
};

// What became of a load.
struct DriverLoadResult {
    QString DatabasePath;          // the documented path of the database read; "" when a name was refused
    std::optional<AppError> Error; // what ended the load; nothing after a complete load
    explicit operator bool() const { return !Error; }
};

// True when `name` may name a driver or a device: a safe path component (AppFolder::IsSafeName)
// that also holds none of the characters a table name cannot hold (control characters, '.', '!',
// '`', '[', ']', '"'). The device name starts every table name; the driver name names a folder.
bool IsUsableName(const QString& name);

// The documented path of the driver database for the language, the driver name and the device
// name, in the application folder.
QString DatabasePath(const QString& languageName, const QString& driverName, const QString& deviceName);

// Loads the driver of the request into data. The eleven option-detect slots are emptied ("" and
// 0) first. A driver, device or language name that could leave its folder or that a table name
// cannot hold is refused before anything is opened. The error given back is the database
// layer's (missing file, table or column) as it came, or the conversions' and the slot bound's
// with the program's source and a description naming table, row and column.
DriverLoadResult LoadDriver(const DriverRequest& request, DriverData& data);

} // namespace DriverLoader
