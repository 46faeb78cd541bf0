/*
 * Builds a SQLite driver database from the fixture schema, with its quoted "Dev100_" table
 * prefixes renamed to "Big100_", and fills each table with generated rows sized by
 * LargeDriverSize. The schema and every insert run in one transaction in a side file, which is
 * renamed over the target only after the commit. Fill counts the rows of the fifteen tables
 * LoaderTableSuffixes lists, and benchmarks compare that count with what they read back.
 * SharedLargeDriver builds one such driver per run.
 */
#include "LargeDriver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace {

using Cell = std::variant<long long, double, std::string>;
using Row = std::vector<Cell>;

// kDevice replaces the schema's prefix in every table name and names the database file; kDriver
// names the driver folder.
const char* const kDevice = "Big100";
const char* const kDriver = "Big100_r01";

// Every error is thrown as std::runtime_error with the SQLite message appended; a null handle gets
// "out of memory" instead.
[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
    throw std::runtime_error("large driver: " + what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

// Appends rows to one table through a prepared INSERT.
class Inserter {
public:
    // Builds one placeholder per column, e.g. 3 columns give INSERT INTO "T" VALUES (?,?,?); a
    // prepare failure throws with that SQL.
    Inserter(sqlite3* db, const std::string& table, int columns) : m_db(db), m_table(table) {
        std::string sql = "INSERT INTO \"" + table + "\" VALUES (";
        for (int i = 0; i < columns; ++i) sql += i ? ",?" : "?";
        sql += ")";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &m_stmt, nullptr) != SQLITE_OK) Fail(db, sql);
    }
    // Copying is deleted so the one prepared statement is finalized exactly once.
    ~Inserter() { sqlite3_finalize(m_stmt); }
    Inserter(const Inserter&) = delete;
    Inserter& operator=(const Inserter&) = delete;

    // Binds each cell by the type it holds; SQLite numbers parameters from 1, hence i + 1.
    void Add(const Row& row) {
        for (size_t i = 0; i < row.size(); ++i) {
            const int at = int(i) + 1;
            if (const auto* n = std::get_if<long long>(&row[i]))
                sqlite3_bind_int64(m_stmt, at, *n);
            else if (const auto* d = std::get_if<double>(&row[i]))
                sqlite3_bind_double(m_stmt, at, *d);
            else {
                const std::string& s = std::get<std::string>(row[i]);
                // SQLITE_TRANSIENT makes SQLite copy the text, and passing the size avoids a scan
                // for the terminator.
                sqlite3_bind_text(m_stmt, at, s.c_str(), int(s.size()), SQLITE_TRANSIENT);
            }
        }
        // An INSERT must finish with SQLITE_DONE; the reset lets the same statement run for the
        // next row.
        if (sqlite3_step(m_stmt) != SQLITE_DONE) Fail(m_db, "insert into " + m_table);
        sqlite3_reset(m_stmt);
        // Only rows that went in are counted, since a failed step throws first.
        ++m_rows;
    }
    int Rows() const { return m_rows; }

private:
    sqlite3* m_db;
    std::string m_table;
    sqlite3_stmt* m_stmt = nullptr;
    int m_rows = 0;
};

// "P" and the number padded to four digits: 7 gives P0007; larger numbers still fit the buffer.
std::string Par(int i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "P%04d", i);
    return buf;
}

// Padded to two digits: 7 gives Cat07.
std::string Cat(int i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "Cat%02d", i);
    return buf;
}

std::string S(long long n) {
    return std::to_string(n);
}

// Throws when the fixture is missing, because no table could be made without it.
std::string ReadSchema() {
    QFile f(QStringLiteral(PARVANE_TEST_DIR "/fixtures/driver/Dev100_schema.sql"));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("large driver: schema not found: " + f.fileName().toStdString());
    QString sql = QString::fromUtf8(f.readAll());
    // Only names written as "Dev100_ inside double quotes are renamed, e.g. "Dev100_GEN_General"
    // becomes "Big100_GEN_General".
    sql.replace(QStringLiteral("\"Dev100_"),
                QStringLiteral("\"") + QString::fromLatin1(kDevice) + QLatin1Char('_'));
    return sql.toStdString();
}

// Every value below is one the loader's conversions accept: no Null, flag words it knows,
// numbers within their columns' ranges, bit-wise rows numbered 1, 2, 3, ...
int Fill(sqlite3* db, const LargeDriverSize& n) {
    const std::string dev = std::string(kDevice) + "_";
    const char* const words[] = {"TRUE", "FALSE", "Wahr", "falsch", "-1", "0", "vrai", "FAUX"};
    const char* const ops[] = {"=", "<", ">", "!=", "NULL"};
    int loaderRows = 0;
    // Wraps indexes of 1 and up onto existing parameters: with 2000 parameters, P(2000) is P2000
    // and P(2001) is P0001.
    const auto P = [&n](int i) { return Par((i - 1) % n.parameters + 1); };

    {
        Inserter t(db, dev + "PAR_ExpertCategory", 4);
        // The first quarter of the categories (at least one) get 0 and an empty fourth column;
        // each later one gets 1 and names Cat(i % top). With 40 categories top is 10, so Cat25
        // names Cat05.
        const int top = std::max(1, n.categories / 4);
        for (int i = 0; i < n.categories; ++i)
            t.Add({Cat(i), "Category " + S(i), (long long)(i < top ? 0 : 1), i < top ? "" : Cat(i % top)});
        loaderRows += t.Rows();
    }
    {
        Inserter t(db, dev + "DAT_BaseParameter", 6);
        for (int k = 0; k < n.optionRows; ++k) {
            // The rows cycle over the parameters: 6000 rows over 2000 parameters give each
            // parameter three rows, numbered 0, 1, 2 by k / parameters.
            const int p = k % n.parameters + 1;
            const bool first = k < n.parameters;
            // Only the first round points at equations and bit-wise words. Equation p + 1 matches
            // the ids DAT_ValueEquations gives (2 to 101 for 100 equations); every other row
            // points at 1.
            const long long equation = first && p <= n.equations ? p + 1 : 1;
            const long long word = first && p >= 2 && p <= n.bitWiseWords ? p : 1;
            t.Add({Par(p), (long long)(k / n.parameters), equation, word, "Option " + S(k / n.parameters),
                   (long long)(k % 2 ? -1 : 0)});
        }
        loaderRows += t.Rows();
    }
    {
        Inserter t(db, dev + "DAT_BitWise", 36);
        for (int i = 1; i <= n.bitWiseWords; ++i) {
            // Four leading cells and 16 pairs of flag word and parameter make the 36 columns. Word
            // 1 names P0016 to P0031.
            Row r{(long long)i, 16LL, 1LL, (long long)(i % 17)};
            for (int b = 0; b < 16; ++b) {
                r.emplace_back(words[(i + b) % 8]);
                r.emplace_back(P(i * 16 + b));
            }
            t.Add(r);
        }
        loaderRows += t.Rows();
    }
    {
        Inserter t(db, dev + "DAT_LinkedRelations", 8);
        for (int i = 1; i <= n.linkedRelations; ++i)
            t.Add({(long long)i, P(i), ops[i % 5], (long long)(i % 4), P(i + 1), ops[(i + 2) % 5],
                   (long long)(i % 3), i % 2 ? "PARAMETER" : "DATA"});
        loaderRows += t.Rows();
    }
    {
        Inserter t(db, dev + "DAT_Protocols", 3);
        const char* const rates[] = {"1200", "2400", "4800", "9600", "19200", "38400"};
        for (int i = 0; i < 6; ++i) t.Add({(long long)(i + 1), "Bit_Rate", rates[i]});
        loaderRows += t.Rows();
    }
    {
        Inserter t(db, dev + "DAT_ValueEquations", 13);
        // Ids start at 2 (i + 1), the range the option rows and the EQU references of the knock-on
        // rules point into.
        for (int i = 1; i <= n.equations; ++i)
            t.Add({(long long)(i + 1), 3LL, P(i), "*", "10", "+", P(i + 1), "", "", "", "", "", ""});
        loaderRows += t.Rows();
    }
    {
        Inserter t(db, dev + "GEN_General", 3);
        t.Add({1LL, "WARNING", "Check the cable before you go on."});
        t.Add({2LL, "Version", "9.99"});
        loaderRows += t.Rows();
    }
    {
        Inserter t(db, dev + "KNK_ACTION", 2);
        const char* const actions[] = {"NULL", "READONLY", "DEFAULT"};
        for (int i = 0; i < 3; ++i) t.Add({(long long)(i + 1), actions[i]});
        loaderRows += t.Rows();
    }
    {
        Inserter t(db, dev + "KNK_BaseParameter", 12);
        for (int i = 1; i <= n.knockOnRules; ++i)
            t.Add({(long long)i, P(i), "=", (long long)(i % 3), P(i + 7), "NULL", 0LL, "1000", "0",
                   i % 4 ? "5" : "EQU" + S(i % n.equations + 2), i % 2 ? "DEFAULT" : "READONLY",
                   (long long)(100 + i)});
        loaderRows += t.Rows();
    }
    {
        Inserter t(db, dev + "KNK_KnockIF", 35);
        for (int i = 1; i <= n.knockOnRules; ++i) {
            // Two leading cells, five conditions of five cells, four joining words and a four-cell
            // tail make the 35 columns. Only the first two conditions are real; the other three
            // are "NULL" placeholders.
            Row r{(long long)(100 + i), 2LL};
            for (int c = 1; c <= 5; ++c) {
                if (c == 1)
                    r.insert(r.end(), {"PAR_BaseParameter", P(i), "Value", "=", "1"});
                else if (c == 2)
                    r.insert(r.end(), {"DAT_BaseParameter", P(i + 1), "Value", ">", "0"});
                else
                    r.insert(r.end(), {"NULL", "", "", "", "0"});
                // The first join is "or" and the rest are "and".
                if (c < 5) r.emplace_back(c == 1 ? "or" : "and");
            }
            r.insert(r.end(), {"PAR_BaseParameter", P(i + 3), "MaxValue", "900"});
            t.Add(r);
        }
        loaderRows += t.Rows();
    }
    {
        Inserter t(db, dev + "PAR_BaseParameter", 20);
        for (int i = 1; i <= n.parameters; ++i)
            t.Add({Par(i),
                   (long long)i,
                   "Parameter " + S(i),
                   words[i % 2],
                   i % 10 ? "FALSE" : "TRUE",
                   (long long)(i % 100),
                   S(i % 100),
                   words[(i + 4) % 8],
                   i % 3 ? "" : "°C",
                   (long long)(i % 5 ? 0 : -1),
                   "A" + S(i),
                   Cat(i % std::max(1, n.categories)),
                   i % 2 ? "Configuration" : "Setup Operator",
                   "-1",
                   (long long)(i % 7 ? 0 : -1),
                   1000LL,
                   -100LL,
                   "help_" + S(i),
                   "Hint for parameter " + S(i),
                   i <= n.optionRows ? "COMBO" : "TEXT"});
        loaderRows += t.Rows();
    }
    {
        Inserter t(db, dev + "PRO_Protocols", 8);
        // A single protocol row.
        t.Add({1LL, "MODBUS", 19200LL, 8LL, "None", 1LL, -1LL, "0"});
        loaderRows += t.Rows();
    }
    {
        Inserter menu(db, dev + "WIZ_Menu", 3);
        // Both statements are prepared on one connection, so menu and screen rows go in together.
        Inserter screens(db, dev + "WIZ_Screens", 28);
        const char* const item[] = {"One", "Two", "Three", "Four", "Five", "Six", "Seven"};
        for (int w = 1; w <= n.wizards; ++w) {
            const std::string id = "WIZ" + S(w);
            menu.Add({id, "Wizard " + S(w), (long long)n.screensPerWizard});
            for (int s = 1; s <= n.screensPerWizard; ++s) {
                // Only screens between the first and the last name parameters and carry 7; the
                // first and the last carry 0 and empty items.
                const bool middle = s > 1 && s < n.screensPerWizard;
                Row r{id,
                      S(s),
                      (long long)(middle ? 7 : 0),
                      "Wizard " + S(w),
                      "Screen " + S(s),
                      "What screen " + S(s) + " sets.",
                      ""};
                for (int k = 0; k < 7; ++k) {
                    // Wizard 1, screen 2 names P0014 to P0020. With 20 wizards of 10 screens, the
                    // largest index is 1406, inside the 2000 parameters.
                    const int p = ((w - 1) * n.screensPerWizard + s) * 7 + k;
                    r.insert(r.end(), {middle ? P(p) : "", std::string("Item ") + item[k], "Hint " + S(p)});
                }
                screens.Add(r);
            }
        }
        loaderRows += menu.Rows() + screens.Rows();
    }
    {
        Inserter t(db, dev + "OPT_OptionDetect", 2);
        for (int i = 1; i <= n.optionDetectRows; ++i) t.Add({P(i), (long long)i});
        loaderRows += t.Rows();
    }
    {
        // CALB and OPD rows are written but left out of the count, since neither table is among
        // the fifteen the loader reads.
        Inserter t(db, dev + "CALB_Parameters", 10);
        for (int i = 1; i <= 5; ++i)
            t.Add({"CAL" + S(i), 300LL, (long long)i, 5LL, "A5A5", 301LL, 302LL, "1", "2", "3"});
    }
    {
        Inserter t(db, dev + "OPD_BaseParameter", 3);
        for (int i = 1; i <= 5; ++i) t.Add({"OPD_" + S(i), "Display Line " + S(i), (long long)(500 + i)});
    }
    return loaderRows;
}

} // namespace

LargeDriver BuildLargeDriver(const QString& appFolder, const LargeDriverSize& size) {
    LargeDriver d;
    d.appFolder = appFolder;
    d.driverName = QString::fromLatin1(kDriver);
    d.deviceName = QString::fromLatin1(kDevice);
    // The driver folder sits under the English language folder, named after the driver between
    // "__" and "_Database".
    const QString folder = appFolder + QStringLiteral("/Device_Database/English/__") + d.driverName +
                           QStringLiteral("_Database");
    QDir().mkpath(folder);
    d.sqliteFile = folder + QLatin1Char('/') + d.deviceName + QStringLiteral("_Driver.sqlite");
    // mdbPath is only a name in the same folder; this code writes just the .sqlite file.
    d.mdbPath = folder + QLatin1Char('/') + d.deviceName + QStringLiteral("_Driver.mdb");

    const QString temp = d.sqliteFile + QStringLiteral(".building");
    // A side file left by an earlier failed run is removed, so the schema's tables are made in an
    // empty database.
    QFile::remove(temp);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(temp).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 may return a handle even when it fails, so it is closed before throwing.
        sqlite3_close(db);
        throw std::runtime_error("large driver: cannot make " + temp.toStdString());
    }
    try {
        // BEGIN goes in front of the schema, so the schema and every insert commit together at the
        // COMMIT below.
        const std::string schema = "BEGIN;" + ReadSchema();
        if (sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) Fail(db, "schema");
        d.totalRows = Fill(db, size);
        if (sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) != SQLITE_OK) Fail(db, "commit");
    } catch (...) {
        sqlite3_close(db);
        QFile::remove(temp);
        throw;
    }
    sqlite3_close(db);
    // QFile::rename will not overwrite an existing file, so the earlier driver is removed first.
    QFile::remove(d.sqliteFile);
    if (!QFile::rename(temp, d.sqliteFile))
        throw std::runtime_error("large driver: cannot make " + d.sqliteFile.toStdString());
    return d;
}

const LargeDriver& SharedLargeDriver() {
    // dir is made before driver and destroyed after it, and its folder and the driver go away at
    // exit. If the first build throws, the next call builds again.
    static QTemporaryDir dir;
    static const LargeDriver driver = BuildLargeDriver(dir.path());
    return driver;
}

const QStringList& LoaderTableSuffixes() {
    // OPT_OptionDetect is listed; CALB_Parameters and OPD_BaseParameter are not, matching the rows
    // Fill counts.
    static const QStringList suffixes = {
        QStringLiteral("_PAR_ExpertCategory"), QStringLiteral("_DAT_BaseParameter"),
        QStringLiteral("_DAT_BitWise"),        QStringLiteral("_DAT_LinkedRelations"),
        QStringLiteral("_DAT_Protocols"),      QStringLiteral("_DAT_ValueEquations"),
        QStringLiteral("_GEN_General"),        QStringLiteral("_KNK_ACTION"),
        QStringLiteral("_KNK_BaseParameter"),  QStringLiteral("_KNK_KnockIF"),
        QStringLiteral("_PAR_BaseParameter"),  QStringLiteral("_PRO_Protocols"),
        QStringLiteral("_WIZ_Menu"),           QStringLiteral("_WIZ_Screens"),
        QStringLiteral("_OPT_OptionDetect")};
    return suffixes;
}
