#pragma once
// Import of an Access database (.mdb or .accdb) into an SQLite file, done once by Db::Connection
// when only the Access file exists. The mdbtools programs read the Access file: mdb-schema gives
// the tables and their columns, mdb-export the rows, mdb-prop the column properties. They run as
// child processes with an argument list and no shell, each under a time limit and an output size
// limit. The SQLite file is built under a temporary name beside the target and renamed into
// place only when complete; on any failure nothing is left behind.
//
// Kept: table names, column names and their order, row order, values (yes/no as -1 / 0, dates as
// "yyyy-MM-dd HH:mm:ss" texts, binary data as blobs) and Null. The mdbtools programs print an
// empty text exactly as they print Null, so for text and memo columns the column's properties
// decide: a column that allows no empty text holds Null there, any other column an empty text.
// (The program's loaders need a value in every column they read, and driver databases fill text
// columns they leave blank with empty texts.)

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace MdbImport {

struct Limits {
    int timeoutMs = 120000;                  // per program run
    qint64 maxOutputBytes = qint64(1) << 30; // standard output per program run
    QString schemaProgram = QStringLiteral("mdb-schema");
    QString exportProgram = QStringLiteral("mdb-export");
    QString propProgram = QStringLiteral("mdb-prop");
};

// Imports `source` into the SQLite file `target` (which must not exist). Raises AppError
// (Err::DatabaseError) whose description names the source file when the file cannot be read.
void ImportAccessFile(const QString& source, const QString& target, const Limits& limits = {});

// ---- The pieces, open for tests --------------------------------------------------------------

struct Column {
    QString name;
    QString accessType; // as mdb-schema writes it, without size: "Text", "Long Integer", ...
};
struct Table {
    QString name;
    std::vector<Column> columns;
};

// The tables in the output of "mdb-schema <file> access".
std::vector<Table> ParseSchema(const QString& schemaText);

// For each column name of the output of "mdb-prop <file> <table>": whether the column allows an
// empty text (AllowZeroLength) and whether it must hold a value (Required). Missing properties are
// left out.
struct ColumnProperties {
    QString name;
    int allowZeroLength = -1; // 1 yes, 0 no, -1 not given
    int required = -1;
};
std::vector<ColumnProperties> ParseProperties(const QString& propText);

// One field of a CSV row: its text and whether it was quoted. An unquoted empty field is how
// mdb-export prints Null (and an empty text).
struct CsvField {
    QByteArray text;
    bool quoted = false;
};

// Reads mdb-export's CSV (delimiter ',', quote '"' doubled inside quotes, rows ending "\n") from
// chunks of any size and hands over each complete row.
class CsvReader {
public:
    using RowHandler = std::function<void(const std::vector<CsvField>&)>;
    explicit CsvReader(RowHandler onRow) : m_onRow(std::move(onRow)) {}
    void Feed(const char* data, qsizetype size);
    void Feed(const QByteArray& chunk) { Feed(chunk.constData(), chunk.size()); }
    // Ends the input; returns false when it ended inside a quoted field.
    bool Finish();

private:
    // Ends the field at a comma and the row too at a line end; false for any other character.
    bool Separates(char c);
    void EndField();
    void EndRow();
    RowHandler m_onRow;
    std::vector<CsvField> m_row;
    CsvField m_field;
    enum class State { FieldStart, Unquoted, Quoted, QuoteInQuoted } m_state = State::FieldStart;
    bool m_rowStarted = false;
};

} // namespace MdbImport
