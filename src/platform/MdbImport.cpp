#include "platform/MdbImport.h"

#include "core/modErrorHandling.h"
#include "platform/Database.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>
#include <algorithm>

namespace MdbImport {

namespace {

[[noreturn]] void Fail(const QString& description) {
    throw AppError(Err::DatabaseError, Db::ErrorSource, description);
}

// How a column's values are stored.
enum class Kind { Text, Integer, Real, YesNo, DateTime, Binary };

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

// One field of mdb-export's output as the value to store. `blankIsNull` tells what an unquoted
// empty field of a text column is.
QVariant ToValue(const CsvField& f, Kind kind, bool blankIsNull) {
    if (!f.quoted && f.text.isEmpty()) {
        if (kind == Kind::Text && !blankIsNull) return QVariant(QString::fromLatin1(""));
        return QVariant();
    }
    bool ok = false;
    switch (kind) {
    case Kind::Integer: {
        const qlonglong n = f.text.toLongLong(&ok);
        if (ok) return QVariant(n);
        break;
    }
    case Kind::Real: {
        const double d = f.text.toDouble(&ok);
        if (ok) return QVariant(d);
        break;
    }
    case Kind::YesNo:
        if (f.text == "1" || f.text.compare("TRUE", Qt::CaseInsensitive) == 0) return QVariant(qlonglong(-1));
        if (f.text == "0" || f.text.compare("FALSE", Qt::CaseInsensitive) == 0) return QVariant(qlonglong(0));
        break;
    case Kind::Binary:
        return QVariant(QByteArray::fromHex(f.text));
    case Kind::Text:
    case Kind::DateTime:
        break;
    }
    return QVariant(QString::fromUtf8(f.text));
}

// Runs one of the mdbtools programs on `source` with an argument list and no shell, handing its
// standard output over in chunks. Fails when the program cannot start, runs past the time limit,
// prints more than the output limit, ends with an error or writes anything to its error output
// (the programs report damaged files there and still exit with 0).
void RunTool(const QString& program, const QStringList& args, const Limits& limits, const QString& source,
             const std::function<void(const QByteArray&)>& onOutput) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("MDBICONV")); // output stays UTF-8
    env.remove(QStringLiteral("MDBOPTS"));  // no debug output mixed in
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
    p.setProgram(program);
    p.setArguments(args);
    p.start(QIODevice::ReadOnly);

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
    if (!p.waitForStarted(std::max(1, limits.timeoutMs)))
        Fail(QStringLiteral("%1 could not be started (%2).").arg(what, p.errorString()));

    QElapsedTimer clock;
    clock.start();
    QByteArray err;
    qint64 total = 0;
    for (;;) {
        const bool finished = p.state() == QProcess::NotRunning;
        const QByteArray out = p.readAllStandardOutput();
        if (!out.isEmpty()) {
            total += out.size();
            if (total > limits.maxOutputBytes)
                Fail(QStringLiteral("%1 printed more than %2 bytes.").arg(what).arg(limits.maxOutputBytes));
            onOutput(out);
        }
        err += p.readAllStandardError();
        if (err.size() > 4096) err.truncate(4096);
        if (finished) break;
        const qint64 left = limits.timeoutMs - clock.elapsed();
        if (left <= 0)
            Fail(QStringLiteral("%1 did not finish within %2 ms.").arg(what).arg(limits.timeoutMs));
        p.waitForReadyRead(int(std::min<qint64>(left, 200)));
    }
    const QString errText = QString::fromUtf8(err).trimmed();
    if (p.exitStatus() != QProcess::NormalExit) Fail(QStringLiteral("%1 stopped abnormally.").arg(what));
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
    return {};
}

// The lines of a program's output, without line ends.
QStringList Lines(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    return lines;
}

} // namespace

// ---------------------------------------------------------------------------------------------

std::vector<Table> ParseSchema(const QString& schemaText) {
    std::vector<Table> tables;
    Table* current = nullptr;
    for (const QString& line : Lines(schemaText)) {
        static const QString create = QStringLiteral("CREATE TABLE ");
        if (line.startsWith(create)) {
            int end = -1;
            const QString name = BracketedName(line, int(create.size()), &end);
            if (end < 0) continue;
            tables.push_back({name, {}});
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

std::vector<ColumnProperties> ParseProperties(const QString& propText) {
    std::vector<ColumnProperties> result;
    ColumnProperties* current = nullptr;
    for (const QString& line : Lines(propText)) {
        if (line.startsWith(QStringLiteral("name: "))) {
            result.push_back({line.mid(6), -1, -1});
            current = &result.back();
            continue;
        }
        if (!current || !line.startsWith(QLatin1Char('\t'))) continue;
        const QString entry = line.mid(1);
        const auto flag = [&entry](const char* key, int* out) {
            const QString prefix = QString::fromLatin1(key) + QStringLiteral(": ");
            if (!entry.startsWith(prefix)) return;
            const QString v = entry.mid(prefix.size()).trimmed();
            if (v == QLatin1String("yes")) *out = 1;
            if (v == QLatin1String("no")) *out = 0;
        };
        flag("AllowZeroLength", &current->allowZeroLength);
        flag("Required", &current->required);
    }
    return result;
}

void CsvReader::Feed(const char* data, qsizetype size) {
    for (qsizetype i = 0; i < size; ++i) {
        const char c = data[i];
        m_rowStarted = true;
        switch (m_state) {
        case State::FieldStart:
            if (c == '"') {
                m_field.quoted = true;
                m_state = State::Quoted;
            } else if (!Separates(c)) {
                m_field.text += c;
                m_state = State::Unquoted;
            }
            break;
        case State::Unquoted:
            if (!Separates(c)) m_field.text += c;
            break;
        case State::Quoted:
            if (c == '"')
                m_state = State::QuoteInQuoted;
            else
                m_field.text += c;
            break;
        case State::QuoteInQuoted:
            if (c == '"') {
                m_field.text += '"';
                m_state = State::Quoted;
            } else if (!Separates(c)) {
                m_field.text += c;
                m_state = State::Unquoted;
            }
            break;
        }
    }
}

bool CsvReader::Separates(char c) {
    if (c == ',') {
        EndField();
        return true;
    }
    if (c == '\n') {
        EndField();
        EndRow();
        return true;
    }
    return false;
}

void CsvReader::EndField() {
    m_row.push_back(std::move(m_field));
    m_field = CsvField();
    m_state = State::FieldStart;
}

void CsvReader::EndRow() {
    m_onRow(m_row);
    m_row.clear();
    m_rowStarted = false;
}

bool CsvReader::Finish() {
    if (m_state == State::Quoted) return false;
    if (m_rowStarted) {
        EndField();
        EndRow();
    }
    return true;
}

// ---------------------------------------------------------------------------------------------

namespace {

void ImportTable(Db::Connection& db, const QString& source, const Table& table, const Limits& limits) {
    QStringList defs, names, marks;
    std::vector<Kind> kinds;
    bool hasText = false;
    for (const Column& c : table.columns) {
        kinds.push_back(KindOf(c.accessType));
        hasText = hasText || kinds.back() == Kind::Text;
        defs << Db::QuoteIdentifier(c.name) + QLatin1Char(' ') + DeclaredType(kinds.back());
        names << Db::QuoteIdentifier(c.name);
        marks << QStringLiteral("?");
    }
    db.Execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(Db::QuoteIdentifier(table.name), defs.join(", ")));

    // Which text columns hold Null where mdb-export prints nothing: those that allow no empty text.
    std::vector<bool> blankIsNull(table.columns.size(), false);
    if (hasText) {
        std::vector<ColumnProperties> props;
        try {
            props = ParseProperties(QString::fromUtf8(RunToolWhole(
                limits.propProgram, {QStringLiteral("--"), source, table.name, QStringLiteral("LvProp")},
                limits, source)));
        } catch (const AppError&) {
            // No properties stored (older files): blank text columns hold empty texts.
        }
        for (size_t i = 0; i < table.columns.size(); ++i)
            for (const ColumnProperties& p : props)
                if (p.name == table.columns[i].name && p.allowZeroLength == 0) blankIsNull[i] = true;
    }

    Db::Command insert(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(Db::QuoteIdentifier(table.name), names.join(", "), marks.join(", ")));
    const size_t width = table.columns.size();
    qint64 rowNumber = 0;
    QVariantList values;
    CsvReader reader([&](const std::vector<CsvField>& row) {
        ++rowNumber;
        if (row.size() != width)
            Fail(QStringLiteral("Could not read the Access file '%1': row %2 of table '%3' has %4 fields "
                                "instead of %5.")
                     .arg(source)
                     .arg(rowNumber)
                     .arg(table.name)
                     .arg(row.size())
                     .arg(width));
        values.clear();
        for (size_t i = 0; i < width; ++i) values << ToValue(row[i], kinds[i], blankIsNull[i]);
        insert.Execute(values);
    });
    const QString dateFormat = QStringLiteral("%Y-%m-%d %H:%M:%S");
    RunTool(limits.exportProgram,
            {QStringLiteral("-H"), QStringLiteral("-b"), QStringLiteral("hex"), QStringLiteral("-D"),
             dateFormat, QStringLiteral("-T"), dateFormat, QStringLiteral("-d"), QStringLiteral(","),
             QStringLiteral("-q"), QStringLiteral("\""), QStringLiteral("--"), source, table.name},
            limits, source, [&reader](const QByteArray& chunk) { reader.Feed(chunk); });
    if (!reader.Finish())
        Fail(QStringLiteral("Could not read the Access file '%1': the rows of table '%2' end inside a text.")
                 .arg(source, table.name));
}

// Removes the files SQLite may leave beside a database that is being given up.
void RemoveWithCompanions(const QString& path) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QString::fromLatin1(suffix));
}

} // namespace

void ImportAccessFile(const QString& source, const QString& target, const Limits& limits) {
    const QString src = QFileInfo(source).absoluteFilePath();
    if (!QFileInfo(src).isFile()) Fail(QStringLiteral("Could not find file '%1'.").arg(source));
    if (QFileInfo::exists(target))
        Fail(QStringLiteral("Cannot import the Access file '%1': '%2' exists already.").arg(source, target));

    const std::vector<Table> tables = ParseSchema(
        QString::fromUtf8(RunToolWhole(limits.schemaProgram,
                                       {QStringLiteral("--no-drop-table"), QStringLiteral("--no-not-null"),
                                        QStringLiteral("--no-default-values"), QStringLiteral("--no-indexes"),
                                        QStringLiteral("--no-relations"), QStringLiteral("--no-comments"),
                                        QStringLiteral("--"), src, QStringLiteral("access")},
                                       limits, src)));

    const QFileInfo targetInfo(target);
    QTemporaryFile temp(targetInfo.absolutePath() + QLatin1Char('/') + targetInfo.fileName() +
                        QStringLiteral(".XXXXXX.part"));
    if (!temp.open())
        Fail(QStringLiteral("Cannot import the Access file '%1': cannot write in '%2' (%3).")
                 .arg(source, targetInfo.absolutePath(), temp.errorString()));
    temp.close();
    const QString tempPath = temp.fileName();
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
        db.Execute(QStringLiteral("PRAGMA journal_mode = MEMORY"));
        db.BeginTrans();
        for (const Table& t : tables) ImportTable(db, src, t, limits);
        db.CommitTrans();
        db.Close();
    } catch (const AppError& e) {
        if (e.Description.contains(src)) throw;
        Fail(QStringLiteral("Cannot import the Access file '%1': %2").arg(source, e.Description));
    }
    if (!QFile::rename(tempPath, target)) {
        // Another import finished first: keep that one.
        if (QFileInfo(target).isFile()) return;
        Fail(QStringLiteral("Cannot import the Access file '%1': cannot make '%2'.").arg(source, target));
    }
    cleanup.keep = true;
    temp.setAutoRemove(false);
}

} // namespace MdbImport
