// The device summary on paper: the sample driver's summary in German, shown and printed from the
// summary window to a PDF file on A4, read back as a reader of the page sees it.
#include "app/frmSelect.h"
#include "comms/DriverLoad.h"
#include "mainwindow/frmMain.h"
#include "platform/MsgBox.h"
#include "printing/PdfFiles.h"
#include "printing/RichTextPages.h"
#include "printing/frmPageSetup.h"
#include "printing/frmRecipePrint.h"
#include "rules/modBaseparam.h"
#include "rules/modRecalculatedValues.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "support/LanguageTable.h"
#include "support/SampleDriver.h"
#include "support/SampleDriverStart.h"
#include "support/TempAppFolder.h"
#include "widgets/CellGrid.h"

#include <QComboBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextEdit>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>

namespace {

// Printed text compares with the summary's once ligatures ("ﬁ") are letters again.
QString Letters(const QString& text) {
    return text.normalized(QString::NormalizationForm_KC);
}

QStringList WordsOf(const QString& text) {
    return Letters(text).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Text without its white space: the layout text sets a narrow space by its width alone.
QString Solid(const QString& text) {
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return Letters(text).remove(space);
}

// A printed line: its words left to right.
struct PrintedLine {
    int Page = 0;
    std::vector<PdfWord> Words;
    QString Text() const {
        QStringList texts;
        for (const PdfWord& w : Words) texts << Letters(w.Text);
        return texts.join(QLatin1Char(' '));
    }
};

std::vector<PrintedLine> Lines(const std::vector<PdfWord>& words) {
    std::map<std::pair<int, int>, PrintedLine> lines; // by page and baseline
    for (const PdfWord& w : words) {
        PrintedLine& line = lines[{w.Page, int(std::lround(w.YMax))}];
        line.Page = w.Page;
        line.Words.push_back(w);
    }
    std::vector<PrintedLine> out;
    for (auto& [at, line] : lines) {
        std::sort(line.Words.begin(), line.Words.end(),
                  [](const PdfWord& a, const PdfWord& b) { return a.XMin < b.XMin; });
        out.push_back(line);
    }
    return out;
}

class SummaryPrint : public ::testing::Test {
protected:
    void TearDown() override {
        frmRecipePrint::Release();
        frmPageSetup::Unload();
        frmMain::Release();
        frmSelect::Release();
        QCoreApplication::processEvents();
    }

    // The summary shown afresh from the wizard page and printed on A4; its rows (each as its
    // four fields) go to *rows.
    std::vector<PdfWord> PrintSummary(std::vector<QStringList>* rows, QString* layoutText) {
        frmRecipePrint::Release();
        frmMain* main = frmMain::Instance();
        main->mnuConWizard_Click();
        QTest::mouseClick(main->cmdShowSummary, Qt::LeftButton);
        if (!frmRecipePrint::IsLoaded()) return {};
        PdfPrinter pdf; // A4
        QTest::mouseClick(frmRecipePrint::Instance()->cmdPrint, Qt::LeftButton);
        if (!pdf.Printed()) return {};
        rows->clear();
        for (const CellGrid* grid : {main->flxConfiguration, main->FlxSetUp})
            for (int row = 1; row < grid->Rows(); ++row)
                rows->push_back({grid->TextMatrix(row, 0).trimmed(), grid->TextMatrix(row, 1).trimmed(),
                                 grid->TextMatrix(row, 2).trimmed(), grid->TextMatrix(row, 3).trimmed()});
        *layoutText = PdfLayoutText(pdf.File());
        return PdfWords(pdf.File());
    }

    TempAppFolder app;
    DialogResponder boxes;
};

bool PrintedWhole(const QStringList& row, const QStringList& layoutLines) {
    const QString whole = Solid(row.join(QString()));
    for (const QString& line : layoutLines)
        if (Solid(line) == whole) return true;
    return false;
}

// The size the text is set at: the height its words most often have.
double TextHeight(const std::vector<PdfWord>& words) {
    std::map<long, int> counts; // by hundredths of a point
    for (const PdfWord& w : words) ++counts[std::lround((w.YMax - w.YMin) * 100)];
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    return most == counts.end() ? 0.0 : double(most->first) / 100;
}

} // namespace

TEST_F(SummaryPrint, TheSampleDriversGermanSummaryStaysInsideTheMarginsInItsColumns) {
    const QString german = QStringLiteral("German");
    ASSERT_TRUE(LoadSampleDriver(app.Path(), german));
    ApplyRangeRules();
    ReCalculationValues();

    frmMain* main = frmMain::Instance();
    main->mnuConWizard_Click();
    QTest::mouseClick(main->cmdShowSummary, Qt::LeftButton);
    ASSERT_TRUE(frmRecipePrint::IsLoaded());
    PdfPrinter pdf; // A4
    QTest::mouseClick(frmRecipePrint::Instance()->cmdPrint, Qt::LeftButton);
    ASSERT_TRUE(pdf.Printed());

    // The rows of both grids, each as its four fields.
    std::vector<QStringList> rows;
    for (const CellGrid* grid : {main->flxConfiguration, main->FlxSetUp})
        for (int row = 1; row < grid->Rows(); ++row)
            rows.push_back({grid->TextMatrix(row, 0).trimmed(), grid->TextMatrix(row, 1).trimmed(),
                            grid->TextMatrix(row, 2).trimmed(), grid->TextMatrix(row, 3).trimmed()});
    ASSERT_GT(rows.size(), 20u);

    // Every row reads whole on one printed line: its address, type, name and whole value.
    const QStringList layout = PdfLayoutText(pdf.File()).split(QLatin1Char('\n'));
    for (const QStringList& row : rows) {
        const QString whole = Solid(row.join(QString()));
        bool found = false;
        for (const QString& line : layout) found = found || Solid(line) == whole;
        EXPECT_TRUE(found) << "not printed whole: " << row.join(QLatin1Char('|')).toStdString();
    }

    // Every word lies inside the 25 mm margins of the A4 page.
    const auto words = PdfWords(pdf.File());
    ASSERT_FALSE(words.empty());
    for (const PdfWord& w : words) {
        EXPECT_GE(w.XMin, MmToPoints(25) - 1.0) << w.Text.toStdString();
        EXPECT_LE(w.XMax, MmToPoints(210 - 25) + 1.0) << w.Text.toStdString();
    }

    // The headings of both sections stand over their columns: each field of a row begins where
    // its heading begins.
    const QStringList headings = WordsOf(G.LanguageTexts.Item(QStringLiteral("SUM4")));
    ASSERT_EQ(headings.size(), 4);
    const std::vector<PrintedLine> lines = Lines(words);
    std::vector<const PrintedLine*> headingLines;
    for (const PrintedLine& line : lines)
        if (line.Text() == headings.join(QLatin1Char(' '))) headingLines.push_back(&line);
    ASSERT_EQ(headingLines.size(), 2u); // configuration and setup
    const PrintedLine& heading = *headingLines[0];
    for (const PrintedLine* other : headingLines)
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(other->Words[size_t(i)].XMin, heading.Words[size_t(i)].XMin, 0.5);
    int checked = 0;
    for (const QStringList& row : rows) {
        const QString whole = WordsOf(row.join(QLatin1Char(' '))).join(QLatin1Char(' '));
        for (const PrintedLine& line : lines) {
            if (line.Text() != whole) continue;
            size_t first = 0;
            for (int field = 0; field < 4; ++field) {
                const qsizetype count = WordsOf(row[field]).size();
                if (count == 0) continue;
                EXPECT_NEAR(line.Words[first].XMin, heading.Words[size_t(field)].XMin, 1.0)
                    << "field " << field << " of " << whole.toStdString();
                first += size_t(count);
            }
            ++checked;
            break;
        }
    }
    EXPECT_EQ(checked, int(rows.size()));
}

TEST_F(SummaryPrint, ASummaryWiderThanThePageIsSetSmallerToFitThenWrapsAtTheSmallestSize) {
    ASSERT_TRUE(LoadSampleDriver(app.Path(), QStringLiteral("German")));
    ApplyRangeRules();
    ReCalculationValues();
    collRecipe& recipe = *Drivers().CurrentRecipe;
    QStringList names;
    for (int i = 1; i <= recipe.Count(); ++i) names << recipe.Item(i).ParameterName;

    // The sample summary fits the page as it is: the size of its text at full size.
    std::vector<QStringList> rows;
    QString layout;
    const double fullSize = TextHeight(PrintSummary(&rows, &layout));
    ASSERT_GT(fullSize, 0);

    const double left = MmToPoints(25), right = MmToPoints(210 - 25);
    const struct {
        const char* what;
        int extraWords; // added to every parameter name
        bool fits;      // at a size down to the smallest
    } cases[] = {
        {"a little wider than the page", 2, true},
        {"far wider than the page", 14, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 1; i <= recipe.Count(); ++i)
            recipe.Item(i).ParameterName =
                names[i - 1] + QStringLiteral(" Grenzwertüberwachung").repeated(c.extraWords);
        const std::vector<PdfWord> words = PrintSummary(&rows, &layout);
        ASSERT_FALSE(words.empty());
        const QStringList layoutLines = layout.split(QLatin1Char('\n'));
        const double size = TextHeight(words) / fullSize;

        // Nothing leaves the margins, and every row is printed, whole or wrapped.
        double rightmost = 0;
        for (const PdfWord& w : words) {
            EXPECT_GE(w.XMin, left - 1.0) << w.Text.toStdString();
            EXPECT_LE(w.XMax, right + 1.0) << w.Text.toStdString();
            rightmost = std::max(rightmost, w.XMax);
        }
        const QString printed = Solid(layout);
        for (const QStringList& row : rows)
            EXPECT_TRUE(printed.contains(Solid(row.join(QString()))))
                << row.join(QLatin1Char('|')).toStdString();

        if (c.fits) {
            // Set as large as lets the widest row fill the width, and every row on one line.
            EXPECT_LT(size, 0.97);
            EXPECT_GT(size, MinimumColumnScale);
            EXPECT_GT(rightmost, right - 0.03 * (right - left));
            for (const QStringList& row : rows)
                EXPECT_TRUE(PrintedWhole(row, layoutLines))
                    << "not printed whole: " << row.join(QLatin1Char('|')).toStdString();
        } else {
            // No smaller than the smallest size; the rows wrap.
            EXPECT_NEAR(size, MinimumColumnScale, 0.03);
            EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                                    [&](const QStringList& row) { return PrintedWhole(row, layoutLines); }),
                      0);
        }
    }
}
