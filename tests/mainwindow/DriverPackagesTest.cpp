// Add Driver and Delete Driver on the main window's driver page, driven through its buttons and
// grid, against real packages, folders and the settings database of a temporary application
// folder.
#include "app/frmSelect.h"
#include "comms/modFile.h"
#include "mainwindow/frmMain.h"
#include "platform/Database.h"
#include "platform/MsgBox.h"
#include "platform/ZipPackage.h"
#include "state/Globals.h"
#include "support/FileBytes.h"
#include "support/FixtureDriver.h"
#include "support/HeldFolderLock.h"
#include "support/Immutable.h"
#include "support/KeyTexts.h"
#include "support/OwnMounts.h"
#include "support/SharedFixtures.h"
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
#include <QTemporaryDir>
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
        AddTableTexts({"DD9", "PV384", "PV385", "PV395"});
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
    Main()->sbarMain->Panels(1).SetText(QStringLiteral("before the press"));
    Add();
    ASSERT_EQ(responder.MsgBoxPrompts(), QStringList{KeyText("DD8")});
    EXPECT_EQ(responder.Records().back().Title, KeyText("DD8"));
    EXPECT_EQ(ReadAll(folder + "/CD200_Driver.sqlite"), "old");
    // Nothing installed: the request to choose a package does not stay in the status line.
    EXPECT_EQ(Panel1(), "before the press");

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
    responder.AnswerFile(QString()); // cancelled: the status line says again what it said before
    Add();
    EXPECT_TRUE(responder.MsgBoxPrompts().isEmpty());
    EXPECT_EQ(Panel1(), KeyText("SBAR22") + " __EF300_V10_ " + KeyText("PV333"));
}

namespace {

// Makes every entry of a zip file state `size` bytes unpacked, in its local header and in the
// central directory, as a package whose files are that large states (its contents stay small).
void StateSizes(const QString& zip, quint32 size) {
    QByteArray bytes = ReadAll(zip);
    const auto put = [&](qsizetype at) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = char((size >> (8 * i)) & 0xff);
    };
    for (qsizetype at = 0; (at = bytes.indexOf(QByteArray("PK\x03\x04", 4), at)) >= 0; at += 4) put(at + 22);
    for (qsizetype at = 0; (at = bytes.indexOf(QByteArray("PK\x01\x02", 4), at)) >= 0; at += 4) put(at + 24);
    WriteBytes(zip, bytes);
}

} // namespace

TEST_F(DriverPackages, APackageTooLargeSaysItsSizeAndChangesNothing) {
    WriteBytes(app.File("Device_Database/French/__EF300_V10_Database/EF300_Driver.sqlite"), "kept");
    // The box gives the limits: 1 GiB in all, 256 MiB a file.
    const QString tooLarge = TextTableEnglish()["DD9"].arg(1024).arg(256);
    ASSERT_TRUE(tooLarge.contains("1024 MB")) << tooLarge.toStdString();
    const struct {
        const char* name;
        std::vector<ZipItem> items;
        quint32 stated; // each entry's size as the package states it
    } cases[] = {
        {"one file over the limit", {{"EF300_Driver.sqlite", "x"}}, 300u << 20},
        {"all of it over the limit",
         {{"EF300_Driver.sqlite", "a"}, {"b.bin", "b"}, {"c.bin", "c"}, {"d.bin", "d"}, {"e.bin", "e"}},
         250u << 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString zip = Backup("__EF300_V10_DatabaseFR.zip", c.items);
        StateSizes(zip, c.stated);
        responder.Clear();
        responder.AnswerFile(zip);
        responder.AnswerMsgBox(vbOK); // "DD8": the driver is installed
        Add();
        EXPECT_EQ(responder.MsgBoxPrompts().join('|').toStdString(),
                  (KeyText("DD8") + "|" + tooLarge).toStdString());
        EXPECT_EQ(Entries(app.File("Device_Database/French")), QStringList{"__EF300_V10_Database"});
        EXPECT_EQ(Entries(app.File("Device_Database/French/__EF300_V10_Database")),
                  QStringList{"EF300_Driver.sqlite"});
        EXPECT_EQ(ReadAll(app.File("Device_Database/French/__EF300_V10_Database/EF300_Driver.sqlite")),
                  "kept");
        EXPECT_EQ(Panel1(), KeyText("SBAR22") + " __EF300_V10_ " + KeyText("PV333"));
    }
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
    // Hidden folders of the user's own that only look alike stay, a line feed at the end of the
    // name included.
    WriteBytes(english + "/.install-mine/x", "x");
    WriteBytes(english + "/.install-abc\n/x", "x");
    WriteBytes(french + "/.deleting-notes/x", "x");
    WriteBytes(french + "/.deleting-0123456789abcdef0123456789abcdef\n/x", "x");
    const QStringList usersEnglish{".install-abc\n", ".install-mine"};
    const QStringList usersFrench{".deleting-0123456789abcdef0123456789abcdef\n", ".deleting-notes"};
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
    EXPECT_EQ(Entries(english), usersEnglish + QStringList{"__AB100_V10_Database"});
    EXPECT_EQ(Entries(french), usersFrench + QStringList{"__CD200_V10_Database"});
    EXPECT_EQ(Entries(outside), QStringList{"keep.txt"});
    EXPECT_EQ(ReadAll(outside + "/keep.txt"), "keep");

    leave();
    responder.Clear();
    ClickRow(1);
    responder.AnswerMsgBox(vbYes);
    Delete();
    EXPECT_EQ(Entries(english), usersEnglish);
    EXPECT_EQ(Entries(french), usersFrench + QStringList{"__CD200_V10_Database"});
    EXPECT_EQ(ReadAll(outside + "/keep.txt"), "keep");
}

TEST_F(DriverPackages, ALeftoverThatCannotBeRemovedIsSaidOnce) {
    const QString left = app.File("Device_Database/English/.install-5e1f");
    WriteBytes(left + "/AB100_Driver.sqlite", "old");
    WriteBytes(left + "/stuck/mine.xml", "r");
    // The user made a folder in it undeletable: permissions stop no owner (the tree is opened
    // up first), so it is marked immutable, which only root may do.
    REQUIRE_ON_MACHINE(SetImmutable(left + "/stuck", true),
                       "the right to mark a folder immutable (root), which alone keeps its owner from "
                       "removing it");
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

TEST_F(DriverPackages, ADeletionMarksItsFolderAndLeavesOneThatAnotherWorksIn) {
    for (const char* d :
         {"English/__AB100_V10_Database", "English/__CD200_V10_Database", "English/__EF300_V10_Database"})
        WriteBytes(app.File(QStringLiteral("Device_Database/") + d + "/x.sqlite"), "x");
    const QString ab = app.File("Device_Database/English/__AB100_V10_Database");
    Main();

    // Another instance installs into it (its mark held): the folder and its row stay.
    {
        const ZipPackage::FolderLock other(ab);
        ASSERT_EQ(other.Status(), ZipPackage::FolderLock::State::Held);
        ClickRow(1);
        responder.AnswerMsgBox(vbYes);
        Delete();
        ASSERT_EQ(responder.MsgBoxPrompts().size(), 2);
        EXPECT_EQ(responder.MsgBoxPrompts().last(), KeyText("PV180") + "\r\n" + ab);
        EXPECT_EQ(ReadAll(ab + "/x.sqlite"), "x");
        EXPECT_EQ(Column(0), (QStringList{"AB100", "CD200", "EF300", ""}));
    }

    // Renamed aside and being removed, the folder is still marked: another instance's removal of
    // leftovers passes over it.
    QStringList seen;
    ZipPackage::SetWorkWatcher([&](const QString& folder) {
        if (ZipPackage::FolderLock(folder).Status() == ZipPackage::FolderLock::State::InUse)
            seen << QFileInfo(folder).fileName();
    });
    struct Unwatch {
        ~Unwatch() { ZipPackage::SetWorkWatcher({}); }
    } unwatch;
    responder.Clear();
    ClickRow(1);
    responder.AnswerMsgBox(vbYes);
    Delete();
    EXPECT_FALSE(QFileInfo::exists(ab));
    EXPECT_EQ(Column(0), (QStringList{"CD200", "EF300", ""}));
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen[0].startsWith(".deleting-")) << seen[0].toStdString();
}

TEST_F(DriverPackages, AFolderThatHoldsAMountPointIsNeitherReplacedNorDeletedNorRemoved) {
    REQUIRE_OWN_MOUNTS();
    const QString english = app.File("Device_Database/English"), french = app.File("Device_Database/French");
    const QString ab = english + "/__AB100_V10_Database";
    const QString recipes = ab + "/__AB100_Parvane/__AB100_Recipes";
    WriteBytes(ab + "/AB100_Driver.sqlite", "old");
    WriteBytes(english + "/__CD200_V10_Database/CD200_Driver.sqlite", "cd");
    ASSERT_TRUE(QDir().mkpath(recipes));
    const ScopedMount share = ScopedMount::Tmpfs(recipes);
    ASSERT_TRUE(share.Mounted()) << share.Why().toStdString();
    WriteBytes(recipes + "/mine.xml", "recipe");
    // What a deletion killed before its end left, with a folder of elsewhere bound in it.
    const QString elsewhere = app.File("elsewhere");
    WriteBytes(elsewhere + "/keep.txt", "keep");
    const QString left = french + "/.deleting-0123456789abcdef0123456789abcdef";
    ASSERT_TRUE(QDir().mkpath(left + "/bound"));
    const ScopedMount bound = ScopedMount::Bind(elsewhere, left + "/bound");
    ASSERT_TRUE(bound.Mounted()) << bound.Why().toStdString();
    DiagnosticsLog()->clear();
    const QString refusedInstall = TextTableEnglish()["PV384"].arg(recipes);
    const QString refusedDeletion = TextTableEnglish()["PV385"].arg(recipes);

    // A reinstall is refused with the reason before anything changes.
    responder.AnswerFile(Backup("__AB100_V10_DatabaseEN.zip",
                                {{"__AB100_V10_Database/AB100_Driver.sqlite", SmallDatabase("new")}}));
    responder.AnswerMsgBox(vbOK); // "DD8"
    Add();
    EXPECT_EQ(responder.MsgBoxPrompts(), (QStringList{KeyText("DD8"), refusedInstall}));
    EXPECT_EQ(Panel1(), KeyText("SBAR22") + " __AB100_V10_ " + KeyText("PV333"));
    EXPECT_EQ(ReadAll(ab + "/AB100_Driver.sqlite"), "old");
    EXPECT_EQ(Entries(english), (QStringList{"__AB100_V10_Database", "__CD200_V10_Database"}));

    // So is its deletion; the row stays.
    responder.Clear();
    ClickRow(1);
    responder.AnswerMsgBox(vbYes);
    Delete();
    ASSERT_EQ(responder.MsgBoxPrompts().size(), 2);
    EXPECT_EQ(responder.MsgBoxPrompts().last(), refusedDeletion);
    EXPECT_EQ(Column(0), (QStringList{"AB100", "CD200", ""}));
    EXPECT_EQ(Entries(english), (QStringList{"__AB100_V10_Database", "__CD200_V10_Database"}));
    EXPECT_EQ(ReadAll(ab + "/AB100_Driver.sqlite"), "old");
    EXPECT_EQ(ReadAll(recipes + "/mine.xml"), "recipe");

    // The leftover stays whole at the deletion and at a later install, said once.
    responder.Clear();
    responder.AnswerFile(
        Backup("__EF300_V10_DatabaseFR.zip", {{"EF300_Driver.sqlite", SmallDatabase("ef")}}));
    Add();
    EXPECT_EQ(ReadAll(french + "/__EF300_V10_Database/EF300_Driver.sqlite"), SmallDatabase("ef"));
    EXPECT_EQ(ReadAll(left + "/bound/keep.txt"), "keep");
    EXPECT_EQ(ReadAll(elsewhere + "/keep.txt"), "keep");
    const QStringList log = DiagnosticsLog()->toPlainText().split('\n');
    const QStringList said = log.filter(left);
    ASSERT_EQ(said.size(), 1) << said.join('\n').toStdString();
    EXPECT_TRUE(said[0].endsWith(KeyText("PV380") + " " + left)) << said[0].toStdString();
    EXPECT_EQ(log.filter(refusedInstall).size(), 1);
    EXPECT_EQ(log.filter(refusedDeletion).size(), 1);
}

TEST_F(DriverPackages, ThroughALinkTheApplicationAndLanguageFoldersTakePackages) {
    // The application folder reached through a link (a home folder on another disk), a language
    // folder that is a link to a folder elsewhere: both are the user's, and packages install there.
    // A package whose database is a link is still refused.
    QTemporaryDir elsewhere;
    const QString viaLink = elsewhere.path() + "/app-link";
    ASSERT_TRUE(QFile::link(app.Path(), viaLink));
    const QString german = app.File("Device_Database/German");
    ASSERT_TRUE(QDir(german).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(elsewhere.path() + "/german"));
    ASSERT_TRUE(QFile::link(elsewhere.path() + "/german", german));
    struct Case {
        const char* name;
        QString appFolder;
        const char* package;
        std::vector<ZipItem> items;
        QString installed; // empty: refused
    };
    const Case cases[] = {
        {"application folder through a link",
         viaLink,
         "__AB100_V10_DatabaseFR.zip",
         {{"AB100_Driver.sqlite", SmallDatabase("fr")}},
         app.File("Device_Database/French/__AB100_V10_Database/AB100_Driver.sqlite")},
        {"language folder that is a link",
         app.Path(),
         "__CD200_V10_DatabaseGE.zip",
         {{"CD200_Driver.sqlite", SmallDatabase("ge")}},
         elsewhere.path() + "/german/__CD200_V10_Database/CD200_Driver.sqlite"},
        {"database that is a link",
         viaLink,
         "__EF300_V10_DatabaseFR.zip",
         {{"EF300_Driver.sqlite", "/etc/passwd", ZipItem::Link}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppFolder::SetPath(c.appFolder);
        responder.Clear();
        responder.AnswerFile(Backup(c.package, c.items));
        Add();
        AppFolder::SetPath(app.Path());
        if (c.installed.isEmpty()) {
            EXPECT_EQ(responder.MsgBoxPrompts().join('|').toStdString(), KeyText("DD7").toStdString());
            EXPECT_EQ(Entries(app.File("Device_Database/French")).join('|').toStdString(),
                      "__AB100_V10_Database");
            continue;
        }
        EXPECT_TRUE(responder.MsgBoxPrompts().isEmpty()) << responder.MsgBoxPrompts().join('|').toStdString();
        EXPECT_TRUE(ReadAll(c.installed) == c.items[0].Data)
            << c.installed.toStdString() << " holds no package's database";
    }
}

TEST_F(DriverPackages, AnInstallIsRefusedWithoutWaitingWhileAnotherHoldsTheLanguageFolder) {
    // Another instance holds the French folder locked (as one stopped while it held it would): the
    // install does not wait for it, it is refused with the reason, and nothing changes.
    const QString french = app.File("Device_Database/French");
    const QString zip = Backup("__CD200_V10_DatabaseFR.zip", {{"CD200_Driver.sqlite", SmallDatabase("fr")}});
    {
        HeldFolderLock other(french);
        ASSERT_TRUE(other.Held());
        responder.AnswerFile(zip);
        Add();
        EXPECT_FALSE(other.Released()) << "the install waited for the other's lock";
        EXPECT_EQ(responder.MsgBoxPrompts().join('|').toStdString(),
                  TextTableEnglish()["PV395"].arg(french).toStdString());
        EXPECT_EQ(Panel1().toStdString(),
                  (KeyText("SBAR22") + " __CD200_V10_ " + KeyText("PV333")).toStdString());
        EXPECT_TRUE(Entries(french).isEmpty()) << Entries(french).join('|').toStdString();
    }
    // Once it lets go, the same package installs.
    responder.Clear();
    responder.AnswerFile(zip);
    Add();
    EXPECT_TRUE(responder.MsgBoxPrompts().isEmpty());
    EXPECT_TRUE(ReadAll(french + "/__CD200_V10_Database/CD200_Driver.sqlite") == SmallDatabase("fr"));
}

TEST_F(DriverPackages, AnApplicationFolderWithABackslashInItsPathKeepsItsDrivers) {
    // A backslash in the folder's own path is a character of a name: installs and deletions stay
    // inside the folder, and nothing appears where the backslash would have been a separator.
    const QString folder = app.File("x\\y/app");
    for (const char* sub : {"Device_Database/English", "Device_Database/French", "Device_Database/German",
                            "Device_Database/Italian", "Device_Database/Spanish", "Device_Database/Backups"})
        ASSERT_TRUE(QDir().mkpath(folder + "/" + sub));
    ASSERT_TRUE(QFile::copy(app.File("Parvane-DB.sqlite"), folder + "/Parvane-DB.sqlite"));
    AppFolder::SetPath(folder);
    struct Back {
        QString path;
        ~Back() { AppFolder::SetPath(path); }
    } back{app.Path()};
    const QString french = folder + "/Device_Database/French";
    for (const char* driver : {"AB100", "CD200"}) {
        const QString package =
            folder + QStringLiteral("/Device_Database/Backups/__%1_V10_DatabaseFR.zip").arg(driver);
        MakeZip(package, {{QStringLiteral("%1_Driver.sqlite").arg(driver), SmallDatabase(driver)}});
        responder.AnswerFile(package);
        Add();
        EXPECT_TRUE(ReadAll(french + QStringLiteral("/__%1_V10_Database/%1_Driver.sqlite").arg(driver)) ==
                    SmallDatabase(driver))
            << driver << " is not installed in " << french.toStdString();
    }
    EXPECT_TRUE(responder.MsgBoxPrompts().isEmpty()) << responder.MsgBoxPrompts().join('|').toStdString();
    EXPECT_EQ(Column(0).join('|').toStdString(), "AB100|CD200|");

    ClickRow(1);
    responder.AnswerMsgBox(vbYes);
    Delete();
    EXPECT_EQ(Entries(french).join('|').toStdString(), "__CD200_V10_Database");
    EXPECT_FALSE(QFileInfo::exists(app.File("x")))
        << "something was written at " << app.File("x").toStdString();
    Db::Connection c(folder + "/Parvane-DB.sqlite");
    Db::Recordset rs(c, "DeviceDrivers");
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.Value(0).toString(), "CD200");
}
