// The expert view on the large driver built with one category (2,000 parameters): refilling the
// parameter grid (trvExpert_Click, with the view brought up to date and painted). Goal: within
// one frame (16 ms, median). The reference fills a plain QTableWidget with the same 20,000 texts;
// the refill should take at most a quarter of it (ratio counter).

#include "LargeDriver.h"
#include "comms/DriverLoad.h"
#include "mainwindow/ExpertView.h"
#include "mainwindow/ViewKeys.h"
#include "mainwindow/frmMain.h"
#include "platform/AppFolder.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "widgets/CellGrid.h"
#include "widgets/WidgetHooks.h"
#include "windows/WindowBench.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <stdexcept>

namespace {

frmMain* Window() {
    EnsureWidgetApplication();
    static frmMain* main = [] {
        static QTemporaryDir dir;
        LargeDriverSize size;
        size.categories = 1;
        const LargeDriver driver = BuildLargeDriver(dir.path(), size);
        AppFolder::SetPath(driver.appFolder);
        InstallWidgetHooks();
        InstallMainWindow();
        AddMainWindowKeyTexts();
        AddAllKeyTexts(); // whatever else the window's pages look up
        G.LanguageName = QStringLiteral("English");
        G.DeviceName = driver.deviceName;
        NewDriverCollections();
        if (!FillCollections(driver.driverName)) throw std::runtime_error("the large driver does not load");
        frmMain* w = frmMain::Instance();
        w->show();
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w)) throw std::runtime_error("the main window does not activate");
        w->mnuExpertView_Click();
        w->trvExpert->setCurrentItem(w->trvExpert->topLevelItem(0));
        QApplication::processEvents();
        return w;
    }();
    return main;
}

void Refill(frmMain* w) {
    w->trvExpert_Click();
    w->MSFlexExpertData->Sync();
}

// The same texts in a plain table widget, one item per cell.
void FillTableWidget(QTableWidget& table, const CellGrid& grid) {
    table.setRowCount(0);
    table.setColumnCount(grid.Cols());
    table.setRowCount(grid.Rows() - 1);
    for (int r = 1; r < grid.Rows(); ++r)
        for (int c = 0; c < grid.Cols(); ++c)
            table.setItem(r - 1, c, new QTableWidgetItem(grid.TextMatrix(r, c)));
}

// Runs the events that a fill leaves (layout, painting) until none is left: a timer started
// while the events run comes due only on a later pass.
void Settle() {
    for (int pass = 0; pass < 3; ++pass) QApplication::processEvents();
}

} // namespace

static void BM_ExpertRefill(benchmark::State& state) {
    frmMain* w = Window();
    for (auto _ : state) {
        Refill(w);
        Settle();
    }
    state.counters["rows"] = w->MSFlexExpertData->Rows() - 1;
}
BENCHMARK(BM_ExpertRefill)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Both fills in turn, timed apiece with the events they leave (painting included): refill_ms,
// table_ms and their ratio (goal: at most 0.25).
static void BM_ExpertRefillAgainstTableWidget(benchmark::State& state) {
    frmMain* w = Window();
    Refill(w);
    // The table stands beside the main window, which keeps the activation.
    QTableWidget table;
    table.setAttribute(Qt::WA_ShowWithoutActivating);
    table.resize(w->MSFlexExpertData->size());
    table.show();
    Settle();
    double refill = 0, reference = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        Refill(w);
        Settle();
        refill += double(t.nsecsElapsed());
        t.restart();
        FillTableWidget(table, *w->MSFlexExpertData);
        Settle();
        reference += double(t.nsecsElapsed());
    }
    const double n = double(state.iterations());
    state.counters["refill_ms"] = refill / n / 1e6;
    state.counters["table_ms"] = reference / n / 1e6;
    state.counters["ratio"] = reference > 0 ? refill / reference : 0;
}
BENCHMARK(BM_ExpertRefillAgainstTableWidget)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// One edit end to end through the widgets, as the user makes it: a click on the first row opens
// its option list, a key chooses the next (or the previous) option, a click elsewhere moves the
// focus, which commits the choice through the rules engine and refills the grid. Timed until
// the window has painted. Goal: within one frame (16 ms, median).
// The click goes to the grid's viewport, at a row in view: the grid widget itself (a scroll
// area) ignores mouse events, and a row scrolled out of view lies outside the viewport.
static void BM_ExpertEditEndToEnd(benchmark::State& state) {
    frmMain* w = Window();
    CellGrid* grid = w->MSFlexExpertData;
    // Focus events, and with them the commit, come only in the active window (another window
    // shown by an earlier benchmark may have taken the activation).
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w)) {
        state.SkipWithError("the main window does not activate");
        return;
    }
    Refill(w);
    grid->scrollToTop();
    Settle();
    int commits = 0;
    for (auto _ : state) {
        const QString before = grid->TextMatrix(1, 3);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(1, 1).center());
        if (!w->cboValue->isVisible()) {
            state.SkipWithError("the click opened no option list");
            break;
        }
        QComboBox* list = w->cboValue;
        QTest::keyClick(list, list->currentIndex() + 1 < list->count() ? Qt::Key_Down : Qt::Key_Up);
        w->trvExpert->setFocus(Qt::MouseFocusReason);
        Settle();
        if (grid->TextMatrix(1, 3) == before) {
            state.SkipWithError("the choice was not committed");
            break;
        }
        ++commits;
    }
    state.counters["commits"] = commits;
}
BENCHMARK(BM_ExpertEditEndToEnd)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
