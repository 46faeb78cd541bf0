// The recipe summary window: its load, its print through the hidden page setup's margins, the
// size it snaps back to, and closing.
#include "comms/modFile.h"
#include "platform/Display.h"
#include "platform/MsgBox.h"
#include "printing/PdfFiles.h"
#include "printing/PrintSettings.h"
#include "printing/frmPageSetup.h"
#include "printing/frmRecipePrint.h"
#include "printing/modPrint.h"
#include "state/Globals.h"
#include "support/KeyTexts.h"
#include "widgets/CommonDialog.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

class RecipeSummary : public ::testing::Test {
protected:
    RecipeSummary() {
        // The tests expect every text registered here to show as its key in brackets, so "RP1"
        // becomes the window title "[RP1]"; a test that needs a lookup to fail clears these texts
        // again.
        AddKeyTexts({"RP1",  "RP2",   "COMM6", "PRN5",  "HEAD7", "PG1",   "PG2",  "PG3",  "PG4",
                     "PG5",  "PG6",   "PG7",   "PG8",   "PG9",   "PG10",  "PG11", "PG12", "PG14",
                     "PG16", "COMM1", "COMM2", "PV306", "PV307", "PV308", "PV309"});
    }
    ~RecipeSummary() override {
        // Both windows are unloaded after every test, so the next test's Instance() loads them
        // again. The page setup window must be unloaded too, because printing loads it and leaves
        // it loaded but hidden.
        frmRecipePrint::Unload();
        frmPageSetup::Unload();
    }
    // Returns the first word whose text is exactly equal, or null when there is none. The pointer
    // points into the vector, so it is only valid while that vector lives.
    static const PdfWord* Find(const std::vector<PdfWord>& words, const QString& text) {
        for (const auto& w : words)
            if (w.Text == text) return &w;
        return nullptr;
    }
};

} // namespace

TEST_F(RecipeSummary, LoadsEmptyWithItsTexts) {
    // A newly loaded window has an empty box, takes its captions from the key texts and is not
    // modal.
    frmRecipePrint* f = frmRecipePrint::Instance();
    EXPECT_TRUE(f->rtbRecipe->toPlainText().isEmpty());
    EXPECT_EQ(f->windowTitle(), "[RP1]");
    EXPECT_EQ(f->cmdPrint->text(), "[RP2]");
    EXPECT_EQ(f->cmdClose->text(), "[COMM6]");
    EXPECT_FALSE(f->isModal());
}

TEST_F(RecipeSummary, AMissingTextSaysTheLoadFailed) {
    // With no language texts left, the load cannot find its captions. It reports this through
    // exactly one message box with a fixed prompt instead of failing silently.
    G.LanguageTexts.Clear();
    DialogResponder boxes;
    frmRecipePrint::Instance();
    EXPECT_EQ(boxes.MsgBoxPrompts(), QStringList{" Error In Loading Temporary Files.."});
}

TEST_F(RecipeSummary, CancelledPrintStillSetsTheMarginsThroughTheHiddenPageSetup) {
    PdfPrinter pdf;
    DialogResponder boxes;
    // Every message box is answered with Cancel. The recorded order shows the print dialog first,
    // then the "[PRN5]" message, and nothing reaches the PDF.
    boxes.AnswerMsgBox(vbCancel);
    frmRecipePrint* f = frmRecipePrint::Instance();
    f->rtbRecipe->setPlainText(QStringLiteral("Summary Of Recipe: TX100"));
    QTest::mouseClick(f->cmdPrint, Qt::LeftButton);
    ASSERT_EQ(boxes.Records().size(), 2u);
    EXPECT_EQ(boxes.Records()[0].Kind, "Print");
    // Without a selection the print dialog gets 264, and the next test gets 265 once text is
    // selected.
    EXPECT_EQ(boxes.Records()[0].Buttons, 264);
    EXPECT_EQ(boxes.Records()[1].Prompt, "[PRN5]");
    EXPECT_EQ(boxes.Records()[1].Buttons, vbOKOnly);
    EXPECT_FALSE(pdf.Printed());
    // Even though printing was cancelled, the hidden page setup has already stored its 25 mm
    // margins in PrintSetup.
    EXPECT_TRUE(frmPageSetup::IsLoaded());
    EXPECT_FALSE(frmPageSetup::Instance()->isVisible());
    EXPECT_EQ(PrintSetup.LeftMarginMM, 25);
    EXPECT_EQ(PrintSetup.RightMarginMM, 25);
    EXPECT_EQ(PrintSetup.TopMarginMM, 25);
    EXPECT_EQ(PrintSetup.BottomMarginMM, 25);
}

TEST_F(RecipeSummary, PrintsTheWholeBoxAtTwentyFiveMillimetresAndTheLogPrintFollows) {
    PdfPrinter pdf;
    DialogResponder boxes;
    frmRecipePrint* f = frmRecipePrint::Instance();
    QString text = QStringLiteral("Summary Of Recipe: TX100\n");
    for (int i = 1; i <= 80; ++i) text += QStringLiteral("Param%1 value %1\n").arg(i);
    f->rtbRecipe->setPlainText(text);
    // Selects the first seven characters, "Summary", so the print dialog is offered a selection.
    // The checks below show that the whole box is printed anyway.
    QTextCursor c = f->rtbRecipe->textCursor();
    c.setPosition(0);
    c.setPosition(7, QTextCursor::KeepAnchor);
    f->rtbRecipe->setTextCursor(c);
    QTest::mouseClick(f->cmdPrint, Qt::LeftButton);
    ASSERT_EQ(boxes.Records().size(), 1u);
    EXPECT_EQ(boxes.Records()[0].Buttons, 265); // the selection choice is offered
    ASSERT_TRUE(pdf.Printed());
    const QString printed = PdfText(pdf.File());
    EXPECT_TRUE(printed.contains("Param1 value 1"));
    EXPECT_TRUE(printed.contains("Param80 value 80")); // the whole box, not the selection
    const auto words = PdfWords(pdf.File());
    const PdfWord* first = Find(words, QStringLiteral("Summary"));
    ASSERT_NE(first, nullptr);
    // The first word is checked against the 25 mm left and top margins. The top check allows more
    // tolerance because the top of a word's box lies a little below the line's top.
    EXPECT_NEAR(first->XMin, MmToPoints(25), 1.5);
    EXPECT_NEAR(first->YMin, MmToPoints(25), 4.0);

    // Printing again gives the same margins; a log print now uses them too.
    {
        // A second PdfPrinter catches the next printout on its own, so this check sees only the
        // second print.
        PdfPrinter again;
        QTest::mouseClick(f->cmdPrint, Qt::LeftButton);
        const auto words = PdfWords(again.File());
        const PdfWord* w = Find(words, QStringLiteral("Summary"));
        ASSERT_NE(w, nullptr);
        EXPECT_NEAR(w->XMin, MmToPoints(25), 1.5);
    }
    {
        PdfPrinter log;
        // printText prints the diagnostics log through the same PrintSetup margins, which were set
        // by the recipe print earlier.
        AddTextToBox(DiagnosticsLog(), QStringLiteral("Loopback failed"), LogColour::Red);
        printText();
        const auto words = PdfWords(log.File());
        const PdfWord* w = Find(words, QStringLiteral("Loopback"));
        ASSERT_NE(w, nullptr);
        EXPECT_NEAR(w->XMin, MmToPoints(25), 1.5);
    }
}

TEST_F(RecipeSummary, ASmallerWindowSnapsBackAndControlsFollowALargerOne) {
    frmRecipePrint* f = frmRecipePrint::Instance();
    f->show();
    // The smallest allowed size is 10000 by 7500 twips less the frame. Any resize below it, in
    // either dimension, snaps both width and height back to it.
    const QSize snapped(Twips(10000 - frmRecipePrint::FrameWidthTwips),
                        Twips(7500 - frmRecipePrint::FrameHeightTwips));
    f->resize(400, 300);
    EXPECT_EQ(f->size(), snapped);
    f->resize(Twips(20000), 400); // wide enough but too low
    EXPECT_EQ(f->size(), snapped);
    // At twice the design size the box grows and the controls move in proportion. The 2-pixel
    // tolerance allows for rounding twips to pixels.
    f->resize(Twips(20130), Twips(13410)); // twice the design size
    EXPECT_EQ(f->size(), QSize(Twips(20130), Twips(13410)));
    EXPECT_NEAR(f->rtbRecipe->width(), 2 * Twips(10095), 2);
    EXPECT_NEAR(f->cmdClose->x(), 2 * Twips(6240), 2);
    EXPECT_NEAR(f->cmdPrint->y(), 2 * Twips(6300), 2);
    // The buttons move with the window but keep their size, at any size.
    for (const QSize size : {QSize(Twips(20130), Twips(13410)), QSize(Twips(15000), Twips(9000))}) {
        f->resize(size);
        EXPECT_EQ(f->cmdPrint->size(), QSize(Twips(1575), Twips(375)));
        EXPECT_EQ(f->cmdClose->size(), QSize(Twips(1455), Twips(375)));
        EXPECT_LE(f->cmdClose->geometry().bottom(), f->height());
    }
}

TEST_F(RecipeSummary, CloseAndEscUnload) {
    frmRecipePrint* f = frmRecipePrint::Instance();
    f->show();
    QTest::mouseClick(f->cmdClose, Qt::LeftButton);
    // Queued events run before IsLoaded is checked. The same check is repeated after Escape on a
    // reloaded window.
    QCoreApplication::processEvents();
    EXPECT_FALSE(frmRecipePrint::IsLoaded());
    f = frmRecipePrint::Instance();
    f->show();
    QTest::keyClick(f->rtbRecipe, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(frmRecipePrint::IsLoaded());
}
