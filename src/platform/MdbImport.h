#pragma once
// Import of an Access database (.mdb or .accdb) into an SQLite file, done by Db::Connection when
// only the Access file exists, and again when the Access file has changed since (its size and
// modification time are recorded in the SQLite file). mdb-schema gives the tables and their
// columns; parvane-mdb-export, a program of our own on the mdbtools library (tools/mdb-export),
// gives the rows with each field's Null flag. Both run as child processes with an argument list
// and no shell, each under a time limit, an output size limit and a memory limit (set in the
// child before the program starts); a child that cannot start, is killed, crashes, runs out of
// time or memory, exits non-zero or reports anything on its error output fails the import. The
// SQLite file is built under a temporary name beside the target, given the permissions a new
// file gets under the user's umask, and renamed into place only when complete; on any failure
// nothing is left behind and an earlier import stays as it was.
//
// Kept: table names, column names and their order, row order, values (yes/no as -1 / 0, dates as
// "yyyy-MM-dd HH:mm:ss" texts, binary data as blobs), and Null apart from an empty text.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace MdbImport {

// The export program: beside the running program, else where the build put it, else on the
// search path.
QString ExportProgramPath();

struct Limits {
    int timeoutMs = 120000;                  // per program run
    qint64 maxOutputBytes = qint64(1) << 30; // standard output per program run
    qint64 maxMemoryBytes = qint64(1) << 30; // address space of each program run
    QString schemaProgram = QStringLiteral("mdb-schema");
    QString exportProgram = ExportProgramPath();
};

// The table an import adds to record the Access file it was made from (its size and
// modification time); Db::Connection hides it from the table list.
inline const QString SourceTable = QStringLiteral("_Parvane_AccessSource");

// Imports `source` into the SQLite file `target`. An existing target is replaced only when
// `replace` is set (then in one rename, so that it never stands half-written); otherwise it
// fails the import. An import that finds no table, or lacks one of `requiredTables` (compared
// without regard to letter case), fails. Raises AppError (Err::DatabaseError) whose
// description names the source file.
void ImportAccessFile(const QString& source, const QString& target, const Limits& limits = {},
                      const QStringList& requiredTables = {}, bool replace = false);

// What identifies the state of an Access file: its size and modification time (milliseconds
// since the epoch). An import records it in SourceTable; a file whose stamp differs from the
// one recorded is imported again.
struct SourceStamp {
    qint64 size = -1;
    qint64 modifiedMs = 0;
    bool operator==(const SourceStamp&) const = default;
};
SourceStamp StampOf(const QString& source);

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

// Reads the output of parvane-mdb-export (see tools/mdb-export) from chunks of any size and
// hands over each complete row: one field per column, empty for Null.
using Field = std::optional<QByteArray>;
class RowReader {
public:
    using RowHandler = std::function<void(const std::vector<Field>&)>;
    explicit RowReader(RowHandler onRow) : m_onRow(std::move(onRow)) {}
    // Returns false at the first byte that does not follow the format (the reader then stops).
    bool Feed(const char* data, qsizetype size);
    bool Feed(const QByteArray& chunk) { return Feed(chunk.constData(), chunk.size()); }
    // Ends the input; false when it ended inside a row or after a format error.
    bool Finish() const;

private:
    RowHandler m_onRow;
    std::vector<Field> m_row;
    QByteArray m_value;
    qint64 m_length = 0; // bytes of the value still to come, or digits read so far
    enum class State { FieldStart, Length, Value, Broken } m_state = State::FieldStart;
    bool m_anyDigit = false;
};

} // namespace MdbImport
