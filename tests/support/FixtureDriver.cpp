/*
 * Builds the fixture driver's SQLite database from SQL script files and gives the path the loader
 * names for it. Build runs the schema and row scripts, then each patch and any extra SQL, each
 * through RunSqlScript into a ".building" file beside the target. Only when all of them apply is
 * that file renamed over the target. A script that is missing or does not apply throws
 * std::runtime_error.
 */
#include "support/FixtureDriver.h"

#include <QDir>
#include <QFile>
#include <sqlite3.h>
#include <stdexcept>

namespace FixtureDriver {

namespace {

QString ReadScript(const QString& name) {
    QFile f(ScriptDir() + QLatin1Char('/') + name + QStringLiteral(".sql"));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("fixture script not found: " + f.fileName().toStdString());
    return QString::fromUtf8(f.readAll());
}

// For appFolder "/a" and language "English" this gives
// "/a/Device_Database/English/__Dev100_r01_Database".
QString DriverFolder(const QString& appFolder, const QString& language) {
    return appFolder + QStringLiteral("/Device_Database/") + language + QStringLiteral("/__") + DriverName +
           QStringLiteral("_Database");
}

} // namespace

QString ScriptDir() {
    return QStringLiteral(PARVANE_TEST_DIR "/fixtures/driver");
}

void RunSqlScript(const QString& sqliteFile, const QString& sql, const QString& what) {
    sqlite3* db = nullptr;
    const QByteArray file = QFile::encodeName(sqliteFile);
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // A failed open can leave db null when SQLite had no memory for a handle; sqlite3_close
        // accepts null.
        const std::string why = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + sqliteFile.toStdString() + ": " + why);
    }
    // The newline and ";" before COMMIT end a last statement that lacks its semicolon or ends in a
    // "--" comment. Without them, COMMIT would be swallowed by that statement or that comment.
    const QByteArray text = ("BEGIN;\n" + sql + "\n;COMMIT;").toUtf8();
    char* err = nullptr;
    if (sqlite3_exec(db, text.constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const std::string why = err ? err : "unknown error";
        sqlite3_free(err);
        sqlite3_close(db);
        throw std::runtime_error(what.toStdString() + " does not apply: " + why);
    }
    sqlite3_close(db);
}

QString Build(const QString& appFolder, const QStringList& patches, const QString& extraSql,
              const QString& language) {
    const QString folder = DriverFolder(appFolder, language);
    QDir().mkpath(folder);
    const QString target = folder + QLatin1Char('/') + DeviceName + QStringLiteral("_Driver.sqlite");
    // A failed build deletes only this file, so an earlier database at target stays whole.
    const QString temp = target + QStringLiteral(".building");
    QFile::remove(temp);
    try {
        RunSqlScript(temp,
                     ReadScript(QStringLiteral("Dev100_schema")) + ReadScript(QStringLiteral("Dev100_rows")),
                     QStringLiteral("the base script"));
        for (const QString& p : patches) RunSqlScript(temp, ReadScript(p), p);
        if (!extraSql.isEmpty()) RunSqlScript(temp, extraSql, QStringLiteral("the extra SQL"));
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
    // QFile::rename does not overwrite, so the old database goes first.
    QFile::remove(target);
    if (!QFile::rename(temp, target)) throw std::runtime_error("cannot make " + target.toStdString());
    return target;
}

QString MdbPath(const QString& appFolder, const QString& language) {
    QString p =
        DriverFolder(appFolder, language) + QLatin1Char('/') + DeviceName + QStringLiteral("_Driver.mdb");
    // The loader names the path with backslashes, so every "/" is turned into one.
    return p.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

} // namespace FixtureDriver
