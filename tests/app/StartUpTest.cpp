// The start-up as the program runs it: the settings database built for the program, its help files
// and pictures in a temporary application folder, the first-run dialog driven by its keys.
#include "app/StartUp.h"
#include "app/AppSettings.h"
#include "app/SelectLanguage.h"
#include "app/ToolkitTranslation.h"
#include "app/frmSelect.h"
#include "app/frmSplash.h"
#include "app/modDriverPackages.h"
#include "app/modSettings.h"
#include "comms/modFile.h"
#include "core/modNumbers.h"
#include "mainwindow/frmMain.h"
#include "platform/EndProgram.h"
#include "platform/MsgBox.h"
#include "platform/ZipPackage.h"
#include "state/Globals.h"
#include "support/HeldFolderLock.h"
#include "support/LanguageTable.h"
#include "support/TempAppFolder.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QLockFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Fails fatally if the database cannot be opened. In a void helper, that ASSERT returns only from
// this helper, and the test goes on.
void Sql(const QString& file, const QString& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "") << " in " << sql.toStdString();
    sqlite3_free(err);
    sqlite3_close(db);
}

// Returns row 1's value, which the fixture uses as the language. The result is empty when the
// table has no row.
QString Row1(const QString& file) {
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(file).constData(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT ConfigValue FROM CONFIG_GEN ORDER BY rowid LIMIT 1", -1, &st, nullptr);
    QString v;
    if (sqlite3_step(st) == SQLITE_ROW)
        v = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return v;
}

// The text table's text of `key` in `language`.
QString TableText(const QString& language, const QString& key) {
    for (const auto& [k, text] : TextTableColumn(language))
        if (k == key) return text;
    ADD_FAILURE() << "the text table has no key " << key.toStdString();
    return {};
}

// The buttons of a Yes / No / Cancel box as the toolkit labels them now, without their access keys.
QString BoxButtons() {
    // Adding standard buttons to a box that is never shown yields the toolkit's current labels.
    // With the ampersands removed, English gives "Yes/No/Cancel".
    QMessageBox box;
    QStringList texts;
    for (auto b : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
        texts << box.addButton(b)->text().remove(QLatin1Char('&'));
    return texts.join(QLatin1Char('/'));
}

// An application folder as the build assembles it, with the program's end intercepted.
class StartUpTest : public ::testing::Test {
public:
    // Copies the database, help files and pictures into the temporary folder. It also replaces
    // program end with a counter and puts the instance lock inside that folder. Screen size is
    // read from m_screen, and row 1 is set to English, so each start is a later run by default.
    void SetUp() override {
        namespace fs = std::filesystem;
        const fs::path built(PARVANE_APP_DIR);
        const fs::path here(m_folder.Path().toStdString());
        fs::copy_file(built / "Parvane-DB.sqlite", here / "Parvane-DB.sqlite");
        fs::copy(built / "Help Files", here / "Help Files", fs::copy_options::recursive);
        fs::copy(built / "images", here / "images", fs::copy_options::recursive);
        // The previous handler is kept so TearDown can restore it.
        m_previousEnd = SetEndProgramHandler([this] { ++m_ends; });
        StartUp::SetInstanceLockPath(m_folder.File(QStringLiteral("parvane.lock")));
        StartUp::SetScreenSizeSource([this] { return m_screen; });
        StartUp::SetDisplaySwitcher({});
        SetLanguage(QStringLiteral("English"));
    }
    // Unloads every form the start may have left, releases the lock and restores all hooks. It
    // reinstalls the English toolkit translation so that later tests see English button labels.
    void TearDown() override {
        m_poll.stop();
        frmSelect::Unload();
        if (frmMain::IsLoaded()) frmMain::Release();
        SelectLanguage::Unload();
        frmSplash::Unload();
        StartUp::ReleaseInstanceLock();
        StartUp::SetInstanceLockPath(QString());
        StartUp::SetScreenSizeSource({});
        StartUp::SetDisplaySwitcher({});
        SetEndProgramHandler(m_previousEnd);
        ToolkitTranslation::Install(QStringLiteral("English"));
    }

    QString Db() const { return m_folder.File(QStringLiteral("Parvane-DB.sqlite")); }
    void SetLanguage(const QString& value) {
        // Row 1 is the lowest rowid. The value is spliced between quotes, so it must not contain a
        // quote.
        Sql(Db(), QStringLiteral("UPDATE CONFIG_GEN SET ConfigValue = '%1' WHERE rowid = "
                                 "(SELECT min(rowid) FROM CONFIG_GEN)")
                      .arg(value));
    }
    void SetRow(int row, const QString& valueSql) {
        // valueSql is SQL text, so callers pass a quoted string such as "'80a'" or the bare word
        // NULL.
        Sql(Db(), QStringLiteral("UPDATE CONFIG_GEN SET ConfigValue = %1 WHERE rowid = "
                                 "(SELECT rowid FROM CONFIG_GEN ORDER BY rowid LIMIT 1 OFFSET %2)")
                      .arg(valueSql)
                      .arg(row - 1));
    }
    // Acts in the first-run dialog as soon as it shows.
    void WhenLanguageDialogShows(std::function<void(SelectLanguage*)> act) {
        // Disconnecting first drops the previous case's handler, so only the current action runs.
        // The timer polls every 20 ms from the event loop that runs while Start shows the dialog.
        m_act = std::move(act);
        m_poll.disconnect();
        m_poll.setInterval(20);
        m_poll.callOnTimeout([this] {
            if (SelectLanguage::IsLoaded() && SelectLanguage::Instance()->isVisible()) {
                // The timer stops before the action runs, so the action fires once even if it
                // pumps events itself.
                m_poll.stop();
                m_dialogShown = true;
                m_act(SelectLanguage::Instance());
            }
        });
        m_poll.start();
    }
    // Runs the start-up; the exit code when it ended the program.
    std::optional<int> Start() { return StartUp::Run(); }

    TempAppFolder m_folder;
    DialogResponder m_boxes;
    // At 1280 by 1024, the start sets ScreenSizeClass to 2.
    QSize m_screen{1280, 1024};
    // Counts calls to the replaced program end. FirstRunLeftWithoutAChoiceEndsAndStoresNothing
    // expects one per ended start.
    int m_ends = 0;
    bool m_dialogShown = false;
    std::function<void()> m_previousEnd;
    QTimer m_poll;
    std::function<void(SelectLanguage*)> m_act;
};

TEST_F(StartUpTest, LaterRunLoadsTheStoredLanguageAndOpensTheSelection) {
    struct Case {
        const char* stored;
        const char* exitCaption; // COMM7
        const char* helpTail;
        const char* boxButtons; // the toolkit's own texts follow the stored language
    };
    // The stored spellings vary in case, such as "german" and "SPANISH". Each is still recognised,
    // and LanguageName keeps the spelling as stored. The help folder is always upper case.
    for (const Case& c :
         {Case{"English", "Exit", "/Help Files/ENGLISH/Vantor Parvane.chm", "Yes/No/Cancel"},
          {"French", "Quitter", "/Help Files/FRENCH/Vantor Parvane-French.chm", "Oui/Non/Annuler"},
          {"german", "Beenden", "/Help Files/GERMAN/Vantor Parvane-German.chm", "Ja/Nein/Abbrechen"},
          {"Italian", "Esci", "/Help Files/ITALIAN/Vantor Parvane-Italian.chm", "Sì/No/Annulla"},
          {"SPANISH", "Salir", "/Help Files/SPANISH/Vantor Parvane-Spanish.chm", "Sí/No/Cancelar"}}) {
        SCOPED_TRACE(c.stored);
        // Each start takes the instance lock and fills the globals, so both are reset before the
        // next case.
        Globals::Reset();
        StartUp::ReleaseInstanceLock();
        SetLanguage(QString::fromLatin1(c.stored));
        EXPECT_EQ(Start(), std::nullopt);
        EXPECT_FALSE(m_dialogShown);
        EXPECT_EQ(G.LanguageName, QString::fromLatin1(c.stored));
        EXPECT_EQ(G.LanguageTexts.Item(QStringLiteral("COMM7")), QString::fromUtf8(c.exitCaption));
        EXPECT_EQ(G.HelpFilePath, m_folder.Path() + QString::fromLatin1(c.helpTail));
        EXPECT_EQ(BoxButtons().toStdString(), c.boxButtons);
        EXPECT_TRUE(frmSelect::IsLoaded() && frmSelect::Instance()->isVisible());
        EXPECT_FALSE(frmSplash::IsLoaded());
        EXPECT_EQ(G.ScreenSizeClass, 2);
        EXPECT_EQ(m_ends, 0);
        EXPECT_TRUE(m_boxes.Records().empty()) << m_boxes.MsgBoxPrompts().join(" | ").toStdString();
        m_boxes.Clear();
        frmSelect::Unload();
    }
    // The other settings of the shipped database.
    EXPECT_TRUE(AppConfig.ShowStartupWarning);
    EXPECT_EQ(G.DeviceAddress, 1);
    EXPECT_TRUE(G.LoopBackBeforeTransfer);
    EXPECT_EQ(G.RecipeXmlRootName, QStringLiteral("Recipe"));
}

TEST_F(StartUpTest, AStartRemovesWhatKilledDriverInstallsAndDeletionsLeft) {
    const QString outside = m_folder.File(QStringLiteral("outside"));
    const QString english = m_folder.File(QStringLiteral("Device_Database/English"));
    const QString spanish = m_folder.File(QStringLiteral("Device_Database/Spanish"));
    ASSERT_TRUE(QDir().mkpath(outside + QStringLiteral("/inner")));
    // Leaves a staging folder and a deletion folder, each holding a link to a folder outside. The
    // start must remove both without following the link, so outside/inner survives.
    for (const QString& left : {english + QStringLiteral("/.install-9c0ffee"),
                                spanish + QStringLiteral("/.deleting-0123456789abcdef0123456789abcdef")}) {
        ASSERT_TRUE(QDir().mkpath(left + QStringLiteral("/__AB100_V10_Database/sub")));
        ASSERT_TRUE(QFile::link(outside, left + QStringLiteral("/__AB100_V10_Database/sub/out")));
    }
    ASSERT_TRUE(QDir().mkpath(english + QStringLiteral("/__AB100_V10_Database")));
    // The staging folder of an install that another instance (another runtime folder, so another
    // instance lock) is filling: marked by its own lock, it stays.
    const QString filling = english + QStringLiteral("/.install-5e1f");
    ASSERT_TRUE(QDir().mkpath(filling + QStringLiteral("/__AB100_V10_Database")));
    // The lock lives until the test ends, so it is held throughout Start. That keeps
    // ".install-5e1f" in place.
    const ZipPackage::FolderLock other(filling);
    ASSERT_EQ(other.Status(), ZipPackage::FolderLock::State::Held);
    EXPECT_EQ(Start(), std::nullopt);
    // Only the held staging folder and the finished driver folder remain in English. Spanish ends
    // up empty.
    EXPECT_EQ(QDir(english).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral(".install-5e1f"), QStringLiteral("__AB100_V10_Database")}));
    EXPECT_TRUE(QFileInfo(filling + QStringLiteral("/__AB100_V10_Database")).isDir());
    EXPECT_TRUE(QDir(spanish).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_TRUE(QFileInfo(outside + QStringLiteral("/inner")).isDir());
}

TEST_F(StartUpTest, AStartPassesOverLeftoversOfALanguageFolderAnotherHolds) {
    // Another instance holds the English folder locked (one stopped while it held it): the start
    // does not wait for it; the leftover stays and the log says so once.
    const QString english = m_folder.File(QStringLiteral("Device_Database/English"));
    const QString left = english + QStringLiteral("/.install-9c0ffee");
    ASSERT_TRUE(QDir().mkpath(left + QStringLiteral("/__AB100_V10_Database")));
    // Returns the log lines that mention the leftover's path.
    const auto said = [&] { return DiagnosticsLog()->toPlainText().split(QLatin1Char('\n')).filter(left); };
    {
        HeldFolderLock other(english);
        ASSERT_TRUE(other.Held());
        DiagnosticsLog()->clear();
        EXPECT_EQ(Start(), std::nullopt);
        // Released() being false shows that the start passed the folder by instead of waiting.
        EXPECT_FALSE(other.Released()) << "the start waited for the other's lock";
        EXPECT_TRUE(QFileInfo(left).isDir());
        ASSERT_EQ(said().size(), 1) << DiagnosticsLog()->toPlainText().toStdString();
        // The line ends with English text PV396, a space and the leftover's path.
        EXPECT_TRUE(said()[0].endsWith(TableText(QStringLiteral("English"), QStringLiteral("PV396")) +
                                       QLatin1Char(' ') + left))
            << said()[0].toStdString();
        DriverPackages::RemoveLeftovers();
        // A further pass while the lock is still held adds no second line.
        EXPECT_EQ(said().size(), 1);
    }
    // Once it lets go, the next pass removes the leftover.
    DriverPackages::RemoveLeftovers();
    EXPECT_FALSE(QFileInfo::exists(left));
}

TEST_F(StartUpTest, FirstRunStoresTheChosenLanguage) {
    struct Case {
        int index; // entry of the list; -1 presses Enter on the preselected entry
        const char* stored;
        const char* exitCaption;
        const char* boxButtons; // the toolkit's own texts follow the choice
    };
    for (const Case& c : {Case{-1, "French", "Quitter", "Oui/Non/Annuler"},
                          {1, "German", "Beenden", "Ja/Nein/Abbrechen"},
                          {2, "Spanish", "Salir", "Sí/No/Cancelar"},
                          {3, "English", "Exit", "Yes/No/Cancel"},
                          {4, "Italian", "Esci", "Sì/No/Annulla"}}) {
        SCOPED_TRACE(c.stored);
        Globals::Reset();
        StartUp::ReleaseInstanceLock();
        m_dialogShown = false;
        // The text NULL in row 1 makes the start treat this as a first run and show the dialog.
        SetLanguage(QStringLiteral("NULL"));
        WhenLanguageDialogShows([c](SelectLanguage* d) {
            // Index -1 keeps the preselected entry, which in this setup stores "French". Indices 1
            // to 4 store German, Spanish, English and Italian.
            if (c.index >= 0) d->LanguageFlags->setCurrentIndex(c.index);
            QTest::keyClick(d, Qt::Key_Return);
        });
        EXPECT_EQ(Start(), std::nullopt);
        EXPECT_TRUE(m_dialogShown);
        // The chosen name is written into row 1 of the database.
        EXPECT_EQ(Row1(Db()), QString::fromLatin1(c.stored));
        EXPECT_EQ(G.LanguageName, QString::fromLatin1(c.stored));
        EXPECT_EQ(G.LanguageTexts.Item(QStringLiteral("COMM7")), QString::fromUtf8(c.exitCaption));
        EXPECT_EQ(BoxButtons(), QString::fromUtf8(c.boxButtons));
        EXPECT_TRUE(frmSelect::IsLoaded());
        frmSelect::Unload();
    }
}

TEST_F(StartUpTest, FirstRunLeftWithoutAChoiceEndsAndStoresNothing) {
    // Esc, the close box, and a language that is no interface language (counts as a first run).
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        m_ends = 0;
        m_dialogShown = false;
        // Way 0 presses Esc, way 1 uses the close box, and way 2 stores "Klingon" and then presses
        // Esc. Each ending returns 0 and calls program end once.
        SetLanguage(way == 2 ? QStringLiteral("Klingon") : QStringLiteral("null"));
        WhenLanguageDialogShows([way](SelectLanguage* d) {
            if (way == 1)
                d->close();
            else
                QTest::keyClick(d, Qt::Key_Escape);
        });
        EXPECT_EQ(Start(), 0);
        EXPECT_TRUE(m_dialogShown);
        EXPECT_EQ(m_ends, 1);
        EXPECT_FALSE(frmSelect::IsLoaded());
        EXPECT_TRUE(m_boxes.Records().empty());
    }
    // The last case wrote "Klingon", and leaving without a choice did not overwrite it.
    EXPECT_EQ(Row1(Db()), QStringLiteral("Klingon"));
}

TEST_F(StartUpTest, FirstRunWithoutTheChosenHelpFileEnds) {
    QFile::remove(m_folder.File(QStringLiteral("Help Files/ENGLISH/Vantor Parvane.chm")));
    SetLanguage(QStringLiteral("NULL"));
    WhenLanguageDialogShows([](SelectLanguage* d) {
        // Chooses English and confirms with Command2 while the English help file has been removed.
        d->LanguageFlags->setCurrentIndex(3);
        QTest::mouseClick(d->Command2, Qt::LeftButton);
    });
    const auto code = Start();
    ASSERT_TRUE(code.has_value());
    EXPECT_NE(*code, 0);
    // The file's relative path and the failure text are joined without a space. Row 1 keeps "NULL"
    // because nothing was stored.
    EXPECT_EQ(m_boxes.MsgBoxPrompts(), QStringList{QStringLiteral("ENGLISH/Vantor Parvane.chmNot Found")});
    EXPECT_EQ(Row1(Db()), QStringLiteral("NULL"));
}

TEST_F(StartUpTest, FirstRunIgnoresTypedTextThatNamesNoEntry) {
    SetLanguage(QStringLiteral("NULL"));
    WhenLanguageDialogShows([](SelectLanguage* d) {
        d->LanguageFlags->setEditText(QStringLiteral("Klingon"));
        QTest::mouseClick(d->Command2, Qt::LeftButton);
        // Text that names no entry leaves the dialog showing with nothing chosen. "Italiano" then
        // selects the Italian entry, so "Italian" is stored.
        EXPECT_TRUE(d->Screen1->isVisible());
        EXPECT_TRUE(d->InitLanguage.isEmpty());
        d->LanguageFlags->setEditText(QStringLiteral("Italiano"));
        QTest::mouseClick(d->Command2, Qt::LeftButton);
    });
    EXPECT_EQ(Start(), std::nullopt);
    EXPECT_EQ(Row1(Db()), QStringLiteral("Italian"));
}

TEST_F(StartUpTest, SecondInstanceIsRefusedAfterTheTextsLoad) {
    SetLanguage(QStringLiteral("German"));
    QLockFile first(StartUp::InstanceLockPath());
    // Holding the instance lock first makes Start refuse at once with exit code 0.
    ASSERT_TRUE(first.tryLock(0));
    EXPECT_EQ(Start(), 0);
    ASSERT_EQ(m_boxes.Records().size(), 1u);
    // The refusal text is German, so it is shown only after row 1's language texts have loaded.
    EXPECT_EQ(m_boxes.Records()[0].Prompt, QStringLiteral("Vantor Parvane läuft bereits."));
    EXPECT_EQ(m_boxes.Records()[0].Buttons, vbOKOnly | vbInformation);
    EXPECT_FALSE(frmSelect::IsLoaded());
}

TEST_F(StartUpTest, VersionAndCopyright) {
    QString version, copyright;
    // Read the labels while the splash shows.
    QTimer::singleShot(300, [&] {
        if (frmSplash::IsLoaded()) {
            version = frmSplash::Instance()->lblVersion->text();
            copyright = frmSplash::Instance()->lblCopyRight->text();
        }
    });
    EXPECT_EQ(Start(), std::nullopt);
    EXPECT_EQ(version, QStringLiteral("Version 4.0\nRevision 13"));
    EXPECT_EQ(copyright, G.LanguageTexts.Item(QStringLiteral("SPL2")));
}

TEST_F(StartUpTest, ScreenSizes) {
    struct Case {
        QSize screen;
        int answer;       // to the small-screen question; 0 when none is expected
        int switchResult; // of the display switch
        int16_t sizeClass;
        bool ends;
    };
    // At 800 by 600 the class is 1. At 1024 by 768 and 1280 by 1024 it is 2. Below 800 wide or 600
    // high it is 0. Only the 640 by 480 cases ask. Yes with a successful switch gives class 1, a
    // failed switch or Cancel continues at class 0, and No ends the program.
    for (const Case& c : {Case{{799, 700}, 0, -1, 0, false},
                          {{1024, 599}, 0, -1, 0, false},
                          {{800, 600}, 0, -1, 1, false},
                          {{1280, 1024}, 0, -1, 2, false},
                          {{1024, 768}, 0, -1, 2, false},
                          {{1024, 600}, 0, -1, 0, false},
                          {{640, 480}, vbYes, 0, 1, false},
                          {{640, 480}, vbYes, -1, 0, false},
                          {{640, 480}, vbCancel, -1, 0, false},
                          {{640, 480}, vbNo, -1, 0, true}}) {
        SCOPED_TRACE(testing::Message() << c.screen.width() << "x" << c.screen.height() << " " << c.answer);
        Globals::Reset();
        StartUp::ReleaseInstanceLock();
        m_boxes.Clear();
        m_screen = c.screen;
        // A result of 0 counts as a successful switch. The fake then reports the requested size as
        // the screen size, which the start reads afterwards.
        StartUp::SetDisplaySwitcher([this, c](int w, int h) {
            if (c.switchResult == 0) m_screen = QSize(w, h);
            return c.switchResult;
        });
        // Queues the answer for the one box expected.
        if (c.answer) m_boxes.AnswerMsgBox(c.answer);
        const auto code = Start();
        EXPECT_EQ(code.has_value(), c.ends);
        if (c.answer) {
            ASSERT_EQ(m_boxes.Records().size(), 1u);
            EXPECT_EQ(m_boxes.Records()[0].Title, G.LanguageTexts.Item(QStringLiteral("MA15")));
            EXPECT_EQ(m_boxes.Records()[0].Buttons, vbYesNoCancel);
        } else {
            EXPECT_TRUE(m_boxes.Records().empty());
        }
        if (!c.ends) {
            EXPECT_EQ(G.ScreenSizeClass, c.sizeClass);
        }
        // The selection form is open exactly when the start went on.
        EXPECT_EQ(frmSelect::IsLoaded(), !c.ends);
        frmSelect::Unload();
    }
}

// Without a display switch nothing could answer Yes: no question, the start goes on at the
// screen's size and the log says why.
TEST_F(StartUpTest, ASmallScreenWithoutADisplaySwitchIsNotAsked) {
    m_screen = QSize(640, 480);
    StartUp::SetDisplaySwitcher({});
    EXPECT_FALSE(Start().has_value());
    EXPECT_TRUE(m_boxes.Records().empty());
    EXPECT_EQ(G.ScreenSizeClass, 0);
    EXPECT_TRUE(frmSelect::IsLoaded());
    // The log records the screen size that was kept.
    EXPECT_TRUE(DiagnosticsLog()->toPlainText().contains(QStringLiteral("640 x 480")));
    frmSelect::Unload();
}

TEST_F(StartUpTest, DisplaySwitchNeedingARestartAsks) {
    SetLanguage(QStringLiteral("English"));
    // Loads the English settings without running the start-up, so the splash below can be used on
    // its own.
    Settings::FillDatabase({});
    // A result of 1 leads to the "Restart Needed" box. Answering Yes returns true and No returns
    // false.
    StartUp::SetDisplaySwitcher([](int, int) { return 1; });
    frmSplash splash;
    m_boxes.AnswerMsgBox(vbYes);
    m_boxes.AnswerMsgBox(vbNo);
    EXPECT_TRUE(splash.ChangeDisplayResolution(800, 600));
    EXPECT_FALSE(splash.ChangeDisplayResolution(800, 600));
    ASSERT_EQ(m_boxes.Records().size(), 2u);
    EXPECT_EQ(m_boxes.Records()[0].Title, QStringLiteral("Restart Needed"));
    EXPECT_TRUE(m_boxes.Records()[0].Prompt.contains(QStringLiteral("\r\n\r\n")));
    StartUp::SetDisplaySwitcher({});
    // With no switcher set, this third call returns false without a box, and the record count
    // stays at 2.
    EXPECT_FALSE(splash.ChangeDisplayResolution(800, 600)); // not offered here: reports failure
}

TEST_F(StartUpTest, LoadingStopsWithABoxNamingWhatFailed) {
    struct Case {
        const char* name;
        std::function<void(StartUpTest&)> spoil;
        const char* expected; // part of the box text
    };
    // In every case the start returns 2 with a single box. The box names what failed and the
    // database file.
    const std::vector<Case> cases = {
        {"no database", [](StartUpTest& t) { QFile::remove(t.Db()); }, "cannot be opened"},
        {"15 rows",
         [](StartUpTest& t) {
             Sql(t.Db(),
                 QStringLiteral("DELETE FROM CONFIG_GEN WHERE rowid = (SELECT max(rowid) FROM CONFIG_GEN)"));
         },
         "CONFIG_GEN has 15 rows"},
        {"row 2 no truth", [](StartUpTest& t) { t.SetRow(2, QStringLiteral("'maybe'")); },
         "row 2 (StartupWarning)"},
        {"row 2 Null", [](StartUpTest& t) { t.SetRow(2, QStringLiteral("NULL")); },
         "row 2 (StartupWarning) of CONFIG_GEN holds no value"},
        {"row 4 no number", [](StartUpTest& t) { t.SetRow(4, QStringLiteral("'80a'")); },
         "row 4 (ProxyPort)"},
        {"row 12 too big", [](StartUpTest& t) { t.SetRow(12, QStringLiteral("'40000'")); },
         "row 12 (DeviceAddress)"},
        {"row 12 comma", [](StartUpTest& t) { t.SetRow(12, QStringLiteral("'1,5'")); },
         "row 12 (DeviceAddress)"},
        {"row 13 word", [](StartUpTest& t) { t.SetRow(13, QStringLiteral("'Wahr'")); }, "row 13 (UseProxy)"},
        {"row 16 Null", [](StartUpTest& t) { t.SetRow(16, QStringLiteral("NULL")); }, "row 16 (RecipeRoot)"},
        {"Null key",
         [](StartUpTest& t) {
             Sql(t.Db(), QStringLiteral("INSERT INTO LanguageSpecific_EN VALUES (NULL, '', 'x')"));
         },
         "has no key"},
        {"Null text",
         [](StartUpTest& t) {
             Sql(t.Db(),
                 QStringLiteral("UPDATE LanguageSpecific_EN SET TextValue = NULL WHERE TextKey = 'SEL2'"));
         },
         "key SEL2"},
        {"repeated key",
         [](StartUpTest& t) {
             Sql(t.Db(), QStringLiteral("INSERT INTO LanguageSpecific_EN VALUES ('ma12', '', 'x')"));
         },
         "key ma12"},
        {"no text table",
         [](StartUpTest& t) { Sql(t.Db(), QStringLiteral("DROP TABLE LanguageSpecific_EN")); },
         "no text table LanguageSpecific_EN"},
    };
    // The intact database is saved once, so each case starts again from it.
    const QString backup = m_folder.File(QStringLiteral("backup.sqlite"));
    ASSERT_TRUE(QFile::copy(Db(), backup));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(Db());
        ASSERT_TRUE(QFile::copy(backup, Db()));
        Globals::Reset();
        m_boxes.Clear();
        c.spoil(*this);
        const auto code = Start();
        ASSERT_TRUE(code.has_value());
        EXPECT_EQ(*code, 2);
        ASSERT_EQ(m_boxes.Records().size(), 1u);
        const QString prompt = m_boxes.Records()[0].Prompt;
        EXPECT_TRUE(prompt.contains(QString::fromLatin1(c.expected))) << prompt.toStdString();
        EXPECT_TRUE(prompt.contains(QStringLiteral("Parvane-DB.sqlite"))) << prompt.toStdString();
        EXPECT_FALSE(frmSelect::IsLoaded());
    }
}

TEST_F(StartUpTest, SettingsConvertWithThePointInAnyLocale) {
    // German uses a decimal comma, yet setting numbers are read with a point.
    Numbers::ScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    SetRow(2, QStringLiteral("'Falsch'"));
    SetRow(4, QStringLiteral("'2.5'"));
    SetRow(12, QStringLiteral("'3.5'"));
    SetRow(13, QStringLiteral("'TRUE'"));
    SetRow(15, QStringLiteral("'0'"));
    // A seventeenth row is ignored by the loader.
    Sql(Db(), QStringLiteral("INSERT INTO CONFIG_GEN VALUES ('Row17', '', 'not read')"));
    Settings::FillDatabase({});
    EXPECT_FALSE(AppConfig.ShowStartupWarning);
    // "2.5" rounds to 2 and "3.5" rounds to 4, both half to even.
    EXPECT_EQ(AppConfig.ProxyPort, 2); // half to even
    EXPECT_EQ(G.DeviceAddress, 4);     // half to even
    EXPECT_TRUE(AppConfig.UseProxy);
    EXPECT_FALSE(G.LoopBackBeforeTransfer);

    struct Truth {
        const char* text;
        std::optional<bool> value;
    };
    // Both truth spellings in English and French are accepted in any case. A number counts as true
    // when it rounds to nonzero, so "0.4" is false while "-1" and "2" are true. Empty text and
    // "yes" give no value.
    for (const Truth& t : {Truth{"True", true},
                           {"false", false},
                           {"Vrai", true},
                           {"FAUX", false},
                           {"-1", true},
                           {"0.4", false},
                           {"2", true},
                           {"", std::nullopt},
                           {"yes", std::nullopt}})
        EXPECT_EQ(Settings::SettingTruth(QString::fromUtf8(t.text)), t.value) << t.text;
    for (const Truth& t :
         {Truth{"TRUE", true}, {"False", false}, {"0", false}, {"1.5", true}, {"Wahr", std::nullopt}})
        EXPECT_EQ(Settings::SettingTrueFalse(QString::fromUtf8(t.text)), t.value) << t.text;
    // "-32768.4" rounds to -32768 and fits. "32767.5" rounds half to even to 32768, which exceeds
    // the 16-bit range and so gives no value.
    EXPECT_EQ(Settings::SettingNumber16(QStringLiteral("-32768.4")), int16_t(-32768));
    EXPECT_EQ(Settings::SettingNumber16(QStringLiteral("32767.5")), std::nullopt);
    // TruthText and NumberText16 produce text that reads back to the same value.
    EXPECT_EQ(Settings::SettingTruth(Settings::TruthText(true)), true);
    EXPECT_EQ(Settings::SettingNumber16(Settings::NumberText16(-12)), int16_t(-12));
}

TEST_F(StartUpTest, MissingPictureEndsWithTheStartUpFailureText) {
    // Without the splash picture the start ends with exit code 1. The box shows text MA11 of the
    // stored language.
    QFile::remove(m_folder.File(QStringLiteral("images/splash.png")));
    EXPECT_EQ(Start(), 1);
    ASSERT_EQ(m_boxes.Records().size(), 1u);
    EXPECT_EQ(m_boxes.Records()[0].Prompt, G.LanguageTexts.Item(QStringLiteral("MA11")));
    EXPECT_FALSE(frmSelect::IsLoaded());

    // Without the text "MA11" the built-in sentence of the settings' language names the failure.
    for (const char* language : {"English", "German"}) {
        SCOPED_TRACE(language);
        Globals::Reset();
        StartUp::ReleaseInstanceLock();
        m_boxes.Clear();
        SetLanguage(QLatin1String(language));
        // The German table has the suffix GE and the English table EN. Deleting MA11 forces the
        // built-in sentence.
        Sql(Db(), QStringLiteral("DELETE FROM LanguageSpecific_%1 WHERE TextKey = 'MA11'")
                      .arg(QLatin1String(language) == QLatin1String("German") ? "GE" : "EN"));
        EXPECT_EQ(Start(), 1);
        ASSERT_EQ(m_boxes.Records().size(), 1u);
        const QString sentence = TableText(QLatin1String(language), QStringLiteral("PV390"));
        // The prompt begins with sentence PV390 up to its %1 placeholder, and contains the missing
        // file's name.
        EXPECT_TRUE(
            m_boxes.Records()[0].Prompt.startsWith(sentence.left(sentence.indexOf(QStringLiteral("%1")))))
            << m_boxes.Records()[0].Prompt.toStdString();
        EXPECT_TRUE(m_boxes.Records()[0].Prompt.contains(QStringLiteral("splash.png")));
    }
}

// Before the settings give a language, the failure sentence follows the desktop's language; the
// sentences built into the program are the text table's.
TEST(StartFailureSentence, TheSettingsLanguageElseTheDesktopsElseEnglish) {
    struct Case {
        const char* settings;
        QLocale::Language desktop;
        const char* expected;
    };
    // The default locale is saved so that it can be restored at the end for later tests.
    const QLocale previous;
    // A language recognised in the settings wins, in any case, and "NULL" or empty counts as none.
    // With no recognised language the desktop's language is used when it is one of the five.
    // Otherwise the sentence is English, as for Japanese, or Klingon with Dutch.
    for (const Case& c : {Case{"German", QLocale::French, "German"},
                          {"spanish", QLocale::English, "Spanish"},
                          {"", QLocale::French, "French"},
                          {"", QLocale::Italian, "Italian"},
                          {"NULL", QLocale::German, "German"},
                          {"", QLocale::Japanese, "English"},
                          {"Klingon", QLocale::Dutch, "English"}}) {
        SCOPED_TRACE(std::string(c.settings) + " on " + QLocale::languageToString(c.desktop).toStdString());
        QLocale::setDefault(QLocale(c.desktop));
        EXPECT_EQ(QString::fromUtf8(StartUp::FailureSentence(QLatin1String(c.settings))),
                  TableText(QLatin1String(c.expected), QStringLiteral("PV390")));
    }
    QLocale::setDefault(previous);
}

} // namespace
