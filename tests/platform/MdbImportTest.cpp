#include "platform/MdbImport.h"
#include "core/modErrorHandling.h"
#include "platform/Database.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using MdbImport::CsvField;

namespace {

QString Fixture(const char* name) {
    return QStringLiteral(PARVANE_FIXTURES_DIR "/access/") + QString::fromLatin1(name);
}

// Output of one of the mdbtools programs, for comparing with what the import made.
QString Tool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The Access file copied into a fresh folder (the import writes beside it).
struct CopiedFixture {
    QTemporaryDir dir;
    QString mdb;
    explicit CopiedFixture(const char* name) {
        mdb = dir.path() + QLatin1Char('/') + QString::fromLatin1(name);
        QFile::copy(Fixture(name), mdb);
        QFile::setPermissions(mdb, QFile::ReadOwner | QFile::WriteOwner);
    }
    QStringList Files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
};

std::vector<std::vector<CsvField>> ReadCsv(const QByteArray& text, int chunk) {
    std::vector<std::vector<CsvField>> rows;
    MdbImport::CsvReader reader([&rows](const std::vector<CsvField>& r) { rows.push_back(r); });
    for (int i = 0; i < text.size(); i += chunk) reader.Feed(text.mid(i, chunk));
    EXPECT_TRUE(reader.Finish());
    return rows;
}

} // namespace

TEST(MdbImport, CsvReaderKeepsQuotedEmptyApartFromNothing) {
    const QByteArray text = "1,\"\",,\"a \"\"b\"\", c\"\n"
                            "\"two\r\nlines\",-2.5,\"\",\n"
                            "\n"
                            "last,\"x\"";
    for (int chunk : {1, 2, 3, 7, 1000}) {
        const auto rows = ReadCsv(text, chunk);
        ASSERT_EQ(rows.size(), 4u) << chunk;
        ASSERT_EQ(rows[0].size(), 4u);
        EXPECT_EQ(rows[0][0].text, "1");
        EXPECT_FALSE(rows[0][0].quoted);
        EXPECT_TRUE(rows[0][1].quoted); // empty text
        EXPECT_TRUE(rows[0][1].text.isEmpty());
        EXPECT_FALSE(rows[0][2].quoted); // nothing
        EXPECT_TRUE(rows[0][2].text.isEmpty());
        EXPECT_EQ(rows[0][3].text, "a \"b\", c");
        ASSERT_EQ(rows[1].size(), 4u);
        EXPECT_EQ(rows[1][0].text, "two\r\nlines");
        EXPECT_FALSE(rows[1][3].quoted);
        ASSERT_EQ(rows[2].size(), 1u); // a one-column row holding nothing
        EXPECT_FALSE(rows[2][0].quoted);
        ASSERT_EQ(rows[3].size(), 2u); // the last row needs no line end
        EXPECT_EQ(rows[3][1].text, "x");
    }
    MdbImport::CsvReader open([](const std::vector<CsvField>&) {});
    open.Feed(QByteArray("1,\"never closed\n"));
    EXPECT_FALSE(open.Finish());
}

TEST(MdbImport, ParsesSchemaAndColumnProperties) {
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

    const auto props =
        MdbImport::ParseProperties(QStringLiteral("name: (none)\n\tDescription: x\n\n"
                                                  "name: A\n\tAllowZeroLength: no\n\tRequired: no\n\n"
                                                  "name: B\n\tRequired: yes\n\tAllowZeroLength: yes\n"));
    ASSERT_EQ(props.size(), 3u);
    EXPECT_EQ(props[1].name, QStringLiteral("A"));
    EXPECT_EQ(props[1].allowZeroLength, 0);
    EXPECT_EQ(props[2].allowZeroLength, 1);
    EXPECT_EQ(props[2].required, 1);
    EXPECT_EQ(props[0].allowZeroLength, -1);
}

// Every table of both sample files: names, columns in order and row counts as the mdbtools
// programs print them.
TEST(MdbImport, ImportsEveryTableOfJet3AndAceFiles) {
    for (const char* name : {"nwind.mdb", "ASampleDatabase.accdb"}) {
        if (!QFile::exists(Fixture(name)))
            GTEST_SKIP() << "Access sample files not found in " PARVANE_FIXTURES_DIR;
        SCOPED_TRACE(name);
        CopiedFixture f(name);
        Db::Connection c(f.mdb);
        EXPECT_EQ(c.FilePath(), Db::SqlitePathFor(f.mdb));
        QStringList files = f.Files();
        EXPECT_EQ(files, (QStringList{QFileInfo(f.mdb).fileName(), QFileInfo(c.FilePath()).fileName()}));

        const QStringList expectedTables =
            Tool(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), f.mdb}).split('\n', Qt::SkipEmptyParts);
        ASSERT_FALSE(expectedTables.isEmpty());
        EXPECT_EQ(c.TableNames(), expectedTables);
        for (const QString& table : expectedTables) {
            SCOPED_TRACE(table.toStdString());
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
    if (!QFile::exists(Fixture("nwind.mdb")))
        GTEST_SKIP() << "Access sample files not found in " PARVANE_FIXTURES_DIR;
    {
        CopiedFixture f("nwind.mdb");
        Db::Connection c(f.mdb);
        Db::Recordset details(c, QStringLiteral("Order Details"));
        EXPECT_EQ(details.Value(0).toLongLong(), 10248);
        EXPECT_EQ(details.Value(1).toLongLong(), 11);
        EXPECT_EQ(details.Value(2).toDouble(), 14.0);

        Db::Recordset orders(c, QStringLiteral("Orders")); // stored order, not sorted by key
        EXPECT_EQ(orders.Value(0).toLongLong(), 10330);
        EXPECT_EQ(orders.Value(3).toString(), QStringLiteral("1994-11-16 00:00:00"));
        EXPECT_EQ(orders.Value(9).toString(),
                  QStringLiteral("Carrera 52 con Ave. Bolívar #65-98 Llano Largo"));

        Db::Recordset employees(c, QStringLiteral("Employees"));
        EXPECT_EQ(employees.Value(7).toString(), QStringLiteral("507 - 20th Ave. E.\r\nApt. 2A"));
        EXPECT_TRUE(employees.Value(14).toByteArray().startsWith(QByteArray::fromHex("151C2F00")));
        EXPECT_EQ(employees.Value(16).toLongLong(), 2);
        employees.MoveNext(); // Fuller reports to nobody
        EXPECT_EQ(employees.Value(1).toString(), QStringLiteral("Fuller"));
        EXPECT_FALSE(employees.Value(16).isValid());

        Db::Recordset products(c, QStringLiteral("Products"));
        EXPECT_EQ(products.Value(9).typeId(), QMetaType::Bool); // a yes/no column
        EXPECT_FALSE(products.Value(9).toBool());
        int discontinued = 0;
        for (; !products.Eof(); products.MoveNext()) discontinued += products.Value(9).toBool();
        EXPECT_GT(discontinued, 0);
    }
    if (!QFile::exists(Fixture("ASampleDatabase.accdb"))) GTEST_SKIP() << "ACE sample file not found";
    CopiedFixture f("ASampleDatabase.accdb");
    Db::Connection c(f.mdb);
    Db::Recordset items(c, QStringLiteral("asset items"));
    EXPECT_EQ(items.FieldName(0), QStringLiteral("Asset No"));
    EXPECT_EQ(items.Value(0).toString(), QStringLiteral("30050"));
    EXPECT_EQ(items.Value(7).toString(), QStringLiteral("1997-09-02 00:00:00"));
    EXPECT_EQ(items.Value(8).toDouble(), 1995.5);
    EXPECT_FALSE(items.Value(12).isValid()); // a memo that allows no empty text: Null
}

TEST(MdbImport, ImportsOnceAndThenUsesTheSqliteFile) {
    if (!QFile::exists(Fixture("nwind.mdb")))
        GTEST_SKIP() << "Access sample files not found in " PARVANE_FIXTURES_DIR;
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
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Broken_Driver.mdb"});

    // A program that runs too long or prints too much is stopped.
    if (!QFile::exists(Fixture("nwind.mdb")))
        GTEST_SKIP() << "Access sample files not found in " PARVANE_FIXTURES_DIR;
    CopiedFixture f("nwind.mdb");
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
        EXPECT_EQ(f.Files(), (QStringList{"nwind.mdb", "slow-tool"})) << k.what;
    }
}
