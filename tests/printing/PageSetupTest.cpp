// The page-setup dialog: its load from the printer, the margin rule's caps by paper and
// orientation, and what it stores.
#include "comms/modStatusPanel.h"
#include "platform/MsgBox.h"
#include "printing/PdfFiles.h"
#include "printing/PrintSettings.h"
#include "printing/frmPageSetup.h"
#include "printing/modPrint.h"
#include "support/KeyTexts.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each test builds the dialog through frmPageSetup::Instance under a PdfPrinter that fixes the
// paper, so pWidth, pHeight and the caps below follow from that paper alone.
class PageSetup : public ::testing::Test {
protected:
    PageSetup() {
        // Registers the keys the dialog reads, so each of its texts comes back as its key in
        // brackets.
        AddKeyTexts({"HEAD7", "PG1",   "PG2",   "PG3",   "PG4",   "PG5",   "PG6",
                     "PG7",   "PG8",   "PG9",   "PG10",  "PG11",  "PG12",  "PG14",
                     "PG16",  "COMM1", "COMM2", "PV306", "PV307", "PV308", "PV309"});
        // Empties the status panels, so StatusPanel(1) shows only what the test's own typing
        // reported.
        ResetStatusPanels();
    }
    // Unloads the dialog after each test, so the next Instance call builds a fresh one loaded from
    // PrintSetup.
    ~PageSetup() override { frmPageSetup::Unload(); }

    // Types text into a box after emptying it, as the user does.
    static void Type(QLineEdit* box, const QString& text) {
        // Select-all and Backspace empty the box through the keyboard, and keyClicks then sends
        // each character as its own key press, so the box's filtering and capping run per
        // keystroke as they do for the user.
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, text);
    }
    // Records each message box raised during the test; the caps test reads it to tell a cap
    // reported in a box from one reported in the panel.
    DialogResponder boxes;
};

} // namespace

TEST_F(PageSetup, LoadsFromThePrinterWithTheStoredMarginsAndTheTexts) {
    PdfPrinter pdf(QPageSize(QPageSize::A4));
    frmPageSetup* f = frmPageSetup::Instance();
    EXPECT_EQ(f->pWidth, 209);
    EXPECT_EQ(f->pHeight, 295);
    EXPECT_EQ(PrintSetup.PageOrientation, 1);
    EXPECT_EQ(PrintSetup.PaperSizeCode, "9");
    EXPECT_EQ(f->windowTitle(), "[HEAD7]");
    EXPECT_EQ(f->sstMain->tabText(0), "[PG1]");
    EXPECT_EQ(f->sstMain->tabText(1), "[PG2]/[PG3]");
    EXPECT_EQ(f->Frame1->title(), "[PG4]([PG5])");
    EXPECT_EQ(f->lblLeftMargin_1->text(), "[PG8]");
    EXPECT_EQ(f->Label1->text(), "[PG1] [PG2]");
    EXPECT_EQ(f->Label3->text(), "^N = [PV306]");
    EXPECT_EQ(f->cmdOK->text(), "[COMM1]");
    // The margins of the run so far (0) stand in the boxes and stay stored.
    for (QLineEdit* box : {f->txtLeftMargin, f->txtRightMargin, f->txtTopMargin, f->txtBottomMargin})
        EXPECT_EQ(box->text(), "0");
    EXPECT_EQ(PrintSetup.LeftMarginMM + PrintSetup.RightMarginMM + PrintSetup.TopMarginMM +
                  PrintSetup.BottomMarginMM,
              0);
    EXPECT_TRUE(f->optPortrait->isChecked());
    EXPECT_EQ(f->picThumb->size(), QSize(89, 129)); // 1335 x 1935 twips
    // The thumbnail is centred horizontally on the size label, and its shadow sits 7 pixels to its
    // right.
    EXPECT_EQ(f->picThumb->x() + f->picThumb->width() / 2, f->lblSize->x() + f->lblSize->width() / 2);
    EXPECT_EQ(f->picShadow->x(), f->picThumb->x() + 7);
}

// A margin's cap is its paper side times 0.7, rounded, halved: A4's width 209 gives 146.3, to 146,
// so 73 for left and right; its height 295 gives 206.5, to 206, so 103 for top and bottom.
TEST_F(PageSetup, CapsByPaperAndOrientationReportedInThePanelOrInABoxForTheBottom) {
    PdfPrinter pdf(QPageSize(QPageSize::A4));
    frmPageSetup* f = frmPageSetup::Instance();
    // Typing 80 stops at the cap of 73; the left margin reports this in status panel 1 and raises
    // no box.
    Type(f->txtLeftMargin, QStringLiteral("80"));
    EXPECT_EQ(StatusPanel(1), "Left[PG16]");
    EXPECT_EQ(f->txtLeftMargin->text(), "73");
    EXPECT_EQ(PrintSetup.LeftMarginMM, 73);
    EXPECT_TRUE(boxes.Records().empty());

    // 80 is under the bottom cap of 103, so it is stored as typed.
    Type(f->txtBottomMargin, QStringLiteral("80"));
    EXPECT_EQ(PrintSetup.BottomMarginMM, 80);
    // 150 goes over 103, and this side reports in an information box rather than the panel.
    Type(f->txtBottomMargin, QStringLiteral("150"));
    ASSERT_EQ(boxes.MsgBoxPrompts(), QStringList{"Bottom[PG16]"});
    EXPECT_EQ(boxes.Records()[0].Buttons, vbInformation);
    EXPECT_EQ(f->txtBottomMargin->text(), "103");
    EXPECT_EQ(PrintSetup.BottomMarginMM, 103);
    EXPECT_EQ(StatusPanel(1), "Left[PG16]"); // the bottom margin does not use the panel

    // Landscape turns the printer and measures the caps against the swapped paper.
    QTest::mouseClick(f->optLandscape, Qt::LeftButton);
    // Clicking the option turns the shared printer itself, not only the dialog.
    EXPECT_EQ(Printer()->pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(PrintSetup.PageOrientation, 2);
    // The measures swap to 295 x 209 and the thumbnail turns with them, while the size label keeps
    // the paper's portrait size.
    EXPECT_EQ(f->pWidth, 295);
    EXPECT_EQ(f->pHeight, 209);
    EXPECT_EQ(f->picThumb->size(), QSize(129, 89));
    EXPECT_EQ(f->lblSize->text(), "A4, 210 x 297 mm");
    EXPECT_EQ(f->txtBottomMargin->text(), "73"); // 103 is above the new cap of 73
    EXPECT_EQ(PrintSetup.BottomMarginMM, 73);
    Type(f->txtLeftMargin, QStringLiteral("100"));
    EXPECT_EQ(PrintSetup.LeftMarginMM, 100); // the left cap is now 103
}

// Letter reads as 215 x 278 mm; the top cap is 278 x 0.7 = 194.6, to 195, halved to 97.5.
TEST_F(PageSetup, ACapEndingInAHalfStaysInTheBoxAndIsStoredRoundedToEven) {
    PdfPrinter pdf(QPageSize(QPageSize::Letter));
    frmPageSetup* f = frmPageSetup::Instance();
    EXPECT_EQ(f->pWidth, 215);
    EXPECT_EQ(f->pHeight, 278);
    // setText alone triggers the cap, with no key presses.
    f->txtTopMargin->setText(QStringLiteral("120"));
    EXPECT_EQ(f->txtTopMargin->text(), "97.5");
    EXPECT_EQ(PrintSetup.TopMarginMM, 98);
    EXPECT_EQ(StatusPanel(1), "Top[PG16]");
}

TEST_F(PageSetup, EmptyBoxStoresZeroTypedLettersAreDiscardedAndFourHundredIsCapped) {
    PdfPrinter pdf(QPageSize(QPageSize::A4));
    frmPageSetup* f = frmPageSetup::Instance();
    f->txtRightMargin->setText(QStringLiteral("30"));
    EXPECT_EQ(PrintSetup.RightMarginMM, 30);
    f->txtRightMargin->setText(QString());
    EXPECT_EQ(PrintSetup.RightMarginMM, 0);

    // The letter and the trailing point are dropped as they are typed, leaving 25.
    Type(f->txtTopMargin, QStringLiteral("2x5."));
    EXPECT_EQ(f->txtTopMargin->text(), "25");
    EXPECT_EQ(PrintSetup.TopMarginMM, 25);

    // 400 would make the margin rectangle turn inside out; it is capped all the same.
    f->txtLeftMargin->setText(QStringLiteral("400"));
    EXPECT_EQ(f->txtLeftMargin->text(), "73");
    EXPECT_EQ(PrintSetup.LeftMarginMM, 73);
    // The margin rectangle keeps a positive width because 400 is stored as 73.
    EXPECT_GT(f->shpMarg->width(), 0);
}

// On 70 x 99 mm the left and right cap is 70 x 0.7 = 49, halved to 24.5; top and bottom allow
// 69.3, to 69, halved to 34.5, so 25 stays as typed there.
TEST_F(PageSetup, SmallCustomPaperCapsBelowTwentyFive) {
    // 200 x 283 points: 4000 x 5660 twips, 70 x 99 mm by the rule.
    PdfPrinter pdf(QPageSize(QSizeF(200, 283), QPageSize::Point, QString(), QPageSize::ExactMatch));
    frmPageSetup* f = frmPageSetup::Instance();
    EXPECT_EQ(f->pWidth, 70);
    EXPECT_EQ(f->pHeight, 99);
    EXPECT_EQ(PrintSetup.PaperSizeCode, "256");
    QTest::mouseClick(f->optLandscape, Qt::LeftButton); // shows the paper's name
    EXPECT_EQ(f->lblSize->text(), "User-defined");
    // Back to portrait, so the caps below are measured against 70 x 99.
    QTest::mouseClick(f->optPortrait, Qt::LeftButton);
    for (QLineEdit* box : {f->txtBottomMargin, f->txtLeftMargin, f->txtRightMargin, f->txtTopMargin})
        box->setText(QStringLiteral("25"));
    EXPECT_EQ(f->txtLeftMargin->text(), "24.5");
    EXPECT_EQ(f->txtRightMargin->text(), "24.5");
    // 24.5 is stored rounded to the even 24.
    EXPECT_EQ(PrintSetup.LeftMarginMM, 24);
    EXPECT_EQ(PrintSetup.RightMarginMM, 24);
    EXPECT_EQ(PrintSetup.TopMarginMM, 25);
    EXPECT_EQ(PrintSetup.BottomMarginMM, 25);
}

// A0 gets code "0", yet its measures come from twips divided by 57 and its label from the page
// size's own name.
TEST_F(PageSetup, PaperWithoutACodeStillHasItsMeasuresAndItsName) {
    PdfPrinter pdf(QPageSize(QPageSize::A0));
    frmPageSetup* f = frmPageSetup::Instance();
    EXPECT_EQ(PrintSetup.PaperSizeCode, "0");
    EXPECT_EQ(f->pWidth, 836); // 47679 twips / 57
    EXPECT_EQ(f->pHeight, 1182);
    EXPECT_EQ(f->lblSize->text(), QPageSize(QPageSize::A0).name());
    EXPECT_FALSE(f->optLandscape->isEnabled());
    f->txtLeftMargin->setText(QStringLiteral("400"));
    EXPECT_EQ(f->txtLeftMargin->text(), "292.5"); // 836 x 0.7 = 585.2, to 585, halved
    EXPECT_EQ(PrintSetup.LeftMarginMM, 292);
}

TEST_F(PageSetup, OkStoresHeaderAndFooterCancelAndEscStoreNothingMore) {
    PdfPrinter pdf;
    frmPageSetup* f = frmPageSetup::Instance();
    f->txtHeader->setPlainText(QStringLiteral("Log ^D"));
    QTest::mouseClick(f->cmdCancel, Qt::LeftButton);
    // The close the click started is given its event pass before IsLoaded is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(frmPageSetup::IsLoaded());
    EXPECT_EQ(PrintSetup.HeaderTemplate, "");

    // Set straight into PrintSetup while no dialog is loaded, so the next load must read it from
    // there.
    PrintSetup.LeftMarginMM = 20;
    f = frmPageSetup::Instance();
    EXPECT_EQ(f->txtLeftMargin->text(), "20"); // a fresh dialog shows the stored margins
    f->txtHeader->setPlainText(QStringLiteral("Log ^D"));
    QTest::mouseClick(f->cmdOK, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(PrintSetup.HeaderTemplate, "Log ^D");
    // The footer box was not touched; OK still stores what it holds.
    EXPECT_EQ(PrintSetup.FooterTemplate, "***** END DOCUMENT *****");
    EXPECT_FALSE(frmPageSetup::IsLoaded());

    f = frmPageSetup::Instance();
    // Shown first, so the Escape key press on the margin box closes the dialog.
    f->show();
    QTest::keyClick(f->txtLeftMargin, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(frmPageSetup::IsLoaded());
}
