// Saving the expert-category names into the driver they were loaded from: a rename that shows
// at the next load, rows beyond the categories left alone, and failures that write nothing.
#include "ViewKeys.h"
#include "comms/DriverLoad.h"
#include "mainwindow/ExpertView.h"
#include "mainwindow/MainWindowState.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/modTarkel.h"
#include "platform/Database.h"
#include "platform/MsgBox.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "support/FixtureDriver.h"
#include "support/TempAppFolder.h"

#include <QApplication>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Each test gets its own temporary app folder with the fixture driver built in it and that
// driver's collections loaded; boxes records every message box shown, so a failed save can be
// checked without a real dialog.
class TreeViewSaving : public ::testing::Test {
protected:
    void SetUp() override {
        // PV201 makes the failure box's first line read "[PV201]", which ExpectOneBox matches.
        AddKeyTexts({"PV201"});
        G.LanguageName = "English";
        G.DeviceName = FixtureDriver::DeviceName;
        // file is the built driver's database; TableRows and Sql both work on it directly.
        file = FixtureDriver::Build(app.Path());
        Load();
    }

    // Called again after a save, so a check reads what the file holds and not the records still in
    // memory; a failed ASSERT here returns only from Load, not from the test.
    void Load() {
        NewDriverCollections();
        ASSERT_TRUE(FillCollections(FixtureDriver::DriverName));
    }

    // The table's rows as "CategoryName|DisplayText|HierarchyLevel|ParentCategory".
    QStringList TableRows() {
        // A new connection per call reads only what the save committed.
        Db::Connection connection(file);
        Db::Recordset rs(connection, "Dev100_PAR_ExpertCategory");
        QStringList rows;
        // Rows come in table order; a Null value's toString() is empty, so Null and '' look the
        // same here.
        for (; !rs.Eof(); rs.MoveNext())
            rows << QStringList{rs.Value(0).toString(), rs.Value(1).toString(), rs.Value(2).toString(),
                                rs.Value(3).toString()}
                        .join('|');
        return rows;
    }

    // Shapes the table behind the loaded records' back before a save.
    void Sql(const QString& sql) { FixtureDriver::RunSqlScript(file, sql, "test"); }

    // A failed save shows one box naming the file and the reason.
    void ExpectOneBox(const QString& reason) {
        const QStringList prompts = boxes.MsgBoxPrompts();
        // Exactly one box: the first line is the key, the second the file path, and the reason is
        // matched without regard to case.
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_TRUE(prompts[0].startsWith("[PV201]\n" + file + "\n")) << prompts[0].toStdString();
        EXPECT_TRUE(prompts[0].contains(reason, Qt::CaseInsensitive)) << prompts[0].toStdString();
    }

    TempAppFolder app;
    DialogResponder boxes;
    QString file;
};

TEST_F(TreeViewSaving, WritesEveryCategoryTrimmedAndTheNameShowsAtTheNextLoad) {
    // Items count from 1: Item(3) is Alarms, the table's third row.
    Drivers().PAR_ExpertCategoryRows->Item(3).DisplayText = "Alarm Limits";
    EXPECT_TRUE(TreeViewSave());
    EXPECT_TRUE(boxes.Records().empty());
    // Every row rewritten from the records: the loader's trimmed names included.
    EXPECT_EQ(TableRows(), (QStringList{"Setup|Setup|0|", "Inputs|Input Settings|1|Setup",
                                        "Alarms|Alarm Limits|1| Setup "}));
    // After the reload the name can only have come from the table.
    Load();
    EXPECT_EQ(Drivers().PAR_ExpertCategoryRows->Item(3).DisplayText, "Alarm Limits");
}

TEST_F(TreeViewSaving, RowsBeyondTheCategoriesKeepTheirContents) {
    // Adds rows 4 and 5 beyond the three categories; row 5 has a Null display text and an empty
    // parent.
    Sql("INSERT INTO \"Dev100_PAR_ExpertCategory\" VALUES (' Extra ', 'x', 4, 'y'), ('More', NULL, 0, '');");
    Drivers().PAR_ExpertCategoryRows->Item(1).DisplayText = "Main";
    EXPECT_TRUE(TreeViewSave());
    const QStringList rows = TableRows();
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0], "Setup|Main|0|");
    // Row 4 keeps its spaces: rows past the category count are not rewritten.
    EXPECT_EQ(rows[3], " Extra |x|4|y");
    Db::Connection connection(file);
    Db::Recordset rs(connection, "Dev100_PAR_ExpertCategory");
    // TableRows cannot tell Null from empty, so row 5 is checked on its own value.
    rs.SetAbsolutePosition(5);
    EXPECT_FALSE(rs.Value(1).isValid()); // Null stays Null
}

TEST_F(TreeViewSaving, TooFewRowsWriteNothing) {
    // Leaves 2 table rows for 3 category records; the save must refuse before writing, so the
    // rename of Item(1) never reaches row 1.
    Sql("DELETE FROM \"Dev100_PAR_ExpertCategory\" WHERE rowid = 3;");
    const QStringList before = TableRows();
    Drivers().PAR_ExpertCategoryRows->Item(1).DisplayText = "Main";
    EXPECT_FALSE(TreeViewSave());
    ExpectOneBox("2 rows for 3 categories");
    EXPECT_EQ(TableRows(), before);
}

TEST_F(TreeViewSaving, AMissingTableOrALockedFileWriteNothing) {
    G.ShowErrorBoxes = 0; // the box shows whatever the debug switch holds
    Drivers().PAR_ExpertCategoryRows->Item(1).DisplayText = "Main";
    const QStringList before = TableRows();
    {
        // A second connection holds the write lock.
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "locker");
        other.setDatabaseName(file);
        ASSERT_TRUE(other.open());
        QSqlQuery lock(other);
        ASSERT_TRUE(lock.exec("BEGIN EXCLUSIVE"));
        EXPECT_FALSE(TreeViewSave());
        ExpectOneBox("locked");
        lock.exec("ROLLBACK");
        // The query and the connection must be released before removeDatabase, which the block's
        // closing brace finishes for other.
        lock = QSqlQuery();
        other.close();
    }
    QSqlDatabase::removeDatabase("locker");
    EXPECT_EQ(TableRows(), before);

    // Forgets the lock case's box so ExpectOneBox counts only the next one.
    boxes.Clear();
    Sql("DROP TABLE \"Dev100_PAR_ExpertCategory\";");
    EXPECT_FALSE(TreeViewSave());
    ExpectOneBox("Dev100_PAR_ExpertCategory");
}

// The whole road: a rename in the tree, the close's save, the new name at the next load.
TEST_F(TreeViewSaving, ARenameInTheTreeReachesTheDriver) {
    AddMainWindowKeyTexts();
    frmMain* main = frmMain::Instance();
    main->show();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    main->mnuExpertView_Click();
    QTreeWidget* tree = main->trvExpert;
    QTreeWidgetItem* setup = tree->topLevelItem(0);
    tree->setFocus();
    tree->setCurrentItem(setup);
    QTest::keyClick(tree, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    // Selecting all makes the typed text replace "Setup".
    editor->selectAll();
    QTest::keyClicks(editor, "Basics");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the edit ends in a queued call
    EXPECT_TRUE(MainState.CategoriesEdited);
    ASSERT_TRUE(main->Expert->SaveCategoryNames);
    EXPECT_TRUE(main->Expert->SaveCategoryNames());
    // Processing events after Release lets queued events run before the next Instance builds a new
    // window.
    frmMain::Release();
    QApplication::processEvents();

    Load();
    main = frmMain::Instance();
    EXPECT_EQ(main->trvExpert->topLevelItem(0)->text(0), "Basics");
    // The key stays "Setup" while the text is "Basics": the rename changed only the display text.
    EXPECT_EQ(ExpertNodeKey(main->trvExpert->topLevelItem(0)), "Setup");
    frmMain::Release();
    QApplication::processEvents();
}

} // namespace
