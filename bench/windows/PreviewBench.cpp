// The print preview of a long diagnostics log (10,000 lines as the engines write them): opening
// it (layout, page count, page 1 and its five zoom pictures), moving to the last page, a zoom
// change, and printing the log to a PDF file. Goals: opening below 0.5 s, a page change below
// 50 ms; a zoom change draws nothing.

#include "comms/modFile.h"
#include "printing/PrintSettings.h"
#include "printing/frmPreview.h"
#include "printing/modPrint.h"
#include "state/Globals.h"
#include "windows/WindowBench.h"

#include <QApplication>
#include <QComboBox>
#include <QPageLayout>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <benchmark/benchmark.h>

namespace {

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

static void BM_PreviewOpen(benchmark::State& state) {
    Setup();
    for (auto _ : state) {
        frmPreview* f = frmPreview::Instance();
        benchmark::DoNotOptimize(f->PageCount);
        frmPreview::Unload();
    }
}
BENCHMARK(BM_PreviewOpen)->Unit(benchmark::kMillisecond);

static void BM_PreviewPageChange(benchmark::State& state) {
    Setup();
    frmPreview* f = frmPreview::Instance();
    const int last = f->PageCount - 1;
    state.counters["pages"] = f->PageCount;
    bool toLast = true;
    for (auto _ : state) {
        f->cboPageNo->setCurrentIndex(toLast ? last : 0);
        f->cboPageNo_Click();
        toLast = !toLast;
    }
    frmPreview::Unload();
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
