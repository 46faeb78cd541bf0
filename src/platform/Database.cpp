/*
 * Wraps SQLite files, opened through QtSql, in connections, commands, transactions and record
 * sets. A Connection resolves a path or connection text, imports a sibling Access file into a
 * .sqlite file when that is missing or the Access file has changed, and holds a shared
 * ConnectionState that each Command and Recordset opened on it refers to. Closing the state
 * releases their prepared queries and statements. Commands run through QSqlQuery, while record
 * sets read rows with the raw sqlite3 handle taken from the driver. A record set starts as a live
 * forward statement and is turned into an in-memory snapshot of row ids and values the first time
 * it must seek or write. Failures throw AppError with Err::DatabaseError.
 */
#include "platform/Database.h"

#include "core/modErrorHandling.h"
#include "platform/AppFolder.h"
#include "platform/MdbImport.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <atomic>
#include <optional>
#include <set>
#include <sqlite3.h>

namespace Db {

const QString ErrorSource = QStringLiteral("Parvane database");

namespace {

// Counts open connections across all Connection objects for OpenConnectionCount: raised when a
// file opens, lowered in ConnectionState::Close.
std::atomic<int> g_openConnections{0};
// Only grows, so each QSqlDatabase connection name in the run is distinct even after earlier ones
// were removed.
std::atomic<quint64> g_connectionSerial{0};

[[noreturn]] void Fail(const QString& description) {
    throw AppError(Err::DatabaseError, ErrorSource, description);
}

// Prefers the driver's own message and falls back to Qt's text when the driver gave none.
QString SqlErrorText(const QSqlError& e) {
    QString t = e.databaseText();
    if (t.isEmpty()) t = e.text();
    return t.trimmed();
}

// The value as it is bound: Null for an invalid QVariant, -1/0 for a bool, a text that is never
// Null for a text (QtSql binds a null QString as Null).
QVariant ToBound(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return QVariant();
    switch (v.typeId()) {
    case QMetaType::Bool:
        // ColumnValue reads any nonzero integer in a yes/no column back as true, so -1 and 0
        // round-trip.
        return QVariant(qlonglong(v.toBool() ? -1 : 0));
    case QMetaType::QString: {
        const QString s = v.toString();
        return s.isNull() ? QVariant(QString::fromLatin1("")) : v;
    }
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return b.isNull() ? QVariant(QByteArray("")) : v;
    }
    case QMetaType::QChar:
        // A QChar is bound as a one-character text.
        return QVariant(QString(v.toChar()));
    default:
        return v;
    }
}

struct StatementResult {
    int changed = 0;
    qint64 insertId = 0;
};

// Runs one statement with bound values; `what` says what failed.
StatementResult RunStatement(const QSqlDatabase& db, const QString& file, const QString& sql,
                             const QVariantList& values, const QString& what) {
    QSqlQuery q(db);
    // A prepare failure and an exec failure both reach the same Fail, with the query's last error.
    if (q.prepare(sql)) {
        for (int i = 0; i < values.size(); ++i) q.bindValue(i, ToBound(values[i]));
        if (q.exec()) return {q.numRowsAffected(), q.lastInsertId().toLongLong()};
    }
    Fail(QStringLiteral("%1 in '%2': %3").arg(what, file, SqlErrorText(q.lastError())));
}

// Trimmed and compared case-insensitively: " YesNo " and "bit" count, "INTEGER" does not.
bool IsYesNoType(const QString& declared) {
    const QString t = declared.trimmed().toUpper();
    return t == QLatin1String("BOOLEAN") || t == QLatin1String("BOOL") || t == QLatin1String("BIT") ||
           t == QLatin1String("YESNO");
}

// Only the suffix decides: "Data.MDB" counts whether or not the file exists.
bool IsAccessFile(const QString& path) {
    const QString s = QFileInfo(path).suffix().toLower();
    return s == QLatin1String("mdb") || s == QLatin1String("accdb");
}

// Replaces the last suffix: "db/x.mdb" with "sqlite" gives "db/x.sqlite"; a bare "x.mdb" gives
// "x.sqlite" with no "./" added, while "./x.mdb" gives "./x.sqlite".
QString WithSuffix(const QString& path, const QString& suffix) {
    const QFileInfo fi(path);
    const QString dir = fi.path();
    return (dir == QLatin1String(".") && !path.startsWith(QLatin1String("./")) ? QString() : dir + '/') +
           fi.completeBaseName() + '.' + suffix;
}

} // namespace

namespace detail {

// Shared by the Connection and each Command and Recordset opened on it, so they can see when it
// closes.
struct ConnectionState {
    QString name; // the QSqlDatabase connection name, unique in the run
    QString file;
    bool open = false;
    sqlite3* handle = nullptr; // QtSql's own handle of the connection, for reading rows
    // Raw pointers the objects register themselves and remove in their destructors or Close; Close
    // releases each one before the QtSql connection goes.
    std::set<Command*> commands;
    std::set<Recordset*> recordsets;
    // The table names as last listed, and the schema version they were listed at (SQLite counts
    // every change of the schema, by any connection); -1 while none are held. A statement or
    // transaction step of this connection lets them go (a rolled-back change takes the version
    // back).
    QStringList tableNames;
    qint64 tableNamesVersion = -1;

    // false: the named connection is looked up without being reopened.
    QSqlDatabase Database() const { return QSqlDatabase::database(name, false); }

    void CheckOpen() const {
        if (!open) Fail(QStringLiteral("The database connection is closed."));
    }

    // The commands' queries and the record sets' statements go first, so none is left on the
    // connection when it closes and is removed.
    void Close() {
        if (!open) return;
        for (Command* c : commands) c->Release();
        commands.clear();
        for (Recordset* r : recordsets) r->ReleaseStatement();
        recordsets.clear();
        handle = nullptr;
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            if (db.isOpen()) db.close();
        }
        QSqlDatabase::removeDatabase(name);
        open = false;
        --g_openConnections;
    }

    ~ConnectionState() { Close(); }
};

} // namespace detail

// Access paths map to a .sqlite file beside them; anything else is taken as the SQLite path
// itself, e.g. "drivers/a.accdb" gives "drivers/a.sqlite".
QString SqlitePathFor(const QString& documentedPath) {
    const QString p = AppFolder::Slashes(documentedPath);
    return IsAccessFile(p) ? WithSuffix(p, QStringLiteral("sqlite")) : p;
}

// Examples: "Provider=X;Data Source=d/a.mdb" gives "d/a.mdb"; "d/a.mdb" is returned as it is; a
// connection text without a Data Source entry is returned whole.
QString DataSourceOf(const QString& connectionText) {
    // A connection text starts with a key that is a plain word; a path starts otherwise (or holds
    // a separator before its first '=').
    static const QRegularExpression firstKey(QStringLiteral(R"(^\s*[A-Za-z][A-Za-z ]*=)"));
    if (!firstKey.match(connectionText).hasMatch()) return connectionText;
    for (const QString& entry : connectionText.split(QLatin1Char(';'))) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        if (entry.left(eq).trimmed().compare(QLatin1String("Data Source"), Qt::CaseInsensitive) == 0)
            return entry.mid(eq + 1).trimmed();
    }
    return connectionText;
}

namespace {
// A function-local static, so the sink exists on first use whatever the order of static
// initialization.
NoticeSink& Notices() {
    static NoticeSink sink;
    return sink;
}
} // namespace

// Returns the previous sink so a caller can put it back.
NoticeSink SetNoticeSink(NoticeSink sink) {
    return std::exchange(Notices(), std::move(sink));
}

// Doubles inner quotes and wraps the name: a"b becomes "a""b".
QString QuoteIdentifier(const QString& name) {
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

int OpenConnectionCount() {
    return g_openConnections.load();
}

// ---------------------------------------------------------------------------------------------
// Connection

Connection::Connection() = default;

Connection::Connection(const QString& pathOrConnectionText, const QStringList& requiredTables) {
    Open(pathOrConnectionText, requiredTables);
}

Connection::~Connection() {
    Close();
}

void Connection::Open(const QString& pathOrConnectionText, const QStringList& requiredTables) {
    // Any earlier connection is closed first, so a failed Open leaves this object closed.
    Close();
    const QString documented = AppFolder::Resolve(DataSourceOf(pathOrConnectionText));
    QString sqlite = AppFolder::Resolve(SqlitePathFor(documented));
    // The Access file the SQLite file is (or will be) imported from, where there is one.
    QString source;
    // An existing Access file that was named is the source; otherwise an .mdb, then an .accdb,
    // beside the SQLite path is looked for.
    if (IsAccessFile(documented) && QFileInfo(documented).isFile()) {
        source = documented;
    } else {
        for (const char* suffix : {"mdb", "accdb"}) {
            const QString candidate = AppFolder::Resolve(WithSuffix(sqlite, QString::fromLatin1(suffix)));
            if (QFileInfo(candidate).isFile()) {
                source = candidate;
                break;
            }
        }
    }
    // No SQLite file yet: an Access source is required, and it is imported unless the SQLite file
    // beside the source already exists.
    if (!QFileInfo(sqlite).isFile()) {
        if (source.isEmpty()) Fail(QStringLiteral("Could not find file '%1'.").arg(documented));
        sqlite = SqlitePathFor(source);
        if (!QFileInfo(sqlite).isFile()) MdbImport::ImportAccessFile(source, sqlite, {}, requiredTables);
        OpenFile(sqlite, false);
        return;
    }
    OpenFile(sqlite, false);
    // A SQLite file with no Access source, or whose source maps to another SQLite file, is used as
    // it is.
    if (source.isEmpty() || SqlitePathFor(source) != sqlite) return;

    // Imported from an Access file that has changed since: import it again.
    std::optional<MdbImport::SourceStamp> recorded;
    {
        QSqlQuery q(m_state->Database());
        q.setForwardOnly(true);
        // The stamp table holds the Access file's size and modified time at import; a database
        // without that table or row is never imported again.
        if (q.exec(QStringLiteral("SELECT \"Size\", \"Modified\" FROM %1")
                       .arg(QuoteIdentifier(MdbImport::SourceTable))) &&
            q.next())
            recorded = MdbImport::SourceStamp{q.value(0).toLongLong(), q.value(1).toLongLong()};
    }
    if (!recorded || *recorded == MdbImport::StampOf(source)) return;
    // Closed before the import rewrites the file, then opened again on the new content.
    Close();
    MdbImport::ImportAccessFile(source, sqlite, {}, requiredTables, true);
    // The notice goes out only when a sink is set.
    if (const NoticeSink& notice = Notices())
        notice(QStringLiteral("The driver database '%1' was imported again from '%2', which has changed "
                              "since it was last imported.")
                   .arg(sqlite, source));
    OpenFile(sqlite, false);
}

void Connection::Create(const QString& sqlitePath) {
    Close();
    const QFileInfo fi(sqlitePath);
    // An empty existing file is accepted and becomes the database; a non-empty file or a directory
    // is refused, so Create never writes over data.
    if (fi.exists() && (!fi.isFile() || fi.size() != 0))
        Fail(QStringLiteral("Cannot make the database '%1': the file exists.").arg(sqlitePath));
    OpenFile(sqlitePath, true);
}

void Connection::OpenFile(const QString& sqlitePath, bool create) {
    // The databases are the program's own files: SQLite would write through a link planted at
    // the name into whatever file it names, so a link there is refused.
    if (QFileInfo(sqlitePath).isSymLink())
        Fail(QStringLiteral("Cannot open the database '%1': the name is a symbolic link, and the program "
                            "writes its databases only as files of their own.")
                 .arg(sqlitePath));
    // A fresh state for each open, so objects left on an earlier state see it closed rather than
    // sharing this one.
    auto state = std::make_shared<detail::ConnectionState>();
    state->name = QStringLiteral("parvane-db-%1").arg(++g_connectionSerial);
    state->file = sqlitePath;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), state->name);
        // A URI with mode=rw opens only a file that exists, so a wrong path never makes an empty
        // database.
        QUrl url = QUrl::fromLocalFile(QFileInfo(sqlitePath).absoluteFilePath());
        url.setQuery(create ? QStringLiteral("mode=rwc") : QStringLiteral("mode=rw"));
        db.setDatabaseName(url.toString(QUrl::FullyEncoded));
        // URI file names are enabled for the mode= query, and a locked database is waited on for
        // up to 5000 ms before SQLITE_BUSY.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            const QString why = SqlErrorText(db.lastError());
            // The handle copy is dropped before removeDatabase, as in ConnectionState::Close.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(state->name);
            Fail(QStringLiteral("Cannot open the database '%1': %2").arg(sqlitePath, why));
        }
    }
    // Marked open and counted before the read check, so the Close in the catch below balances the
    // count.
    state->open = true;
    ++g_openConnections;
    m_state = state;
    {
        // Takes QtSql's own sqlite3* out of the driver handle; it stays null if the driver hands
        // out anything else.
        const QVariant h = m_state->Database().driver()->handle();
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
            m_state->handle = *static_cast<sqlite3* const*>(h.constData());
    }
    // A file that is no database fails here, at its first read; so does a database that another
    // program holds locked past the busy time-out, which is told apart.
    try {
        QSqlQuery q(m_state->Database());
        if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
            const QSqlError error = q.lastError();
            // Extended result codes keep the primary code in the low byte, so every SQLITE_BUSY
            // variant counts as busy.
            if ((error.nativeErrorCode().toInt() & 0xff) == SQLITE_BUSY)
                Fail(QStringLiteral("The database '%1' is in use by another program: %2")
                         .arg(sqlitePath, SqlErrorText(error)));
            Fail(QStringLiteral("The file '%1' is not a database: %2").arg(sqlitePath, SqlErrorText(error)));
        }
    } catch (...) {
        Close();
        throw;
    }
}

void Connection::Close() {
    // Closes the shared state even while Commands or Recordsets still hold it; they then find it
    // closed.
    if (m_state) m_state->Close();
    m_state.reset();
}

bool Connection::IsOpen() const {
    return m_state && m_state->open;
}

QString Connection::FilePath() const {
    return m_state ? m_state->file : QString();
}

namespace {

// The database's schema version, -1 when it cannot be read.
qint64 SchemaVersion(sqlite3* db) {
    if (!db) return -1;
    sqlite3_stmt* st = nullptr;
    qint64 version = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA schema_version", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        version = sqlite3_column_int64(st, 0);
    // sqlite3_finalize accepts a null statement, so it runs on every path.
    sqlite3_finalize(st);
    return version;
}

} // namespace

QStringList Connection::TableNames() const {
    if (!m_state) Fail(QStringLiteral("The database connection is closed."));
    m_state->CheckOpen();
    // A record set opens by name: the list is made again only after the schema has changed.
    const qint64 version = SchemaVersion(m_state->handle);
    // -1 never matches, so without a readable version the list is made on every call.
    if (version >= 0 && version == m_state->tableNamesVersion) return m_state->tableNames;
    QStringList names;
    QSqlQuery q(m_state->Database());
    q.setForwardOnly(true);
    // The escaped LIKE leaves out SQLite's internal sqlite_ tables; rows come in sqlite_master
    // rowid order.
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                               "'sqlite\\_%' ESCAPE '\\' ORDER BY rowid")))
        Fail(QStringLiteral("Cannot list the tables of '%1': %2")
                 .arg(m_state->file, SqlErrorText(q.lastError())));
    while (q.next())
        if (q.value(0).toString() != MdbImport::SourceTable) names << q.value(0).toString();
    m_state->tableNames = names;
    m_state->tableNamesVersion = version;
    return names;
}

// An exact match wins over a case-insensitive one: with "Data" and "DATA" both present, "DATA"
// gives "DATA", and "data" gives whichever comes first in the list.
QString Connection::TableName(const QString& name) const {
    const QStringList names = TableNames();
    for (const QString& n : names)
        if (n == name) return n;
    for (const QString& n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0) return n;
    Fail(QStringLiteral("The table '%1' does not exist in '%2'.").arg(name, m_state->file));
}

bool Connection::HasTable(const QString& name) const {
    const QStringList names = TableNames();
    for (const QString& n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

int Connection::Execute(const QString& sql, const QVariantList& values) {
    // A one-off prepared Command, destroyed on return.
    Command c(*this, sql);
    return c.Execute(values);
}

// A member-function pointer keeps the three transaction calls on one path of checks and errors.
void Connection::TransactionStep(bool (QSqlDatabase::*step)(), const char* failure) {
    if (!m_state) Fail(QStringLiteral("The database connection is closed."));
    m_state->CheckOpen();
    m_state->tableNamesVersion = -1;
    QSqlDatabase db = m_state->Database();
    if (!(db.*step)())
        Fail(QStringLiteral("%1 '%2': %3")
                 .arg(QString::fromLatin1(failure), m_state->file, SqlErrorText(db.lastError())));
}

void Connection::BeginTrans() {
    TransactionStep(&QSqlDatabase::transaction, "Cannot begin a transaction on");
}

void Connection::CommitTrans() {
    TransactionStep(&QSqlDatabase::commit, "Cannot commit the changes to");
}

void Connection::RollbackTrans() {
    TransactionStep(&QSqlDatabase::rollback, "Cannot undo the changes to");
}

Transaction::Transaction(Connection& connection, RollbackTrap trap)
    : m_connection(connection), m_trap(std::move(trap)) {
    // The transaction begins here; a failing BeginTrans throws from the constructor, so no object
    // is left to roll back.
    m_connection.BeginTrans();
}

Transaction::~Transaction() {
    // Not committed: rolls back, through the trap when one is given so it can run or wrap the
    // rollback; any exception is swallowed because the destructor may run during unwinding.
    if (m_done) return;
    const auto rollback = [this] { m_connection.RollbackTrans(); };
    try {
        if (m_trap)
            m_trap(rollback);
        else
            rollback();
    } catch (...) {
    }
}

void Transaction::Commit() {
    m_connection.CommitTrans();
    // Set only after a successful commit, so a failed Commit still rolls back in the destructor.
    m_done = true;
}

// ---------------------------------------------------------------------------------------------
// Command

Command::Command(Connection& connection, const QString& sql) : m_state(connection.m_state), m_sql(sql) {
    // Prepared once here; Execute binds and runs the same query on every call.
    if (!m_state) Fail(QStringLiteral("The database connection is closed."));
    m_state->CheckOpen();
    m_query = std::make_unique<QSqlQuery>(m_state->Database());
    if (!m_query->prepare(sql)) {
        const QString why = SqlErrorText(m_query->lastError());
        m_query.reset();
        Fail(QStringLiteral("Cannot run \"%1\" on '%2': %3").arg(sql, m_state->file, why));
    }
    // Registered so the connection's Close can release the query.
    m_state->commands.insert(this);
}

Command::~Command() {
    // m_state keeps the state alive, so the erase is valid even after the connection closed.
    if (m_state) m_state->commands.erase(this);
}

void Command::Release() {
    m_query.reset();
}

int Command::Execute(const QVariantList& values) {
    m_state->CheckOpen();
    m_state->tableNamesVersion = -1;
    // A query released by the connection's Close leaves the command unusable.
    if (!m_query) Fail(QStringLiteral("The database connection is closed."));
    for (int i = 0; i < values.size(); ++i) m_query->bindValue(i, ToBound(values[i]));
    if (!m_query->exec())
        Fail(QStringLiteral("Cannot run \"%1\" on '%2': %3")
                 .arg(m_sql, m_state->file, SqlErrorText(m_query->lastError())));
    const int changed = m_query->numRowsAffected();
    // Ends the active statement so it does not stay open between executions.
    m_query->finish();
    // A driver count of -1 (nothing reported) becomes 0.
    return changed < 0 ? 0 : changed;
}

qint64 Command::LastInsertId() const {
    // The id comes from the kept query's last run; 0 once the query was released.
    return m_query ? m_query->lastInsertId().toLongLong() : 0;
}

// ---------------------------------------------------------------------------------------------
// Recordset

namespace {

// Column `col` of the statement's current row, in the forms the header promises.
QVariant ColumnValue(sqlite3_stmt* st, int col, bool yesNo) {
    switch (sqlite3_column_type(st, col)) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER: {
        const qlonglong n = sqlite3_column_int64(st, col);
        // In a yes/no column any nonzero number is true.
        return yesNo ? QVariant(n != 0) : QVariant(n);
    }
    case SQLITE_FLOAT: {
        const double d = sqlite3_column_double(st, col);
        return yesNo ? QVariant(d != 0.0) : QVariant(d);
    }
    case SQLITE_BLOB: {
        const char* data = static_cast<const char*>(sqlite3_column_blob(st, col));
        const int size = sqlite3_column_bytes(st, col);
        // An empty blob comes back as an empty, non-null QByteArray, matching what ToBound writes.
        return QVariant(size > 0 ? QByteArray(data, size) : QByteArray(""));
    }
    // Text (and any other type) decodes as UTF-8; an empty text is an empty, non-null QString.
    default: {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
        const int size = sqlite3_column_bytes(st, col);
        return QVariant(size > 0 ? QString::fromUtf8(text, size) : QString::fromLatin1(""));
    }
    }
}

sqlite3_stmt* Prepare(sqlite3* db, const QString& sql, const QString& file) {
    sqlite3_stmt* st = nullptr;
    const QByteArray text = sql.toUtf8();
    // The error message is read before the statement is finalized on failure.
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(st);
        Fail(QStringLiteral("Cannot run \"%1\" on '%2': %3").arg(sql, file, why));
    }
    return st;
}

} // namespace

Recordset::Recordset() = default;

Recordset::Recordset(Connection& connection, const QString& table) {
    Open(connection, table);
}

Recordset::~Recordset() {
    Close();
}

void Recordset::Open(Connection& connection, const QString& table) {
    Close();
    if (!connection.m_state) Fail(QStringLiteral("The database connection is closed."));
    connection.m_state->CheckOpen();
    // TableName finds the exact or case-insensitive name and fails for a table that does not
    // exist.
    const QString name = connection.TableName(table);
    sqlite3* db = connection.m_state->handle;
    const QString file = connection.m_state->file;

    // The columns, and the row id under a name that no column hides.
    std::vector<Column> columns;
    {
        // Prepared only for its column names and declared types; it is never stepped.
        sqlite3_stmt* st = Prepare(db, QStringLiteral("SELECT * FROM %1").arg(QuoteIdentifier(name)), file);
        const int n = sqlite3_column_count(st);
        for (int i = 0; i < n; ++i)
            columns.push_back({QString::fromUtf8(sqlite3_column_name(st, i)),
                               IsYesNoType(QString::fromUtf8(sqlite3_column_decltype(st, i)))});
        sqlite3_finalize(st);
    }
    QString rowId;
    // The first of SQLite's three row-id names that no column shadows is used; a table with
    // columns named rowid, _rowid_ and oid fails.
    for (const char* candidate : {"rowid", "_rowid_", "oid"}) {
        const QString c = QString::fromLatin1(candidate);
        bool hidden = false;
        for (const Column& col : columns) hidden = hidden || col.name.compare(c, Qt::CaseInsensitive) == 0;
        if (!hidden) {
            rowId = c;
            break;
        }
    }
    if (rowId.isEmpty())
        Fail(QStringLiteral("The table '%1' in '%2' has columns that hide its row ids.").arg(name, file));

    // The live statement reads the row id as column 0 and the table's columns from 1, in row-id
    // order.
    m_stmt = Prepare(db, QStringLiteral("SELECT %1, * FROM %2 ORDER BY %1").arg(rowId, QuoteIdentifier(name)),
                     file);
    m_state = connection.m_state;
    m_state->recordsets.insert(this);
    m_table = name;
    m_rowId = rowId;
    m_columns = std::move(columns);
    m_pos = 0;
    // The record set starts live: rows come one at a time from the statement, and Step reads the
    // first now so Eof is known at once.
    m_live = true;
    m_liveAtEnd = false;
    m_open = true;
    Step();
}

void Recordset::Step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return;
    // Any end, an error included, marks the live statement at its end before the error is raised.
    m_liveAtEnd = true;
    if (rc != SQLITE_DONE)
        Fail(QStringLiteral("Cannot read table '%1' in '%2': %3")
                 .arg(m_table, m_state->file, QString::fromUtf8(sqlite3_errmsg(m_state->handle))));
}

void Recordset::ReleaseStatement() {
    // sqlite3_finalize takes a null statement, so this may run more than once.
    sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
}

void Recordset::Materialize() {
    // Turns the record set into a snapshot: each row id, and each row's values stored row after
    // row with m_columns.size() per row.
    if (!m_live) return;
    ReleaseStatement();
    m_live = false;
    m_rowIds.clear();
    m_values.clear();
    sqlite3_stmt* st =
        Prepare(m_state->handle,
                QStringLiteral("SELECT %1, * FROM %2 ORDER BY %1").arg(m_rowId, QuoteIdentifier(m_table)),
                m_state->file);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        m_rowIds.push_back(sqlite3_column_int64(st, 0));
        // The values start at column 1, past the row id.
        for (size_t i = 0; i < m_columns.size(); ++i)
            m_values.push_back(ColumnValue(st, int(i) + 1, m_columns[i].yesNo));
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        Fail(QStringLiteral("Cannot read table '%1' in '%2': %3")
                 .arg(m_table, m_state->file, QString::fromUtf8(sqlite3_errmsg(m_state->handle))));
    // m_pos keeps the row reached while live, since both statements read in row-id order: after
    // three MoveNext calls m_pos 3 still names the fourth row, unless the table now has fewer
    // rows.
    m_pos = std::min(m_pos, m_rowIds.size());
}

void Recordset::Close() {
    ReleaseStatement();
    // Dropping the registration keeps the connection's Close from reaching this record set; the
    // object can be opened again.
    if (m_state) m_state->recordsets.erase(this);
    m_state.reset();
    m_open = false;
    m_live = false;
    m_columns.clear();
    m_rowIds.clear();
    m_values.clear();
    m_pos = 0;
}

bool Recordset::IsOpen() const {
    // False also when the connection closed under it, while m_open stays true.
    return m_open && m_state && m_state->open;
}

void Recordset::CheckOpen() const {
    // m_open is tested first because m_state is null once closed.
    if (!m_open) Fail(QStringLiteral("The record set is closed."));
    m_state->CheckOpen();
}

void Recordset::CheckRow() const {
    CheckOpen();
    if (Eof())
        Fail(QStringLiteral("There is no current row in table '%1': the record set is at its end.")
                 .arg(m_table));
}

void Recordset::CheckColumn(int index) const {
    if (index < 0 || size_t(index) >= m_columns.size())
        Fail(QStringLiteral("The table '%1' has no column %2: it has %3 columns.")
                 .arg(m_table)
                 .arg(index)
                 .arg(m_columns.size()));
}

QString Recordset::TableName() const {
    return m_table;
}

int Recordset::FieldCount() const {
    CheckOpen();
    return int(m_columns.size());
}

QString Recordset::FieldName(int index) const {
    CheckOpen();
    CheckColumn(index);
    return m_columns[size_t(index)].name;
}

int Recordset::RecordCount() const {
    CheckOpen();
    // A snapshot counts its own rows, including ones added or deleted through it; a live record
    // set counts with a separate query, since its statement knows only the rows read so far.
    if (!m_live) return int(m_rowIds.size());
    sqlite3_stmt* st =
        Prepare(m_state->handle, QStringLiteral("SELECT count(*) FROM %1").arg(QuoteIdentifier(m_table)),
                m_state->file);
    const int count = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : 0;
    sqlite3_finalize(st);
    return count;
}

bool Recordset::Eof() const {
    CheckOpen();
    return m_live ? m_liveAtEnd : m_pos >= m_rowIds.size();
}

int Recordset::AbsolutePosition() const {
    // 1-based; 0 at the end, so a table at its end reports the same as an empty one.
    return Eof() ? 0 : int(m_pos) + 1;
}

void Recordset::SetAbsolutePosition(int n) {
    CheckOpen();
    // Seeking needs the snapshot; n runs from 1 to the row count, e.g. 5 rows accept 1 to 5 and
    // put m_pos at n-1.
    Materialize();
    if (n < 1 || size_t(n) > m_rowIds.size())
        Fail(QStringLiteral("The table '%1' has no row %2: it has %3 rows.")
                 .arg(m_table)
                 .arg(n)
                 .arg(m_rowIds.size()));
    m_pos = size_t(n) - 1;
}

void Recordset::MoveFirst() {
    CheckOpen();
    // Materializes too, so going back to the start never rereads a live statement.
    Materialize();
    m_pos = 0;
}

void Recordset::MoveNext() {
    CheckRow();
    ++m_pos;
    // In a snapshot only the index moves; a live record set steps its statement to the next row.
    if (m_live) Step();
}

QVariant Recordset::Value(int index) const {
    CheckRow();
    CheckColumn(index);
    // Live values come from the statement at index + 1, past the row-id column; snapshot values
    // come from Cell.
    return m_live ? ColumnValue(m_stmt, index + 1, m_columns[size_t(index)].yesNo) : Cell(m_pos, index);
}

Recordset::StoredValue Recordset::Stored(int index) const {
    // A reader calls this for every field: the usual case (a current row of a live statement, a
    // column that exists) passes in one test, anything else through the checks and their errors.
    if (!(m_open && m_live && !m_liveAtEnd && m_state->open && index >= 0 &&
          size_t(index) < m_columns.size())) {
        CheckRow();
        CheckColumn(index);
    }
    StoredValue v;
    // A snapshot or a yes/no column gives a default-constructed StoredValue.
    if (!m_live || m_columns[size_t(index)].yesNo) return v;
    const int column = index + 1;
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        v.kind = StoredValue::Kind::Integer;
        v.integer = sqlite3_column_int64(m_stmt, column);
        break;
    case SQLITE_TEXT:
        v.kind = StoredValue::Kind::Text;
        // The view points into SQLite's buffer for this row and holds only until the statement
        // steps or is finalized.
        v.text = QByteArrayView(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column)),
                                sqlite3_column_bytes(m_stmt, column));
        break;
    // Floats, blobs and Nulls also give the default StoredValue.
    default:
        break;
    }
    return v;
}

void Recordset::ReloadRow(size_t row) {
    // Rereads one row after a write so the snapshot holds the values as stored; SELECT * has no
    // row-id column here, so columns count from 0, unlike the live statement.
    sqlite3_stmt* st =
        Prepare(m_state->handle,
                QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(QuoteIdentifier(m_table), m_rowId),
                m_state->file);
    sqlite3_bind_int64(st, 1, m_rowIds[row]);
    if (sqlite3_step(st) == SQLITE_ROW) {
        for (size_t i = 0; i < m_columns.size(); ++i)
            m_values[row * m_columns.size() + i] = ColumnValue(st, int(i), m_columns[i].yesNo);
        sqlite3_finalize(st);
        return;
    }
    sqlite3_finalize(st);
    Fail(QStringLiteral("Cannot read back row %1 of table '%2' in '%3'.")
             .arg(row + 1)
             .arg(m_table, m_state->file));
}

void Recordset::SetValue(int index, const QVariant& value) {
    CheckOpen();
    // Writes address rows by their saved row id, so the snapshot is taken first; the new value is
    // then read back.
    Materialize();
    CheckRow();
    CheckColumn(index);
    RunStatement(m_state->Database(), m_state->file,
                 QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                     .arg(QuoteIdentifier(m_table), QuoteIdentifier(m_columns[size_t(index)].name), m_rowId),
                 {value, m_rowIds[m_pos]},
                 QStringLiteral("Cannot write column %1 of row %2 of table '%3'")
                     .arg(index)
                     .arg(m_pos + 1)
                     .arg(m_table));
    ReloadRow(m_pos);
}

void Recordset::Update(const QVariantList& values) {
    CheckOpen();
    Materialize();
    CheckRow();
    if (values.isEmpty()) return;
    // Values fill columns from the first in order: two values write columns 0 and 1; more values
    // than columns fail at CheckColumn on the last index. An empty list writes nothing.
    CheckColumn(int(values.size()) - 1);
    QStringList sets;
    for (int i = 0; i < values.size(); ++i)
        sets << QuoteIdentifier(m_columns[size_t(i)].name) + QStringLiteral(" = ?");
    QVariantList bound = values;
    bound << m_rowIds[m_pos];
    RunStatement(m_state->Database(), m_state->file,
                 QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                     .arg(QuoteIdentifier(m_table), sets.join(", "), m_rowId),
                 bound, QStringLiteral("Cannot write row %1 of table '%2'").arg(m_pos + 1).arg(m_table));
    ReloadRow(m_pos);
}

void Recordset::AddNew(const QVariantList& values) {
    CheckOpen();
    Materialize();
    if (!values.isEmpty()) CheckColumn(int(values.size()) - 1);
    QString sql;
    // An empty list inserts a row of defaults.
    if (values.isEmpty()) {
        sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QuoteIdentifier(m_table));
    } else {
        QStringList names, marks;
        for (int i = 0; i < values.size(); ++i) {
            names << QuoteIdentifier(m_columns[size_t(i)].name);
            marks << QStringLiteral("?");
        }
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(QuoteIdentifier(m_table), names.join(", "), marks.join(", "));
    }
    const StatementResult r = RunStatement(m_state->Database(), m_state->file, sql, values,
                                           QStringLiteral("Cannot add a row to table '%1'").arg(m_table));
    // The new row goes at the end of the snapshot whatever its row id, and becomes the current
    // row.
    m_rowIds.push_back(r.insertId);
    // Room for one row of values, which ReloadRow then fills.
    m_values.resize(m_values.size() + m_columns.size());
    m_pos = m_rowIds.size() - 1;
    ReloadRow(m_pos);
}

void Recordset::Delete() {
    CheckOpen();
    Materialize();
    CheckRow();
    RunStatement(m_state->Database(), m_state->file,
                 QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(QuoteIdentifier(m_table), m_rowId),
                 {m_rowIds[m_pos]},
                 QStringLiteral("Cannot delete row %1 of table '%2'").arg(m_pos + 1).arg(m_table));
    // m_pos stays, so the following row becomes current, or the end when the last row was deleted.
    m_rowIds.erase(m_rowIds.begin() + std::ptrdiff_t(m_pos));
    const auto first = m_values.begin() + std::ptrdiff_t(m_pos * m_columns.size());
    m_values.erase(first, first + std::ptrdiff_t(m_columns.size()));
}

} // namespace Db
