// The help window over the compiled help files that the build makes from the program's pages.
#include "widgets/HelpWindow.h"
#include "app/frmSelect.h"
#include "app/modHelp.h"
#include "app/modSettings.h"
#include "state/Globals.h"
#include "support/TempAppFolder.h"

#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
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

} // namespace
