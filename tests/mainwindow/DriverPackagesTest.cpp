// Add Driver and Delete Driver on the main window's driver page, driven through its buttons and
// grid, against real packages, folders and the settings database of a temporary application
// folder.
#include "app/frmSelect.h"
#include "comms/modFile.h"
#include "mainwindow/frmMain.h"
#include "platform/Database.h"
#include "platform/MsgBox.h"
#include "state/Globals.h"
#include "support/FileBytes.h"
#include "support/FixtureDriver.h"
#include "support/Immutable.h"
#include "support/KeyTexts.h"
#include "support/SmallDatabase.h"
#include "support/TempAppFolder.h"
#include "support/ZipMaker.h"
#include "widgets/CellGrid.h"
#include "widgets/StatusBar.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

class DriverPackages : public ::testing::Test {
protected:
    DriverPackages() {
        AddAllKeyTexts();
        G.LanguageName = QStringLiteral("English");
        FixtureDriver::RunSqlScript(
            app.File("Parvane-DB.sqlite"),
            "CREATE TABLE DeviceDrivers (DriverName TEXT, DeviceName TEXT, DriverLanguage "
            "TEXT, DriverFolder TEXT); INSERT INTO DeviceDrivers VALUES ('old','','','');",
            "settings");
    }
    ~DriverPackages() override {
        frmMain::Release();
        frmSelect::Unload();
        QApplication::processEvents();
    }
    // The main window, shown on its driver page.
    frmMain* Main() {
        frmMain* w = frmMain::Instance();
        if (!w->isVisible()) {
            w->show();
            w->mnuDeviceDrivers->trigger();
            QApplication::processEvents();
        }
        return w;
    }
    QString Backup(const QString& name, const std::vector<ZipItem>& items) {
        const QString path = app.File("Device_Database/Backups/" + name);
        MakeZip(path, items);
        return path;
    }
    void Add() { QTest::mouseClick(Main()->cmdAdd, Qt::LeftButton); }
    void Delete() { QTest::mouseClick(Main()->cmdDelete, Qt::LeftButton); }
    void ClickRow(int row) {
        CellGrid* g = Main()->flxDrivers;
        g->Sync();
        const QRect cell = g->CellRect(row, 0);
        ASSERT_FALSE(cell.isEmpty()) << row;
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    }
    QStringList Column(int col) {
        QStringList out;
        CellGrid* g = Main()->flxDrivers;
        for (int r = 1; r < g->Rows(); ++r) out << g->TextMatrix(r, col);
        return out;
    }
    QList<QStringList> DeviceDrivers() {
        Db::Connection c(app.File("Parvane-DB.sqlite"));
        Db::Recordset rs(c, "DeviceDrivers");
        QList<QStringList> rows;
        for (; !rs.Eof(); rs.MoveNext())
            rows.append({rs.Value(0).toString(), rs.Value(1).toString(), rs.Value(2).toString(),
                         rs.Value(3).toString()});
        return rows;
    }
    QString Panel1() { return Main()->sbarMain->Panels(1).Text(); }

    TempAppFolder app;
    DialogResponder responder;
};

} // namespace

TEST_F(DriverPackages, InstallsBothLayoutsAndShowsTheDriverInGridAndSelectionList) {
    frmSelect* select = frmSelect::Instance();
    frmMain* main = Main();
    EXPECT_EQ(select->cmbDrivers->count(), 0);

    // English: the package holds the driver folder (its name in any letter case).
    responder.AnswerFile(Backup("__AB100_V10_DatabaseEN.zip",
                                {{"__ab100_v10_database/AB100_Driver.sqlite", SmallDatabase("db")}}));
    Add();
    EXPECT_EQ(ReadAll(app.File("Device_Database/English/__AB100_V10_Database/AB100_Driver.sqlite")),
              SmallDatabase("db"));
    EXPECT_EQ(Panel1(), KeyText("SBAR22") + " __AB100_V10_ " + KeyText("PV332")); // installed, not "being"
    EXPECT_EQ(Column(0), (QStringList{"AB100", ""}));
    EXPECT_EQ(main->flxDrivers->Row(), 1);
    EXPECT_EQ(select->cmbDrivers->count(), 1);
    ASSERT_EQ(responder.Records().size(), 1u);
    EXPECT_EQ(responder.Records()[0].Kind, "Open");
    EXPECT_EQ(responder.Records()[0].Default, app.File("Device_Database/Backups"));

    // French: the package holds the folder's contents; its row becomes current.
    responder.AnswerFile(
        Backup("__CD200_V10_DatabaseFR.zip", {{"CD200_Driver.sqlite", SmallDatabase("fr")}}));
    Add();
    EXPECT_EQ(ReadAll(app.File("Device_Database/French/__CD200_V10_Database/CD200_Driver.sqlite")),
              SmallDatabase("fr"));
    EXPECT_EQ(Column(2), (QStringList{"English", "French", ""}));
    EXPECT_EQ(main->flxDrivers->Row(), 2);
    EXPECT_TRUE(responder.MsgBoxPrompts().isEmpty());
    EXPECT_TRUE(Entries(app.File("Device_Database/French")) == QStringList{"__CD200_V10_Database"});
}

TEST_F(DriverPackages, AReinstallAsksFirstAndKeepsTheRecipes) {
    const QString folder = app.File("Device_Database/French/__CD200_V10_Database");
    WriteBytes(folder + "/CD200_Driver.sqlite", "old");
    WriteBytes(folder + "/__CD200_Parvane/__CD200_Recipes/mine.xml", "recipe");
    const QString zip =
        Backup("__CD200_V10_DatabaseFR.zip", {{"CD200_Driver.sqlite", SmallDatabase("new")},
                                              {"__CD200_Parvane/__CD200_Recipes/", {}, ZipItem::Folder}});

    responder.AnswerFile(zip);
    responder.AnswerMsgBox(vbCancel);
    Add();
    ASSERT_EQ(responder.MsgBoxPrompts(), QStringList{KeyText("DD8")});
    EXPECT_EQ(responder.Records().back().Title, KeyText("DD8"));
    EXPECT_EQ(ReadAll(folder + "/CD200_Driver.sqlite"), "old");
    EXPECT_EQ(Panel1(), KeyText("SBAR4"));

    responder.Clear();
    responder.AnswerFile(zip);
    responder.AnswerMsgBox(vbOK);
    Add();
    EXPECT_EQ(ReadAll(folder + "/CD200_Driver.sqlite"), SmallDatabase("new"));
    EXPECT_EQ(ReadAll(folder + "/__CD200_Parvane/__CD200_Recipes/mine.xml"), "recipe");
    EXPECT_EQ(Entries(app.File("Device_Database/French")), QStringList{"__CD200_V10_Database"});
}

TEST_F(DriverPackages, RefusedNamesAndPackagesSayDD7AndChangeNothing) {
    WriteBytes(app.File("Device_Database/French/__EF300_V10_Database/EF300_Driver.sqlite"), "kept");
    const QString cases[] = {
        Backup("AB100EN.zip", {{"x", "y"}}),
        Backup("__AB100_V10_DatabaseNL.zip", {{"x", "y"}}),
        Backup("__AB100_V10_DatabaseFR.zip", {{"ok.txt", "y"}, {"../../escape", "y"}}),
        Backup("__AB100_V10_DatabaseEN.zip", {{"AB100_Driver.sqlite", SmallDatabase()}}),
        Backup("__AB200_V10_DatabaseFR.zip", {{"link", "/etc", ZipItem::Link}}),
        Backup("__EF300_V10_DatabaseFR.zip",
               {{"EF300_Driver.sqlite", SmallDatabase("new")}, {"C:\\evil.txt", "y"}}),
    };
    for (const QString& zip : cases) {
        responder.Clear();
        responder.AnswerFile(zip);
        responder.AnswerMsgBox(vbOK); // "DD8" for the installed one
        Add();
        EXPECT_TRUE(responder.MsgBoxPrompts().contains(KeyText("DD7"))) << zip.toStdString();
    }
    EXPECT_EQ(Entries(app.File("Device_Database/French")), QStringList{"__EF300_V10_Database"});
    EXPECT_EQ(ReadAll(app.File("Device_Database/French/__EF300_V10_Database/EF300_Driver.sqlite")), "kept");
    EXPECT_TRUE(Entries(app.File("Device_Database/English")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(app.File("escape")));
    EXPECT_EQ(Panel1(), KeyText("SBAR22") + " __EF300_V10_ " + KeyText("PV333")); // the last one failed

    responder.Clear();
    responder.AnswerFile(QString()); // cancelled
    Add();
    EXPECT_TRUE(responder.MsgBoxPrompts().isEmpty());
    EXPECT_EQ(Panel1(), KeyText("SBAR4"));
}

TEST_F(DriverPackages, DeletesTheListedFolderAndRewritesDeviceDrivers) {
    for (const char* d :
         {"English/__AB100_V10_Database", "English/__CD200_V10_Database", "French/__EF300_V10_Database"})
        WriteBytes(app.File(QStringLiteral("Device_Database/") + d + "/x.sqlite"), "x");
    const QString outside = app.File("outside");
    WriteBytes(outside + "/keep.txt", "keep");
    const QString cd = app.File("Device_Database/English/__CD200_V10_Database");
    ASSERT_TRUE(QFile::link(outside, cd + "/link"));
    QFile::setPermissions(cd + "/x.sqlite", QFile::ReadOwner);
    WriteBytes(cd + "/ro/locked.xml", "r");
    QFile::setPermissions(cd + "/ro", QFile::ReadOwner | QFile::ExeOwner);

    CellGrid* grid = Main()->flxDrivers;
    ASSERT_EQ(grid->Rows(), 5);

    // The trailing empty row: "DD4". No: nothing changes.
    ClickRow(4);
    Delete();
    EXPECT_EQ(responder.MsgBoxPrompts(), QStringList{KeyText("DD4")});
    responder.Clear();
    ClickRow(2);
    responder.AnswerMsgBox(vbNo);
    Delete();
    ASSERT_EQ(responder.MsgBoxPrompts(), QStringList{KeyText("DD5") + " CD200 (English) Driver?"});
    EXPECT_EQ(responder.Records()[0].Title, KeyText("DD3"));
    EXPECT_EQ(Panel1(), KeyText("SBAR10"));
    EXPECT_EQ(grid->Rows(), 5);
    EXPECT_TRUE(QFileInfo::exists(cd));

    // Yes: the folder goes with its read-only files; the link is removed, not followed.
    responder.Clear();
    responder.AnswerMsgBox(vbYes);
    Delete();
    EXPECT_FALSE(QFileInfo::exists(cd));
    EXPECT_EQ(ReadAll(outside + "/keep.txt"), "keep");
    EXPECT_EQ(Column(0), (QStringList{"AB100", "EF300", ""}));
    EXPECT_EQ(Panel1(), KeyText("SBAR22") + " CD200_V10- English " + KeyText("SBAR24"));
    EXPECT_EQ(Entries(app.File("Device_Database/English")), QStringList{"__AB100_V10_Database"});
    const auto rows = DeviceDrivers();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].mid(0, 3), (QStringList{"AB100", "V10", "English"}));
    EXPECT_EQ(rows[0][3], grid->TextMatrix(1, 3));
    EXPECT_EQ(rows[1].mid(0, 3), (QStringList{"EF300", "V10", "French"}));
    EXPECT_EQ(rows[2], (QStringList{"", "", "", ""}));

    // The deletion takes the folder its row lists, never one rebuilt from the cells.
    grid->SetTextMatrix(1, 0, "EF300");
    grid->SetTextMatrix(1, 2, "French");
    ClickRow(1);
    responder.Clear();
    responder.AnswerMsgBox(vbYes);
    Delete();
    EXPECT_FALSE(QFileInfo::exists(app.File("Device_Database/English/__AB100_V10_Database")));
    EXPECT_TRUE(QFileInfo::exists(app.File("Device_Database/French/__EF300_V10_Database")));

    // One driver left: "COMM20", whatever is selected.
    responder.Clear();
    ClickRow(1);
    Delete();
    EXPECT_EQ(responder.MsgBoxPrompts(), QStringList{KeyText("COMM20")});
    EXPECT_TRUE(QFileInfo::exists(app.File("Device_Database/French/__EF300_V10_Database")));
}

TEST_F(DriverPackages, FailuresKeepTheRowOrSaySoWhenTheSettingsCannotBeWritten) {
    for (const char* d :
         {"English/__AB100_V10_Database", "English/__CD200_V10_Database", "English/__EF300_V10_Database"})
        WriteBytes(app.File(QStringLiteral("Device_Database/") + d + "/x.sqlite"), "x");
    Main();
    // The folder went away behind the grid's back: the rename fails, the row stays.
    QDir(app.File("Device_Database/English/__AB100_V10_Database")).removeRecursively();
    ClickRow(1);
    responder.AnswerMsgBox(vbYes);
    Delete();
    ASSERT_EQ(responder.MsgBoxPrompts().size(), 2);
    EXPECT_TRUE(responder.MsgBoxPrompts().last().startsWith(KeyText("PV180")));
    EXPECT_EQ(Column(0), (QStringList{"AB100", "CD200", "EF300", ""}));
    EXPECT_EQ(DeviceDrivers().size(), 1); // untouched

    // The settings database lacks its table: the folder and row go, a box says the list was
    // not rewritten.
    FixtureDriver::RunSqlScript(app.File("Parvane-DB.sqlite"), "DROP TABLE DeviceDrivers;", "settings");
    responder.Clear();
    ClickRow(2);
    responder.AnswerMsgBox(vbYes);
    Delete();
    EXPECT_FALSE(QFileInfo::exists(app.File("Device_Database/English/__CD200_V10_Database")));
    EXPECT_EQ(Column(0), (QStringList{"AB100", "EF300", ""}));
    ASSERT_EQ(responder.MsgBoxPrompts().size(), 2);
    EXPECT_TRUE(responder.MsgBoxPrompts().last().startsWith(KeyText("PV181")));
}

namespace {

// Leaves a tree as an install or a deletion killed before its end does: an old driver with a
// read-only folder, and links to what lies outside.
void LeaveTree(const QString& path, const QString& outside) {
    WriteBytes(path + "/AB100_Driver.sqlite", "old");
    WriteBytes(path + "/ro/locked.xml", "r");
    ASSERT_TRUE(QFile::link(outside, path + "/folder-link"));
    ASSERT_TRUE(QFile::link(outside + "/keep.txt", path + "/ro/file-link"));
    QFile::setPermissions(path + "/ro", QFile::ReadOwner | QFile::ExeOwner);
}

} // namespace

TEST_F(DriverPackages, WhatKilledInstallsAndDeletionsLeftGoesAtTheNextInstallOrDeletion) {
    const QString outside = app.File("outside");
    WriteBytes(outside + "/keep.txt", "keep");
    const QString english = app.File("Device_Database/English"), french = app.File("Device_Database/French");
    WriteBytes(english + "/__AB100_V10_Database/AB100_Driver.sqlite", "ab");
    // Hidden folders of the user's own that only look alike stay.
    WriteBytes(english + "/.install-mine/x", "x");
    WriteBytes(french + "/.deleting-notes/x", "x");
    const auto leave = [&] {
        LeaveTree(english + "/.install-3f9a0c2b11d4e5f6", outside);
        LeaveTree(french + "/.deleting-0123456789abcdef0123456789abcdef", outside);
        ASSERT_TRUE(QFile::link(outside, english + "/.install-ab12")); // only the link goes
    };
    leave();
    responder.AnswerFile(
        Backup("__CD200_V10_DatabaseFR.zip", {{"CD200_Driver.sqlite", SmallDatabase("fr")}}));
    Add();
    EXPECT_EQ(ReadAll(french + "/__CD200_V10_Database/CD200_Driver.sqlite"), SmallDatabase("fr"));
    EXPECT_EQ(Entries(english), (QStringList{".install-mine", "__AB100_V10_Database"}));
    EXPECT_EQ(Entries(french), (QStringList{".deleting-notes", "__CD200_V10_Database"}));
    EXPECT_EQ(Entries(outside), QStringList{"keep.txt"});
    EXPECT_EQ(ReadAll(outside + "/keep.txt"), "keep");

    leave();
    responder.Clear();
    ClickRow(1);
    responder.AnswerMsgBox(vbYes);
    Delete();
    EXPECT_EQ(Entries(english), QStringList{".install-mine"});
    EXPECT_EQ(Entries(french), (QStringList{".deleting-notes", "__CD200_V10_Database"}));
    EXPECT_EQ(ReadAll(outside + "/keep.txt"), "keep");
}

TEST_F(DriverPackages, ALeftoverThatCannotBeRemovedIsSaidOnce) {
    const QString left = app.File("Device_Database/English/.install-5e1f");
    WriteBytes(left + "/AB100_Driver.sqlite", "old");
    WriteBytes(left + "/stuck/mine.xml", "r");
    // The user made a folder in it undeletable: permissions stop no owner (the tree is opened
    // up first), so it is marked immutable, which only root may do.
    if (!SetImmutable(left + "/stuck", true))
        GTEST_SKIP() << "a folder cannot be marked immutable here (only root may), and nothing else "
                        "keeps its owner from removing it";
    struct Unmark {
        QString path;
        ~Unmark() { SetImmutable(path, false); }
    } unmark{left + "/stuck"};
    DiagnosticsLog()->clear();

    // Two installs, each after a load of the driver page and each followed by another.
    const QString zip = Backup("__CD200_V10_DatabaseFR.zip", {{"CD200_Driver.sqlite", SmallDatabase("fr")}});
    for (int i = 0; i < 2; ++i) {
        responder.AnswerFile(zip);
        if (i == 1) responder.AnswerMsgBox(vbOK); // "DD8"
        Add();
    }
    frmMain::Release();
    Main();
    EXPECT_EQ(ReadAll(app.File("Device_Database/French/__CD200_V10_Database/CD200_Driver.sqlite")),
              SmallDatabase("fr"));
    EXPECT_EQ(Entries(left), QStringList{"stuck"});
    const QStringList said = DiagnosticsLog()->toPlainText().split('\n').filter(left);
    ASSERT_EQ(said.size(), 1) << said.join('\n').toStdString();
    EXPECT_TRUE(said[0].endsWith(KeyText("PV380") + " " + left)) << said[0].toStdString();
}
