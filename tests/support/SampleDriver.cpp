/*
 * Finds, copies and reads the sample driver that the build made. BuiltFile locates it under the
 * build's application folder, and Install copies it into another application folder.
 * AnswerDefaults and SendFrames read its tables through EachRow, which opens the database
 * read-only for each query and hands every row's columns on as texts. These functions throw
 * std::runtime_error when the driver is missing or a query cannot be prepared.
 */
#include "support/SampleDriver.h"

#include "support/CommsLine.h"
#include "support/TestDevice.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <sqlite3.h>
#include <stdexcept>

namespace SampleDriver {

namespace {

// For example, appFolder /a and language English give
// /a/Device_Database/English/__Smp200_V10_Database.
QString DriverFolder(const QString& appFolder, const QString& language) {
    return appFolder + QStringLiteral("/Device_Database/") + language + QStringLiteral("/__") + DriverName +
           QStringLiteral("_Database");
}

QString FileName() {
    return DeviceName + QStringLiteral("_Driver.sqlite");
}

// Runs a query on the driver and hands each row's columns, as texts, to `row`.
void EachRow(const QString& file, const char* sql, const std::function<void(const QStringList&)>& row) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even when it fails, so the handle is closed
        // before throwing; closing a null handle does nothing.
        sqlite3_close(db);
        throw std::runtime_error("cannot open the sample driver " + file.toStdString());
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        const std::string why = sqlite3_errmsg(db);
        sqlite3_close(db);
        throw std::runtime_error("the sample driver cannot be read: " + why);
    }
    // Rows are read until sqlite3_step stops giving SQLITE_ROW, so a step error ends the loop just
    // as the end of the rows does.
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        QStringList columns;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i)
            columns << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)));
        row(columns);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

// Accepts the same true values as the queries' IN lists: TRUE in any case, or -1.
bool IsTrue(const QString& word) {
    return word.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 || word == QLatin1String("-1");
}

} // namespace

QString BuiltFile(const QString& language) {
    const QString file =
        DriverFolder(QStringLiteral(PARVANE_APP_DIR), language) + QLatin1Char('/') + FileName();
    if (!QFile::exists(file))
        throw std::runtime_error("the sample driver is not built: " + file.toStdString());
    return file;
}

QString Install(const QString& appFolder, const QString& language) {
    const QString source = BuiltFile(language);
    const QString folder = DriverFolder(appFolder, language);
    QDir().mkpath(folder);
    const QString target = folder + QLatin1Char('/') + FileName();
    // QFile::copy does not overwrite an existing file, so an earlier copy is removed first.
    QFile::remove(target);
    if (!QFile::copy(source, target))
        throw std::runtime_error("cannot copy the sample driver to " + target.toStdString());
    // The copy ends up readable and writable by its owner alone, whatever the built file's mode.
    QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

void AnswerDefaults(TestDevice& device, const QString& language) {
    const QString file = BuiltFile(language);
    EachRow(file,
            "SELECT ParameterAddress, Word, DefaultValue FROM Smp200_PAR_BaseParameter "
            "WHERE CommsCategory IN ('-1', 'TRUE', 'True', 'true')",
            [&](const QStringList& c) {
                const auto address = uint16_t(c[0].toInt());
                // When Word is true the parameter is a register that holds the default. Otherwise
                // it is a bit, which is on for any nonzero default.
                if (IsTrue(c[1]))
                    device.SetRegister(address, uint16_t(c[2].toInt()));
                else
                    device.SetBit(address, c[2].toInt() != 0);
            });
    EachRow(file,
            "SELECT RangeAddress, PasswordAddress, CalibrationStatusAddress FROM Smp200_CALB_Parameters",
            [&](const QStringList& c) {
                // This runs after the parameter query, so an address that a parameter already
                // filled keeps its default; only addresses where Register gives nothing get 0.
                for (const QString& a : c)
                    if (!device.Register(uint16_t(a.toInt()))) device.SetRegister(uint16_t(a.toInt()), 0);
            });
    EachRow(file, "SELECT Address FROM Smp200_OPD_BaseParameter", [&](const QStringList& c) {
        if (!device.Register(uint16_t(c[0].toInt()))) device.SetRegister(uint16_t(c[0].toInt()), 0);
    });
}

std::vector<QByteArray> SendFrames(const std::map<QString, int32_t>& values, const QString& language) {
    const QString file = BuiltFile(language);
    std::vector<QByteArray> frames;
    EachRow(file,
            "SELECT p.ParameterAddress FROM Smp200_OPT_OptionDetect o JOIN Smp200_PAR_BaseParameter p "
            "ON p.BaseParameterID = o.BaseParameterID ORDER BY o.rowid",
            [&](const QStringList& c) { frames.push_back(Request(1, 3, uint16_t(c[0].toInt()), 1)); });
    QByteArray protocol;
    EachRow(file,
            "SELECT BaseParameterID, ParameterAddress, Word, DefaultValue FROM Smp200_PAR_BaseParameter "
            "WHERE CommsCategory IN ('-1', 'TRUE', 'True', 'true') AND NOT ReadOnly IN ('-1', 'TRUE', "
            "'True', 'true') ORDER BY rowid",
            [&](const QStringList& c) {
                const auto found = values.find(c[0]);
                // values is keyed by BaseParameterID; a parameter missing from it is written with
                // its DefaultValue.
                const int32_t value = found != values.end() ? found->second : c[3].toInt();
                const auto address = uint16_t(c[1].toInt());
                // A register gets function 6 with the value cut to 16 bits. A bit gets function 5
                // with FF00 only when the value is exactly 1, and any other value writes 0.
                const QByteArray frame = IsTrue(c[2]) ? Request(1, 6, address, uint16_t(value))
                                                      : Request(1, 5, address, value == 1 ? 0xFF00 : 0);
                // The write to register 132 is held back and appended after all the others, so
                // writes to 120, 132 and 140 go out as 120, 140, 132.
                if (address == 132 && IsTrue(c[2]))
                    protocol = frame;
                else
                    frames.push_back(frame);
            });
    if (!protocol.isEmpty()) frames.push_back(protocol);
    return frames;
}

} // namespace SampleDriver
