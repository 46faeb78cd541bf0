/*
 * Takes CONFIG_GEN values and DeviceDrivers rows over from an imported copy into our settings
 * database. ImportCopiedDatabase compares the copied .mdb's size and modification stamp with the
 * one stored in RecordTable. When they differ, it imports the file into a temporary SQLite file
 * and hands that to MergeFrom. MergeFrom checks each chosen row through CheckValue before opening
 * our database, then writes everything in one transaction.
 */
#include "app/modSettingsImport.h"

#include "app/modSettings.h"
#include "core/modErrorHandling.h"
#include "model/modMain.h"
#include "model/modRecipeFile.h"
#include "platform/AppFolder.h"
#include "platform/Database.h"
#include "platform/MdbImport.h"
#include "platform/MsgBox.h"
#include "platform/WholeFile.h"

#include <QFileInfo>
#include <QTemporaryDir>

QByteArray BuiltSettingsDatabase(); // made by the build

namespace {

const QString kSource = QStringLiteral("SettingsImport");

[[noreturn]] void Refuse(const QString& why) {
    ThrowRuntimeError(Err::DatabaseError, kSource, why);
}

// The rows taken over, and what each must hold.
enum class Kind { Language, Text, TextOrNull, Truth, TrueFalse, Port, DeviceAddress, RootName };
struct Row {
    int row;
    Kind kind;
};
// Only these rows are taken over, in this order; MergeFrom's values list follows the same order,
// so values[i] belongs to kRows[i].
constexpr Row kRows[] = {{1, Kind::Language},   {2, Kind::Truth},  {3, Kind::TextOrNull},
                         {4, Kind::Port},       {5, Kind::Text},   {12, Kind::DeviceAddress},
                         {13, Kind::TrueFalse}, {15, Kind::Truth}, {16, Kind::RootName}};

// Why a value converts but lies outside what its setting may hold; empty when it fits.
QString OutsideRange(Kind kind, const QString& t) {
    switch (kind) {
    case Kind::Language:
        if (Settings::IsInterfaceLanguage(t) || t.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
            return {};
        return QStringLiteral("which is none of %1 or NULL")
            .arg(Settings::LanguageNames().join(QStringLiteral(", ")));
    case Kind::Port:
        // Reached only after CheckValue has found that the text converts, so the dereferences here
        // have a value.
        return *Settings::SettingNumber16(t) >= 0 ? QString()
                                                  : QStringLiteral("which is no port (0 to 65535)");
    case Kind::DeviceAddress: {
        const int16_t a = *Settings::SettingNumber16(t);
        // For example, "0" and "256" are refused while "1" and "255" are kept; "12.5" rounds to 12
        // and is kept.
        return a >= 1 && a <= 255 ? QString() : QStringLiteral("which is no device address (1 to 255)");
    }
    case Kind::RootName:
        // Spaces are trimmed for the element-name check, but the stored value keeps them.
        return RecipeFile::IsElementName(TrimSpaces(t)) ? QString()
                                                        : QStringLiteral("which cannot name an XML element");
    default:
        return {};
    }
}

void CheckValue(const Row& r, const QVariant& v) {
    if (!v.isValid()) {
        // Only row 3 (TextOrNull) may be Null; it then skips every check and is written as Null.
        if (r.kind == Kind::TextOrNull) return;
        Refuse(QStringLiteral("row %1 of CONFIG_GEN holds no value").arg(r.row));
    }
    const QString t = v.toString();
    bool ok = true;
    // Language and RootName rows are checked only by OutsideRange, and Text rows accept any
    // non-Null value.
    switch (r.kind) {
    case Kind::Truth:
        ok = Settings::SettingTruth(t).has_value();
        break;
    case Kind::TrueFalse:
        ok = Settings::SettingTrueFalse(t).has_value();
        break;
    case Kind::Port:
    case Kind::DeviceAddress:
        ok = Settings::SettingNumber16(t).has_value();
        break;
    default:
        break;
    }
    if (!ok)
        Refuse(QStringLiteral("row %1 of CONFIG_GEN holds \"%2\", which does not convert").arg(r.row).arg(t));
    const QString outside = OutsideRange(r.kind, t);
    if (!outside.isEmpty())
        Refuse(QStringLiteral("row %1 of CONFIG_GEN holds \"%2\", %3").arg(r.row).arg(t, outside));
}

MdbImport::SourceStamp Recorded(Db::Connection& db) {
    // No table, or a table with no row, gives a default-built stamp to compare against.
    if (!db.HasTable(SettingsImport::RecordTable)) return {};
    Db::Recordset rs(db, SettingsImport::RecordTable);
    if (rs.Eof()) return {};
    return {rs.Value(0).toLongLong(), rs.Value(1).toLongLong()};
}

// Empties the table before inserting, so it holds one row: the stamp that Recorded reads back.
void Record(Db::Connection& db, const MdbImport::SourceStamp& stamp) {
    db.Execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (FileSize INTEGER, FileModified INTEGER)")
                   .arg(Db::QuoteIdentifier(SettingsImport::RecordTable)));
    db.Execute(QStringLiteral("DELETE FROM %1").arg(Db::QuoteIdentifier(SettingsImport::RecordTable)));
    db.Execute(
        QStringLiteral("INSERT INTO %1 VALUES (?, ?)").arg(Db::QuoteIdentifier(SettingsImport::RecordTable)),
        {stamp.size, stamp.modifiedMs});
}

} // namespace

namespace SettingsImport {

QByteArray BuiltCopy() {
    return BuiltSettingsDatabase();
}

void MergeFrom(const QString& importedSqlite) {
    // Read and check everything first.
    QVariantList values;
    std::vector<QVariantList> drivers;
    {
        Db::Connection source(importedSqlite);
        if (!source.HasTable(QStringLiteral("CONFIG_GEN")))
            Refuse(QStringLiteral("the file has no table CONFIG_GEN"));
        Db::Recordset rs(source, QStringLiteral("CONFIG_GEN"));
        if (rs.RecordCount() < 16)
            Refuse(QStringLiteral("its CONFIG_GEN has %1 rows, 16 are needed").arg(rs.RecordCount()));
        if (rs.FieldCount() < 3) Refuse(QStringLiteral("its CONFIG_GEN has fewer than 3 columns"));
        for (const Row& r : kRows) {
            rs.SetAbsolutePosition(r.row);
            const QVariant v = rs.Value(2);
            CheckValue(r, v);
            values << v;
        }
        if (source.HasTable(QStringLiteral("DeviceDrivers"))) {
            Db::Recordset dd(source, QStringLiteral("DeviceDrivers"));
            if (dd.FieldCount() < 4) Refuse(QStringLiteral("its DeviceDrivers has fewer than 4 columns"));
            // Driver rows are copied as they stand, with no check beyond the column count.
            for (; !dd.Eof(); dd.MoveNext())
                drivers.push_back({dd.Value(0), dd.Value(1), dd.Value(2), dd.Value(3)});
        }
    }

    // Then write it in one transaction.
    Db::Connection ours(Settings::DatabasePath());
    Db::Transaction transaction(ours);
    Db::Recordset rs(ours, QStringLiteral("CONFIG_GEN"));
    if (rs.RecordCount() < 16) Refuse(QStringLiteral("our CONFIG_GEN has fewer than 16 rows"));
    for (size_t i = 0; i < std::size(kRows); ++i) {
        rs.SetAbsolutePosition(kRows[i].row);
        rs.SetValue(2, values[qsizetype(i)]);
    }
    rs.Close();
    // Runs even when the import had no DeviceDrivers table; drivers is then empty and our table
    // ends up empty.
    ours.Execute(QStringLiteral("DELETE FROM DeviceDrivers"));
    for (const QVariantList& d : drivers)
        ours.Execute(QStringLiteral("INSERT INTO DeviceDrivers VALUES (?, ?, ?, ?)"), d);
    // Commit is the last step, so a Refuse or a failing statement above leaves the transaction
    // uncommitted.
    transaction.Commit();
}

void ImportCopiedDatabase() {
    const QString mdb = AppFolder::Resolve(Settings::DatabasePath());
    // When there is no copied file there is nothing to import, and no stamp is recorded.
    if (!QFileInfo(mdb).isFile()) return;
    const QString sqlite = Db::SqlitePathFor(mdb);
    const MdbImport::SourceStamp stamp = MdbImport::StampOf(mdb);
    try {
        // Our SQLite file is made from the built copy only when it does not exist yet.
        if (!QFileInfo(sqlite).isFile()) {
            QString why;
            if (!WholeFile::WriteOwn(sqlite, BuiltCopy(), &why))
                Refuse(QStringLiteral("the settings database %1 cannot be written: %2").arg(sqlite, why));
        }
        {
            Db::Connection ours(Settings::DatabasePath());
            // The same size and modification time as last recorded means the file was already
            // taken over or already refused.
            if (Recorded(ours) == stamp) return;
        }
        // The temporary folder and the imported file in it are removed when work goes out of
        // scope.
        QTemporaryDir work;
        if (!work.isValid()) Refuse(QStringLiteral("no temporary folder for the import"));
        const QString imported = work.filePath(QStringLiteral("imported.sqlite"));
        MdbImport::ImportAccessFile(mdb, imported, {}, {QStringLiteral("CONFIG_GEN")});
        MergeFrom(imported);
    } catch (const AppError& e) {
        MsgBox(QStringLiteral("The settings in %1 could not be taken over, so the program keeps its own: %2")
                   .arg(mdb, e.Description),
               vbOKOnly | vbExclamation);
    }
    // The file is taken over (or refused) once: record its state either way.
    try {
        Db::Connection ours(Settings::DatabasePath());
        Record(ours, stamp);
    } catch (const AppError&) {
    }
}

} // namespace SettingsImport
