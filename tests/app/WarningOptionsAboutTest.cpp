// The cable warning window, the options dialog against the settings database of a temporary
// application folder, and the about box.
#include "app/AppSettings.h"
#include "app/frmAbout.h"
#include "app/frmOptionScreen.h"
#include "app/frmSelect.h"
#include "app/frmWarning.h"
#include "core/AppVersion.h"
#include "mainwindow/frmMain.h"
#include "platform/Database.h"
#include "platform/Display.h"
#include "platform/MsgBox.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "support/FixtureDriver.h"
#include "support/KeyTexts.h"
#include "support/TempAppFolder.h"
#include "widgets/WindowKit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Several passes let events posted while earlier events are handled run as well, before a test
// checks window state.
void ProcessEvents() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// ---- Cable warning -------------------------------------------------------------------------

class CableWarning : public ::testing::Test {
protected:
    // Registers the texts of these keys so the windows' captions can be compared with KeyText, and
    // gives each test fresh driver collections, which AddGeneral writes into.
    CableWarning() {
        AddKeyTexts(
            {"WA1", "WA2", "COMM1", "ME35", "SEL1", "SEL2", "SEL5", "SEL6", "SEL7", "COMM3", "COMM7"});
        G.LanguageName = QStringLiteral("English");
        NewDriverCollections();
    }
    // Unloads every window a test may have opened and processes events, so none is left over for
    // the next test.
    ~CableWarning() override {
        frmWarning::Unload();
        frmMain::Release();
        frmSelect::Unload();
        ProcessEvents();
    }
    // Count() is read before Add, so the key text and the number agree: the third row added to an
    // empty collection gets "3" and 3.
    void AddGeneral(const char* name, const char* value) {
        Drivers().GEN_GeneralRows->Add(QString::number(Drivers().GEN_GeneralRows->Count() + 1),
                                       Drivers().GEN_GeneralRows->Count() + 1, QLatin1String(name),
                                       QLatin1String(value), -1, QString());
    }
    // Members, so the temporary folder and the responder live as long as the windows the test
    // opens.
    TempAppFolder app;
    DialogResponder responder;
};

} // namespace

TEST_F(CableWarning, ShowsTheLastWarningItemOrItsOwnText) {
    frmWarning* w = frmWarning::Instance();
    // With no general rows, the label shows the window's built-in default text.
    EXPECT_EQ(w->lblWarning->text(), frmWarning::DefaultWarningText());
    EXPECT_TRUE(w->lblWarning->text().startsWith("If you are connectiong to a single-loop DIN controller"));
    // The yellow label puts two spaces before the WA1 text.
    EXPECT_EQ(w->lblWarningYellow->text(), "  " + KeyText("WA1"));
    EXPECT_EQ(w->Label2->text(), KeyText("WA2"));
    EXPECT_EQ(w->cmdOK->text(), KeyText("COMM1"));
    frmWarning::Unload();

    // Matching of the WARNING name ignores case and surrounding spaces, and the last matching row
    // wins ("last", not "first"); the new instance made after Unload is the one that reads the
    // rows.
    AddGeneral("WARNING", "first");
    AddGeneral("Version", "1.0");
    AddGeneral("  warning ", "last");
    EXPECT_EQ(frmWarning::Instance()->lblWarning->text(), "last");
}

TEST_F(CableWarning, OkOpensTheMainWindowAndEscReturnsToTheSelection) {
    frmSelect* select = frmSelect::Instance();
    select->show();
    // OK unloads the warning, hides the selection dialog and shows the main window; the main
    // window is hidden again afterwards so the Esc part starts with it hidden.
    AppConfig.StartWithDeviceRead = false;
    frmWarning::Instance()->show();
    QTest::mouseClick(frmWarning::Instance()->cmdOK, Qt::LeftButton);
    ProcessEvents();
    EXPECT_FALSE(frmWarning::IsLoaded());
    EXPECT_FALSE(select->isVisible());
    EXPECT_TRUE(frmMain::Instance()->isVisible());
    frmMain::Instance()->hide();

    // Esc: the selection dialog again, usable, and no read pending.
    AppConfig.StartWithDeviceRead = true;
    select->SetChoicesEnabled(false);
    frmWarning::Instance()->show();
    QTest::keyClick(frmWarning::Instance(), Qt::Key_Escape);
    ProcessEvents();
    EXPECT_FALSE(frmWarning::IsLoaded());
    EXPECT_FALSE(AppConfig.StartWithDeviceRead);
    EXPECT_TRUE(select->isVisible());
    EXPECT_TRUE(select->optTemplate->isEnabled());
    EXPECT_FALSE(frmMain::Instance()->isVisible());
}

// ---- Options ------------------------------------------------------------------------------

namespace {

class OptionsDialog : public ::testing::Test {
protected:
    // Builds a CONFIG_GEN table with sixteen rows old1 to old16 in the temporary settings
    // database, then sets every value the dialog shows, so stored rows can be told apart from
    // defaults.
    OptionsDialog() {
        AddKeyTexts({"OPT1", "OPT2", "OPT3", "OPT4", "OPT5", "OPT6", "OPT7", "OPT8", "OPT11", "OPT12",
                     "COMM1", "COMM2", "HEAD8", "PV171"});
        FixtureDriver::RunSqlScript(
            app.File(QStringLiteral("Parvane-DB.sqlite")),
            QStringLiteral("CREATE TABLE CONFIG_GEN (ConfigName TEXT, ConfigDescription "
                           "TEXT, ConfigValue TEXT);"),
            QStringLiteral("settings"));
        // OK writes only the first fifteen rows, so the sixteenth keeps "old16".
        for (int i = 1; i <= 16; ++i) StoredRow(QStringLiteral("old%1").arg(i));
        G.LanguageName = QStringLiteral("French");
        AppConfig.ShowStartupWarning = true;
        AppConfig.ProxyServer = QStringLiteral("proxy.old");
        AppConfig.ProxyPort = 8080;
        G.WebSiteAddress = QStringLiteral("  www.example.com ");
        G.SplashImagePath = QStringLiteral("\\images\\splash.png");
        G.HeaderImagePath = QStringLiteral("\\images\\header.png");
        AppConfig.ConfigRow8 = QStringLiteral("r8");
        AppConfig.ConfigRow9 = QStringLiteral("r9");
        AppConfig.ConfigRow14 = QStringLiteral("r14");
        G.DeviceAddress = 7;
        AppConfig.UseProxy = false;
        G.LoopBackBeforeTransfer = false;
        G.RecipeXmlRootName = QStringLiteral("Recipe");
    }
    ~OptionsDialog() override {
        frmOptionScreen::Unload();
        frmMain::Release();
        ProcessEvents();
    }
    // Each call opens its own connection, which closes when it goes out of scope.
    void StoredRow(const QString& value) {
        Db::Connection c(app.File(QStringLiteral("Parvane-DB.sqlite")));
        c.Execute(QStringLiteral("INSERT INTO CONFIG_GEN VALUES ('n', 'd', ?)"), {value});
    }
    // Reads column 2, ConfigValue, of every row in table order.
    QStringList Rows() {
        Db::Connection c(app.File(QStringLiteral("Parvane-DB.sqlite")));
        Db::Recordset rs(c, QStringLiteral("CONFIG_GEN"));
        QStringList values;
        for (; !rs.Eof(); rs.MoveNext()) values << rs.Value(2).toString();
        return values;
    }
    TempAppFolder app;
    DialogResponder responder;
};

} // namespace

TEST_F(OptionsDialog, OkStoresRowsOneToFifteenThenSetsTheGlobals) {
    frmOptionScreen* w = frmOptionScreen::Instance();
    EXPECT_TRUE(w->chkWarning->isChecked());
    EXPECT_FALSE(w->chkLoopBack->isChecked());
    // 255 addresses are listed and 7 is selected; the proxy text is disabled because UseProxy is
    // false.
    EXPECT_EQ(w->cmbDeviceAddress->count(), 255);
    EXPECT_EQ(w->cmbDeviceAddress->currentText(), "7");
    EXPECT_FALSE(w->txtProxy->isEnabled());
    EXPECT_FALSE(w->ssTabOptions->isVisibleTo(w));
    EXPECT_EQ(w->windowTitle(), KeyText("HEAD8"));
    EXPECT_EQ(w->chkWarning->text(), KeyText("OPT12"));

    w->show();
    // The proxy text is typed while the proxy is off and is not stored: row 3 stays "proxy.old".
    w->chkWarning->click();
    w->chkLoopBack->click();
    w->txtProxy->setText(QStringLiteral(" ignored "));
    QTest::mouseClick(w->cmdOK, Qt::LeftButton);
    ProcessEvents();

    EXPECT_FALSE(frmOptionScreen::IsLoaded());
    // Row order: language, warning (now False), proxy server, port, trimmed site, two picture
    // paths, r8, r9, two fixed values, address, use-proxy False, r14, loop back (now True),
    // untouched old16.
    EXPECT_EQ(Rows(),
              (QStringList{"French", "False", "proxy.old", "8080", "www.example.com", "\\images\\splash.png",
                           "\\images\\header.png", "r8", "r9", frmOptionScreen::FixedRow10(),
                           frmOptionScreen::FixedRow11(), "7", "False", "r14", "True", "old16"}));
    EXPECT_FALSE(AppConfig.ShowStartupWarning);
    EXPECT_TRUE(G.LoopBackBeforeTransfer);
    EXPECT_EQ(G.WebSiteAddress, "www.example.com");
    EXPECT_EQ(AppConfig.ProxyServer, "proxy.old");
    EXPECT_EQ(AppConfig.ConfigRow11, frmOptionScreen::FixedRow11());
}

TEST_F(OptionsDialog, ProxyFieldsFollowUseProxyAndAreReadOnlyWhenChecked) {
    // UseProxy is set before Instance so the dialog opens with the proxy fields enabled.
    AppConfig.UseProxy = true;
    frmOptionScreen* w = frmOptionScreen::Instance();
    EXPECT_TRUE(w->chkProxy->isChecked());
    EXPECT_TRUE(w->txtProxyPort->isEnabled());
    w->txtProxy->setText(QStringLiteral("  proxy.new  "));
    w->txtProxyPort->setText(QStringLiteral("3128.5 x"));
    // Unchecking disables the fields and checking again enables them, and the typed text survives
    // the toggle.
    w->chkProxy->click(); // off
    EXPECT_FALSE(w->txtProxy->isEnabled());
    w->chkProxy->click(); // on again
    EXPECT_TRUE(w->lblPort->isEnabled());
    w->cmdOK->click();
    ProcessEvents();
    // The server is stored trimmed, and "3128.5 x" still gives a port of 3128 rather than a
    // failure; row 13 records the proxy as used.
    EXPECT_EQ(AppConfig.ProxyServer, "proxy.new");
    EXPECT_EQ(AppConfig.ProxyPort, 3128); // half to even
    EXPECT_EQ(Rows().mid(2, 2), (QStringList{"proxy.new", "3128"}));
    EXPECT_EQ(Rows()[12], "True");
}

TEST_F(OptionsDialog, CancelEscAndAFailedStoreChangeNothing) {
    // Esc on the check box closes like Cancel: the flipped warning box is dropped and no row
    // changes.
    const QStringList before = Rows();
    frmOptionScreen* w = frmOptionScreen::Instance();
    w->show();
    w->chkWarning->click();
    QTest::keyClick(w->chkWarning, Qt::Key_Escape);
    ProcessEvents();
    EXPECT_FALSE(frmOptionScreen::IsLoaded());
    EXPECT_TRUE(AppConfig.ShowStartupWarning);
    EXPECT_EQ(Rows(), before);

    // A table of 14 rows: nothing stored, no global changed, the dialog stays.
    {
        // The block closes this connection before the dialog opens the database again.
        Db::Connection c(app.File(QStringLiteral("Parvane-DB.sqlite")));
        c.Execute(QStringLiteral("DELETE FROM CONFIG_GEN WHERE rowid > 14"));
    }
    const QStringList fourteen = Rows();
    w = frmOptionScreen::Instance();
    w->show();
    w->chkWarning->click();
    w->txtServerAddress->setText(QStringLiteral("other"));
    w->cmdOK->click();
    ProcessEvents();
    // With fourteen rows the store fails with one PV171 prompt; the dialog stays loaded, and
    // neither the globals (the web address stays untrimmed) nor the rows change.
    ASSERT_EQ(responder.MsgBoxPrompts().size(), 1);
    EXPECT_TRUE(responder.MsgBoxPrompts()[0].startsWith(KeyText("PV171")));
    EXPECT_TRUE(frmOptionScreen::IsLoaded());
    EXPECT_TRUE(AppConfig.ShowStartupWarning);
    EXPECT_EQ(G.WebSiteAddress, "  www.example.com ");
    EXPECT_EQ(Rows(), fourteen);

    // F1 asks for the options help page.
    QTest::keyClick(w, Qt::Key_F1);
    EXPECT_EQ(LastHelpTopic(), "options.html");
}

TEST_F(OptionsDialog, AnAddressOutsideTheListIsWrittenBackUnchanged) {
    // 300 is not one of the 255 entries, so no entry is selected (index -1), yet OK still writes
    // 300 as row 12.
    G.DeviceAddress = 300;
    frmOptionScreen* w = frmOptionScreen::Instance();
    EXPECT_EQ(w->cmbDeviceAddress->currentIndex(), -1);
    w->cmdOK->click();
    ProcessEvents();
    EXPECT_EQ(Rows()[11], "300");
}

// ---- About box -----------------------------------------------------------------------------

namespace {

class AboutBox : public ::testing::Test {
protected:
    // The header path names a file that is only created at the end; about.png is created as a red
    // 10 by 10 image.
    AboutBox() {
        AddKeyTexts({"COMM1", "COMM5", "SPL1", "SPL2", "MA14", "AB1"});
        G.HeaderImagePath = QStringLiteral("\\images\\missing.png");
        G.SplashImagePath = QStringLiteral("\\images\\about.png");
    }
    ~AboutBox() override {
        frmAbout::Unload();
        frmMain::Release();
        ProcessEvents();
    }
    TempAppFolder app;
};

} // namespace

TEST_F(AboutBox, ShowsTheVersionInTwoLinesAndKeepsBuiltInPicturesWhenAFileIsMissing) {
    QDir().mkpath(app.File(QStringLiteral("images")));
    QImage red(10, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(app.File(QStringLiteral("images/about.png"))));

    // The main window is moved because the about box takes its position from the main window's
    // frame.
    frmMain* main = frmMain::Instance();
    main->move(200, 100);
    frmAbout* w = frmAbout::Instance();
    // SPL1, a space, major.minor and a line break, then MA14 joined directly to the revision
    // number, which is why MA14 must end with a space.
    EXPECT_EQ(w->lblVersion->text(),
              KeyText("SPL1") + QStringLiteral(" %1.%2\n").arg(AppVersion::Major).arg(AppVersion::Minor) +
                  KeyText("MA14") + QString::number(AppVersion::Revision));
    EXPECT_EQ(w->lblCopyRight->text(), KeyText("SPL2"));
    EXPECT_EQ(w->windowTitle(), KeyText("AB1"));
    EXPECT_EQ(w->cmdHelp->text(), KeyText("COMM5"));
    const QRect m = main->frameGeometry();
    // A quarter of the frame's width and height from its top left corner, moved left by
    // Twips(500); an 800 by 600 frame at (200,100) gives x 400 minus Twips(500) and y 250.
    EXPECT_EQ(w->pos(), QPoint(m.width() / 4 + m.left() - Twips(500), m.height() / 4 + m.top()));
    // The header picture failed, so the about picture (loaded after it) keeps its built-in one.
    ASSERT_FALSE(w->imgAbout->pixmap().isNull());
    // A pixel that is not red shows the built-in picture was kept.
    EXPECT_NE(w->imgAbout->pixmap().toImage().pixelColor(5, 5), QColor(Qt::red));
    EXPECT_FALSE(w->pctTarkel->pixmap().isNull());

    // With both pictures present both load.
    frmAbout::Unload();
    // With missing.png now present, both pictures load and imgAbout shows red at (0,0).
    ASSERT_TRUE(red.save(app.File(QStringLiteral("images/missing.png"))));
    w = frmAbout::Instance();
    EXPECT_EQ(w->imgAbout->pixmap().toImage().pixelColor(0, 0), QColor(Qt::red));
}

TEST_F(AboutBox, HelpOpensTheIndexAndEscCloses) {
    frmAbout* w = frmAbout::Instance();
    w->show();
    // Help opens index.htm and leaves the box open; Esc then unloads it.
    QTest::mouseClick(w->cmdHelp, Qt::LeftButton);
    EXPECT_EQ(LastHelpTopic(), "index.htm");
    EXPECT_TRUE(w->isVisible());
    QTest::keyClick(w->cmdHelp, Qt::Key_Escape);
    ProcessEvents();
    EXPECT_FALSE(frmAbout::IsLoaded());
}
