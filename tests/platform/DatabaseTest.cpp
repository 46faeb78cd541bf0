#include "platform/Database.h"
#include "core/modErrorHandling.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// A small database with every kind of column, in a folder whose name needs quoting in a URI.
struct SampleDb {
    QTemporaryDir dir;
    QString folder;
    QString file;

    SampleDb() {
        folder = dir.path() + QStringLiteral("/Drivers #1?");
        QDir().mkpath(folder);
        file = folder + QStringLiteral("/Dev_Driver.sqlite");
        Db::Connection c;
        c.Create(file);
        c.Execute(QStringLiteral("CREATE TABLE \"My Table\" (Name TEXT, Number INTEGER, Amount REAL, "
                                 "Flag BOOLEAN, Data BLOB)"));
        c.Execute(QStringLiteral("INSERT INTO \"My Table\" VALUES ('first', 1, 1.5, -1, x'0102')"));
        c.Execute(QStringLiteral("INSERT INTO \"My Table\" VALUES ('', NULL, NULL, 0, NULL)"));
        c.Execute(QStringLiteral("INSERT INTO \"My Table\" VALUES (NULL, 3, 3.25, 0, NULL)"));
        // Stored order is row id order: a gap left by a delete does not move the rows after it.
        c.Execute(QStringLiteral("INSERT INTO \"My Table\" VALUES ('gone', 9, 9, 0, NULL)"));
        c.Execute(QStringLiteral("INSERT INTO \"My Table\" VALUES ('last', 4, 4, -1, NULL)"));
        c.Execute(QStringLiteral("DELETE FROM \"My Table\" WHERE Name = ?"), {QStringLiteral("gone")});
        c.Execute(QStringLiteral("CREATE TABLE Other (A TEXT)"));
    }
    // The documented Access path, in other letter case and with backslashes.
    QString MdbPath() const {
        return QString(folder).replace('/', '\\') + QStringLiteral("\\DEV_driver.MDB");
    }
};

QVariantList Row(const Db::Recordset& rs) {
    QVariantList v;
    for (int i = 0; i < rs.FieldCount(); ++i) v << rs.Value(i);
    return v;
}

template <typename F> AppError Raised(F&& f) {
    try {
        f();
    } catch (const AppError& e) {
        return e;
    }
    ADD_FAILURE() << "no error raised";
    return AppError(0, {}, {});
}

} // namespace

TEST(Database, MdbPathOrConnectionTextNamesTheSqliteFile) {
    EXPECT_EQ(Db::SqlitePathFor(QStringLiteral("C:\\a\\b\\Dev100_Driver.mdb")),
              QStringLiteral("C:/a/b/Dev100_Driver.sqlite"));
    EXPECT_EQ(Db::SqlitePathFor(QStringLiteral("/a/Parvane-DB.accdb")),
              QStringLiteral("/a/Parvane-DB.sqlite"));
    EXPECT_EQ(Db::SqlitePathFor(QStringLiteral("/a/x.sqlite")), QStringLiteral("/a/x.sqlite"));
    EXPECT_EQ(
        Db::DataSourceOf(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/app\\x.mdb;Persist "
                                        "Security Info=False")),
        QStringLiteral("/app\\x.mdb"));
    EXPECT_EQ(Db::DataSourceOf(QStringLiteral("/plain/path.mdb")), QStringLiteral("/plain/path.mdb"));
    EXPECT_EQ(Db::DataSourceOf(QStringLiteral("data source = /x.mdb")), QStringLiteral("/x.mdb"));
    // A path whose folder is named like an entry of a connection text is still a path.
    for (const char* path :
         {"/home/u/Data Source=old/x.mdb", "/a/Provider=b;Data Source=/c/x.mdb", "./Data Source=x/y.mdb"})
        EXPECT_EQ(Db::DataSourceOf(QString::fromLatin1(path)), QString::fromLatin1(path));
    EXPECT_EQ(Db::QuoteIdentifier(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
}

TEST(Database, WalksRowsInStoredOrderAndTellsNullFromEmptyText) {
    SampleDb db;
    Db::Connection c(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + db.MdbPath() +
                     QStringLiteral(";Persist Security Info=False"));
    EXPECT_EQ(c.FilePath(), db.file);
    EXPECT_EQ(c.TableNames(), (QStringList{"My Table", "Other"}));
    Db::Recordset rs(c, QStringLiteral("my table")); // table names ignore letter case
    EXPECT_EQ(rs.TableName(), QStringLiteral("My Table"));
    ASSERT_EQ(rs.FieldCount(), 5);
    EXPECT_EQ(rs.FieldName(4), QStringLiteral("Data"));
    EXPECT_EQ(rs.RecordCount(), 4);

    std::vector<QVariantList> rows;
    std::vector<int> positions;
    while (!rs.Eof()) {
        positions.push_back(rs.AbsolutePosition());
        rows.push_back(Row(rs));
        rs.MoveNext();
    }
    EXPECT_EQ(positions, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(rs.AbsolutePosition(), 0);
    ASSERT_EQ(rows.size(), 4u);

    // Row 1: one value of every kind.
    EXPECT_EQ(rows[0][0].typeId(), QMetaType::QString);
    EXPECT_EQ(rows[0][0].toString(), QStringLiteral("first"));
    EXPECT_EQ(rows[0][1].typeId(), QMetaType::LongLong);
    EXPECT_EQ(rows[0][1].toLongLong(), 1);
    EXPECT_EQ(rows[0][2].typeId(), QMetaType::Double);
    EXPECT_EQ(rows[0][2].toDouble(), 1.5);
    EXPECT_EQ(rows[0][3].typeId(), QMetaType::Bool);
    EXPECT_TRUE(rows[0][3].toBool());
    EXPECT_EQ(rows[0][4].toByteArray(), QByteArray("\x01\x02"));
    // Row 2: an empty text is a value, Null is none.
    EXPECT_TRUE(rows[1][0].isValid());
    EXPECT_EQ(rows[1][0].typeId(), QMetaType::QString);
    EXPECT_TRUE(rows[1][0].toString().isEmpty());
    EXPECT_FALSE(rows[1][1].isValid());
    EXPECT_FALSE(rows[1][2].isValid());
    EXPECT_FALSE(rows[1][3].toBool());
    // Row 3: a Null text; row 4 is the row inserted after the deleted one.
    EXPECT_FALSE(rows[2][0].isValid());
    EXPECT_EQ(rows[3][0].toString(), QStringLiteral("last"));

    rs.SetAbsolutePosition(2);
    EXPECT_EQ(rs.AbsolutePosition(), 2);
    EXPECT_TRUE(rs.Value(0).toString().isEmpty());
    rs.MoveFirst();
    EXPECT_EQ(rs.Value(0).toString(), QStringLiteral("first"));
}

TEST(Database, RefusesWhatDoesNotExistAndCreatesNothing) {
    SampleDb db;
    const int before = Db::OpenConnectionCount();
    {
        const AppError e =
            Raised([&] { Db::Connection c(db.folder + QStringLiteral("/Missing_Driver.mdb")); });
        EXPECT_EQ(e.Number, Err::DatabaseError);
        EXPECT_EQ(e.Source, Db::ErrorSource);
        EXPECT_TRUE(e.Description.contains(QStringLiteral("Missing_Driver.mdb")))
            << e.Description.toStdString();
        EXPECT_FALSE(QFile::exists(db.folder + QStringLiteral("/Missing_Driver.sqlite")));
    }
    {
        QFile junk(db.folder + QStringLiteral("/Junk.sqlite"));
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(4096, 'x'));
        junk.close();
        const AppError e = Raised([&] { Db::Connection c(db.folder + QStringLiteral("/Junk.mdb")); });
        EXPECT_TRUE(e.Description.contains(QStringLiteral("Junk.sqlite"))) << e.Description.toStdString();
    }
    Db::Connection c(db.MdbPath());
    {
        // A name is looked up among the tables, never put into the SQL as it stands.
        const QString hostile = QStringLiteral("Other\"; DROP TABLE \"My Table\"; --");
        const AppError e = Raised([&] { Db::Recordset rs(c, hostile); });
        EXPECT_TRUE(e.Description.contains(QStringLiteral("does not exist"))) << e.Description.toStdString();
        EXPECT_TRUE(c.HasTable(QStringLiteral("My Table")));
    }
    Db::Recordset rs(c, QStringLiteral("My Table"));
    {
        const AppError e = Raised([&] { rs.Value(5); });
        EXPECT_TRUE(e.Description.contains(QStringLiteral("no column 5"))) << e.Description.toStdString();
    }
    EXPECT_THROW(rs.Value(-1), AppError);
    EXPECT_THROW(rs.SetAbsolutePosition(5), AppError);
    rs.SetAbsolutePosition(4);
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
    EXPECT_THROW(rs.Value(0), AppError);
    EXPECT_THROW(rs.MoveNext(), AppError);
    EXPECT_THROW(rs.SetValue(0, QStringLiteral("x")), AppError); // no row to write past the end
    EXPECT_THROW(c.Execute(QStringLiteral("SELECT * FROM Nowhere")), AppError);
    c.Close();
    EXPECT_EQ(Db::OpenConnectionCount(), before);
}

TEST(Database, WritesThroughBoundValuesOnly) {
    SampleDb db;
    {
        Db::Connection c(db.MdbPath());
        Db::Recordset rs(c, QStringLiteral("My Table"));
        rs.MoveNext(); // walking forward, then writing where the walk stands
        rs.MoveNext();
        EXPECT_EQ(rs.AbsolutePosition(), 3);
        // A null QString is still a text; an invalid QVariant is Null; yes/no stores -1 / 0.
        rs.Update({QString(), QVariant(), QStringLiteral("it's \"quoted\"; DROP TABLE Other"), true});
        EXPECT_TRUE(rs.Value(0).isValid());
        EXPECT_FALSE(rs.Value(1).isValid());
        EXPECT_TRUE(rs.Value(3).toBool());
        rs.SetValue(1, QStringLiteral("12")); // the column's type applies, as it would in Access
        EXPECT_EQ(rs.Value(1).typeId(), QMetaType::LongLong);
        rs.AddNew({QStringLiteral("new"), 5});
        EXPECT_EQ(rs.AbsolutePosition(), 5);
        EXPECT_FALSE(rs.Value(2).isValid());
        rs.SetAbsolutePosition(1);
        rs.Delete();
        EXPECT_EQ(rs.Value(0).toString(), QStringLiteral("")); // the next row is current
        EXPECT_EQ(rs.RecordCount(), 4);
        EXPECT_EQ(c.Execute(QStringLiteral("UPDATE Other SET A = ?"), {QStringLiteral("x")}), 0);
        EXPECT_EQ(c.Execute(QStringLiteral("INSERT INTO Other VALUES (?)"), {QStringLiteral("'); --")}), 1);
    }
    // What was written is what a new connection reads.
    Db::Connection c(db.MdbPath());
    Db::Recordset rs(c, QStringLiteral("My Table"));
    std::vector<QVariantList> rows;
    for (; !rs.Eof(); rs.MoveNext()) rows.push_back(Row(rs));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1][0].toString(), QStringLiteral(""));
    EXPECT_TRUE(rows[1][0].isValid());
    EXPECT_EQ(rows[1][1].toLongLong(), 12);
    EXPECT_EQ(rows[1][2].toString(), QStringLiteral("it's \"quoted\"; DROP TABLE Other"));
    EXPECT_TRUE(rows[1][3].toBool());
    EXPECT_EQ(rows[3][0].toString(), QStringLiteral("new"));
    Db::Recordset other(c, QStringLiteral("Other"));
    ASSERT_EQ(other.RecordCount(), 1);
    EXPECT_EQ(other.Value(0).toString(), QStringLiteral("'); --"));
}

TEST(Database, ATransactionKeepsItsWritesOnlyWhenCommitted) {
    SampleDb db;
    const auto others = [&] {
        Db::Connection c(db.MdbPath());
        return Db::Recordset(c, QStringLiteral("Other")).RecordCount();
    };
    Db::Connection c(db.MdbPath());
    // A failure unwinding through the scope undoes its writes and stays the failure reported,
    // also when the rollback itself fails (the trap sees that failure).
    int trapped = 0;
    const AppError e = Raised([&] {
        Db::Transaction t(c, [&](const std::function<void()>& rollback) {
            rollback();
            ++trapped;
            ThrowRuntimeError(7, QStringLiteral("Rollback"), QStringLiteral("after the rollback"));
        });
        c.Execute(QStringLiteral("INSERT INTO Other VALUES (?)"), {QStringLiteral("undone")});
        ThrowRuntimeError(5, QStringLiteral("Write"), QStringLiteral("the write failed"));
    });
    EXPECT_EQ(e.Number, 5);
    EXPECT_EQ(trapped, 1);
    EXPECT_EQ(others(), 0);
    {
        Db::Transaction t(c);
        c.Execute(QStringLiteral("INSERT INTO Other VALUES (?)"), {QStringLiteral("kept")});
        t.Commit();
    }
    EXPECT_EQ(others(), 1);
    // A scope left without Commit undoes its writes too.
    {
        Db::Transaction t(c);
        c.Execute(QStringLiteral("INSERT INTO Other VALUES (?)"), {QStringLiteral("left")});
    }
    EXPECT_EQ(others(), 1);
}

// Record sets open tables by name from the list of tables, which follows every change of the
// schema: by another connection, and by this one, also one undone and followed by another.
TEST(Database, TheTableListFollowsSchemaChanges) {
    SampleDb db;
    Db::Connection c(db.MdbPath());
    EXPECT_EQ(Db::Recordset(c, QStringLiteral("other")).TableName(), QStringLiteral("Other"));
    {
        Db::Connection other(db.MdbPath());
        other.Execute(QStringLiteral("CREATE TABLE Added (A TEXT)"));
    }
    EXPECT_EQ(Db::Recordset(c, QStringLiteral("Added")).TableName(), QStringLiteral("Added"));
    {
        Db::Connection other(db.MdbPath());
        other.Execute(QStringLiteral("DROP TABLE Added"));
    }
    EXPECT_FALSE(c.HasTable(QStringLiteral("Added")));
    {
        Db::Transaction t(c);
        c.Execute(QStringLiteral("CREATE TABLE Undone (A TEXT)"));
        EXPECT_TRUE(c.HasTable(QStringLiteral("Undone")));
    }
    {
        Db::Transaction t(c);
        c.Execute(QStringLiteral("CREATE TABLE Kept (A TEXT)"));
        t.Commit();
    }
    EXPECT_EQ(c.TableNames(),
              (QStringList{QStringLiteral("My Table"), QStringLiteral("Other"), QStringLiteral("Kept")}));
}

TEST(Database, ClosesConnectionsOnEveryPath) {
    SampleDb db;
    const int before = Db::OpenConnectionCount();
    // A failure unwinds through the connection and its record set.
    EXPECT_THROW(
        {
            Db::Connection c(db.MdbPath());
            Db::Recordset rs(c, QStringLiteral("My Table"));
            EXPECT_EQ(Db::OpenConnectionCount(), before + 1);
            rs.Value(99);
        },
        AppError);
    EXPECT_EQ(Db::OpenConnectionCount(), before);

    // Closing the connection ends its record sets and commands.
    Db::Connection c(db.MdbPath());
    Db::Recordset rs(c, QStringLiteral("My Table"));
    Db::Command cmd(c, QStringLiteral("SELECT count(*) FROM Other"));
    EXPECT_TRUE(rs.IsOpen());
    c.Close();
    EXPECT_FALSE(c.IsOpen());
    EXPECT_FALSE(rs.IsOpen());
    EXPECT_THROW(rs.Value(0), AppError);
    EXPECT_THROW(cmd.Execute(), AppError);
    EXPECT_EQ(Db::OpenConnectionCount(), before);

    // Two connections to one file at once are two connections.
    Db::Connection a(db.MdbPath());
    Db::Connection b(db.MdbPath());
    EXPECT_EQ(Db::OpenConnectionCount(), before + 2);
}

TEST(Database, ALinkAtADatabaseNameIsRefusedAndWhatItNamesIsUntouched) {
    SampleDb db;
    QTemporaryDir outside;
    const QString users = outside.filePath(QStringLiteral("users.sqlite"));
    ASSERT_TRUE(QFile::copy(db.file, users));
    QFile original(users);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    original.close();
    const QString link = db.folder + QStringLiteral("/Linked_Driver.sqlite");
    ASSERT_TRUE(QFile::link(users, link));
    const AppError e = Raised([&] {
        Db::Connection c(db.folder + QStringLiteral("/Linked_Driver.mdb"));
        c.Execute(QStringLiteral("DELETE FROM Other"));
        c.Execute(QStringLiteral("CREATE TABLE Planted (A TEXT)"));
    });
    EXPECT_EQ(e.Number, Err::DatabaseError);
    EXPECT_TRUE(e.Description.contains(link) && e.Description.contains(QStringLiteral("symbolic link")))
        << e.Description.toStdString();
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_TRUE(original.readAll() == before) << "the linked database was changed";
}

// A database that another program holds locked is said to be in use, not to be no database; a
// file that is none is still called so. (The locked open waits out the busy time-out.)
TEST(Database, ALockedDatabaseIsInUseAndAFileOfGarbageIsNoDatabase) {
    SampleDb db;
    QFile junk(db.folder + QStringLiteral("/Junk.sqlite"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    const QString garbage = Raised([&] { Db::Connection c(junk.fileName()); }).Description;
    EXPECT_TRUE(garbage.contains(QStringLiteral("is not a database")) &&
                !garbage.contains(QStringLiteral("in use")))
        << garbage.toStdString();

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(db.file).constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const AppError locked = Raised([&] { Db::Connection c(db.file); });
    EXPECT_EQ(locked.Number, Err::DatabaseError);
    EXPECT_TRUE(locked.Description.contains(db.file) &&
                locked.Description.contains(QStringLiteral("is in use by another program")) &&
                !locked.Description.contains(QStringLiteral("not a database")))
        << locked.Description.toStdString();
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    Db::Connection c(db.file); // free again
    EXPECT_TRUE(c.HasTable(QStringLiteral("Other")));
}
