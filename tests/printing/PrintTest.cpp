// Printing a rich-text box inside margins, the date and time codes of header and footer lines,
// and the names of paper-size codes; printouts are real PDF files read back with poppler.
#include "comms/modFile.h"
#include "printing/PdfFiles.h"
#include "printing/PrintSettings.h"
#include "printing/RichTextPages.h"
#include "printing/modPrint.h"

#include <QDate>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <QTime>
#include <gtest/gtest.h>

namespace {

// A log of n numbered lines, written as the engines write it.
void FillLog(int n) {
    for (int i = 1; i <= n; ++i)
        AddTextToBox(DiagnosticsLog(),
                     QStringLiteral("Line%1 Reading parameter value").arg(i, 4, 10, QLatin1Char('0')),
                     i % 2 ? LogColour::Blue : LogColour::Red);
}

const PdfWord* FindWord(const std::vector<PdfWord>& words, const QString& text) {
    for (const auto& w : words)
        if (w.Text == text) return &w;
    return nullptr;
}

} // namespace

TEST(PaperNames, NamedCodesUnnamedRangesAndCodesOutsideTheTable) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"1", "Letter, 8 1/2 x 11 in."},
        {"9", "A4, 210 x 297 mm"},
        {"8", "A3, 297 x 420 mm"},
        {"41", "German Legal Fanfold, 8 1/2 x 13 in."},
        {"42", "Unknown format"},
        {"49", "Unknown format"},
        {"50", "Letter Extra"},
        {"52", "52"},
        {"53", "A4 Extra"},
        {"54", "Unknown format"},
        {"64", "A5 Extra"},
        {"65", "B5 Extra"},
        {"100", "Unknown format"},
        {"255", "Unknown format"},
        {"256", "User-defined"},
        {"258", "Foolscap, 203 x  330 mm"},
        {"264", "Unknown format"},
        {"267", "Large"},
        {"268", "268"},
        {"300", "300"},
        {"0", "0"},
    };
    for (const auto& [code, name] : cases)
        EXPECT_EQ(getPrintSize(QString::fromLatin1(code)), QString::fromLatin1(name)) << code;
}

TEST(HeaderFooterLines, DateAndTimeCodesInBothCasesOtherCodesStay) {
    const QString date = QLocale::system().toString(QDate::currentDate(), QStringLiteral("dd MMMM yyyy"));
    const QString line = SetPrintLine(QStringLiteral("^D ^d ^T ^t ^N ^P ^x"));
    const QStringList parts = line.split(QLatin1Char(' '));
    ASSERT_GE(parts.size(), 7);
    EXPECT_TRUE(line.startsWith(date + QLatin1Char(' ') + date + QLatin1Char(' '))) << line.toStdString();
    const QString time = line.mid(2 * date.size() + 2, 5);
    EXPECT_TRUE(QTime::fromString(time, QStringLiteral("HH:mm")).isValid()) << time.toStdString();
    EXPECT_TRUE(line.endsWith(QStringLiteral(" ") + time + QStringLiteral(" ^N ^P ^x")))
        << line.toStdString();
    EXPECT_EQ(SetPrintLine(QString()), QString());
    EXPECT_EQ(SetPrintLine(QStringLiteral("^^DD")), QStringLiteral("^") + date + QStringLiteral("D"));
}

TEST(PrintedBox, EveryLineOnTheCountedPagesAndTheFirstWordAtTheMargins) {
    PdfPrinter pdf(QPageSize(QPageSize::A4));
    FillLog(150);
    PrintSetup.LeftMarginMM = 25;
    PrintSetup.TopMarginMM = 25;
    PrintSetup.RightMarginMM = 25;
    PrintSetup.BottomMarginMM = 25;
    printText();
    ASSERT_TRUE(pdf.Printed());

    const RichTextPages pages(*DiagnosticsLog(),
                              TextRectangle(*Printer(), 25 * 57, 25 * 57, 25 * 57, 25 * 57));
    EXPECT_GT(pages.PageCount(), 1);
    EXPECT_EQ(PdfPages(pdf.File()), pages.PageCount());
    const QString text = PdfText(pdf.File());
    // Every line once: a line that moves on to the next page is not printed at this one's foot.
    for (int i = 1; i <= 150; ++i)
        EXPECT_EQ(
            text.count(QStringLiteral("Line%1 Reading parameter value").arg(i, 4, 10, QLatin1Char('0'))), 1)
            << i;

    // The log begins with an empty line: the first word stands on the second line, at the left
    // margin; the last word of every page stays above the bottom margin.
    const auto words = PdfWords(pdf.File());
    const PdfWord* first = FindWord(words, QStringLiteral("Line0001"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Page, 1);
    EXPECT_NEAR(first->XMin, MmToPoints(25), 1.5);
    EXPECT_GT(first->YMin, MmToPoints(25));
    EXPECT_LT(first->YMin, MmToPoints(25) + 40);
    for (const auto& w : words) {
        EXPECT_GE(w.XMin, MmToPoints(25) - 1.5);
        EXPECT_LE(w.YMax, MmToPoints(297 - 25) + 1.5) << w.Text.toStdString();
        EXPECT_GE(w.YMin, MmToPoints(25) - 1.5) << w.Text.toStdString();
    }
}

TEST(PrintedBox, MarginsAreMeasuredFromThePaperEdgesPastThePhysicalOffsets) {
    // Offsets of 10 mm left and 15 mm top: the text still starts 30 mm from the paper edges.
    PdfPrinter pdf(QPageSize(QPageSize::A4), QMarginsF(10, 15, 5, 5));
    QTextDocument box;
    box.setPlainText(QStringLiteral("Summary first line\nsecond line"));
    PrintRTF(box, 30 * 57, 30 * 57, 30 * 57, 30 * 57);
    const auto words = PdfWords(pdf.File());
    const PdfWord* first = FindWord(words, QStringLiteral("Summary"));
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(first->XMin, MmToPoints(30), 1.5);
    EXPECT_NEAR(first->YMin, MmToPoints(30), 4.0);
    EXPECT_EQ(PdfPages(pdf.File()), 1);
}

TEST(PrintedBox, WithZeroMarginsTheTextStaysInsideThePrintableArea) {
    PdfPrinter pdf(QPageSize(QPageSize::A4), QMarginsF(12, 12, 12, 12));
    QTextDocument box;
    QString text;
    for (int i = 1; i <= 120; ++i)
        text += QStringLiteral("Row%1 of a long summary that fills the width\n").arg(i);
    box.setPlainText(text);
    PrintRTF(box, 0, 0, 0, 0);
    const auto words = PdfWords(pdf.File());
    ASSERT_FALSE(words.empty());
    for (const auto& w : words) {
        EXPECT_GE(w.XMin, MmToPoints(12) - 1.0) << w.Text.toStdString();
        EXPECT_GE(w.YMin, MmToPoints(12) - 1.0) << w.Text.toStdString();
        EXPECT_LE(w.XMax, MmToPoints(210 - 12) + 1.0) << w.Text.toStdString();
        EXPECT_LE(w.YMax, MmToPoints(297 - 12) + 1.0) << w.Text.toStdString();
    }
    EXPECT_EQ(FindWord(words, QStringLiteral("Row1"))->XMin, FindWord(words, QStringLiteral("Row120"))->XMin);
    const QString printed = PdfText(pdf.File());
    EXPECT_TRUE(printed.contains(QStringLiteral("Row120 of a long summary")));
}

TEST(PrintedBox, LinesWrapAtTheRightMarginWhateverTheBoxOnTheScreenDoes) {
    // A box that does not wrap on the screen, with a line of words and a rule longer than the
    // page is wide: both wrap inside the margins and nothing of them is lost.
    PdfPrinter pdf;
    QTextDocument box;
    QTextOption screen = box.defaultTextOption();
    screen.setWrapMode(QTextOption::NoWrap);
    box.setDefaultTextOption(screen);
    QString words;
    for (int i = 1; i <= 40; ++i) words += QStringLiteral("Word%1 ").arg(i);
    const QString rule(300, QLatin1Char('_'));
    box.setPlainText(words + QLatin1Char('\n') + rule);
    PrintRTF(box, 25 * 57, 25 * 57, 25 * 57, 25 * 57);
    const auto printed = PdfWords(pdf.File());
    ASSERT_FALSE(printed.empty());
    QString underscores;
    for (const auto& w : printed) {
        EXPECT_GE(w.XMin, MmToPoints(25) - 1.0) << w.Text.toStdString();
        EXPECT_LE(w.XMax, MmToPoints(210 - 25) + 1.0) << w.Text.toStdString();
        if (w.Text.startsWith(QLatin1Char('_'))) underscores += w.Text;
    }
    for (int i = 1; i <= 40; ++i) EXPECT_NE(FindWord(printed, QStringLiteral("Word%1").arg(i)), nullptr) << i;
    EXPECT_EQ(underscores, rule);
}

TEST(PrintedBox, ColumnsTooWideForThePageAreSetSmallerAndStayOnTheirLines) {
    // Rows of four fields a third wider together than the page: set smaller, each row stays on
    // one line inside the margins, its fields under the heading's.
    PdfPrinter pdf;
    QTextDocument box;
    QString text = QStringLiteral("Address\tType\tParameter\tSetting\n");
    for (int i = 1; i <= 5; ++i)
        text += QStringLiteral(
                    "%1\tWORD\tParameter name number %1 of some length\tValue%1 with a long text of units "
                    "behind it, end%1\n")
                    .arg(i);
    box.setPlainText(text);
    const QRect draw = TextRectangle(*Printer(), 25 * 57, 25 * 57, 25 * 57, 25 * 57);
    const RichTextPages pages(box, draw, TextFit::Columns);
    EXPECT_LT(pages.Scale(), 1.0);
    EXPECT_GE(pages.Scale(), MinimumColumnScale);
    PrintRTF(box, 25 * 57, 25 * 57, 25 * 57, 25 * 57, TextFit::Columns);
    const auto words = PdfWords(pdf.File());
    const PdfWord* setting = FindWord(words, QStringLiteral("Setting"));
    ASSERT_NE(setting, nullptr);
    for (int i = 1; i <= 5; ++i) {
        const PdfWord* first = FindWord(words, QStringLiteral("Value%1").arg(i));
        ASSERT_NE(first, nullptr);
        EXPECT_NEAR(first->XMin, setting->XMin, 0.5) << i;
        const PdfWord* end = FindWord(words, QStringLiteral("end%1").arg(i));
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(FindWord(words, QString::number(i))->YMax, end->YMax) << i; // one line
    }
    for (const auto& w : words) EXPECT_LE(w.XMax, MmToPoints(210 - 25) + 1.0) << w.Text.toStdString();
}

TEST(PrintedBox, ALayoutASliceAtATimeGivesThePagesOfALayoutAtOnce) {
    // A log of several colours, and a box that is not a log (a line of its own format, wrapped
    // lines, empty lines), laid out at once and a block at a time: the same pages, drawn alike.
    PdfPrinter pdf;
    FillLog(900);
    QTextDocument box;
    QTextCursor cursor(&box);
    QTextBlockFormat indented;
    indented.setIndent(2);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    for (int i = 0; i < 400; ++i) {
        cursor.insertText(QStringLiteral("Row %1 ").arg(i) + QString(i % 7 * 30, QLatin1Char('x')),
                          i % 3 ? QTextCharFormat() : bold);
        cursor.insertBlock(i % 5 ? QTextBlockFormat() : indented);
    }
    const QRect draw = TextRectangle(*Printer(), 25 * 57, 25 * 57, 25 * 57, 25 * 57);
    for (const QTextDocument* source :
         {static_cast<const QTextDocument*>(DiagnosticsLog()), static_cast<const QTextDocument*>(&box)}) {
        const RichTextPages whole(*source, draw);
        RichTextPages lazy(*source, draw, TextFit::Wrap, RichTextPages::Layout::Lazy);
        EXPECT_FALSE(lazy.Finished());
        int calls = 0;
        while (!lazy.LayOutMore(0)) ++calls;
        EXPECT_GT(calls, 1);
        ASSERT_GT(whole.PageCount(), 2);
        ASSERT_EQ(lazy.PageCount(), whole.PageCount());
        for (int page = 1; page <= whole.PageCount(); ++page) {
            QImage a(800, 1100, QImage::Format_RGB32), b(800, 1100, QImage::Format_RGB32);
            a.fill(Qt::white);
            b.fill(Qt::white);
            QPainter pa(&a), pb(&b);
            whole.DrawPage(pa, page);
            lazy.DrawPage(pb, page);
            pa.end();
            pb.end();
            EXPECT_EQ(a, b) << page;
        }
    }
}

TEST(PrintedBox, EmptyBoxAndRectangleWithoutRoomPrintOneEmptyPage) {
    {
        PdfPrinter pdf;
        QTextDocument empty;
        PrintRTF(empty, 0, 0, 0, 0);
        EXPECT_EQ(PdfPages(pdf.File()), 1);
    }
    {
        // Margins that meet in the middle of the page leave no room for a line.
        PdfPrinter pdf;
        QTextDocument box;
        box.setPlainText(QStringLiteral("one\ntwo\nthree"));
        PrintRTF(box, 6000, 8000, 6000, 8000);
        EXPECT_EQ(PdfPages(pdf.File()), 1);
        EXPECT_FALSE(PdfText(pdf.File()).contains(QStringLiteral("one")));
        const RichTextPages pages(box, TextRectangle(*Printer(), 6000, 8000, 6000, 8000));
        EXPECT_TRUE(pages.NoRoom());
        EXPECT_EQ(pages.PageCount(), 1);
    }
    {
        // A rectangle lower than one line.
        QTextDocument box;
        box.setPlainText(QStringLiteral("one\ntwo"));
        const RichTextPages pages(box, QRect(0, 0, 5000, 60));
        EXPECT_TRUE(pages.NoRoom());
        EXPECT_EQ(pages.PageCount(), 1);
    }
}

TEST(PrintedBox, NoPrinterJobPrintsNothingAndRaisesNothing) {
    PdfPrinter pdf;
    Printer()->setOutputFileName(QStringLiteral("/nonexistent-folder/x/printout.pdf"));
    QTextDocument box;
    box.setPlainText(QStringLiteral("text"));
    PrintRTF(box, 0, 0, 0, 0); // trapped
    EXPECT_FALSE(pdf.Printed());
}
