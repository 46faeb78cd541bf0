#pragma once
// Taking over a settings database copied into the application folder: a Parvane-DB.mdb (an Access
// file, as an earlier installation keeps its settings) is imported once before the settings load,
// and again whenever it changes (its size and modification time are recorded). Its rows 1 to 5,
// 12, 13, 15 and 16 of CONFIG_GEN and its DeviceDrivers table replace ours in one transaction;
// the pictures, the rows nothing reads and the texts stay ours. A file that cannot be imported or
// whose values do not convert changes nothing and is reported in one box.
//
// When the application folder holds only the copied .mdb, the settings database is first made
// from the copy built into the program.

#include <QByteArray>
#include <QString>

namespace SettingsImport {

// The settings database that the build assembled, as built into the program.
QByteArray BuiltCopy();

// Runs the take-over for the application folder (see above). Shows its one box on a failure.
void ImportCopiedDatabase();

// Takes the settings over from an SQLite file of the import's shape (CONFIG_GEN with at least 16
// rows, DeviceDrivers with 4 columns) into our settings database. Raises AppError naming the
// row, table or value that was refused; nothing changes then.
void MergeFrom(const QString& importedSqlite);

// The table in our settings database that records the copied file last taken over.
inline const QString RecordTable = QStringLiteral("_Parvane_SettingsImport");

} // namespace SettingsImport
