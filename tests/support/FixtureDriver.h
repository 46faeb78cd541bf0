#pragma once
// The fixture driver: list entry "Dev100_r01", device "Dev100", built from the SQL scripts in
// tests/fixtures/driver into an application folder (usually a TempAppFolder) at
//   Device_Database/<language>/__Dev100_r01_Database/Dev100_Driver.sqlite
// Dev100_schema.sql makes the seventeen tables, Dev100_rows.sql fills each with three rows (its
// head comment lists the values worth knowing), and patch scripts change that:
//
//   FixtureDriver::Build(app.Path());                                         // the base driver
//   FixtureDriver::Build(app.Path(), {FixturePatch::MissingTable});           // a broken one
//   FixtureDriver::Build(app.Path(), {}, "UPDATE \"Dev100_PAR_BaseParameter\" SET \"Word\" = 'Wahr';");
//
// Building again replaces the database. Failures (a script that does not apply) throw
// std::runtime_error with SQLite's message.

#include <QString>
#include <QStringList>

namespace FixturePatch {
// Broken drivers.
inline const QString MissingTable = QStringLiteral("broken_missing_table");   // no _KNK_ACTION
inline const QString MissingColumn = QStringLiteral("broken_missing_column"); // _DAT_BaseParameter: 5 columns
inline const QString NullInReadColumn =
    QStringLiteral("broken_null_in_read_column"); // _KNK_BaseParameter row 2 TargetDefault
inline const QString NumberOutOfRange =
    QStringLiteral("broken_number_out_of_range"); // _PAR_BaseParameter row 2 address 70000
inline const QString FlagNoFlag =
    QStringLiteral("broken_flag_no_flag"); // _PAR_BaseParameter row 2 Word "yes"
inline const QString OptionDetect12Rows = QStringLiteral("broken_option_detect_12_rows");
// Valid variants.
inline const QString OneRow = QStringLiteral("variant_one_row"); // every table: its first row only
inline const QString EmptyKnockIF = QStringLiteral("variant_empty_knockif");
inline const QString OptionDetect5Rows = QStringLiteral("variant_option_detect_5_rows");
inline const QString OptionDetect11Rows = QStringLiteral("variant_option_detect_11_rows");
} // namespace FixturePatch

namespace FixtureDriver {

inline const QString DriverName = QStringLiteral("Dev100_r01"); // the driver list's entry
inline const QString DeviceName = QStringLiteral("Dev100");     // the prefix of every table

// The folder of the SQL scripts.
QString ScriptDir();

// Builds the driver into the application folder `appFolder`: the schema, the rows, each patch
// script in order (names as in FixturePatch, without ".sql"), then `extraSql`. Returns the path
// of the SQLite file.
QString Build(const QString& appFolder, const QStringList& patches = {}, const QString& extraSql = {},
              const QString& language = QStringLiteral("English"));

// The documented path of the driver's database, as the loader names it:
// <appFolder>\Device_Database\<language>\__Dev100_r01_Database\Dev100_Driver.mdb
QString MdbPath(const QString& appFolder, const QString& language = QStringLiteral("English"));

// Runs SQL text (any number of statements) on an SQLite file, creating it when missing, all in
// one transaction. Throws std::runtime_error naming `what` on failure.
void RunSqlScript(const QString& sqliteFile, const QString& sql, const QString& what);

} // namespace FixtureDriver
