// The driver download dialog against a real HTTP server on loopback: the list, failures, the
// proxy, the package saved whole under the name requested and handed to Add Driver.
#include "app/AppSettings.h"
#include "app/frmHTTPTest.h"
#include "mainwindow/frmMain.h"
#include "platform/MsgBox.h"
#include "state/Globals.h"
#include "support/KeyTexts.h"
#include "support/SmallDatabase.h"
#include "support/TempAppFolder.h"
#include "support/TestDeadline.h"
#include "support/TestHttpServer.h"
#include "support/ZipMaker.h"
#include "widgets/StatusBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// An ASSERT here returns only from this helper, so a failure is reported and the calling test
// keeps running.
void Write(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

class DownloadDialog : public ::testing::Test {
protected:
    // The proxy settings live in AppConfig, so they are reset here to keep one test's proxy out of
    // the next.
    DownloadDialog() {
        AddAllKeyTexts();
        G.LanguageName = QStringLiteral("English");
        AppConfig.UseProxy = false;
        AppConfig.ProxyServer.clear();
        AppConfig.ProxyPort = 0;
        // The list mixes padded names, a blank line, a name climbing out with "..", a non-package
        // and a name inside a folder. Lines end in CRLF except the last. Only the two bare package
        // names may reach the list box.
        Write(site.path() + "/List.exe", "  __AB100_V10_DatabaseFR.zip  \r\n\r\n../evil.zip\r\nnotes.txt\r\n"
                                         "sub/__EF300_V10_DatabaseFR.zip\r\n__CD200_V10_DatabaseEN.zip");
        // One package holds its database at the top and the other inside a folder named like the
        // package. Only these two packages exist on the server.
        MakeZip(site.path() + "/__AB100_V10_DatabaseFR.zip", {{"AB100_Driver.sqlite", SmallDatabase("fr")}});
        MakeZip(site.path() + "/__CD200_V10_DatabaseEN.zip",
                {{"__CD200_V10_Database/CD200_Driver.sqlite", SmallDatabase("en")}});
    }
    ~DownloadDialog() override {
        // A test lowers the limit to 20 bytes, so it is put back to 256 MiB (268435456 bytes).
        frmHTTPTest::PackageLimit = int64_t(256) << 20;
        frmHTTPTest::Unload();
        frmMain::Release();
        // Pending events from the unload run here, before the next test starts.
        QApplication::processEvents();
    }
    frmHTTPTest* Open(const QString& url) {
        // The address must be set before the dialog is created, because the URL field starts from
        // G.WebSiteAddress.
        G.WebSiteAddress = url;
        frmHTTPTest* w = frmHTTPTest::Instance();
        w->show();
        return w;
    }
    static void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2)); }
    // The row is picked with a mouse click at its centre, so selection goes through the same path
    // a user's click takes.
    static void Select(frmHTTPTest* w, int row) {
        QTest::mouseClick(w->lstFiles->viewport(), Qt::LeftButton, {},
                          w->lstFiles->visualItemRect(w->lstFiles->item(row)).center());
    }
    static QStringList Entries(frmHTTPTest* w) {
        QStringList out;
        for (int i = 0; i < w->lstFiles->count(); ++i) out << w->lstFiles->item(i)->text();
        return out;
    }
    // Runs events until the dialog's transfer has ended.
    static void WaitForTransfer(frmHTTPTest* w) {
        // Each round waits at most 50 ms for events, so a stalled transfer still rechecks the
        // deadline. The last processEvents delivers what the transfer posted when it ended.
        const QDeadlineTimer deadline = TestDeadline::Deadline();
        while (w->Inet1->IsRunning() && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        EXPECT_FALSE(w->Inet1->IsRunning()) << "the transfer did not end in the time the test has";
        QApplication::processEvents();
    }
    QStringList Backups() {
        // Hidden files count too, so no leftover of any kind goes unseen.
        return QDir(app.File("Device_Database/Backups")).entryList(QDir::Files | QDir::Hidden);
    }
    TempAppFolder app;
    QTemporaryDir site;
    DialogResponder responder;
};

} // namespace

TEST_F(DownloadDialog, ConnectListsTheBareDriverPackageNamesEachTime) {
    TestHttpServer server(TestHttpServer::Role::Plain, site.path());
    ASSERT_TRUE(server.Running()) << server.Failure();
    frmHTTPTest* w = Open("  " + server.Address().mid(7) + "  "); // no scheme: "http://" goes in front
    EXPECT_EQ(w->windowTitle(), KeyText("HEAD12"));
    EXPECT_EQ(w->lblDownloadStatus->text(), KeyText("HTTP16"));
    EXPECT_EQ(w->stBar->Panels(3).Text(), "% Download");
    EXPECT_EQ(w->txtProxyPassword->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(w->txtProxyServer->isEnabled());
    Click(w->cmdConnect);
    EXPECT_EQ(Entries(w), (QStringList{"__AB100_V10_DatabaseFR.zip", "__CD200_V10_DatabaseEN.zip"}));
    EXPECT_FALSE(QFile::exists(app.File("temp.txt")));
    EXPECT_TRUE(responder.Records().empty());
    // The first Connect listed 2 names, so the second leaves 2 + 2 = 4 rows.
    Click(w->cmdConnect); // a second Connect appends the list again
    EXPECT_EQ(w->lstFiles->count(), 4);
}

TEST_F(DownloadDialog, FailuresSayErrorDuringDownloadAndLeaveNothing) {
    TestHttpServer server(TestHttpServer::Role::Plain, site.path());
    ASSERT_TRUE(server.Running()) << server.Failure();
    // Without the list file the server answers 404.
    QFile::rename(site.path() + "/List.exe", site.path() + "/List.old");
    frmHTTPTest* w = Open(server.Address());
    Click(w->cmdConnect); // 404
    EXPECT_EQ(responder.MsgBoxPrompts(), QStringList{"Error during Download"});
    EXPECT_EQ(w->lblDownloadStatus->text(), KeyText("HTTP18"));
    EXPECT_EQ(w->lstFiles->count(), 0);
    EXPECT_TRUE(w->cmdConnect->isEnabled());

    responder.Clear();
    w->txtURL->setText("ftp://127.0.0.1/x"); // refused scheme
    Click(w->cmdConnect);
    EXPECT_EQ(responder.MsgBoxPrompts(), QStringList{"Error during Download"});

    // Download: an empty address, nothing selected.
    responder.Clear();
    // A blank address and a missing selection only change the status text. No box appears, as
    // checked below.
    w->txtURL->setText("   ");
    Click(w->cmdDownload);
    EXPECT_EQ(w->lblDownloadStatus->text(), KeyText("HTTP19"));
    w->txtURL->setText(server.Address());
    Click(w->cmdDownload);
    EXPECT_EQ(w->lblDownloadStatus->text(), KeyText("HTTP20"));
    EXPECT_TRUE(responder.Records().empty());

    // A package the server lacks, and one over the package limit: nothing saved or installed.
    w->lstFiles->addItem("__EF300_V10_DatabaseFR.zip");
    w->lstFiles->addItem("__AB100_V10_DatabaseFR.zip");
    frmHTTPTest::PackageLimit = 20;
    for (int row : {0, 1}) {
        responder.Clear();
        Select(w, row);
        Click(w->cmdDownload);
        WaitForTransfer(w);
        EXPECT_EQ(responder.MsgBoxPrompts(), QStringList{"Error during Download"}) << row;
        EXPECT_EQ(w->stBar->Panels(1).Text(), KeyText("HTTP22"));
        EXPECT_TRUE(w->cmdDownload->isEnabled());
    }
    EXPECT_TRUE(Backups().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(app.File("Device_Database/French/__AB100_V10_Database")));
}

TEST_F(DownloadDialog, ThePackageIsSavedUnderTheRequestedNameAndHandedToAddDriver) {
    TestHttpServer server(TestHttpServer::Role::Plain, site.path());
    ASSERT_TRUE(server.Running()) << server.Failure();
    const QString saved = app.File("Device_Database/Backups/__AB100_V10_DatabaseFR.zip");
    // The older content must be replaced whole: the bytes are compared with the server's file
    // below.
    Write(saved, "an older package, replaced whole");
    frmHTTPTest* w = Open(server.Address());
    Click(w->cmdConnect);
    ASSERT_EQ(w->lstFiles->count(), 2);
    Select(w, 0);
    // The next file dialog returns this path, which is the package Add Driver installs.
    responder.AnswerFile(saved); // Add Driver's package dialog
    Click(w->cmdDownload);
    EXPECT_FALSE(w->cmdConnect->isEnabled());
    EXPECT_FALSE(w->cmdDownload->isEnabled());
    // Changing the selection mid-transfer must not change the name saved, as Backups holds only
    // AB100 afterwards.
    Select(w, 1); // changed while the transfer runs
    WaitForTransfer(w);
    QFile original(site.path() + "/__AB100_V10_DatabaseFR.zip");
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QFile got(saved);
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    EXPECT_EQ(got.readAll(), original.readAll());
    EXPECT_EQ(Backups(), QStringList{"__AB100_V10_DatabaseFR.zip"});
    EXPECT_EQ(w->lblDownloadStatus->text(), KeyText("HTTP24"));
    EXPECT_EQ(w->ProgressBar1->value(), 100);
    EXPECT_EQ(w->stBar->Panels(2).Text(), "100 %");
    ASSERT_EQ(responder.Records().size(), 1u);
    EXPECT_EQ(responder.Records()[0].Kind, "Open");
    EXPECT_EQ(responder.Records()[0].Title, KeyText("HTTP25"));
    EXPECT_EQ(responder.Records()[0].FileName, saved);
    EXPECT_EQ(responder.Records()[0].Default, app.File("Device_Database/Backups"));
    // The FR package is installed under French, in a folder named like the package without its
    // language letters and ".zip".
    QFile installed(app.File("Device_Database/French/__AB100_V10_Database/AB100_Driver.sqlite"));
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    EXPECT_EQ(installed.readAll(), SmallDatabase("fr"));
}

TEST_F(DownloadDialog, TheProxyServesBothRequestsWhileChecked) {
    TestHttpServer server(TestHttpServer::Role::Plain, site.path());
    // The proxy accepts only this user name and password, which are typed into the dialog below.
    TestHttpServer proxy(TestHttpServer::Role::Proxy, site.path(), {"--user", "ann", "--password", "pw"});
    ASSERT_TRUE(server.Running() && proxy.Running()) << server.Failure() << proxy.Failure();
    frmHTTPTest* w = Open(server.Address());
    Click(w->chkUseProxy);
    EXPECT_TRUE(w->txtProxyUserName->isEnabled());
    w->txtProxyServer->setText("127.0.0.1");
    w->txtProxyPort->setText(QString::number(proxy.Port()));
    QTest::keyClicks(w->txtProxyUserName, "ann");
    QTest::keyClicks(w->txtProxyPassword, "pw");
    Click(w->cmdConnect);
    EXPECT_EQ(w->lstFiles->count(), 2);
    Select(w, 1);
    // Cancelling Add Driver still keeps the downloaded package in Backups.
    responder.AnswerFile(QString()); // Add Driver cancelled
    Click(w->cmdDownload);
    WaitForTransfer(w);
    EXPECT_TRUE(QFile::exists(app.File("Device_Database/Backups/__CD200_V10_DatabaseEN.zip")));
    EXPECT_FALSE(proxy.Requests().filter("/List.exe").isEmpty());
    EXPECT_FALSE(proxy.Requests().filter("/__CD200_V10_DatabaseEN.zip").isEmpty());

    // Off again: straight to the server.
    const qsizetype before = proxy.Requests().size();
    Click(w->chkUseProxy);
    EXPECT_FALSE(w->txtProxyServer->isEnabled());
    Click(w->cmdConnect);
    EXPECT_EQ(w->lstFiles->count(), 4);
    EXPECT_EQ(proxy.Requests().size(), before);
    EXPECT_TRUE(responder.MsgBoxPrompts().isEmpty());
}

TEST_F(DownloadDialog, ClosingAbortsTheDownloadAndLeavesNothing) {
    TestHttpServer server(TestHttpServer::Role::Plain, site.path());
    ASSERT_TRUE(server.Running()) << server.Failure();
    frmHTTPTest* w = Open(server.Address() + "/slow/120"); // headers, then nothing
    w->lstFiles->addItem("__AB100_V10_DatabaseFR.zip");
    Select(w, 0);
    Click(w->cmdDownload);
    // The first round starts the transfer. The two rounds after close let the dialog close and
    // unload before the checks.
    QApplication::processEvents();
    EXPECT_TRUE(w->Inet1->IsRunning());
    w->close();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_FALSE(frmHTTPTest::IsLoaded());
    EXPECT_TRUE(Backups().isEmpty());
    EXPECT_TRUE(responder.MsgBoxPrompts().isEmpty());

    // Closed while Connect waits for the list: the wait ends without a box.
    frmHTTPTest* again = Open(server.Address() + "/slow/120");
    // Click returns only once Connect's wait ends, so the close must be queued on a timer
    // beforehand.
    QTimer::singleShot(200, again, [again] { again->close(); });
    Click(again->cmdConnect);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_FALSE(frmHTTPTest::IsLoaded());
    EXPECT_TRUE(responder.MsgBoxPrompts().isEmpty());
}

TEST_F(DownloadDialog, TheMainWindowsCommandOpensItModally) {
    // The address only needs to reach the URL field.
    G.WebSiteAddress = "http://127.0.0.1:9";
    frmMain* main = frmMain::Instance();
    bool seen = false;
    // cmdInternet_Click does not return while the modal dialog is open, so this runs inside it.
    // Escape then closes the dialog and ends the call. If this never ran, seen stays false.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(frmHTTPTest::IsLoaded());
        frmHTTPTest* w = frmHTTPTest::Instance();
        seen = w->isModal() && w->isVisible();
        EXPECT_EQ(main->sbarMain->Panels(1).Text(), KeyText("SBAR11"));
        EXPECT_EQ(w->txtURL->text(), "http://127.0.0.1:9");
        QTest::keyClick(w, Qt::Key_Escape);
    });
    main->cmdInternet_Click();
    QApplication::processEvents();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(frmHTTPTest::IsLoaded());
}

TEST_F(DownloadDialog, LinksPlantedAtTheListAndPackageNamesAreReplacedNotWrittenThrough) {
    TestHttpServer server(TestHttpServer::Role::Plain, site.path());
    ASSERT_TRUE(server.Running()) << server.Failure();
    QTemporaryDir outside;
    const QString victim = outside.filePath("start-up file");
    Write(victim, "the user's own file");
    const QString saved = app.File("Device_Database/Backups/__AB100_V10_DatabaseFR.zip");
    // Both links point at a file outside the application folder. After the transfer both names
    // must be plain files, and the outside file must keep its content.
    ASSERT_TRUE(QFile::link(victim, app.File("temp.txt")));
    ASSERT_TRUE(QFile::link(victim, saved));
    frmHTTPTest* w = Open(server.Address());
    Click(w->cmdConnect);
    EXPECT_EQ(Entries(w), (QStringList{"__AB100_V10_DatabaseFR.zip", "__CD200_V10_DatabaseEN.zip"}));
    EXPECT_FALSE(QFileInfo(app.File("temp.txt")).isSymLink());
    Select(w, 0);
    responder.AnswerFile(QString()); // Add Driver cancelled
    Click(w->cmdDownload);
    WaitForTransfer(w);
    // Replacing the links must not turn the download into a failure box.
    EXPECT_TRUE(responder.MsgBoxPrompts().isEmpty());
    EXPECT_FALSE(QFileInfo(saved).isSymLink());
    QFile original(site.path() + "/__AB100_V10_DatabaseFR.zip");
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QFile got(saved);
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    EXPECT_EQ(got.readAll(), original.readAll());
    QFile kept(victim);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "the user's own file");
}
