#pragma once
// The driver and settings databases: SQLite files reached through QtSql, used the way the
// program's loaders and writers use them (a connection per operation, record sets opened on a
// table by name, rows walked in stored order, fields read by position).
//
// A database is named by its documented Access path ("...\Dev100_Driver.mdb"): the file that is
// read and written is the SQLite file of the same folder and stem with the ending ".sqlite".
// Where only the Access file (.mdb or .accdb) exists, it is imported once into that SQLite file
// (MdbImport.h); afterwards the SQLite file is the one in use. A SQLite file whose name is a
// symbolic link is refused, so that a link planted there never makes a write land elsewhere.
//
// Field values are QVariants: Null is an invalid QVariant (!isValid()), an empty text a valid
// QVariant holding an empty QString. Whole numbers come as qlonglong, other numbers as double,
// texts as QString, binary data as QByteArray, and the values of yes/no columns (declared
// BOOLEAN) as bool. When written, an invalid QVariant stores Null, a bool stores -1 or 0 and a
// text stores a text, never Null.
//
// Connections are QtSql connections (QSQLITE driver, a unique name each, removed when closed);
// record sets step through rows with QtSql's own SQLite handle of the connection, which keeps a
// walk over a table close to the cost of a plain read. Writes go through QtSql with bound values.
//
// Every failure raises AppError number Err::DatabaseError with the source Db::ErrorSource and a
// description that names the file, table or column. Connections, record sets and commands close
// themselves when they go out of scope, also when a failure unwinds the stack.

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

class QSqlDatabase;
class QSqlQuery;
struct sqlite3_stmt;

namespace Db {

// The source text of the errors this layer raises.
extern const QString ErrorSource;

// The SQLite file a documented database path names: an ending ".mdb" or ".accdb" becomes
// ".sqlite"; any other path is taken as it is. Backslashes become '/'.
QString SqlitePathFor(const QString& documentedPath);

// The path in a connection text ("Provider=...;Data Source=<path>;Persist Security Info=False"),
// or the text itself when it is no connection text. A connection text is a list of "key=value"
// entries whose first key is a plain word ("Provider", "Data Source"): a path, even one with a
// folder named "Data Source=...", is taken as it is.
QString DataSourceOf(const QString& connectionText);

// Where the layer reports what a user may want to know (an Access file imported again); the
// previous receiver is returned. No receiver: nothing is reported.
using NoticeSink = std::function<void(const QString&)>;
NoticeSink SetNoticeSink(NoticeSink sink);

// An identifier quoted for SQL: "name", inner quotes doubled.
QString QuoteIdentifier(const QString& name);

// The number of connections of this layer open now, in the whole program.
int OpenConnectionCount();

namespace detail {
struct ConnectionState;
}

// One open database file.
class Connection {
public:
    Connection();
    // Opens at once (see Open).
    explicit Connection(const QString& pathOrConnectionText, const QStringList& requiredTables = {});
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the database that a documented path or a connection text names, importing the Access
    // file first where only that exists, or where it has changed since the SQLite file was
    // imported from it (the new import replaces the old one whole, edits made to the old one
    // included, and a notice says so). Letter case of the path is resolved as for every path of
    // the application folder. A missing file, a file that is no database and an Access file
    // that cannot be imported fail; nothing is created or changed then. An import must find
    // every table of requiredTables.
    void Open(const QString& pathOrConnectionText, const QStringList& requiredTables = {});

    // Makes a new, empty database at exactly this path (used by the import and by tools that
    // build databases). The file may exist only as an empty file.
    void Create(const QString& sqlitePath);

    // Closes the connection; record sets and commands on it can no longer be used. Closing a
    // closed connection does nothing.
    void Close();
    bool IsOpen() const;

    // The SQLite file in use.
    QString FilePath() const;

    // The tables, in the order they were made (without the import's own record).
    QStringList TableNames() const;

    // The stored name of the table that `name` names: the same name, or else the one that matches
    // it without regard to letter case (as table names of Access databases do). Fails when the
    // database has no such table.
    QString TableName(const QString& name) const;
    bool HasTable(const QString& name) const;

    // Runs one statement of the program's own, its '?' placeholders bound to the values in order,
    // and returns the number of rows it changed. Values from outside never go into the text.
    int Execute(const QString& sql, const QVariantList& values = {});

    // Groups the writes that follow into one transaction (see Transaction for a scope's writes).
    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();

private:
    friend class Recordset;
    friend class Command;
    void OpenFile(const QString& sqlitePath, bool create);
    void TransactionStep(bool (QSqlDatabase::*step)(), const char* failure);
    std::shared_ptr<detail::ConnectionState> m_state;
};

// The writes of a scope as one transaction: begun when it is made, kept by Commit(), undone when
// the scope ends without Commit() (a failure unwinding through it). A rollback that fails there
// goes to the rollback trap when one is given (it runs the rollback it is handed) and is dropped
// otherwise, so the failure that unwound stays the one reported.
class Transaction {
public:
    using RollbackTrap = std::function<void(const std::function<void()>& rollback)>;
    explicit Transaction(Connection& connection, RollbackTrap trap = {});
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void Commit();

private:
    Connection& m_connection;
    RollbackTrap m_trap;
    bool m_done = false;
};

// A prepared statement, run any number of times with new values. It must not be used after its
// connection has closed (it then fails).
class Command {
public:
    Command(Connection& connection, const QString& sql);
    ~Command();
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    // Runs the statement with the values bound in order; returns the number of rows changed.
    int Execute(const QVariantList& values = {});
    // The row id of the row the last INSERT made.
    qint64 LastInsertId() const;

private:
    friend struct detail::ConnectionState;
    void Release();
    std::shared_ptr<detail::ConnectionState> m_state;
    std::unique_ptr<QSqlQuery> m_query;
    QString m_sql;
};

// The rows of one table, in stored order (the order of their row ids: the order they were added
// in), with a current row. Walking forward with MoveNext reads each row as it comes; the first
// jump, step back or write reads the whole table into memory and goes on from there.
class Recordset {
public:
    Recordset();
    // Opens at once (see Open).
    Recordset(Connection& connection, const QString& table);
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // Opens the table of that name (checked against the tables that exist, letter case as
    // Connection::TableName) and stands on its first row. An open record set is closed first.
    void Open(Connection& connection, const QString& table);
    void Close();
    bool IsOpen() const;

    // The table's stored name.
    QString TableName() const;

    // Number of columns, and the name of column `index` (0-based).
    int FieldCount() const;
    QString FieldName(int index) const;

    // Rows.
    int RecordCount() const;
    // True when there is no current row: past the last row, or the table is empty.
    bool Eof() const;
    // The current row's 1-based position; 0 when there is no current row.
    int AbsolutePosition() const;
    // Makes row n (1-based) the current row; fails when there is no row n.
    void SetAbsolutePosition(int n);
    void MoveFirst();
    // Moves to the next row; fails when there is no current row.
    void MoveNext();

    // The value of column `index` (0-based) of the current row. Fails when there is no current
    // row or no such column.
    QVariant Value(int index) const;

    // The same value as stored, for readers that convert many fields themselves: a whole number,
    // or a text in UTF-8 that stays valid until the record set moves or closes. Any other value
    // (Null, a real or binary value, a value of a yes/no column) and any row of a record set
    // that has read its table into memory come as Other: read those through Value. Fails as
    // Value does.
    struct StoredValue {
        enum class Kind { Other, Integer, Text };
        Kind kind = Kind::Other;
        qint64 integer = 0;
        QByteArrayView text;
    };
    StoredValue Stored(int index) const;

    // Writes one column of the current row at once.
    void SetValue(int index, const QVariant& value);
    // Writes columns 0 .. values.size() - 1 of the current row in one statement.
    void Update(const QVariantList& values);
    // Adds a row at the end, columns 0 .. values.size() - 1 from the values and Null in the rest,
    // and makes it the current row.
    void AddNew(const QVariantList& values);
    // Deletes the current row; the row after it becomes the current row.
    void Delete();

private:
    friend struct detail::ConnectionState;
    void CheckOpen() const;
    void CheckRow() const;
    void CheckColumn(int index) const;
    QVariant Cell(size_t row, int column) const { return m_values[row * m_columns.size() + size_t(column)]; }
    void Step();
    void Materialize();
    void ReloadRow(size_t row);
    void ReleaseStatement();

    struct Column {
        QString name;
        bool yesNo = false;
    };
    std::shared_ptr<detail::ConnectionState> m_state;
    QString m_table;
    QString m_rowId; // the name under which the row id is selected
    std::vector<Column> m_columns;
    size_t m_pos = 0; // 0-based index of the current row
    bool m_open = false;
    // Rows are first read straight from the statement as the cursor moves forward; anything else
    // (a write, a jump, going back) first reads the whole table into the lists below.
    sqlite3_stmt* m_stmt = nullptr;
    bool m_live = false;
    bool m_liveAtEnd = false;
    std::vector<qint64> m_rowIds;
    std::vector<QVariant> m_values; // row by row
};

} // namespace Db
