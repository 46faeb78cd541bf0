/*
 * Turns an Access file into an SQLite file by driving two external programs. ImportAccessFile runs
 * the schema program once through RunToolWhole and has ParseSchema turn its text into tables and
 * columns. It then creates a temporary database beside the target and, inside one transaction, has
 * ImportTable create each table and stream the export program's output through a RowReader. Each
 * complete row is converted field by field with KindOf and ToValue and inserted with a prepared
 * command. A stamp table is written last, and the file gets new-file permissions before it is
 * renamed over the target. Every failure is raised through Fail as an AppError.
 */
#include "platform/MdbImport.h"

#include "core/modErrorHandling.h"
#include "platform/Database.h"

#include "platform/WholeFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sys/resource.h>
#include <sys/stat.h>

namespace MdbImport {

namespace {

// ImportAccessFile rethrows any error whose description already contains the source path and
// rewraps all others, so messages built here name the source file.
[[noreturn]] void Fail(const QString& description) {
    throw AppError(Err::DatabaseError, Db::ErrorSource, description);
}

// How a column's values are stored.
enum class Kind { Text, Integer, Real, YesNo, DateTime, Binary };

// Names are trimmed and lowercased first, so "Long Integer" and " long integer " both give
// Integer; any name not listed, including an empty one, stores as Text.
Kind KindOf(const QString& accessType) {
    const QString t = accessType.trimmed().toLower();
    if (t == QLatin1String("boolean")) return Kind::YesNo;
    if (t == QLatin1String("byte") || t == QLatin1String("integer") || t == QLatin1String("long integer"))
        return Kind::Integer;
    if (t == QLatin1String("currency") || t == QLatin1String("single") || t == QLatin1String("double") ||
        t == QLatin1String("numeric") || t == QLatin1String("decimal"))
        return Kind::Real;
    if (t == QLatin1String("datetime")) return Kind::DateTime;
    if (t == QLatin1String("binary") || t == QLatin1String("ole")) return Kind::Binary;
    return Kind::Text;
}

// Text breaks out of the switch to the shared TEXT return below.
QString DeclaredType(Kind k) {
    switch (k) {
    case Kind::Integer:
        return QStringLiteral("INTEGER");
    case Kind::Real:
        return QStringLiteral("REAL");
    case Kind::YesNo:
        return QStringLiteral("BOOLEAN");
    case Kind::DateTime:
        return QStringLiteral("DATETIME");
    case Kind::Binary:
        return QStringLiteral("BLOB");
    case Kind::Text:
        break;
    }
    return QStringLiteral("TEXT");
}

// One field of the export program's output as the value to store.
QVariant ToValue(const Field& f, Kind kind) {
    // An empty optional is the export program's Null, kept apart from an empty value by returning
    // an invalid QVariant.
    if (!f) return QVariant();
    const QByteArray& text = *f;
    bool ok = false;
    switch (kind) {
    case Kind::Integer: {
        // A value that does not parse falls through to the text return, so Integer "12a" is kept
        // as the text "12a" rather than dropped.
        const qlonglong n = text.toLongLong(&ok);
        if (ok) return QVariant(n);
        break;
    }
    case Kind::Real: {
        const double d = text.toDouble(&ok);
        if (ok) return QVariant(d);
        break;
    }
    case Kind::YesNo:
        // Yes is stored as -1 and no as 0; "true" gives -1, while anything else, such as "2", is
        // kept as text.
        if (text == "1" || text.compare("TRUE", Qt::CaseInsensitive) == 0) return QVariant(qlonglong(-1));
        if (text == "0" || text.compare("FALSE", Qt::CaseInsensitive) == 0) return QVariant(qlonglong(0));
        break;
    case Kind::Binary:
        // A present but empty binary field stays a non-null empty array, so it is not confused
        // with Null.
        return QVariant(text.isNull() ? QByteArray("") : text);
    case Kind::Text:
    case Kind::DateTime:
        break;
    }
    // An empty text becomes a non-null empty string, again unlike Null; other bytes are read as
    // UTF-8, which the environment set in RunTool asks for. DateTime values stay as the text the
    // program wrote.
    return QVariant(text.isEmpty() ? QString::fromLatin1("") : QString::fromUtf8(text));
}

// Runs one of the programs on `source` with an argument list and no shell, handing its standard
// output over in chunks. Fails when the program cannot start, runs past the time limit, prints
// more than the output limit, is killed or crashes (running out of memory under its limit
// included), exits non-zero or writes anything to its error output (mdb-schema reports damaged
// files there and still exits with 0).
void RunTool(const QString& program, const QStringList& args, const Limits& limits, const QString& source,
             const std::function<void(const QByteArray&)>& onOutput) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("MDBICONV")); // output stays UTF-8
    env.remove(QStringLiteral("MDBOPTS"));  // no debug output mixed in
    // Forces a UTF-8 locale whatever the user's settings are.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
    p.setProgram(program);
    p.setArguments(args);
    // In the child, before the program starts: a damaged file must not let it take the machine's
    // memory. Only async-signal-safe calls here.
    const rlim_t memory = rlim_t(std::max<qint64>(limits.maxMemoryBytes, 1));
    p.setChildProcessModifier([memory] {
        const rlimit limit{memory, memory};
        setrlimit(RLIMIT_AS, &limit);
    });
    p.start(QIODevice::ReadOnly);

    // Runs on every way out of RunTool, throws from Fail included: a child still running is killed
    // and awaited for up to 5 s.
    struct Reaper {
        QProcess& p;
        ~Reaper() {
            if (p.state() != QProcess::NotRunning) {
                p.kill();
                p.waitForFinished(5000);
            }
        }
    } reaper{p};

    const QString what = QStringLiteral("Could not read the Access file '%1': %2").arg(source, program);
    // The run's time limit, at least 1 ms, also bounds the wait for the program to start.
    if (!p.waitForStarted(std::max(1, limits.timeoutMs)))
        Fail(QStringLiteral("%1 could not be started (%2).").arg(what, p.errorString()));

    QElapsedTimer clock;
    clock.start();
    QByteArray err;
    qint64 total = 0;
    for (;;) {
        // The state is read before draining, so the pass that sees the process ended still
        // collects its last output before the loop breaks.
        const bool finished = p.state() == QProcess::NotRunning;
        const QByteArray out = p.readAllStandardOutput();
        if (!out.isEmpty()) {
            total += out.size();
            // The running total is checked before the chunk is handed on, so bytes past the limit
            // never reach onOutput; with a limit of 100, chunks of 60 and 50 fail at 110.
            if (total > limits.maxOutputBytes)
                Fail(QStringLiteral("%1 printed more than %2 bytes.").arg(what).arg(limits.maxOutputBytes));
            onOutput(out);
        }
        err += p.readAllStandardError();
        // Only the first 4096 bytes of error output are kept, for the message; any of it still
        // fails the run below.
        if (err.size() > 4096) err.truncate(4096);
        if (finished) break;
        // The time left is measured from when the program started. Each wait lasts at most 200 ms,
        // so the state is checked again even while no output comes.
        const qint64 left = limits.timeoutMs - clock.elapsed();
        if (left <= 0)
            Fail(QStringLiteral("%1 did not finish within %2 ms.").arg(what).arg(limits.timeoutMs));
        p.waitForReadyRead(int(std::min<qint64>(left, 200)));
    }
    const QString errText = QString::fromUtf8(err).trimmed();
    if (p.exitStatus() != QProcess::NormalExit)
        Fail(QStringLiteral("%1 was killed or crashed%2.")
                 .arg(what, errText.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(errText)));
    // A normal exit still fails on a non-zero code or on any error text; the message prefers the
    // text over the code.
    if (p.exitCode() != 0 || !errText.isEmpty())
        Fail(QStringLiteral("%1 reported: %2")
                 .arg(what, errText.isEmpty() ? QStringLiteral("exit code %1").arg(p.exitCode()) : errText));
}

QByteArray RunToolWhole(const QString& program, const QStringList& args, const Limits& limits,
                        const QString& source) {
    QByteArray all;
    RunTool(program, args, limits, source, [&all](const QByteArray& chunk) { all += chunk; });
    return all;
}

// The text between '[' and the matching ']' at `from` (a ']' inside is written "]]"); `end` gets
// the position after the closing bracket, or -1.
QString BracketedName(const QString& line, int from, int* end) {
    *end = -1;
    // On a bad start the name is empty and end stays -1, so callers test end, since "[]"
    // legitimately gives an empty name; "[a]]b]" gives "a]b".
    if (from >= line.size() || line[from] != QLatin1Char('[')) return {};
    QString name;
    for (int i = from + 1; i < line.size(); ++i) {
        if (line[i] == QLatin1Char(']')) {
            if (i + 1 < line.size() && line[i + 1] == QLatin1Char(']')) {
                name += QLatin1Char(']');
                ++i;
                continue;
            }
            *end = i + 1;
            return name;
        }
        name += line[i];
    }
    // Reaching the line's end without a closing bracket leaves end at -1.
    return {};
}

// The lines of a program's output, without line ends.
QStringList Lines(const QString& text) {
    // One trailing '\r' is dropped from each line; output ending in '\n' yields a final empty
    // line, which ParseSchema ignores.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    return lines;
}

} // namespace

// ---------------------------------------------------------------------------------------------

std::vector<Table> ParseSchema(const QString& schemaText) {
    // "CREATE TABLE [name]" opens a table, tab-indented "[col] type" lines add columns while one
    // is open, and ");" closes it. For "\t[Name]\t\tText (50)," the column is "Name" with type
    // "Text": the comma and everything from '(' on are cut.
    std::vector<Table> tables;
    Table* current = nullptr;
    for (const QString& line : Lines(schemaText)) {
        static const QString create = QStringLiteral("CREATE TABLE ");
        if (line.startsWith(create)) {
            int end = -1;
            const QString name = BracketedName(line, int(create.size()), &end);
            if (end < 0) continue;
            tables.push_back({name, {}});
            // current is taken anew right after each push_back.
            current = &tables.back();
        } else if (current && line.startsWith(QStringLiteral("\t["))) {
            int end = -1;
            const QString name = BracketedName(line, 1, &end);
            if (end < 0) continue;
            QString type = line.mid(end).trimmed();
            if (type.endsWith(QLatin1Char(','))) type.chop(1);
            const int paren = type.indexOf(QLatin1Char('('));
            if (paren >= 0) type.truncate(paren);
            current->columns.push_back({name, type.trimmed()});
        } else if (line.startsWith(QStringLiteral(");"))) {
            current = nullptr;
        }
    }
    return tables;
}

// A field is 'N' for Null or 'V', a decimal length, ':' and that many bytes; '\n' ends the row, so
// "V3:abcN\n" gives {"abc", Null}. State carries over between calls, so a chunk may end anywhere.
bool RowReader::Feed(const char* data, qsizetype size) {
    for (qsizetype i = 0; i < size; ++i) {
        const char c = data[i];
        switch (m_state) {
        case State::Broken:
            return false;
        case State::FieldStart:
            if (c == 'N') {
                m_row.emplace_back(std::nullopt);
            } else if (c == 'V') {
                m_state = State::Length;
                m_length = 0;
                m_anyDigit = false;
            } else if (c == '\n') {
                m_onRow(m_row);
                m_row.clear();
            } else {
                m_state = State::Broken;
                return false;
            }
            break;
        case State::Length:
            // No digit is accepted once the length reaches 2^40, so the product cannot overflow
            // qint64; the next digit breaks the reader.
            if (c >= '0' && c <= '9' && m_length < (qint64(1) << 40)) {
                m_length = m_length * 10 + (c - '0');
                m_anyDigit = true;
            } else if (c == ':' && m_anyDigit) {
                // The value starts non-null, so "V0:" is an empty value, not Null.
                m_value = QByteArray("");
                if (m_length == 0) {
                    m_row.emplace_back(m_value);
                    m_state = State::FieldStart;
                } else {
                    m_state = State::Value;
                }
            } else {
                m_state = State::Broken;
                return false;
            }
            break;
        case State::Value: {
            // Takes whatever the value and the chunk both still hold; i is moved by take - 1
            // because the loop adds one. A length of 10 with 4 bytes left in the chunk carries 6
            // over to the next Feed.
            const qsizetype take = qsizetype(std::min<qint64>(m_length, size - i));
            m_value.append(data + i, take);
            m_length -= take;
            i += take - 1;
            if (m_length == 0) {
                m_row.emplace_back(std::move(m_value));
                m_value = QByteArray();
                m_state = State::FieldStart;
            }
            break;
        }
        }
    }
    // Broken stays set: every later Feed returns false.
    return m_state != State::Broken;
}

bool RowReader::Finish() const {
    // Input is complete only right after a '\n', so a row without its newline or a value cut short
    // fails.
    return m_state == State::FieldStart && m_row.empty();
}

SourceStamp StampOf(const QString& source) {
    const QFileInfo info(source);
    // Anything but a regular file gives the default stamp (size -1).
    if (!info.isFile()) return {};
    return {info.size(), info.lastModified().toMSecsSinceEpoch()};
}

QString ExportProgramPath() {
    static const QString name = QStringLiteral("parvane-mdb-export");
    // applicationDirPath needs an application object, so that place is tried only when one exists.
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
        if (QFileInfo(beside).isExecutable()) return beside;
    }
#ifdef PARVANE_MDB_EXPORT_PATH
    if (QFileInfo(QStringLiteral(PARVANE_MDB_EXPORT_PATH)).isExecutable())
        return QStringLiteral(PARVANE_MDB_EXPORT_PATH);
#endif
    // A bare name leaves QProcess to search the path.
    return name;
}

// ---------------------------------------------------------------------------------------------

namespace {

// Definitions, insert columns, placeholders and kinds all follow table.columns, so row positions
// line up with them.
void ImportTable(Db::Connection& db, const QString& source, const Table& table, const Limits& limits) {
    QStringList defs, names, marks;
    std::vector<Kind> kinds;
    for (const Column& c : table.columns) {
        kinds.push_back(KindOf(c.accessType));
        defs << Db::QuoteIdentifier(c.name) + QLatin1Char(' ') + DeclaredType(kinds.back());
        names << Db::QuoteIdentifier(c.name);
        marks << QStringLiteral("?");
    }
    db.Execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(Db::QuoteIdentifier(table.name), defs.join(", ")));

    // Prepared once and reused for every row of the table.
    Db::Command insert(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(Db::QuoteIdentifier(table.name), names.join(", "), marks.join(", ")));
    const size_t width = table.columns.size();
    qint64 rowNumber = 0;
    QVariantList values;
    RowReader reader([&](const std::vector<Field>& row) {
        ++rowNumber;
        // Rows are counted from 1 for the message; each row must have exactly one field per schema
        // column.
        if (row.size() != width)
            Fail(QStringLiteral("Could not read the Access file '%1': row %2 of table '%3' has %4 fields "
                                "instead of %5.")
                     .arg(source)
                     .arg(rowNumber)
                     .arg(table.name)
                     .arg(row.size())
                     .arg(width));
        values.clear();
        for (size_t i = 0; i < width; ++i) values << ToValue(row[i], kinds[i]);
        insert.Execute(values);
    });
    const auto broken = [&] {
        Fail(QStringLiteral("Could not read the Access file '%1': the rows of table '%2' do not read.")
                 .arg(source, table.name));
    };
    // Chunks go straight into the reader, so rows are inserted while output is still arriving and
    // no whole table is held in memory.
    RunTool(limits.exportProgram, {source, table.name}, limits, source, [&](const QByteArray& chunk) {
        if (!reader.Feed(chunk)) broken();
    });
    // Even after a clean exit, an unfinished last row fails the table.
    if (!reader.Finish()) broken();
}

// Removes the files SQLite may leave beside a database that is being given up.
void RemoveWithCompanions(const QString& path) {
    // The empty suffix removes the database file itself.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QString::fromLatin1(suffix));
}

} // namespace

void ImportAccessFile(const QString& source, const QString& target, const Limits& limits,
                      const QStringList& requiredTables, bool replace) {
    // Programs and error matching use the absolute path; messages show the source as given.
    const QString src = QFileInfo(source).absoluteFilePath();
    if (!QFileInfo(src).isFile()) Fail(QStringLiteral("Could not find file '%1'.").arg(source));
    // Checked again just before the rename.
    if (!replace && QFileInfo::exists(target))
        Fail(QStringLiteral("Cannot import the Access file '%1': '%2' exists already.").arg(source, target));
    // Taken before the file is read, so a change made during the import leaves a recorded stamp
    // that differs afterwards.
    const SourceStamp stamp = StampOf(src);

    // "--" ends the options, so a path starting with '-' is not taken for one.
    const std::vector<Table> tables = ParseSchema(
        QString::fromUtf8(RunToolWhole(limits.schemaProgram,
                                       {QStringLiteral("--no-drop-table"), QStringLiteral("--no-not-null"),
                                        QStringLiteral("--no-default-values"), QStringLiteral("--no-indexes"),
                                        QStringLiteral("--no-relations"), QStringLiteral("--no-comments"),
                                        QStringLiteral("--"), src, QStringLiteral("access")},
                                       limits, src)));
    if (tables.empty())
        Fail(QStringLiteral("Could not read the Access file '%1': it holds no table.").arg(source));
    for (const QString& required : requiredTables) {
        const bool found = std::any_of(tables.begin(), tables.end(), [&](const Table& t) {
            return t.name.compare(required, Qt::CaseInsensitive) == 0;
        });
        if (!found)
            Fail(QStringLiteral("Could not read the Access file '%1': it has no table '%2'.")
                     .arg(source, required));
    }

    const QFileInfo targetInfo(target);
    // The temporary sits in the target's directory, so the final rename stays within one file
    // system.
    QTemporaryFile temp(targetInfo.absolutePath() + QLatin1Char('/') + targetInfo.fileName() +
                        QStringLiteral(".XXXXXX.part"));
    if (!temp.open())
        Fail(QStringLiteral("Cannot import the Access file '%1': cannot write in '%2' (%3).")
                 .arg(source, targetInfo.absolutePath(), temp.errorString()));
    // Closed so SQLite can open it by name; the QTemporaryFile object still owns the path.
    temp.close();
    const QString tempPath = temp.fileName();
    // Until keep is set after the rename, every way out removes the temporary file and any SQLite
    // side files.
    struct Cleanup {
        QString path;
        bool keep = false;
        ~Cleanup() {
            if (!keep) RemoveWithCompanions(path);
        }
    } cleanup{tempPath};

    try {
        Db::Connection db;
        db.Create(tempPath);
        // The rollback journal stays in memory instead of a file beside the temporary.
        db.Execute(QStringLiteral("PRAGMA journal_mode = MEMORY"));
        // All tables and the stamp go in one transaction.
        db.BeginTrans();
        for (const Table& t : tables) ImportTable(db, src, t, limits);
        db.Execute(QStringLiteral("CREATE TABLE %1 (\"Size\" INTEGER, \"Modified\" INTEGER)")
                       .arg(Db::QuoteIdentifier(SourceTable)));
        db.Execute(QStringLiteral("INSERT INTO %1 VALUES (?, ?)").arg(Db::QuoteIdentifier(SourceTable)),
                   {stamp.size, stamp.modifiedMs});
        db.CommitTrans();
        db.Close();
    } catch (const AppError& e) {
        // Errors from the database layer, which do not name the source, are rewrapped so every
        // error does.
        if (e.Description.contains(src)) throw;
        Fail(QStringLiteral("Cannot import the Access file '%1': %2").arg(source, e.Description));
    }
    // The file is made private while it is built; it ends with the permissions of any new file.
    if (::chmod(QFile::encodeName(tempPath).constData(), mode_t(WholeFile::NewFileMode())) != 0)
        Fail(QStringLiteral("Cannot import the Access file '%1': cannot set the permissions of '%2' (%3).")
                 .arg(source, tempPath, WholeFile::SystemErrorText(errno)));
    // Returns without error; cleanup then removes the temporary file.
    if (!replace && QFileInfo::exists(target)) return; // another import finished first: keep that one
    // rename replaces an existing target in a single step.
    if (std::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(target).constData()) != 0)
        Fail(QStringLiteral("Cannot import the Access file '%1': cannot make '%2' (%3).")
                 .arg(source, target, WholeFile::SystemErrorText(errno)));
    cleanup.keep = true;
    // Keeps QTemporaryFile from removing anything under the old name.
    temp.setAutoRemove(false);
}

} // namespace MdbImport
