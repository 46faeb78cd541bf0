// Taking over a settings database copied into the application folder.
#include "app/AppSettings.h"
#include "app/modSettings.h"
#include "app/modSettingsImport.h"
#include "core/modErrorHandling.h"
#include "platform/MsgBox.h"
#include "state/Globals.h"
#include "support/SharedFixtures.h"
#include "support/TempAppFolder.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Builds the path of a shared fixture kept under "access/". For example, "nwind.mdb" becomes the
// shared fixture "access/nwind.mdb". Whether that file exists is checked by the tests, not here.
QString Fixture(const char* name) {
    return SharedFixture(QStringLiteral("access/") + QString::fromLatin1(name));
}

// Returns the first column of every result row as text. SQL NULL comes back as "<Null>", so it
// stays distinct from an empty string. If the statement does not prepare, the list is empty. The
// results of open and prepare are not checked.
QStringList Query(const QString& file, const QString& sql) {
    QStringList out;
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(file).constData(), &db);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW) {
            const auto* t = sqlite3_column_text(st, 0);
            out << (t ? QString::fromUtf8(reinterpret_cast<const char*>(t)) : QStringLiteral("<Null>"));
        }
    // SQLite treats finalizing a null statement as a no-op, so this line is also correct when
    // prepare failed.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

// Runs one or more statements. A failure records a non-fatal test failure carrying SQLite's error
// text, and the test goes on.
void Exec(const QString& file, const QString& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(file).constData(), &db);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err), SQLITE_OK)
        << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

// Returns the setting values in rowid order. The tests index this list with their 1-based "row"
// numbers minus one.
QStringList Values(const QString& file) {
    return Query(file, QStringLiteral("SELECT ConfigValue FROM CONFIG_GEN ORDER BY rowid"));
}

// Gives every test its own application folder holding a copy of the built settings database. A
// responder records message boxes instead of showing them.
class SettingsImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The built copy may be read-only, so the copy is made owner-writable before the import
        // writes into it.
        ASSERT_TRUE(QFile::copy(QStringLiteral(PARVANE_APP_DIR "/Parvane-DB.sqlite"), Ours()));
        QFile::setPermissions(Ours(), QFile::ReadOwner | QFile::WriteOwner);
    }
    QString Ours() const { return m_folder.File(QStringLiteral("Parvane-DB.sqlite")); }
    // A file of the import's shape: our database with other settings.
    QString Theirs() {
        // Copies our database as it stands now, so anything written to Ours() before the call is
        // in the copy too. QFile::copy does not overwrite an existing file, which is why the loops
        // remove this file before calling again.
        const QString f = m_folder.File(QStringLiteral("theirs.sqlite"));
        QFile::copy(Ours(), f);
        QFile::setPermissions(f, QFile::ReadOwner | QFile::WriteOwner);
        // The sixteen values go into the first sixteen rows by position. OFFSET is the row number
        // minus one, so "8080", the fourth value, lands in row 4. Values are spliced between
        // quotes unescaped, so none may contain a quote.
        int row = 0;
        for (const char* v :
             {"German", "False", "proxy.example", "8080", "http://drivers.example", "\\x\\s.png",
              "\\x\\h.png", "r8", "r9", "r10", "r11", "7", "1", "r14", "0", "Rezept"}) {
            ++row;
            Exec(f, QStringLiteral("UPDATE CONFIG_GEN SET ConfigValue = '%1' WHERE rowid = "
                                   "(SELECT rowid FROM CONFIG_GEN ORDER BY rowid LIMIT 1 OFFSET %2)")
                        .arg(QString::fromLatin1(v))
                        .arg(row - 1));
        }
        // Every English text changes, so the test can show that text tables are not taken over.
        Exec(f, QStringLiteral("UPDATE LanguageSpecific_EN SET TextValue = 'theirs'"));
        // Adds a driver row whose folder is NULL. After the import, this row must appear exactly
        // as written.
        Exec(f, QStringLiteral("INSERT INTO DeviceDrivers VALUES ('AB100_V10', 'AB100', 'French', NULL)"));
        return f;
    }

    TempAppFolder m_folder;
    DialogResponder m_boxes;
};

TEST_F(SettingsImportTest, TakesOverTheSettingRowsAndDriverListOnly) {
    const QStringList before = Values(Ours());
    const QString theirs = Theirs();
    // This driver row exists only in ours and is added after the copy was made. It must be gone
    // afterwards if the driver list is replaced rather than merged.
    Exec(Ours(), QStringLiteral("INSERT INTO DeviceDrivers VALUES ('OLD_V10', 'OLD', 'English', 'x')"));
    SettingsImport::MergeFrom(theirs);
    const QStringList after = Values(Ours());
    ASSERT_EQ(after.size(), before.size());
    // Rows 6 to 11 and row 14 keep our values although theirs differ. Only rows 1 to 5, 12, 13, 15
    // and 16 are taken over.
    const QStringList expected = {"German",
                                  "False",
                                  "proxy.example",
                                  "8080",
                                  "http://drivers.example",
                                  before[5],
                                  before[6],
                                  before[7],
                                  before[8],
                                  before[9],
                                  before[10],
                                  "7",
                                  "1",
                                  before[13],
                                  "0",
                                  "Rezept"};
    EXPECT_EQ(after, expected);
    // The driver list must now be exactly theirs: their single row with its NULL folder, and our
    // extra row gone.
    EXPECT_EQ(
        Query(Ours(), QStringLiteral(
                          "SELECT DriverName || '|' || ifnull(DriverFolder, '<Null>') FROM DeviceDrivers")),
        QStringList{QStringLiteral("AB100_V10|<Null>")});
    // COMM7 still reads "Exit" although every English text in theirs was set to "theirs".
    EXPECT_EQ(
        Query(Ours(), QStringLiteral("SELECT TextValue FROM LanguageSpecific_EN WHERE TextKey = 'COMM7'")),
        QStringList{QStringLiteral("Exit")});

    // The settings load from what was taken over.
    Settings::FillDatabase({});
    EXPECT_EQ(G.LanguageName, QStringLiteral("German"));
    EXPECT_EQ(G.DeviceAddress, 7);
    EXPECT_EQ(AppConfig.ProxyPort, 8080);
    EXPECT_TRUE(AppConfig.UseProxy);
}

TEST_F(SettingsImportTest, AValueThatDoesNotConvertChangesNothing) {
    struct Case {
        int row;
        const char* value;
    };
    // Each case spoils one row of a fresh copy. The import must throw an AppError whose
    // description names that row.
    for (const Case& c : {Case{2, "perhaps"}, {4, "80a"}, {12, "40000"}, {13, "Wahr"}, {15, "NULL"}}) {
        SCOPED_TRACE(c.row);
        const QString theirs = Theirs();
        // The word NULL is written as SQL NULL, so the row holds no value at all. Every other
        // value is written as a quoted string.
        Exec(theirs, QStringLiteral("UPDATE CONFIG_GEN SET ConfigValue = %1 WHERE rowid = "
                                    "(SELECT rowid FROM CONFIG_GEN ORDER BY rowid LIMIT 1 OFFSET %2)")
                         .arg(QString::fromLatin1(c.value) == QLatin1String("NULL")
                                  ? QStringLiteral("NULL")
                                  : QStringLiteral("'%1'").arg(QString::fromLatin1(c.value)))
                         .arg(c.row - 1));
        const QStringList before = Values(Ours());
        try {
            SettingsImport::MergeFrom(theirs);
            // Reached only when MergeFrom returned normally, which counts as a failure.
            ADD_FAILURE() << "taken over";
        } catch (const AppError& e) {
            EXPECT_TRUE(e.Description.contains(QStringLiteral("row %1").arg(c.row)))
                << e.Description.toStdString();
        }
        // Refusal is all or nothing. Row 1's "German" is not written even when only a later row is
        // bad.
        EXPECT_EQ(Values(Ours()), before);
        QFile::remove(theirs);
    }
    // Theirs with its last row deleted has fifteen setting rows, and is refused as a whole.
    const QString shortTable = Theirs();
    Exec(shortTable,
         QStringLiteral("DELETE FROM CONFIG_GEN WHERE rowid = (SELECT max(rowid) FROM CONFIG_GEN)"));
    EXPECT_THROW(SettingsImport::MergeFrom(shortTable), AppError);
}

// Values that convert but lie outside what their setting may hold are refused as well, so that
// the next start never uses them; values at the edges of the ranges are taken over.
TEST_F(SettingsImportTest, AValueOutsideItsRangeChangesNothing) {
    struct Case {
        int row;
        const char* value;
        bool taken;
    };
    // The cases trace these ranges. Row 12 takes 1 and 255 but refuses 0, 300 and -1. Row 4 takes
    // 0 and 32767 but refuses -1. Row 1 takes "null" and "SPANISH" in any case but refuses
    // "Klingon" and empty. Row 16 takes " Rezept " but refuses "1Recipe" and empty.
    for (const Case& c : {Case{12, "0", false},
                          {12, "300", false},
                          {12, "-1", false},
                          {12, "255", true},
                          {12, "1", true},
                          {4, "-1", false},
                          {4, "0", true},
                          {4, "32767", true},
                          {1, "Klingon", false},
                          {1, "", false},
                          {1, "null", true},
                          {1, "SPANISH", true},
                          {16, "1Recipe", false},
                          {16, "", false},
                          {16, " Rezept ", true}}) {
        SCOPED_TRACE(std::to_string(c.row) + " " + c.value);
        const QString theirs = Theirs();
        Exec(theirs, QStringLiteral("UPDATE CONFIG_GEN SET ConfigValue = '%1' WHERE rowid = "
                                    "(SELECT rowid FROM CONFIG_GEN ORDER BY rowid LIMIT 1 OFFSET %2)")
                         .arg(QString::fromLatin1(c.value))
                         .arg(c.row - 1));
        const QStringList before = Values(Ours());
        // Stays empty unless MergeFrom throws an AppError.
        QString why;
        try {
            SettingsImport::MergeFrom(theirs);
        } catch (const AppError& e) {
            why = e.Description;
        }
        if (c.taken) {
            EXPECT_EQ(why, QString());
            // A value that is taken over is stored exactly as written. For example, " Rezept "
            // keeps its spaces and "SPANISH" keeps its case.
            EXPECT_EQ(Values(Ours()).value(c.row - 1), QString::fromLatin1(c.value));
        } else {
            EXPECT_TRUE(why.contains(QStringLiteral("row %1").arg(c.row))) << why.toStdString();
            EXPECT_EQ(Values(Ours()), before);
        }
        QFile::remove(theirs);
    }
}

TEST_F(SettingsImportTest, ACopiedAccessFileIsTriedOnceAndAgainWhenItChanges) {
    REQUIRE_SHARED_FIXTURE(QStringLiteral("access/nwind.mdb"));
    // The copied file sits beside our database under the same base name with the ".mdb" extension.
    // This is the file the import picks up in these tests.
    const QString mdb = m_folder.File(QStringLiteral("Parvane-DB.mdb"));
    ASSERT_TRUE(QFile::copy(Fixture("nwind.mdb"), mdb));
    QFile::setPermissions(mdb, QFile::ReadOwner | QFile::WriteOwner);
    const QStringList before = Values(Ours());

    // A file without the settings table is refused with one box; ours stays.
    SettingsImport::ImportCopiedDatabase();
    // The sample has no CONFIG_GEN table, so exactly one box appears, and it names that table.
    ASSERT_EQ(m_boxes.Records().size(), 1u);
    EXPECT_TRUE(m_boxes.Records()[0].Prompt.contains(QStringLiteral("CONFIG_GEN")))
        << m_boxes.Records()[0].Prompt.toStdString();
    EXPECT_EQ(Values(Ours()), before);

    // Once only.
    SettingsImport::ImportCopiedDatabase();
    // The file is unchanged, so a second call tries nothing and shows no further box.
    EXPECT_EQ(m_boxes.Records().size(), 1u);

    // Again after the file changes.
    QFile f(mdb);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Moving the modification time an hour back counts as a change. The next call tries the file
    // again and shows a second box.
    f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
    f.close();
    SettingsImport::ImportCopiedDatabase();
    EXPECT_EQ(m_boxes.Records().size(), 2u);
    EXPECT_EQ(Values(Ours()), before);
}

TEST_F(SettingsImportTest, OnlyTheCopiedFileMakesOurDatabaseFromTheBuiltCopy) {
    REQUIRE_SHARED_FIXTURE(QStringLiteral("access/nwind.mdb"));
    // Removing our database makes the import build it anew from the built copy. This happens
    // although the copied sample itself is refused.
    QFile::remove(Ours());
    const QString mdb = m_folder.File(QStringLiteral("Parvane-DB.mdb"));
    ASSERT_TRUE(QFile::copy(Fixture("nwind.mdb"), mdb));
    SettingsImport::ImportCopiedDatabase();
    ASSERT_TRUE(QFile::exists(Ours()));
    EXPECT_EQ(Values(Ours()).size(), 16);
    // The rebuilt database has the built copy's full Italian text table, checked by comparing row
    // counts.
    EXPECT_EQ(Query(Ours(), QStringLiteral("SELECT count(*) FROM LanguageSpecific_IT")).value(0).toInt(),
              Query(QStringLiteral(PARVANE_APP_DIR "/Parvane-DB.sqlite"),
                    QStringLiteral("SELECT count(*) FROM LanguageSpecific_IT"))
                  .value(0)
                  .toInt());
    EXPECT_EQ(m_boxes.Records().size(), 1u); // the sample is still refused
}

TEST_F(SettingsImportTest, ALinkAtOurDatabaseIsReplacedOrRefusedAndNeverWrittenThrough) {
    if (!QFile::exists(Fixture("nwind.mdb"))) {
        // On a CI machine a missing sample fails the test instead of skipping it.
        if (qEnvironmentVariable("CI") == QLatin1String("true")) FAIL() << "nwind.mdb not found";
        GTEST_SKIP() << "nwind.mdb not found";
    }
    // A folder outside the application folder, so the link targets lie beyond it.
    QTemporaryDir outside;
    const QString mdb = m_folder.File(QStringLiteral("Parvane-DB.mdb"));
    ASSERT_TRUE(QFile::copy(Fixture("nwind.mdb"), mdb));
    QFile::setPermissions(mdb, QFile::ReadOwner | QFile::WriteOwner);

    // A link to a file that does not exist: the built copy takes the link's place.
    const QString elsewhere = outside.filePath(QStringLiteral("made-elsewhere"));
    QFile::remove(Ours());
    // Our database path becomes a dangling link. The import must put a regular file in the link's
    // place and must not create the link's target.
    ASSERT_TRUE(QFile::link(elsewhere, Ours()));
    SettingsImport::ImportCopiedDatabase();
    EXPECT_FALSE(QFileInfo(Ours()).isSymLink());
    EXPECT_EQ(Values(Ours()).size(), 16);
    EXPECT_FALSE(QFileInfo::exists(elsewhere));

    // A link to a database of the user's: refused with the reason, that database untouched.
    const QString users = outside.filePath(QStringLiteral("users.sqlite"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(PARVANE_APP_DIR "/Parvane-DB.sqlite"), users));
    QFile::setPermissions(users, QFile::ReadOwner | QFile::WriteOwner);
    // The user's database bytes are read before the import, so any write through the link would
    // show up in the later comparison.
    QFile file(users);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    QFile::remove(Ours());
    ASSERT_TRUE(QFile::link(users, Ours()));
    // Drops the box left by the earlier refusal, so the count below covers this one call.
    m_boxes.Clear();
    SettingsImport::ImportCopiedDatabase();
    ASSERT_EQ(m_boxes.Records().size(), 1u);
    EXPECT_TRUE(m_boxes.Records()[0].Prompt.contains(QStringLiteral("symbolic link")))
        << m_boxes.Records()[0].Prompt.toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == before) << "the linked database was changed";
}

} // namespace
