// The main window's handlers each end a failure in their own trap: the window stays open and
// usable, the last guard sees nothing, and the failure (label, number, description) is on the
// developer log's category and in its file in the application folder's Log_Reports.
#include "support/HandlerTraps.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmSaveComments.h"
#include "platform/EndProgram.h"
#include "platform/MsgBox.h"
#include "state/Globals.h"
#include "support/KeyTexts.h"
#include "support/TempAppFolder.h"
#include "widgets/GuardedApplication.h"
#include "widgets/TabControl.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

class MainWindowTraps : public ::testing::Test {
protected:
    void SetUp() override {
        AddAllKeyTexts();
        G.LanguageName = QStringLiteral("English");
        G.DeviceName = QStringLiteral("Dev100");
        m_end = SetEndProgramHandler([this] { ++ended; });
        main = frmMain::Instance();
        main->show();
    }
    void TearDown() override {
        frmSaveComments::Release();
        frmMain::Release();
        SetEndProgramHandler(m_end);
        QApplication::processEvents();
    }

    QByteArray LogFile() const {
        QFile f(app.File(QLatin1String("Log_Reports/") +
                         QLatin1String(GuardedApplication::DeveloperLogFileName)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The window still answers its menu: View > Diagnostics shows that page.
    void ExpectUsable() {
        ASSERT_TRUE(frmMain::IsLoaded());
        EXPECT_TRUE(main->isVisible());
        main->mnuDiagnostics->trigger();
        EXPECT_EQ(main->SSTabMain->Tab(), frmMain::PageDiagnostics);
    }

    TempAppFolder app;
    DialogResponder boxes;
    TrapLog log;
    frmMain* main = nullptr;
    int ended = 0;

private:
    std::function<void()> m_end;
};

TEST_F(MainWindowTraps, AFailingHandlerEndsInItsTrapAndTheWindowGoesOn) {
    struct Case {
        const char* label;
        std::function<void(frmMain*)> fire;
    };
    const Case cases[] = {
        {"ErrMainmnuExitClickHandler", [](frmMain* w) { w->mnuExit->trigger(); }},
        {"ErrMainmnuFindClickHandler", [](frmMain* w) { w->mnuFind->trigger(); }},
        {"ErrMainmnuContentsClickHandler", [](frmMain* w) { w->mnuContents->trigger(); }},
        {"ErrMainmnuRecipeSendClickHandler", [](frmMain* w) { w->mnuRecipeSend->trigger(); }},
        {"ErrMainmnuRemoveClickHandler", [](frmMain* w) { w->mnuRemove->trigger(); }},
        {"ErrMaincmdDeleteClickHandler", [](frmMain* w) { QTest::mouseClick(w->cmdDelete, Qt::LeftButton); }},
        {"ErrMaincmdSearchClickHandler", [](frmMain* w) { QTest::mouseClick(w->cmdSearch, Qt::LeftButton); }},
        {"ErrMaintmrGlobalTimerHandler",
         [](frmMain* w) {
             w->tmrGlobal->start(0);
             QTest::qWait(30);
             w->tmrGlobal->stop();
         }},
        {"ErrMaintxtValueChangeHandler",
         [](frmMain* w) {
             w->txtValue->show();
             QTest::keyClicks(w->txtValue, QStringLiteral("7"));
             w->txtValue->hide();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TrapLog::Lines().clear();
        FailInTrap(QLatin1String(c.label), TestFailure());
        main->SSTabMain->SetTab(frmMain::PageContents);
        c.fire(main);
        EXPECT_FALSE(DisarmTrapFailure()) << "its trap never ran";
        const QString line = TrapLog::CaughtLine(QLatin1String(c.label));
        EXPECT_EQ(line, QStringLiteral("%1: error 4242 (test): a failure made by the test").arg(c.label));
        EXPECT_TRUE(LogFile().contains(line.toUtf8() + '\n'));
        EXPECT_FALSE(TrapLog::Escaped());
        EXPECT_EQ(ended, 0);
        ExpectUsable();
    }
    EXPECT_TRUE(boxes.Records().empty()); // silent, as ShowErrorBoxes is 0
}

TEST_F(MainWindowTraps, TheDebugBoxNamesTheTrapWhenTheSwitchIsOn) {
    G.ShowErrorBoxes = 1;
    FailInTrap(QStringLiteral("ErrMaincmdDeleteClickHandler"), TestFailure());
    QTest::mouseClick(main->cmdDelete, Qt::LeftButton);
    EXPECT_EQ(boxes.MsgBoxPrompts(), QStringList{"Error In ErrMaincmdDeleteClickHandler"});
    ExpectUsable();
}

// A text key missing from the table fails the handler where it asks for it.
TEST_F(MainWindowTraps, AMissingTextEndsAddDriverInItsTrap) {
    G.LanguageTexts.Clear();
    for (auto it = TextTableEnglish().cbegin(); it != TextTableEnglish().cend(); ++it)
        if (it.key() != QLatin1String("SBAR4"))
            G.LanguageTexts.Add(QLatin1Char('[') + it.key() + QLatin1Char(']'), it.key());
    main->SSTabMain->SetTab(frmMain::PageDrivers);
    QTest::mouseClick(main->cmdAdd, Qt::LeftButton);
    ASSERT_EQ(TrapLog::Lines().size(), 1);
    EXPECT_TRUE(TrapLog::Lines()[0].startsWith("ErrMaincmdAddClickHandler: error 5 "))
        << TrapLog::Lines()[0].toStdString();
    EXPECT_TRUE(boxes.Records().empty()); // no file dialog: the handler ended before it
    EXPECT_FALSE(TrapLog::Escaped());
    ExpectUsable();
}

TEST_F(MainWindowTraps, TheCommentDialogsButtonsEndInTheirTraps) {
    frmSaveComments* w = frmSaveComments::Instance();
    w->show();
    for (QPushButton* button : {w->cmdOK, w->cmdCancel}) {
        SCOPED_TRACE(button->objectName().toStdString());
        TrapLog::Lines().clear();
        FailInTrap({}, TestFailure());
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_FALSE(DisarmTrapFailure());
        EXPECT_EQ(TrapLog::CatchingLabel(),
                  QStringLiteral("ErrSaveComments%1ClickHandler").arg(button->objectName()));
        EXPECT_TRUE(w->isVisible()); // the failure came before it closed
    }
}

// Every menu command and button of the main window runs inside a trap of the window.
TEST_F(MainWindowTraps, EveryCommandHasItsTrap) {
    // Page Setup is hidden and carries no command.
    EXPECT_EQ(CommandsWithoutTrap(main, QStringLiteral("ErrMain"), {"mnuPageSetUp"}).join(", ").toStdString(),
              "");
    EXPECT_FALSE(TrapLog::Escaped());
    EXPECT_EQ(ended, 0);
}

} // namespace
