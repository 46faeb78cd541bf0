// The diagnostics log after a long session (100,000 lines as the engines write them) on the main
// window's Diagnostics page: opening the page (painted), the first line added after that, and each
// later line with the page open (painted). Goals: opening and the first line at most 100 ms each,
// a later line at most 1 ms. The reference shows the same log in a rich-text view, as the page
// once did.

#include "mainwindow/ViewKeys.h"
#include "mainwindow/frmMain.h"
#include "platform/AppFolder.h"
#include "state/Globals.h"
#include "widgets/LogView.h"
#include "widgets/WidgetHooks.h"
#include "windows/WindowBench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <benchmark/benchmark.h>
#include <stdexcept>

namespace {

constexpr int kLines = 100000;

void Setup() {
    EnsureWidgetApplication();
    static bool done = false;
    if (done) return;
    done = true;
    static QTemporaryDir dir; // the main window's driver list finds its folders there
    AppFolder::SetPath(dir.path());
    InstallWidgetHooks();
    InstallMainWindow();
    if (!G.LanguageTexts.Contains(QStringLiteral("ME1"))) {
        AddMainWindowKeyTexts();
        AddAllKeyTexts(); // whatever else the window's pages look up
    }
    G.LanguageName = QStringLiteral("English");
}

void Settle() {
    for (int pass = 0; pass < 3; ++pass) QApplication::processEvents();
}

// A new main window on its Contents page, shown, over a log of kLines lines it never showed.
frmMain* FreshWindowOverLongLog() {
    frmMain::Release();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    FillLog(DiagnosticsLog(), kLines);
    frmMain* w = frmMain::Instance();
    w->show();
    if (!QTest::qWaitForWindowExposed(w)) throw std::runtime_error("the main window does not show");
    w->mnuCompleteContents_Click();
    Settle();
    return w;
}

double Milliseconds(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

// Opening the page (manual time) and the first line after it (first_line_ms).
static void BM_DiagnosticsPageOpen(benchmark::State& state) {
    Setup();
    double firstLine = 0;
    for (auto _ : state) {
        frmMain* w = FreshWindowOverLongLog();
        QElapsedTimer t;
        t.start();
        w->mnuDiagnostics_Click();
        Settle();
        w->rtbDiagnostics->viewport()->repaint();
        state.SetIterationTime(Milliseconds(t) / 1e3);
        t.restart();
        AddEngineLogLine(DiagnosticsLog(), kLines);
        Settle();
        firstLine += Milliseconds(t);
    }
    state.counters["first_line_ms"] = firstLine / double(state.iterations());
    state.counters["lines"] = DiagnosticsLog()->blockCount();
    frmMain::Release();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
BENCHMARK(BM_DiagnosticsPageOpen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// A line added with the page open, painted (add_us: the line alone).
static void BM_DiagnosticsLineWithPageOpen(benchmark::State& state) {
    Setup();
    frmMain* w = FreshWindowOverLongLog();
    w->mnuDiagnostics_Click();
    Settle();
    int i = kLines;
    double add = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        AddEngineLogLine(DiagnosticsLog(), i++);
        add += Milliseconds(t);
        Settle();
    }
    // The line written alone, without the painting that follows it.
    state.counters["add_us"] = add * 1e3 / double(state.iterations());
    state.counters["lines"] = DiagnosticsLog()->blockCount();
    frmMain::Release();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
BENCHMARK(BM_DiagnosticsLineWithPageOpen)->Unit(benchmark::kMicrosecond);

// The reference: the same log in a rich-text view of the page's size, opened (manual time), then
// its first line (first_line_ms) and each of 20 lines after it (line_ms).
static void BM_LogInRichTextViewReference(benchmark::State& state) {
    Setup();
    double firstLine = 0, line = 0;
    for (auto _ : state) {
        QTextDocument log;
        FillLog(&log, kLines);
        QTextEdit view;
        view.setReadOnly(true);
        view.resize(633, 433);
        view.setDocument(&log);
        QElapsedTimer t;
        t.start();
        view.show();
        Settle();
        view.viewport()->repaint();
        state.SetIterationTime(Milliseconds(t) / 1e3);
        t.restart();
        AddEngineLogLine(&log, kLines);
        Settle();
        firstLine += Milliseconds(t);
        t.restart();
        for (int i = 1; i <= 20; ++i) {
            AddEngineLogLine(&log, kLines + i);
            Settle();
        }
        line += Milliseconds(t) / 20;
        view.setDocument(nullptr);
    }
    state.counters["first_line_ms"] = firstLine / double(state.iterations());
    state.counters["line_ms"] = line / double(state.iterations());
}
BENCHMARK(BM_LogInRichTextViewReference)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
