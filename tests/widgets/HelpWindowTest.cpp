// The help window over the compiled help files that the build makes from the program's pages.
#include "widgets/HelpWindow.h"
#include "app/frmAbout.h"
#include "app/frmSelect.h"
#include "app/modSettings.h"
#include "state/Globals.h"
#include "support/HelpStarts.h"
#include "support/KeyTexts.h"
#include "support/PrivateRuntime.h"
#include "support/TempAppFolder.h"
#include "support/TestDeadline.h"
#include "widgets/modHelp.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QString BuiltHelpFile(const char* language) {
    return QStringLiteral(PARVANE_APP_DIR "/Help Files/") + QString::fromLatin1(language).toUpper() +
           QLatin1Char('/') + Settings::HelpFileName(QString::fromLatin1(language));
}

const char* const kTopics[] = {
    "index.htm",        "Index.htm",        "WizardPage.html", "ExpertView.html",
    "Diagnostics.html", "diagnostics.html", "Devices.html",    "OperatorDisplay.html",
    "options.html",     "Sending.html",     "Startup.html",    "VantorParameters.htm"};

class HelpWindowTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (HelpWindow::IsLoaded()) HelpWindow::Instance()->hide();
        HelpWindow::SetLinkOpener({});
        frmSelect::Unload();
    }
};

TEST_F(HelpWindowTest, EveryTopicIsInEveryLanguageFile) {
    for (const char* language : {"English", "French", "German", "Italian", "Spanish"}) {
        ChmFile chm;
        ASSERT_TRUE(chm.Open(BuiltHelpFile(language))) << language;
        for (const char* topic : kTopics) {
            EXPECT_FALSE(chm.Find(QString::fromLatin1(topic)).isEmpty()) << language << " " << topic;
            const auto page = chm.Read(QString::fromLatin1(topic));
            ASSERT_TRUE(page.has_value()) << language << " " << topic;
            EXPECT_TRUE(page->contains("<h1>")) << language << " " << topic;
        }
        EXPECT_TRUE(chm.Find(QStringLiteral("NoSuchPage.html")).isEmpty());
    }
}

TEST_F(HelpWindowTest, ShowsThePageAndJumpsToTheAnchor) {
    const QString file = BuiltHelpFile("English");
    ShowHtmlHelp(file, QStringLiteral("startup.HTML#modes"));
    HelpWindow* w = HelpWindow::Instance();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->CurrentFile(), file);
    EXPECT_EQ(w->CurrentPage(), QStringLiteral("/Startup.html"));
    EXPECT_EQ(w->CurrentAnchor(), QStringLiteral("modes"));
    EXPECT_TRUE(w->txtTopic->toPlainText().contains(QStringLiteral("Start modes")));

    // An unknown anchor opens the page at its top; the window is reused.
    ShowHtmlHelp(file, QStringLiteral("VantorParameters.htm#P4711"));
    EXPECT_EQ(HelpWindow::Instance(), w);
    EXPECT_EQ(w->CurrentPage(), QStringLiteral("/VantorParameters.htm"));
    EXPECT_EQ(w->txtTopic->verticalScrollBar()->value(), 0);
}

TEST_F(HelpWindowTest, FollowsLinksInsideTheFileAndSendsWebLinksToTheBrowser) {
    std::vector<QUrl> opened;
    HelpWindow::SetLinkOpener([&](const QUrl& u) { opened.push_back(u); });
    ShowHtmlHelp(BuiltHelpFile("French"), QStringLiteral("index.htm"));
    HelpWindow* w = HelpWindow::Instance();
    emit w->txtTopic->anchorClicked(QUrl(QStringLiteral("Devices.html#delete")));
    EXPECT_EQ(w->CurrentPage(), QStringLiteral("/Devices.html"));
    EXPECT_EQ(w->CurrentAnchor(), QStringLiteral("delete"));
    EXPECT_TRUE(w->txtTopic->toPlainText().contains(QStringLiteral("Supprimer un pilote")));
    emit w->txtTopic->anchorClicked(QUrl(QStringLiteral("https://example.org/drivers")));
    emit w->txtTopic->anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://example.org/drivers")));
    EXPECT_EQ(w->CurrentPage(), QStringLiteral("/Devices.html"));
}

TEST_F(HelpWindowTest, MissingFileOrTopicShowsAPageThatSaysWhich) {
    ShowHtmlHelp(QStringLiteral("/nowhere/Help Files/ENGLISH/Vantor Parvane.chm"),
                 QStringLiteral("index.htm"));
    HelpWindow* w = HelpWindow::Instance();
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->txtTopic->toPlainText().contains(
        QStringLiteral("/nowhere/Help Files/ENGLISH/Vantor Parvane.chm")));
    EXPECT_TRUE(w->CurrentPage().isEmpty());

    ShowHtmlHelp(QStringLiteral(PARVANE_APP_DIR "/Help Files/"), QStringLiteral("index.htm")); // no language
    EXPECT_TRUE(w->txtTopic->toPlainText().contains(QStringLiteral("Help Files/")));

    ShowHtmlHelp(BuiltHelpFile("German"), QStringLiteral("Nowhere.html"));
    EXPECT_TRUE(w->txtTopic->toPlainText().contains(QStringLiteral("Nowhere.html")));
    EXPECT_TRUE(w->CurrentPage().isEmpty());
}

TEST_F(HelpWindowTest, F1InTheSelectionDialogShowsItsTopic) {
    G.HelpFilePath = BuiltHelpFile("Italian");
    frmSelect* select = frmSelect::Instance();
    select->show();
    select->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(select));
    QTest::keyClick(select, Qt::Key_F1);
    ASSERT_TRUE(HelpWindow::IsLoaded());
    EXPECT_EQ(HelpWindow::Instance()->CurrentFile(), G.HelpFilePath);
    EXPECT_EQ(HelpWindow::Instance()->CurrentPage(), QStringLiteral("/Startup.html"));
    EXPECT_TRUE(
        HelpWindow::Instance()->txtTopic->toPlainText().contains(QStringLiteral("Avvio di Vantor Parvane")));
}

// The dialogs are application-modal: a help window of this program would not answer the user
// until the dialog closed. Help from a dialog starts the viewer, a run of the program of its
// own, and returns while the dialog still runs; the viewer shows the topic.
TEST_F(HelpWindowTest, HelpFromAModalDialogStartsTheViewerAndDoesNotWaitForIt) {
    TempAppFolder app;
    AddKeyTexts({"COMM1", "COMM5", "SPL1", "SPL2", "MA14", "AB1"});
    G.HelpFilePath = BuiltHelpFile("Spanish");
    frmAbout* about = frmAbout::Instance();
    bool pressed = false;
    QTimer::singleShot(0, about, [&] {
        ASSERT_EQ(QApplication::activeModalWidget(), about);
        QTest::mouseClick(about->cmdHelp, Qt::LeftButton);
        EXPECT_EQ(QApplication::activeModalWidget(), about); // the dialog still runs
        pressed = true;
        static_cast<QDialog*>(about)->reject();
    });
    about->exec();
    ASSERT_TRUE(pressed);
    ASSERT_EQ(HelpStarts().size(), 1u);
    EXPECT_EQ(HelpStarts()[0].program, QCoreApplication::applicationFilePath());
    EXPECT_EQ(HelpStarts()[0].arguments.value(0), QStringLiteral("--help-viewer"));
    EXPECT_EQ(HelpViewerTexts(HelpStarts()[0].arguments),
              std::optional<QStringList>(QStringList({G.HelpFilePath, QStringLiteral("index.htm")}) +
                                         HelpWindow::LanguageTexts()));
    // The viewer's part of that start: the topic in the help window with the texts it was given.
    HelpWindow* w = HelpWindow::Instance();
    EXPECT_EQ(w->CurrentFile(), G.HelpFilePath);
    EXPECT_EQ(w->CurrentPage(), QStringLiteral("/index.htm"));
    ASSERT_TRUE(ShowHelpViewerArguments(
        HelpViewerArguments(G.HelpFilePath, QStringLiteral("Nada.html"),
                            {QStringLiteral("Ayuda"), QStringLiteral("-"), QStringLiteral("Falta:")})));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Ayuda"));
    EXPECT_TRUE(w->txtTopic->toPlainText().contains(QStringLiteral("Falta:")));
    EXPECT_FALSE(
        ShowHelpViewerArguments({QStringLiteral("--other"), G.HelpFilePath, QStringLiteral("index.htm")}));
}

// The window opens wholly inside the screen's free area, its frame included, where the screen is
// smaller than the window's own size too (a 1280 x 1024 screen at twice the pixels per point). The
// offscreen screen is set when a program starts, so the check runs in a run of this test
// program on such a screen.
TEST_F(HelpWindowTest, OpensWhollyInsideTheScreensFreeArea) {
    if (qEnvironmentVariableIsSet("PARVANE_SMALL_SCREEN_RUN")) {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        ASSERT_LT(area.height(), 560) << "the run's screen is not the small one";
        const QString file = BuiltHelpFile("English");
        ShowHtmlHelp(file, QStringLiteral("Startup.html"));
        HelpWindow* w = HelpWindow::Instance();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        const auto inside = [&] {
            const QRect frame = w->frameGeometry();
            return area.contains(frame) && frame != w->geometry()
                       ? ::testing::AssertionSuccess()
                       : ::testing::AssertionFailure()
                             << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
                             << " on " << area.width() << "x" << area.height();
        };
        EXPECT_TRUE(inside());
        // Closed, left partly off the screen and opened again: back inside.
        w->close();
        w->move(area.bottomRight() - QPoint(100, 100));
        ShowHtmlHelp(file, QStringLiteral("Devices.html"));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        EXPECT_TRUE(inside());
        return;
    }
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    {
        QFile json(config);
        ASSERT_TRUE(json.open(QIODevice::WriteOnly));
        json.write(R"({"windowFrameMargins": true, "screens": [{"name": "hidpi", "x": 0, "y": 0,
                       "width": 1280, "height": 1024, "logicalDpi": 192, "logicalBaseDpi": 96, "dpr": 1}]})");
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    env.insert(QStringLiteral("PARVANE_SMALL_SCREEN_RUN"), QStringLiteral("1"));
    QProcess run;
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=HelpWindowTest.OpensWhollyInsideTheScreensFreeArea")});
    ASSERT_TRUE(run.waitForFinished(240000));
    const QString output = QString::fromLocal8Bit(run.readAll());
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

// The viewer as the user gets it: the program started with the viewer's arguments shows the
// topic, takes every later topic on its socket and answers with the page it shows; a viewer
// started while it runs hands its topic over and ends.
TEST_F(HelpWindowTest, TheViewerRunsAsAProgramOfItsOwnAndServesLaterTopics) {
    const QString program = QStringLiteral(PARVANE_APP_DIR "/parvane");
    const QString file = BuiltHelpFile("German");
    // Copies of the test program running at once must not meet at one socket.
    PrivateRuntime runtime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess viewer;
    viewer.setProcessEnvironment(env);
    viewer.start(program, HelpViewerArguments(file, QStringLiteral("Startup.html")));
    ASSERT_TRUE(viewer.waitForStarted(TestDeadline::MsLeft())) << viewer.errorString().toStdString();

    // Until the viewer listens, nothing takes the topic; on a busy machine that takes a while.
    std::optional<QString> page;
    const QDeadlineTimer deadline = TestDeadline::Deadline();
    while (!page && viewer.state() == QProcess::Running && !deadline.hasExpired()) {
        page = HandToRunningViewer(program, HelpViewerArguments(file, QStringLiteral("devices.html#delete")),
                                   TestDeadline::MsLeft());
        if (!page) QTest::qWait(100);
    }
    ASSERT_EQ(viewer.state(), QProcess::Running) << "the viewer ended: exit code " << viewer.exitCode();
    EXPECT_EQ(page, std::optional<QString>(QStringLiteral("/Devices.html")));
    EXPECT_EQ(HandToRunningViewer(program, HelpViewerArguments(file, QStringLiteral("Nowhere.html")),
                                  TestDeadline::MsLeft()),
              std::optional<QString>(QString()));

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(program, HelpViewerArguments(file, QStringLiteral("index.htm")));
    ASSERT_TRUE(second.waitForFinished(TestDeadline::MsLeft()));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(viewer.state(), QProcess::Running);

    viewer.kill();
    viewer.waitForFinished(10000);
}

} // namespace
