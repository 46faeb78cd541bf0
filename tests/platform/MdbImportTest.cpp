/*
 * Tests the import of Access files into SQLite. Opening a Db::Connection on an .mdb or .accdb path
 * imports it into a .sqlite beside it and then works on that file. What the import made is checked
 * against the output of the mdbtools programs (mdb-tables, mdb-count, mdb-export, mdb-schema).
 * ParseCsv reads mdb-export's CSV so that Null and quoted text can be told apart.
 * MdbImport::Limits replaces the schema and export programs with shell scripts, to drive
 * time-outs, output and memory caps, crashes and exit codes. Each failure must name the Access
 * file and leave no new file behind. Further tests cover re-importing a changed source, table
 * requirements and links planted at the target name.
 */
#include "platform/MdbImport.h"
#include "core/modErrorHandling.h"
#include "platform/Database.h"
#include "support/SharedFixtures.h"
#include "support/TestDeadline.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <utility>

using MdbImport::Field;

// The Access sample files of the shared fixture folder.
#define REQUIRE_ACCESS_FIXTURE(name) REQUIRE_SHARED_FIXTURE(QStringLiteral("access/") + QLatin1String(name))

namespace {

QString Fixture(const char* name) {
    return SharedFixture(QStringLiteral("access/") + QString::fromLatin1(name));
}

// Output of one of the mdbtools programs, for comparing with what the import made.
QByteArray ToolBytes(const QString& program, const QStringList& args) {
    // Waits only as long as the test deadline allows and returns only standard output; a program
    // still running by then yields whatever it had printed.
    QProcess p;
    p.start(program, args);
    p.waitForFinished(TestDeadline::MsLeft());
    return p.readAllStandardOutput();
}
QString Tool(const QString& program, const QStringList& args) {
    return QString::fromUtf8(ToolBytes(program, args));
}

// The Access file copied into a fresh folder (the import writes beside it).
struct CopiedFixture {
    QTemporaryDir dir;
    QString mdb;
    // Owner read and write are set so that tests which re-time or truncate the copy can open it
    // for writing, whatever permissions the fixture had.
    explicit CopiedFixture(const char* name) {
        mdb = dir.path() + QLatin1Char('/') + QString::fromLatin1(name);
        QFile::copy(Fixture(name), mdb);
        QFile::setPermissions(mdb, QFile::ReadOwner | QFile::WriteOwner);
    }
    // Hidden files are listed too, and sorted by name, so a stray temporary file left by a failed
    // import shows up in the comparisons.
    QStringList Files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    // A shell script in the folder, made executable; returns its path.
    QString Script(const char* name, const QByteArray& body) const {
        const QString path = dir.path() + QLatin1Char('/') + QString::fromLatin1(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("#!/bin/sh\n" + body);
        f.close();
        // Owner-execute makes the file runnable as a program; the "#!/bin/sh" line written above
        // selects the shell.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
};

// One field of mdb-export's CSV: its text and whether it was quoted (an unquoted empty field is
// how mdb-export prints both Null and an empty text).
struct CsvField {
    QByteArray text;
    bool quoted = false;
};
// A small state machine: Start at a field's beginning, Plain in unquoted text, Quoted inside
// quotes, QuoteSeen just after a quote within quotes. For example, "a""b",,x followed by a newline
// gives a"b (quoted), an unquoted empty field, and x.
std::vector<std::vector<CsvField>> ParseCsv(const QByteArray& csv) {
    std::vector<std::vector<CsvField>> rows;
    std::vector<CsvField> row;
    CsvField field;
    enum { Start, Plain, Quoted, QuoteSeen } state = Start;
    const auto endField = [&] {
        row.push_back(field);
        field = {};
        state = Start;
    };
    for (const char c : csv) {
        // Inside quotes, commas and newlines are text; only a quote can end the quoted part.
        if (state == Quoted) {
            if (c == '"')
                state = QuoteSeen;
            else
                field.text += c;
            continue;
        }
        // A second quote right after one is an escaped quote. Any other character falls through,
        // the quote having closed the field's quoting.
        if (state == QuoteSeen && c == '"') {
            field.text += '"';
            state = Quoted;
            continue;
        }
        if (c == ',') {
            endField();
        } else if (c == '\n') {
            endField();
            rows.push_back(row);
            row.clear();
        } else if (c == '"' && state == Start) {
            field.quoted = true;
            state = Quoted;
        } else {
            field.text += c;
            state = Plain;
        }
    }
    return rows;
}

// Slices the text into pieces of chunk bytes, so a length prefix or value can be split across Feed
// calls. ok turns false at the first failing Feed or Finish, and the && short-circuit stops
// feeding after that.
std::vector<std::vector<Field>> ReadRows(const QByteArray& text, int chunk, bool* ok) {
    std::vector<std::vector<Field>> rows;
    MdbImport::RowReader reader([&rows](const std::vector<Field>& r) { rows.push_back(r); });
    *ok = true;
    for (int i = 0; i < text.size(); i += chunk) *ok = *ok && reader.Feed(text.mid(i, chunk));
    *ok = *ok && reader.Finish();
    return rows;
}

} // namespace

TEST(MdbImport, RowReaderKeepsNullApartFromEmptyTextAndTakesAnyBytes) {
    // Traced: "V1:1" is the text 1, "V0:" an empty text, "N" a Null, and "V9:" takes exactly nine
    // bytes including a comma, quotes, a newline and a NUL. The next "N" is a Null, and "\n"
    // closes row 0 with five fields. The lone "\n" is row 1 with no columns, and "V3:" then "N"
    // then "\n" is row 2: three newlines and a Null.
    const QByteArray text =
        QByteArray("V1:1V0:NV9:a,\"b\"\nc") + QByteArray("\0", 1) + "dN\n" + "\n" + "V3:\n\n\nN\n";
    // Chunks of 1, 2, 3 and 7 cut through prefixes and values at different points; 1000 feeds
    // everything at once.
    for (int chunk : {1, 2, 3, 7, 1000}) {
        bool ok = false;
        const auto rows = ReadRows(text, chunk, &ok);
        EXPECT_TRUE(ok) << chunk;
        ASSERT_EQ(rows.size(), 3u) << chunk;
        ASSERT_EQ(rows[0].size(), 5u);
        EXPECT_EQ(rows[0][0], QByteArray("1"));
        ASSERT_TRUE(rows[0][1].has_value()); // an empty text
        EXPECT_TRUE(rows[0][1]->isEmpty());
        EXPECT_FALSE(rows[0][2].has_value()); // Null
        EXPECT_EQ(rows[0][3], QByteArray("a,\"b\"\nc\0d", 9));
        EXPECT_FALSE(rows[0][4].has_value());
        EXPECT_TRUE(rows[1].empty()); // a row of no columns
        ASSERT_EQ(rows[2].size(), 2u);
        EXPECT_EQ(rows[2][0], QByteArray("\n\n\n"));
    }
    // Refused: a row with no closing newline ("V1:1", "N"), an unknown marker, a missing or
    // non-digit length, and a value shorter than its length.
    for (const char* broken : {"V1:1", "X", "V:", "Vx:", "V2:a", "N"}) {
        bool ok = true;
        ReadRows(QByteArray(broken), 1, &ok);
        EXPECT_FALSE(ok) << broken;
    }
}

TEST(MdbImport, ParsesSchema) {
    // Bracketed names use "]]" for a literal "]", the type is kept without its size in
    // parentheses, comment and blank lines are skipped, and a table without columns is still
    // returned.
    const auto tables = MdbImport::ParseSchema(QStringLiteral("-- comment\n\n"
                                                              "CREATE TABLE [Order Details]\n (\n"
                                                              "\t[OrderID]\t\t\tLong Integer, \n"
                                                              "\t[Odd]]Name]\t\t\tText (50), \n"
                                                              "\t[Notes]\t\t\tMemo/Hyperlink (255)\n);\n\n"
                                                              "CREATE TABLE [Empty Cols]\n (\n);\n"));
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0].name, QStringLiteral("Order Details"));
    ASSERT_EQ(tables[0].columns.size(), 3u);
    EXPECT_EQ(tables[0].columns[0].accessType, QStringLiteral("Long Integer"));
    EXPECT_EQ(tables[0].columns[1].name, QStringLiteral("Odd]Name"));
    EXPECT_EQ(tables[0].columns[1].accessType, QStringLiteral("Text"));
    EXPECT_EQ(tables[0].columns[2].accessType, QStringLiteral("Memo/Hyperlink"));
    EXPECT_TRUE(tables[1].columns.empty());
}

// Every table of both sample files: names, columns in order and row counts as the mdbtools
// programs print them.
TEST(MdbImport, ImportsEveryTableOfJet3AndAceFiles) {
    for (const char* name : {"nwind.mdb", "ASampleDatabase.accdb"}) {
        REQUIRE_ACCESS_FIXTURE(name);
        SCOPED_TRACE(name);
        CopiedFixture f(name);
        Db::Connection c(f.mdb);
        EXPECT_EQ(c.FilePath(), Db::SqlitePathFor(f.mdb));
        QStringList files = f.Files();
        // After the import the folder holds only the Access file and its .sqlite, with no
        // temporary file left.
        EXPECT_EQ(files, (QStringList{QFileInfo(f.mdb).fileName(), QFileInfo(c.FilePath()).fileName()}));

        // mdb-tables -1 prints one name per line, and the import must list the same tables in the
        // same order.
        const QStringList expectedTables =
            Tool(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), f.mdb}).split('\n', Qt::SkipEmptyParts);
        ASSERT_FALSE(expectedTables.isEmpty());
        EXPECT_EQ(c.TableNames(), expectedTables);
        for (const QString& table : expectedTables) {
            SCOPED_TRACE(table.toStdString());
            // The first line of mdb-export's output is the header, which is compared with the
            // record set's field names joined by commas.
            const QString header = Tool(QStringLiteral("mdb-export"), {f.mdb, table}).section('\n', 0, 0);
            const int count = Tool(QStringLiteral("mdb-count"), {f.mdb, table}).trimmed().toInt();
            Db::Recordset rs(c, table);
            QStringList columns;
            for (int i = 0; i < rs.FieldCount(); ++i) columns << rs.FieldName(i);
            EXPECT_EQ(columns.join(','), header);
            EXPECT_EQ(rs.RecordCount(), count);
        }
    }
}

TEST(MdbImport, KeepsValuesNullsAndRowOrder) {
    REQUIRE_ACCESS_FIXTURE("nwind.mdb");
    {
        CopiedFixture f("nwind.mdb");
        Db::Connection c(f.mdb);
        Db::Recordset details(c, QStringLiteral("Order Details"));
        EXPECT_EQ(details.Value(0).toLongLong(), 10248);
        EXPECT_EQ(details.Value(1).toLongLong(), 11);
        EXPECT_EQ(details.Value(2).toDouble(), 14.0);

        // The first row being 10330 shows that rows keep the file's stored order.
        Db::Recordset orders(c, QStringLiteral("Orders")); // stored order, not sorted by key
        EXPECT_EQ(orders.Value(0).toLongLong(), 10330);
        EXPECT_EQ(orders.Value(3).toString(), QStringLiteral("1994-11-16 00:00:00"));
        EXPECT_EQ(orders.Value(9).toString(),
                  QStringLiteral("Carrera 52 con Ave. Bolívar #65-98 Llano Largo"));

        Db::Recordset employees(c, QStringLiteral("Employees"));
        EXPECT_EQ(employees.Value(7).toString(), QStringLiteral("507 - 20th Ave. E.\r\nApt. 2A"));
        // A binary column comes back as a byte array whose first bytes match the file's.
        EXPECT_TRUE(employees.Value(14).toByteArray().startsWith(QByteArray::fromHex("151C2F00")));
        EXPECT_EQ(employees.Value(16).toLongLong(), 2);
        // The second employee's reports-to column is Null, read as an invalid QVariant.
        employees.MoveNext(); // Fuller reports to nobody
        EXPECT_EQ(employees.Value(1).toString(), QStringLiteral("Fuller"));
        EXPECT_FALSE(employees.Value(16).isValid());

        Db::Recordset products(c, QStringLiteral("Products"));
        // A yes/no column becomes Bool; the count below shows that not every value is false.
        EXPECT_EQ(products.Value(9).typeId(), QMetaType::Bool); // a yes/no column
        EXPECT_FALSE(products.Value(9).toBool());
        int discontinued = 0;
        for (; !products.Eof(); products.MoveNext()) discontinued += products.Value(9).toBool();
        EXPECT_GT(discontinued, 0);
    }
    REQUIRE_ACCESS_FIXTURE("ASampleDatabase.accdb");
    CopiedFixture f("ASampleDatabase.accdb");
    Db::Connection c(f.mdb);
    Db::Recordset items(c, QStringLiteral("asset items"));
    EXPECT_EQ(items.FieldName(0), QStringLiteral("Asset No"));
    EXPECT_EQ(items.Value(0).toString(), QStringLiteral("30050"));
    EXPECT_EQ(items.Value(7).toString(), QStringLiteral("1997-09-02 00:00:00"));
    EXPECT_EQ(items.Value(8).toDouble(), 1995.5);
    EXPECT_FALSE(items.Value(12).isValid()); // a memo that allows no empty text: Null
}

// The connection-text form and the plain path name the same import. The second connection sees the
// edit because the unchanged Access file is not imported again.
TEST(MdbImport, ImportsOnceAndThenUsesTheSqliteFile) {
    REQUIRE_ACCESS_FIXTURE("nwind.mdb");
    CopiedFixture f("nwind.mdb");
    {
        Db::Connection c(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + f.mdb +
                         QStringLiteral(";Persist Security Info=False"));
        Db::Recordset rs(c, QStringLiteral("Shippers"));
        rs.SetValue(1, QStringLiteral("Changed"));
    }
    Db::Connection c(f.mdb);
    Db::Recordset rs(c, QStringLiteral("Shippers"));
    EXPECT_EQ(rs.Value(1).toString(), QStringLiteral("Changed"));
}

TEST(MdbImport, UnreadableFilesFailNamingTheFileAndLeaveNothing) {
    QTemporaryDir dir;
    const QString bad = dir.path() + QStringLiteral("/Broken_Driver.mdb");
    QFile junk(bad);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is no Access database");
    junk.close();
    try {
        Db::Connection c(bad);
        FAIL() << "opened a broken file";
    } catch (const AppError& e) {
        EXPECT_EQ(e.Number, Err::DatabaseError);
        EXPECT_TRUE(e.Description.contains(bad)) << e.Description.toStdString();
    }
    // The failed import leaves no .sqlite or temporary file beside the broken one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Broken_Driver.mdb"});

    // A program that runs too long or prints too much is stopped.
    REQUIRE_ACCESS_FIXTURE("nwind.mdb");
    CopiedFixture f("nwind.mdb");
    {
        // A copy cut short (mdb-schema crashes on it).
        const QString cut = f.dir.path() + QStringLiteral("/Cut_Driver.mdb");
        QFile whole(f.mdb);
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        QFile part(cut);
        ASSERT_TRUE(part.open(QIODevice::WriteOnly));
        part.write(whole.read(300000));
        part.close();
        EXPECT_THROW(Db::Connection c(cut), AppError);
        EXPECT_FALSE(QFile::exists(f.dir.path() + QStringLiteral("/Cut_Driver.sqlite")));
        QFile::remove(cut);
    }
    const QString slow = f.dir.path() + QStringLiteral("/slow-tool");
    QFile script(slow);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexec sleep 30\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString target = f.dir.path() + QStringLiteral("/nwind.sqlite");
    struct Case {
        const char* what;
        MdbImport::Limits limits;
    };
    // Each Limits changes one thing from the defaults: the time-out with the slow program, the
    // output cap, and a schema program that does not exist.
    MdbImport::Limits tooSlow;
    tooSlow.timeoutMs = 300;
    tooSlow.exportProgram = slow;
    MdbImport::Limits tooMuch;
    tooMuch.maxOutputBytes = 2000;
    MdbImport::Limits missing;
    missing.schemaProgram = f.dir.path() + QStringLiteral("/no-such-program");
    for (const Case& k : {Case{"did not finish", tooSlow}, Case{"more than 2000 bytes", tooMuch},
                          Case{"could not be started", missing}}) {
        try {
            MdbImport::ImportAccessFile(f.mdb, target, k.limits);
            ADD_FAILURE() << k.what;
        } catch (const AppError& e) {
            EXPECT_TRUE(e.Description.contains(QString::fromLatin1(k.what))) << e.Description.toStdString();
            EXPECT_TRUE(e.Description.contains(f.mdb)) << e.Description.toStdString();
        }
        // Only the Access file and the script remain, so none of the three failures left the
        // target or a partial file.
        EXPECT_EQ(f.Files(), (QStringList{"nwind.mdb", "slow-tool"})) << k.what;
    }
}

// Every value of every table of both sample files is what mdb-export prints, in the same row
// order; where mdb-export prints nothing the import holds Null or an empty text as the file has
// it. The Jet 3 sample has 673 Nulls in its text and memo columns, which stay Null.
TEST(MdbImport, EveryValueIsWhatMdbExportPrintsAndNullsStayNull) {
    // -H drops the header and -b hex prints binaries as hex. The date and time formats match the
    // text the import stores, and "--" ends the options before the file and table names.
    for (const char* name : {"nwind.mdb", "ASampleDatabase.accdb"}) {
        REQUIRE_ACCESS_FIXTURE(name);
        SCOPED_TRACE(name);
        CopiedFixture f(name);
        Db::Connection c(f.mdb);
        const QString format = QStringLiteral("%Y-%m-%d %H:%M:%S");
        int textNulls = 0;
        for (const QString& table : c.TableNames()) {
            SCOPED_TRACE(table.toStdString());
            const auto expected =
                ParseCsv(ToolBytes(QStringLiteral("mdb-export"),
                                   {"-H", "-b", "hex", "-D", format, "-T", format, "--", f.mdb, table}));
            Db::Recordset rs(c, table);
            size_t row = 0;
            for (; !rs.Eof(); rs.MoveNext(), ++row) {
                ASSERT_LT(row, expected.size());
                ASSERT_EQ(size_t(rs.FieldCount()), expected[row].size());
                for (int i = 0; i < rs.FieldCount(); ++i) {
                    const QVariant v = rs.Value(i);
                    const CsvField& e = expected[row][size_t(i)];
                    // A Null must appear as an unquoted empty field. An empty text is valid and is
                    // compared below as empty text against the same empty field.
                    if (!v.isValid()) {
                        EXPECT_TRUE(e.text.isEmpty() && !e.quoted) << row << "," << i;
                        continue;
                    }
                    QByteArray text;
                    // Each value is put in mdb-export's form before comparing: bytes as upper-case
                    // hex, Bool as 1 or 0, everything else as UTF-8 text.
                    if (v.typeId() == QMetaType::QByteArray)
                        text = v.toByteArray().toHex().toUpper();
                    else if (v.typeId() == QMetaType::Bool)
                        text = v.toBool() ? "1" : "0";
                    else if (v.typeId() == QMetaType::Double)
                        text = e.text.toDouble() == v.toDouble() ? e.text : v.toString().toUtf8();
                    else
                        text = v.toString().toUtf8();
                    EXPECT_EQ(text, e.text) << row << "," << i;
                }
            }
            EXPECT_EQ(row, expected.size());
        }
        // The count of 673 text Nulls applies only to the Jet 3 sample.
        if (QLatin1String(name) != QLatin1String("nwind.mdb")) continue;
        const QString schema =
            Tool(QStringLiteral("mdb-schema"), {"--no-indexes", "--no-relations", "--", f.mdb});
        // The schema's column order is taken to match the record set's, so column i's Access type
        // decides whether a Null there counts.
        for (const MdbImport::Table& t : MdbImport::ParseSchema(schema)) {
            Db::Recordset rs(c, t.name);
            for (; !rs.Eof(); rs.MoveNext())
                for (size_t i = 0; i < t.columns.size(); ++i)
                    if ((t.columns[i].accessType == QLatin1String("Text") ||
                         t.columns[i].accessType == QLatin1String("Memo/Hyperlink")) &&
                        !rs.Value(int(i)).isValid())
                        ++textNulls;
        }
        EXPECT_EQ(textNulls, 673);
        Db::Recordset employees(c, QStringLiteral("Employees"));
        // Positions start at 1, so this is the fifth row.
        employees.SetAbsolutePosition(5); // Buchanan lives where there is no region
        EXPECT_EQ(employees.Value(1).toString(), QStringLiteral("Buchanan"));
        EXPECT_FALSE(employees.Value(9).isValid());
    }
}

// Every child runs under the memory limit; a child that is killed, crashes, exits non-zero or
// runs out of memory fails the import, whichever it is, and leaves nothing.
TEST(MdbImport, AChildThatFailsInAnyWayFailsTheImport) {
    REQUIRE_ACCESS_FIXTURE("nwind.mdb");
    CopiedFixture f("nwind.mdb");
    const QString target = f.dir.path() + QStringLiteral("/nwind.sqlite");
    // Wants 128 MiB (and then does its job); under a limit of 64 MiB it cannot.
    const QString greedy =
        f.Script("greedy", "head -c 134217728 /dev/zero | tail -n 1 >/dev/null && exec mdb-schema \"$@\"\n");
    const QString crashing = f.Script("crashing", "kill -SEGV $$\n");
    const QString failing = f.Script("failing", "exit 3\n");
    // With no output and exit code 0, every table ends up without rows, which the import accepts.
    const QString quiet = f.Script("quiet", "exit 0\n"); // no rows, no error: fine
    // Sorted as f.Files() lists them: the scripts and the Access file, with no target.
    const QStringList scripts{"crashing", "failing", "greedy", "nwind.mdb", "quiet"};
    struct Case {
        const char* what;
        MdbImport::Limits limits;
    };
    std::vector<Case> cases;
    MdbImport::Limits l;
    l.maxMemoryBytes = qint64(64) << 20;
    l.schemaProgram = greedy;
    cases.push_back({"reported", l});
    // Reset to the defaults so each case changes only one program.
    l = {};
    l.exportProgram = crashing;
    cases.push_back({"killed or crashed", l});
    l = {};
    l.schemaProgram = crashing;
    cases.push_back({"killed or crashed", l});
    l = {};
    l.exportProgram = failing;
    cases.push_back({"exit code 3", l});
    for (const Case& k : cases) {
        try {
            MdbImport::ImportAccessFile(f.mdb, target, k.limits);
            ADD_FAILURE() << k.what;
        } catch (const AppError& e) {
            EXPECT_TRUE(e.Description.contains(QString::fromLatin1(k.what))) << e.Description.toStdString();
            EXPECT_TRUE(e.Description.contains(f.mdb)) << e.Description.toStdString();
        }
        EXPECT_EQ(f.Files(), scripts) << k.what;
    }
    // The same greedy program with room enough does its job.
    l = {};
    l.schemaProgram = greedy;
    l.exportProgram = quiet;
    // No memory limit is set here, so the greedy schema program completes and the quiet export
    // gives empty tables.
    MdbImport::ImportAccessFile(f.mdb, target, l);
    EXPECT_TRUE(QFile::exists(target));
}

TEST(MdbImport, NoTableOrAMissingTableTheCallerNeedsFailsAndLeavesNothing) {
    REQUIRE_ACCESS_FIXTURE("nwind.mdb");
    CopiedFixture f("nwind.mdb");
    const QString noSchema = f.Script("no-schema", "exit 0\n");
    MdbImport::Limits empty;
    empty.schemaProgram = noSchema;
    const QString target = f.dir.path() + QStringLiteral("/nwind.sqlite");
    try {
        // A schema program that prints nothing leaves no tables, which fails with "holds no
        // table".
        MdbImport::ImportAccessFile(f.mdb, target, empty);
        ADD_FAILURE() << "imported a file without tables";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.Description.contains("holds no table")) << e.Description.toStdString();
    }
    try {
        Db::Connection c(f.mdb, {QStringLiteral("shippers"), QStringLiteral("Dev100_PAR_BaseParameter")});
        ADD_FAILURE() << "opened a file without a table it needs";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.Description.contains("no table 'Dev100_PAR_BaseParameter'"))
            << e.Description.toStdString();
    }
    EXPECT_EQ(f.Files(), (QStringList{"no-schema", "nwind.mdb"}));
    // Needed names are matched without regard to letter case.
    Db::Connection c(f.mdb, {QStringLiteral("shippers")}); // letter case does not matter
    EXPECT_TRUE(c.HasTable(QStringLiteral("Shippers")));
}

// The import records the Access file's size and time; a changed file is imported again into a
// new file renamed into place (edits of the earlier import give way), and a notice says so.
TEST(MdbImport, AChangedAccessFileIsImportedAgain) {
    REQUIRE_ACCESS_FIXTURE("nwind.mdb");
    CopiedFixture f("nwind.mdb");
    QStringList notices;
    // SetNoticeSink returns the sink it replaces, which is restored at the end, as is the umask. A
    // umask of 027 makes a new file 0640, as checked below.
    const Db::NoticeSink previous = Db::SetNoticeSink([&](const QString& line) { notices << line; });
    const mode_t oldMask = umask(027);
    const auto shipper = [&] {
        Db::Connection c(f.mdb);
        Db::Recordset rs(c, QStringLiteral("Shippers"));
        return rs.Value(1).toString();
    };
    {
        Db::Connection c(f.mdb);
        // The table recording the Access file's size and time is hidden from the table list.
        EXPECT_FALSE(c.TableNames().contains(MdbImport::SourceTable));
        Db::Recordset rs(c, QStringLiteral("Shippers"));
        rs.SetValue(1, QStringLiteral("Edited"));
    }
    const QString sqlite = Db::SqlitePathFor(f.mdb);
    // A new file gets the permissions of the umask, not 0600.
    EXPECT_EQ(QFile::permissions(sqlite),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup);
    EXPECT_EQ(shipper(), QStringLiteral("Edited")); // unchanged Access file: the import is kept
    EXPECT_TRUE(notices.isEmpty());

    QFile mdb(f.mdb);
    ASSERT_TRUE(mdb.open(QIODevice::ReadWrite));
    // Moving the modification time by an hour makes the file count as changed, so the next open
    // imports it again. That drops the "Edited" value and sends one notice naming the file.
    ASSERT_TRUE(mdb.setFileTime(mdb.fileTime(QFileDevice::FileModificationTime).addSecs(3600),
                                QFileDevice::FileModificationTime));
    mdb.close();
    EXPECT_EQ(shipper(), QStringLiteral("Speedy Express"));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains(QStringLiteral("imported again")) && notices[0].contains(f.mdb))
        << notices[0].toStdString();
    // The new import was renamed into place, and no temporary file remains.
    EXPECT_EQ(f.Files(), (QStringList{"nwind.mdb", "nwind.sqlite"}));

    // A changed file that does not import leaves the earlier import as it was.
    {
        Db::Connection c(f.mdb);
        Db::Recordset rs(c, QStringLiteral("Shippers"));
        rs.SetValue(1, QStringLiteral("Edited again"));
    }
    const auto bytes = [&] {
        QFile file(sqlite);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    // Truncating to "broken" changes the file and makes it unreadable. The import fails, and the
    // earlier .sqlite keeps its bytes, including the "Edited again" value.
    ASSERT_TRUE(mdb.open(QIODevice::WriteOnly | QIODevice::Truncate));
    mdb.write("broken");
    mdb.close();
    EXPECT_THROW(shipper(), AppError);
    EXPECT_EQ(f.Files(), (QStringList{"nwind.mdb", "nwind.sqlite"}));
    EXPECT_EQ(bytes(), before);
    umask(oldMask);
    Db::SetNoticeSink(previous);
}

// A plain path is a path, even with a folder named like an entry of a connection text.
TEST(MdbImport, APathWithDataSourceInAFolderNameIsUsedAsItIs) {
    REQUIRE_ACCESS_FIXTURE("nwind.mdb");
    QTemporaryDir dir;
    // A folder literally named "Data Source=elsewhere" must not be read as part of a connection
    // text.
    const QString folder = dir.path() + QStringLiteral("/Data Source=elsewhere");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString mdb = folder + QStringLiteral("/nwind.mdb");
    ASSERT_TRUE(QFile::copy(Fixture("nwind.mdb"), mdb));
    Db::Connection c(mdb);
    EXPECT_EQ(c.FilePath(), folder + QStringLiteral("/nwind.sqlite"));
    EXPECT_TRUE(c.HasTable(QStringLiteral("Shippers")));
}

TEST(MdbImport, ALinkPlantedAtTheImportsNameIsReplacedAndWhatItNamesIsUntouched) {
    REQUIRE_ACCESS_FIXTURE("nwind.mdb");
    CopiedFixture f("nwind.mdb");
    QTemporaryDir outside;
    const QString victim = outside.path() + QStringLiteral("/victim");
    const QString missing = outside.path() + QStringLiteral("/not-there");
    {
        QFile v(victim);
        ASSERT_TRUE(v.open(QIODevice::WriteOnly));
        v.write("the user's own file");
    }
    const QString sqlite = Db::SqlitePathFor(f.mdb);
    // A dangling link is taken for no file (the first import); a link to a file, replaced.
    for (const auto& [target, replace] : {std::pair{missing, false}, std::pair{victim, true}}) {
        QFile::remove(sqlite);
        ASSERT_TRUE(QFile::link(target, sqlite));
        MdbImport::ImportAccessFile(f.mdb, sqlite, {}, {}, replace);
        EXPECT_FALSE(QFileInfo(sqlite).isSymLink());
        Db::Connection c(f.mdb);
        EXPECT_TRUE(c.HasTable(QStringLiteral("Shippers")));
    }
    // Nothing was written through either link: the missing target was never created, and the
    // user's file keeps its text.
    EXPECT_FALSE(QFileInfo::exists(missing));
    QFile v(victim);
    ASSERT_TRUE(v.open(QIODevice::ReadOnly));
    EXPECT_EQ(v.readAll(), "the user's own file");
}
