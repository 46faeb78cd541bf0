// The print preview of the diagnostics log: pages as the printer prints them, page buttons,
// zoom pictures, scroll bars and layout, printing and closing.
#include "comms/modFile.h"
#include "mainwindow/frmMain.h"
#include "platform/Display.h"
#include "platform/MsgBox.h"
#include "printing/PdfFiles.h"
#include "printing/PictureBox.h"
#include "printing/PrintSettings.h"
#include "printing/frmPreview.h"
#include "printing/modPreview.h"
#include "printing/modPrint.h"
#include "support/KeyTexts.h"
#include "support/TempAppFolder.h"
#include "widgets/CommonDialog.h"
#include "widgets/StatusBar.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Appends n blue lines to the diagnostics log, numbered from 1, so a printout can be searched for
// a given line such as Step120.
void FillLog(int n) {
    for (int i = 1; i <= n; ++i)
        AddTextToBox(DiagnosticsLog(), QStringLiteral("Step%1 Checking With Modbus: Address : 1").arg(i),
                     LogColour::Blue);
}

class Preview : public ::testing::Test {
protected:
    // Registers the keys the preview and its print path read, so their texts come back as
    // bracketed keys.
    Preview() {
        AddKeyTexts(
            {"HEAD6", "ME8", "PP1", "PP2", "PP3", "PP4", "PP5", "COMM6", "PRN1", "PRN2", "PRN3", "PRN4"});
    }
    // Unloads the preview and releases the main window, so the next test's Instance calls start
    // from nothing.
    ~Preview() override {
        frmPreview::Unload();
        frmMain::Release();
    }
    static void SetMargins(int mm) {
        PrintSetup.LeftMarginMM = PrintSetup.RightMarginMM = PrintSetup.TopMarginMM =
            PrintSetup.BottomMarginMM = int16_t(mm);
    }
    static QString Panel(frmPreview* f, int n) { return f->stBar->Panels(n).Text(); }
};

} // namespace

TEST_F(Preview, CountsThePagesThePrinterPrintsWithAndWithoutOffsets) {
    FillLog(200);
    SetMargins(25);
    // Each pass builds a fresh printer and preview, with no offsets and then with offsets
    // shrinking the printable area; the shown page count must equal the pages the printer then
    // writes.
    for (const QMarginsF offsets : {QMarginsF(), QMarginsF(12, 20, 8, 15)}) {
        PdfPrinter pdf(QPageSize(QPageSize::A4), offsets);
        frmPreview* f = frmPreview::Instance();
        EXPECT_GT(f->PageCount, 2);
        EXPECT_EQ(f->cboPageNo->count(), f->PageCount);
        EXPECT_EQ(Panel(f, 2), QStringLiteral("Total Pages: %1").arg(f->PageCount));
        EXPECT_EQ(Panel(f, 1), "Page 1");
        EXPECT_EQ(f->windowTitle(), "[HEAD6]");
        EXPECT_EQ(f->cmdPrint->text(), "[ME8]");
        EXPECT_EQ(f->cmdClose->text(), "[COMM6]");
        // The page picture is the printable page at 15 twips to the pixel.
        const QRect printable = PrintableRectTwips(*Printer());
        EXPECT_EQ(f->PicX->size(), QSize(Twips(printable.width()), Twips(printable.height())));
        // The count is kept before unloading, and printText then prints the same log into the PDF
        // to compare against.
        const int pages = f->PageCount;
        frmPreview::Unload();
        printText();
        EXPECT_EQ(PdfPages(pdf.File()), pages);
    }
}

TEST_F(Preview, PageButtonsFollowThePageAndAPageBeyondTheLastShowsTheLast) {
    PdfPrinter pdf;
    FillLog(180);
    frmPreview* f = frmPreview::Instance();
    const int last = f->PageCount;
    ASSERT_GE(last, 3);
    EXPECT_FALSE(f->cmdPrevPage->isEnabled());
    EXPECT_TRUE(f->cmdNextPage->isEnabled());
    // Kept to show that the next page draws a different picture.
    const QImage first = f->PicX->Image();

    QTest::mouseClick(f->cmdNextPage, Qt::LeftButton);
    EXPECT_EQ(f->cboPageNo->currentText(), "2");
    EXPECT_EQ(Panel(f, 1), "Page 2");
    EXPECT_TRUE(f->cmdPrevPage->isEnabled());
    EXPECT_TRUE(f->cmdNextPage->isEnabled());
    EXPECT_NE(f->PicX->Image(), first);
    EXPECT_EQ(f->Pic5->Image().size(), f->Pic5->size()); // the zoom pictures follow the page

    // Choosing the last page through the list and its click handler disables Next and enables
    // Previous.
    f->cboPageNo->setCurrentIndex(last - 1);
    f->cboPageNo_Click();
    EXPECT_TRUE(f->cmdPrevPage->isEnabled());
    EXPECT_FALSE(f->cmdNextPage->isEnabled());
    QTest::mouseClick(f->cmdNextPage, Qt::LeftButton); // disabled: nothing happens
    f->cmdNextPage_Click();                            // and from code neither
    EXPECT_EQ(f->cboPageNo->currentIndex(), last - 1);
    const QImage lastPage = f->PicX->Image();
    // A page past the end draws the last page again.
    f->FormPreviewPage(last + 5);
    EXPECT_EQ(f->PicX->Image(), lastPage);

    QTest::mouseClick(f->cmdPrevPage, Qt::LeftButton);
    EXPECT_EQ(f->cboPageNo->currentIndex(), last - 2);
}

// With 20000 lines the preview opens on its first pages and counts the rest in slices between the
// window's events, the page list growing as it goes.
TEST_F(Preview, ALongLogOpensOnItsFirstPagesAndCountsTheRestWhileTheWindowTakesEvents) {
    FillLog(20000);
    SetMargins(25);
    PdfPrinter pdf;
    frmPreview* f = frmPreview::Instance();

    // Open: page 1 and the first pages are there, the rest is still being counted, and the
    // status panel says so; the user can already go on to the next page.
    ASSERT_TRUE(f->Counting());
    const int first = f->PageCount;
    ASSERT_GE(first, 2);
    EXPECT_EQ(f->cboPageNo->count(), first);
    // While counting, the total carries an ellipsis and a parenthesised remark after the count so
    // far.
    EXPECT_TRUE(Panel(f, 2).startsWith(QStringLiteral("Total Pages: %1\u2026 (").arg(first)))
        << Panel(f, 2).toStdString();
    EXPECT_TRUE(f->cmdNextPage->isEnabled());
    QTest::mouseClick(f->cmdNextPage, Qt::LeftButton);
    EXPECT_EQ(Panel(f, 1), "Page 2");
    const QImage second = f->PicX->Image();

    // The rest is laid out a slice at a time between the window's events; the page list and
    // the status panel follow the count.
    int rounds = 0;
    // Each processEvents lets a slice run; the 100000-round limit turns a count that never ends
    // into a failure instead of a hang, and each round the page list must match PageCount.
    while (f->Counting() && rounds < 100000) {
        QCoreApplication::processEvents();
        ++rounds;
        EXPECT_EQ(f->cboPageNo->count(), f->PageCount);
    }
    EXPECT_FALSE(f->Counting());
    // More than one round shows the work was split.
    EXPECT_GT(rounds, 1);
    EXPECT_GT(f->PageCount, first);
    EXPECT_EQ(f->cboPageNo->count(), f->PageCount);
    EXPECT_EQ(Panel(f, 2), QStringLiteral("Total Pages: %1").arg(f->PageCount));
    // Finishing the count leaves the user on the page they went to.
    EXPECT_EQ(f->cboPageNo->currentText(), "2");
    EXPECT_TRUE(f->cmdNextPage->isEnabled());
    f->FormPreviewPage(2);
    EXPECT_EQ(f->PicX->Image(), second); // a page shown while counting stays as it was

    // The pages are those of the printout.
    const int pages = f->PageCount;
    frmPreview::Unload();
    printText();
    EXPECT_EQ(PdfPages(pdf.File()), pages);
}

// An empty log still makes one page, so the list has one entry and Next does nothing even when
// called from code.
TEST_F(Preview, AnEmptyLogIsOnePageWithBothPageButtonsDisabled) {
    PdfPrinter pdf;
    frmPreview* f = frmPreview::Instance();
    EXPECT_EQ(f->PageCount, 1);
    EXPECT_EQ(f->cboPageNo->count(), 1);
    EXPECT_FALSE(f->cmdPrevPage->isEnabled());
    EXPECT_FALSE(f->cmdNextPage->isEnabled());
    f->cmdNextPage_Click();
    EXPECT_EQ(f->cboPageNo->currentIndex(), 0);
}

// The picture must equal a blank of its size filled with the picture box's Base colour, so not
// even part of a line is drawn.
TEST_F(Preview, MarginsWithNoRoomForALineGiveOneEmptyPage) {
    PdfPrinter pdf;
    FillLog(20);
    SetMargins(150); // 300 mm of 297: nothing fits
    frmPreview* f = frmPreview::Instance();
    EXPECT_EQ(f->PageCount, 1);
    const QImage page = f->PicX->Image();
    QImage blank(page.size(), page.format());
    blank.fill(f->PicX->palette().color(QPalette::Base));
    EXPECT_EQ(page, blank);
}

// Level 2 is the printable page at its own size, labelled 57; levels 3 to 5 scale it by 75, 50 and
// 25 over 57, and level 1 by the square root of 150/57.
TEST_F(Preview, FiveZoomSizesFromThePageAndTheZoomEnds) {
    PdfPrinter pdf;
    FillLog(10);
    frmPreview* f = frmPreview::Instance();
    const QRect printable = PrintableRectTwips(*Printer());
    const int w = printable.width(), h = printable.height();
    // nearbyint rounds halves to even under the default rounding mode.
    auto even = [](double v) { return int(std::nearbyint(v)); };
    EXPECT_EQ(f->ZoomSizeTwips(1), QSize(even(w * std::sqrt(150.0 / 57)), even(h * std::sqrt(150.0 / 57))));
    EXPECT_EQ(f->ZoomSizeTwips(2), QSize(w, h));
    EXPECT_EQ(f->ZoomSizeTwips(3), QSize(even(75.0 * w / 57), even(75.0 * h / 57)));
    EXPECT_EQ(f->ZoomSizeTwips(4), QSize(even(50.0 * w / 57), even(50.0 * h / 57)));
    EXPECT_EQ(f->ZoomSizeTwips(5), QSize(even(25.0 * w / 57), even(25.0 * h / 57)));
    // Each zoom picture is sized from its twips at 15 twips per pixel and holds an image of
    // exactly that size.
    for (int level = 1; level <= 5; ++level) {
        const QSize twips = f->ZoomSizeTwips(level);
        EXPECT_EQ(f->ZoomPicture(level)->size(), QSize(Twips(twips.width()), Twips(twips.height()))) << level;
        EXPECT_EQ(f->ZoomPicture(level)->Image().size(), f->ZoomPicture(level)->size()) << level;
    }

    // Opens at "25": level 5, Zoom In enabled, Zoom Out disabled, only Pic5 visible.
    f->show();
    EXPECT_EQ(f->ZoomLevel, 5);
    EXPECT_EQ(f->cboScale->currentText(), "25");
    EXPECT_TRUE(f->cmdZoomIn->isEnabled());
    EXPECT_FALSE(f->cmdZoomOut->isEnabled());
    EXPECT_TRUE(f->Pic5->isVisible());
    EXPECT_FALSE(f->PicX->isVisible());
    // Zoom Out at the smallest page leaves the level at 5.
    f->cmdZoomOut_Click();
    EXPECT_EQ(f->ZoomLevel, 5);

    // Each Zoom In click lowers the level by one and leaves only that level's picture visible; the
    // labels run 50, 75, 57, 150 because 57 is level 2.
    const std::vector<std::pair<int, const char*>> in = {{4, "50"}, {3, "75"}, {2, "57"}, {1, "150"}};
    for (const auto& [level, text] : in) {
        QTest::mouseClick(f->cmdZoomIn, Qt::LeftButton);
        EXPECT_EQ(f->ZoomLevel, level);
        EXPECT_EQ(f->cboScale->currentText(), text);
        for (int other = 1; other <= 5; ++other)
            EXPECT_EQ(f->ZoomPicture(other)->isVisible(), other == level);
    }
    EXPECT_FALSE(f->cmdZoomIn->isEnabled());
    EXPECT_TRUE(f->cmdZoomOut->isEnabled());
    // Zoom In at level 1 does nothing.
    f->cmdZoomIn_Click();
    EXPECT_EQ(f->ZoomLevel, 1);

    // Zoom Out from "57" to "75" makes the page larger: the levels follow the list.
    QTest::mouseClick(f->cmdZoomOut, Qt::LeftButton);
    ASSERT_EQ(f->ZoomLevel, 2);
    const int width57 = f->Pic2->width();
    QTest::mouseClick(f->cmdZoomOut, Qt::LeftButton);
    EXPECT_GT(f->Pic3->width(), width57);
    EXPECT_TRUE(f->cmdZoomIn->isEnabled());
    EXPECT_TRUE(f->cmdZoomOut->isEnabled());

    // The zoom list itself.
    f->cboScale->setCurrentIndex(f->cboScale->findText("150"));
    // The list's handler maps the chosen text 150 to level 1 and disables Zoom In at that end.
    f->cboScale_Click();
    EXPECT_EQ(f->ZoomLevel, 1);
    EXPECT_FALSE(f->cmdZoomIn->isEnabled());
}

// For a vmax of 400 the page step is 41 and the single step 5; the horizontal bar starts centred,
// and the picture is centred in the viewport PicZ, with a negative x when it is wider.
TEST_F(Preview, ScrollRangesStepsAndCentring) {
    PdfPrinter pdf;
    FillLog(10);
    frmPreview* f = frmPreview::Instance();
    f->show();
    f->resizeME();
    for (int level : {5, 3, 1}) {
        f->ZoomLevel = level;
        f->ChangePreview();
        f->resizeME();
        f->resizeME(); // the viewport is measured as the pass before left it
        PictureBox* p = f->ZoomPicture(level);
        // The ranges are how far the picture overhangs the viewport, never below 0.
        const int vmax = std::max(0, p->height() - f->PicZ->height());
        const int hmax = std::max(0, p->width() - f->PicZ->width());
        EXPECT_EQ(f->VScroll1->maximum(), vmax) << level;
        EXPECT_EQ(f->HScroll1->maximum(), hmax) << level;
        if (vmax > 0) {
            EXPECT_EQ(f->VScroll1->pageStep(), int(std::nearbyint(vmax * 0.1)) + 1);
            EXPECT_EQ(f->VScroll1->singleStep(), int(std::nearbyint(vmax * 0.01)) + 1);
        }
        EXPECT_EQ(f->HScroll1->value(), int(std::nearbyint(hmax / 2.0)));
        EXPECT_EQ(p->x(), int(std::nearbyint(f->PicZ->width() / 2.0 - p->width() / 2.0))) << level;
        // The viewport ends where the vertical bar starts, and the horizontal bar's bottom meets
        // the status bar.
        EXPECT_EQ(f->PicZ->width(), f->VScroll1->x());
        EXPECT_EQ(f->HScroll1->y() + f->HScroll1->height(), f->stBar->y());
    }
    // Level 1 is taller and wider than the viewport: both bars move it.
    ASSERT_GT(f->VScroll1->maximum(), 0);
    // A bar's value moves the picture by minus that value: 40 gives y = -40.
    f->VScroll1->setValue(40);
    EXPECT_EQ(f->Pic1->y(), -40);
    f->HScroll1->setValue(3);
    EXPECT_EQ(f->Pic1->x(), -3);
}

// Both 100 x 300 and 300 x 70 leave the scroll bar where it was, so resizeME skips the layout when
// either side is too small.
TEST_F(Preview, ATinyWindowIsNotLaidOut) {
    PdfPrinter pdf;
    frmPreview* f = frmPreview::Instance();
    f->show();
    const QRect bar = f->VScroll1->geometry();
    f->resize(100, 300);
    f->resizeME();
    EXPECT_EQ(f->VScroll1->geometry(), bar);
    f->resize(300, 70);
    f->resizeME();
    EXPECT_EQ(f->VScroll1->geometry(), bar);
}

// On A3 the level-1 height exceeds 32767 twips, yet the picture is still sized from it and gets an
// image, and the page count still matches the printout.
TEST_F(Preview, APageOfLargePaperPreviews) {
    PdfPrinter pdf(QPageSize(QPageSize::A3));
    FillLog(300);
    SetMargins(25);
    frmPreview* f = frmPreview::Instance();
    EXPECT_GT(f->ZoomSizeTwips(1).height(), 32767);
    EXPECT_EQ(f->Pic1->height(), Twips(f->ZoomSizeTwips(1).height()));
    EXPECT_FALSE(f->Pic1->Image().isNull());
    const int pages = f->PageCount;
    frmPreview::Unload();
    printText();
    EXPECT_EQ(PdfPages(pdf.File()), pages);
}

// The first answered box is the print dialog and the second the PRN4 yes/no question; after Yes
// the whole log, down to its last line, reaches the PDF and the preview unloads.
TEST_F(Preview, PrintAsksThenPrintsTheWholeLogAndCloses) {
    PdfPrinter pdf;
    FillLog(120);
    DialogResponder boxes;
    boxes.AnswerMsgBox(vbOK);  // the print dialog
    boxes.AnswerMsgBox(vbYes); // "PRN4"
    frmPreview* f = frmPreview::Instance();
    f->show();
    QTest::mouseClick(f->cmdPrint, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(frmPreview::IsLoaded());
    ASSERT_EQ(boxes.Records().size(), 2u);
    EXPECT_EQ(boxes.Records()[0].Kind, "Print");
    EXPECT_EQ(boxes.Records()[0].Buttons, 258);
    EXPECT_EQ(boxes.Records()[1].Prompt, "[PRN4]");
    EXPECT_EQ(boxes.Records()[1].Buttons, vbQuestion | vbYesNo);
    EXPECT_TRUE(PdfText(pdf.File()).contains("Step120 Checking With Modbus"));
}

// Three ways to end without a printout: Cancel in the print dialog, No to the PRN4 question, and a
// minimised main window, which after the dialog gives a PRN3 box with OK only.
TEST_F(Preview, CancelNoAndAMinimisedMainWindowPrintNothing) {
    TempAppFolder app;
    FillLog(5);
    {
        PdfPrinter pdf;
        DialogResponder boxes;
        boxes.AnswerMsgBox(vbCancel);
        frmPreview::Instance()->cmdPrint_Click();
        QCoreApplication::processEvents();
        EXPECT_FALSE(frmPreview::IsLoaded());
        EXPECT_EQ(boxes.Records().size(), 1u);
        EXPECT_FALSE(pdf.Printed());
    }
    {
        PdfPrinter pdf;
        DialogResponder boxes;
        boxes.AnswerMsgBox(vbOK);
        boxes.AnswerMsgBox(vbNo);
        frmPreview::Instance()->cmdPrint_Click();
        QCoreApplication::processEvents();
        EXPECT_EQ(boxes.MsgBoxPrompts(), QStringList{"[PRN4]"});
        EXPECT_FALSE(pdf.Printed());
    }
    {
        // A selection in the log offers the selection choice; the main window minimised stops.
        PdfPrinter pdf;
        DialogResponder boxes;
        frmMain* main = frmMain::Instance();
        QTextCursor c = main->rtbDiagnostics->textCursor();
        // A selection from character 3 to 9 of the log makes the print dialog come with other
        // buttons than without one.
        c.setPosition(3);
        c.setPosition(9, QTextCursor::KeepAnchor);
        main->rtbDiagnostics->setTextCursor(c);
        main->setWindowState(Qt::WindowMinimized);
        boxes.AnswerMsgBox(vbOK);
        frmPreview::Instance()->cmdPrint_Click();
        QCoreApplication::processEvents();
        ASSERT_EQ(boxes.Records().size(), 2u);
        EXPECT_EQ(boxes.Records()[0].Buttons, 259);
        EXPECT_EQ(boxes.Records()[1].Prompt, "[PRN3]");
        EXPECT_EQ(boxes.Records()[1].Buttons, vbOKOnly);
        EXPECT_FALSE(pdf.Printed());
    }
}

TEST_F(Preview, CloseAndEscUnloadTheModalPreview) {
    PdfPrinter pdf;
    FillLog(5);
    // pPreview shows the preview modally; the zero timer queues the click to run inside that modal
    // loop, and pPreview returns once the preview unloads.
    QTimer::singleShot(0, [] { QTest::mouseClick(frmPreview::Instance()->cmdClose, Qt::LeftButton); });
    pPreview();
    EXPECT_FALSE(frmPreview::IsLoaded());

    // The same with Escape on the page list, which closes the preview too.
    QTimer::singleShot(0, [] { QTest::keyClick(frmPreview::Instance()->cboPageNo, Qt::Key_Escape); });
    pPreview();
    EXPECT_FALSE(frmPreview::IsLoaded());
}
