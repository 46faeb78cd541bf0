// Find in the diagnostics log: Find and Find Next over the log, the selection they make in the
// main window's log box, and the cases that find nothing.
#include "comms/modFile.h"
#include "mainwindow/frmMain.h"
#include "platform/MsgBox.h"
#include "printing/LogSearch.h"
#include "printing/frmSearch.h"
#include "support/KeyTexts.h"
#include "support/TempAppFolder.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

class Search : public ::testing::Test {
protected:
    // The members app and boxes are built before this body runs, so the main window loads into a
    // temporary app folder. The log gets "abc" in line one and "ABC" in line three, which lets
    // case-insensitive matching be told apart by position.
    Search() {
        AddKeyTexts({"SE1", "SE2", "SE3", "SE5", "COMM2", "HEAD4"});
        main = frmMain::Instance();
        AddTextToBox(DiagnosticsLog(), QStringLiteral("Reading abc from the device"), LogColour::Blue);
        AddTextToBox(DiagnosticsLog(), QStringLiteral("LOOPBACK FAILED"), LogColour::Red);
        AddTextToBox(DiagnosticsLog(), QStringLiteral("Sending ABC to the device"), LogColour::Blue);
        f = frmSearch::Instance();
        f->show();
    }
    // The search dialog is unloaded before the main window is released, because its searches
    // select text in the main window's box.
    ~Search() override {
        frmSearch::Unload();
        frmMain::Release();
    }
    // The selected text of the log box and where it starts.
    std::pair<QString, int> Selected() const {
        // Find and Find Next show a match as the selection in the main window's log box, so the
        // test reads it back from there.
        const QTextCursor c = main->rtbDiagnostics->textCursor();
        return {c.selectedText(), c.selectionStart()};
    }
    void Type(const QString& text) {
        f->txtSearch->clear();
        QTest::keyClicks(f->txtSearch, text);
    }
    // QString::indexOf here is case-sensitive, so Position("abc") gives line one and
    // Position("ABC") gives line three. It returns -1 for text that is not in the log.
    int Position(const QString& text) const { return int(DiagnosticsLog()->toPlainText().indexOf(text)); }

    TempAppFolder app;
    DialogResponder boxes;
    frmMain* main = nullptr;
    frmSearch* f = nullptr;
};

} // namespace

TEST_F(Search, FindThenFindNextCycleThroughTheMatches) {
    EXPECT_EQ(f->windowTitle(), "[HEAD4]");
    EXPECT_EQ(f->cmdOK->text(), "[SE2]");
    EXPECT_FALSE(f->cmdHighlight->isEnabled());
    Type(QStringLiteral("abc"));
    QTest::mouseClick(f->cmdOK, Qt::LeftButton);
    // Find selects the first match and leaves LogSearchPosition just past it, at start plus 3 for
    // "abc". It also turns on Find Next.
    EXPECT_EQ(Selected(), std::make_pair(QStringLiteral("abc"), Position("abc")));
    EXPECT_EQ(SearchState.LogSearchPosition, Position("abc") + 3);
    EXPECT_TRUE(f->cmdHighlight->isEnabled());

    QTest::mouseClick(f->cmdHighlight, Qt::LeftButton);
    EXPECT_EQ(Selected(), std::make_pair(QStringLiteral("ABC"), Position("ABC")));
    EXPECT_TRUE(boxes.Records().empty());

    // After the last match, Find Next warns "[SE5]" and resets the position to 0, so the next
    // click starts again at the first "abc".
    QTest::mouseClick(f->cmdHighlight, Qt::LeftButton);
    ASSERT_EQ(boxes.MsgBoxPrompts(), QStringList{"[SE5]"});
    EXPECT_EQ(boxes.Records()[0].Buttons, vbExclamation);
    EXPECT_EQ(SearchState.LogSearchPosition, 0);

    QTest::mouseClick(f->cmdHighlight, Qt::LeftButton);
    EXPECT_EQ(Selected(), std::make_pair(QStringLiteral("abc"), Position("abc")));
}

TEST_F(Search, PartsOfWordsInAnyCaseAndBlanksAtTheEndsIgnored) {
    Type(QStringLiteral("  loop "));
    QTest::mouseClick(f->cmdOK, Qt::LeftButton);
    // "  loop " is trimmed to "loop" and found inside "LOOPBACK". The selection keeps the log's
    // own case, and the position moves 4 past the start.
    EXPECT_EQ(Selected(), std::make_pair(QStringLiteral("LOOP"), Position("LOOPBACK")));
    EXPECT_EQ(SearchState.LogSearchPosition, Position("LOOPBACK") + 4);
}

TEST_F(Search, AFailedFindKeepsThePositionForFindNext) {
    Type(QStringLiteral("abc"));
    QTest::mouseClick(f->cmdOK, Qt::LeftButton);
    const int after = SearchState.LogSearchPosition;
    // A failed Find warns but does not reset the position left by the earlier match.
    Type(QStringLiteral("nowhere"));
    QTest::mouseClick(f->cmdOK, Qt::LeftButton);
    EXPECT_EQ(boxes.MsgBoxPrompts(), QStringList{"[SE5]"});
    EXPECT_EQ(SearchState.LogSearchPosition, after);
    // Find Next then looks for a new text from the end of the last match: "device" of the
    // first line lies after it, "Reading" before it.
    Type(QStringLiteral("device"));
    QTest::mouseClick(f->cmdHighlight, Qt::LeftButton);
    EXPECT_EQ(Selected(), std::make_pair(QStringLiteral("device"), Position("device")));
    Type(QStringLiteral("Reading"));
    // "Reading" comes before the stored position, so Find Next finds nothing, warns again and
    // resets to 0.
    QTest::mouseClick(f->cmdHighlight, Qt::LeftButton);
    EXPECT_EQ(boxes.MsgBoxPrompts(), (QStringList{"[SE5]", "[SE5]"}));
    EXPECT_EQ(SearchState.LogSearchPosition, 0);
}

TEST_F(Search, EmptyTextAndAPositionBeyondAShrunkenLogFindNothing) {
    SearchState.LogSearchPosition = 7;
    // Blanks trim to an empty text, so Find and Find Next both report nothing found and leave the
    // position at 7. cmdHighlight_Click is called directly because clicking the disabled button
    // would do nothing.
    Type(QStringLiteral("   "));
    QTest::mouseClick(f->cmdOK, Qt::LeftButton);
    f->cmdHighlight_Click();
    EXPECT_EQ(boxes.MsgBoxPrompts(), (QStringList{"[SE5]", "[SE5]"}));
    EXPECT_EQ(SearchState.LogSearchPosition, 7);
    EXPECT_FALSE(f->cmdHighlight->isEnabled());

    boxes.Clear();
    // A stored position past the end of the log finds nothing, and the position is reset to 0.
    SearchState.LogSearchPosition = 5000;
    Type(QStringLiteral("abc"));
    f->cmdHighlight_Click();
    EXPECT_EQ(boxes.MsgBoxPrompts(), QStringList{"[SE5]"});
    EXPECT_EQ(SearchState.LogSearchPosition, 0);
}

TEST_F(Search, CancelAndEscUnloadAndAFreshDialogStartsOver) {
    Type(QStringLiteral("abc"));
    QTest::mouseClick(f->cmdOK, Qt::LeftButton);
    // Cancel unloads the dialog, but LogSearchPosition lives in SearchState outside it. A reloaded
    // dialog therefore starts with an empty text and a disabled Find Next, while the position is
    // kept.
    QTest::mouseClick(f->cmdCancel, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(frmSearch::IsLoaded());
    f = frmSearch::Instance();
    EXPECT_FALSE(f->cmdHighlight->isEnabled());
    EXPECT_TRUE(f->txtSearch->text().isEmpty());
    EXPECT_GT(SearchState.LogSearchPosition, 0); // kept for the run
    f->show();
    QTest::keyClick(f->txtSearch, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(frmSearch::IsLoaded());
}
