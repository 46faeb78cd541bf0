// The print preview of a long diagnostics log (10,000 lines as the engines write them): opening
// it (layout, page count, page 1 and its five zoom pictures, the window shown and page 1 painted
// on the screen), moving to the last page and back (the page chosen in the page list, until the
// new page is painted), a zoom change, and printing the log to a PDF file. Goals: opening below
// 0.5 s, a page change below 50 ms; a zoom change draws nothing.

#include "comms/modFile.h"
#include "printing/PictureBox.h"
#include "printing/PrintSettings.h"
#include "printing/frmPreview.h"
#include "printing/modPrint.h"
#include "state/Globals.h"
#include "windows/WindowBench.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QEvent>
#include <QPageLayout>
#include <QPointer>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <benchmark/benchmark.h>

namespace {

// Counts the paint events of one widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* w) : m_widget(w) { w->installEventFilter(this); }
    ~PaintCounter() override {
        if (m_widget) m_widget->removeEventFilter(this);
    }
    int Count() const { return m_count; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_widget && event->type() == QEvent::Paint) ++m_count;
        return false;
    }

private:
    QPointer<QWidget> m_widget;
    int m_count = 0;
};

// Runs the window's events until the picture of the current zoom level shows and has painted;
// false when that does not happen within a minute.
bool WaitPagePainted(frmPreview* f) {
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        PictureBox* shown = f->ZoomPicture(f->ZoomLevel);
        if (shown && shown->isVisible()) {
            PaintCounter painted(shown);
            shown->update();
            while (painted.Count() == 0 && !deadline.hasExpired())
                QApplication::processEvents(QEventLoop::AllEvents, 50);
            return painted.Count() > 0;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return false;
}

void Setup() {
    EnsureWidgetApplication();
    static bool done = false;
    if (done) return;
    done = true;
    for (const char* key :
         {"HEAD6", "ME8", "PP1", "PP2", "PP3", "PP4", "PP5", "COMM6", "PRN1", "PRN2", "PRN3", "PRN4"})
        if (!G.LanguageTexts.Contains(QLatin1String(key)))
            G.LanguageTexts.Add(QString::fromLatin1(key), QString::fromLatin1(key));
    FillLog(DiagnosticsLog(), 10000);
    PrintSetup.LeftMarginMM = PrintSetup.RightMarginMM = PrintSetup.TopMarginMM = PrintSetup.BottomMarginMM =
        25;
    static QTemporaryDir dir;
    QPrinter* printer = Printer();
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(dir.filePath(QStringLiteral("log.pdf")));
    printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(5, 5, 5, 5),
                                       QPageLayout::Millimeter));
}

} // namespace

// From the window's creation until it shows with page 1 painted; its unload is not timed.
static void BM_PreviewOpen(benchmark::State& state) {
    Setup();
    int pages = 0;
    for (auto _ : state) {
        frmPreview* f = frmPreview::Instance();
        f->show();
        const bool shown = QTest::qWaitForWindowExposed(f) && WaitPagePainted(f);
        state.PauseTiming();
        pages = f->PageCount;
        frmPreview::Unload();
        QApplication::processEvents();
        state.ResumeTiming();
        if (!shown) return state.SkipWithError("the preview did not show page 1");
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PreviewOpen)->Unit(benchmark::kMillisecond);

// The page chosen in the page list as the user chooses it (the list's activation), alternately
// the last and the first, until the new page is painted.
static void BM_PreviewPageChange(benchmark::State& state) {
    Setup();
    frmPreview* f = frmPreview::Instance();
    f->show();
    if (!QTest::qWaitForWindowExposed(f) || !WaitPagePainted(f)) {
        frmPreview::Unload();
        return state.SkipWithError("the preview did not show page 1");
    }
    const int last = f->PageCount - 1;
    state.counters["pages"] = f->PageCount;
    bool toLast = true;
    for (auto _ : state) {
        const int index = toLast ? last : 0;
        f->cboPageNo->setCurrentIndex(index);
        emit f->cboPageNo->activated(index);
        if (!WaitPagePainted(f)) {
            state.SkipWithError("the new page was not painted");
            break;
        }
        toLast = !toLast;
    }
    frmPreview::Unload();
    QApplication::processEvents();
}
BENCHMARK(BM_PreviewPageChange)->Unit(benchmark::kMillisecond);

static void BM_PreviewZoomChange(benchmark::State& state) {
    Setup();
    frmPreview* f = frmPreview::Instance();
    bool in = true;
    for (auto _ : state) {
        if (in)
            f->cmdZoomIn_Click();
        else
            f->cmdZoomOut_Click();
        in = !in;
    }
    frmPreview::Unload();
}
BENCHMARK(BM_PreviewZoomChange)->Unit(benchmark::kMicrosecond);

static void BM_PrintLogToPdf(benchmark::State& state) {
    Setup();
    for (auto _ : state) printText();
}
BENCHMARK(BM_PrintLogToPdf)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
