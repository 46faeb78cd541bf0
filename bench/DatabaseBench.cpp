// Reading the large driver's fifteen loader tables: through the program's record sets (open,
// walk every row, read every field), through the driver loader (FillCollections, as Go
// runs it), and by a plain read of the same tables through the SQLite C library, in the same run.
// The loader should cost at most twice the plain read, the two timed in turn in one warmed
// process (BM_FillCollectionsAgainstPlainRead).
#include "BenchSupport.h"
#include "LargeDriver.h"
#include "comms/DriverLoad.h"
#include "model/DriverCollections.h"
#include "platform/AppFolder.h"
#include "platform/Database.h"
#include "platform/MsgBox.h"
#include "state/Drivers.h"
#include "state/Globals.h"

#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <sqlite3.h>
#include <vector>

namespace {

void SetCounters(benchmark::State& state, int rows) {
    state.counters["rows"] = rows;
    state.counters["rows_per_s"] =
        benchmark::Counter(double(rows) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak_rss_KiB"] = double(PeakResidentKiB());
}

// Reads the loader's tables through the SQLite C library: every row, every field as its stored
// kind. Returns the rows read, -1 when the database does not open.
int PlainRead(const LargeDriver& d) {
    const QByteArray file = QFile::encodeName(d.sqliteFile);
    int rows = 0;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    for (const QString& suffix : LoaderTableSuffixes()) {
        const QByteArray sql = "SELECT * FROM \"" + (d.deviceName + suffix).toUtf8() + "\"";
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        const int fields = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0; i < fields; ++i) {
                switch (sqlite3_column_type(st, i)) {
                case SQLITE_INTEGER:
                    benchmark::DoNotOptimize(sqlite3_column_int64(st, i));
                    break;
                case SQLITE_FLOAT:
                    benchmark::DoNotOptimize(sqlite3_column_double(st, i));
                    break;
                case SQLITE_NULL:
                    break;
                default:
                    benchmark::DoNotOptimize(sqlite3_column_text(st, i));
                    benchmark::DoNotOptimize(sqlite3_column_bytes(st, i));
                }
            }
            ++rows;
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return rows;
}

// The large driver loaded as Go loads it, in its application folder and language, for as long as
// this lives; the program's folder and driver collections are put back afterwards.
class LargeDriverLoad {
public:
    LargeDriverLoad() : m_driver(SharedLargeDriver()), m_previousFolder(AppFolder::Path()) {
        EnsureApplication();
        AppFolder::SetPath(m_driver.appFolder);
        G.LanguageName = QStringLiteral("English");
        G.DeviceName = m_driver.deviceName;
    }
    ~LargeDriverLoad() {
        NewDriverCollections();
        AppFolder::SetPath(m_previousFolder);
    }
    LargeDriverLoad(const LargeDriverLoad&) = delete;
    LargeDriverLoad& operator=(const LargeDriverLoad&) = delete;

    const LargeDriver& Driver() const { return m_driver; }

    // Go's load: new collections (releasing the previous load's records), then the driver.
    bool Load() {
        NewDriverCollections();
        return FillCollections(m_driver.driverName);
    }
    // The rows the last load holds (the 14 collections and the option-detect slots), -1 when the
    // recipe does not hold one record per parameter row.
    static int LoadedRows() {
        const DriverCollectionSet& s = Drivers();
        int rows = s.PAR_ExpertCategoryRows->Count() + s.DAT_BaseParameterRows->Count() +
                   s.DAT_BitWiseRows->Count() + s.DAT_LinkedRelationsRows->Count() +
                   s.DAT_ProtocolsRows->Count() + s.DAT_ValueEquationsRows->Count() +
                   s.GEN_GeneralRows->Count() + s.KNK_ACTIONRows->Count() + s.KNK_BaseParameterRows->Count() +
                   s.KNK_KnockIFRows->Count() + s.PAR_BaseParameterRows->Count() +
                   s.PRO_ProtocolsRows->Count() + s.WIZ_MenuRows->Count() + s.WIZ_ScreensRows->Count();
        for (const QString& id : G.OptionDetectIDs) rows += id.isEmpty() ? 0 : 1;
        return s.CurrentRecipe->Count() == s.PAR_BaseParameterRows->Count() ? rows : -1;
    }
    // A failed load's boxes, recorded instead of shown.
    QString Boxes() const { return m_boxes.MsgBoxPrompts().join(QLatin1Char(' ')); }

private:
    const LargeDriver& m_driver;
    QString m_previousFolder;
    DialogResponder m_boxes;
};

// The calling thread's processor time in milliseconds.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

static void BM_RecordsetReadLargeDriver(benchmark::State& state) {
    EnsureApplication();
    const LargeDriver& d = SharedLargeDriver();
    int rows = 0;
    for (auto _ : state) {
        rows = 0;
        Db::Connection c(d.mdbPath);
        for (const QString& suffix : LoaderTableSuffixes()) {
            Db::Recordset rs(c, d.deviceName + suffix);
            const int fields = rs.FieldCount();
            for (; !rs.Eof(); rs.MoveNext()) {
                benchmark::DoNotOptimize(rs.AbsolutePosition());
                for (int i = 0; i < fields; ++i) benchmark::DoNotOptimize(rs.Value(i));
                ++rows;
            }
        }
    }
    if (rows != d.totalRows) state.SkipWithError("the record sets did not read every row");
    SetCounters(state, rows);
}
BENCHMARK(BM_RecordsetReadLargeDriver)->Unit(benchmark::kMillisecond);

static void BM_PlainSqliteReadLargeDriver(benchmark::State& state) {
    const LargeDriver& d = SharedLargeDriver();
    int rows = 0;
    for (auto _ : state) {
        rows = PlainRead(d);
        if (rows < 0) return state.SkipWithError("cannot open the large driver");
    }
    if (rows != d.totalRows) state.SkipWithError("the plain read did not read every row");
    SetCounters(state, rows);
}
BENCHMARK(BM_PlainSqliteReadLargeDriver)->Unit(benchmark::kMillisecond);

// The driver loader over the same tables: the 14 collections, the recipe (a second record per
// parameter row) and the option-detect slots. Go makes new collections before each load, which
// releases the previous load's records: left out of the time with release 0, counted with
// release 1 (as the user waits for it). Peak memory is read after the last load, with its
// collections still held.
static void BM_FillCollectionsLargeDriver(benchmark::State& state) {
    LargeDriverLoad load;
    const bool timeRelease = state.range(0) != 0;
    bool loaded = false;
    for (auto _ : state) {
        if (!timeRelease) {
            state.PauseTiming();
            NewDriverCollections();
            state.ResumeTiming();
        }
        loaded = load.Load();
    }
    if (!loaded) return state.SkipWithError(load.Boxes().toStdString().c_str());
    const int rows = LargeDriverLoad::LoadedRows();
    if (rows != load.Driver().totalRows) state.SkipWithError("the loader did not load every row");
    SetCounters(state, rows);
}
BENCHMARK(BM_FillCollectionsLargeDriver)->ArgName("release")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The goal's comparison: the plain read and the load with its release, timed in turn in one
// process after a warm-up, so that both find the C library's memory as a running program does
// (the first read of a fresh process faults freed memory in again and would flatter the ratio).
// Each iteration is one pair, the plain read first. Counters: plain_ms and load_ms, the medians
// of their times; ratio, the median of the pairs' ratios (goal: at most 2); cpu_ratio, the same
// for the processor time the two take, which other work on a busy machine disturbs less. The
// iteration's time is the pair's.
static void BM_FillCollectionsAgainstPlainRead(benchmark::State& state) {
    LargeDriverLoad load;
    const LargeDriver& d = load.Driver();
    for (int i = 0; i < 3; ++i) {
        if (PlainRead(d) != d.totalRows) return state.SkipWithError("the plain read did not read every row");
        if (!load.Load()) return state.SkipWithError(load.Boxes().toStdString().c_str());
    }
    std::vector<double> plain, loads, ratios, cpuRatios;
    for (auto _ : state) {
        QElapsedTimer t;
        const double cpu0 = ThreadCpuMs();
        t.start();
        const int rows = PlainRead(d);
        const double p = double(t.nsecsElapsed()) / 1e6;
        const double cpu1 = ThreadCpuMs();
        t.restart();
        const bool loaded = load.Load();
        const double l = double(t.nsecsElapsed()) / 1e6;
        const double cpu2 = ThreadCpuMs();
        state.SetIterationTime((p + l) / 1e3);
        if (rows != d.totalRows) return state.SkipWithError("the plain read did not read every row");
        if (!loaded) return state.SkipWithError(load.Boxes().toStdString().c_str());
        plain.push_back(p);
        loads.push_back(l);
        ratios.push_back(l / p);
        cpuRatios.push_back((cpu2 - cpu1) / (cpu1 - cpu0));
    }
    if (LargeDriverLoad::LoadedRows() != d.totalRows)
        return state.SkipWithError("the loader did not load every row");
    state.counters["pairs"] = double(ratios.size());
    state.counters["plain_ms"] = Median(plain);
    state.counters["load_ms"] = Median(loads);
    state.counters["ratio"] = Median(ratios);
    state.counters["cpu_ratio"] = Median(cpuRatios);
}
BENCHMARK(BM_FillCollectionsAgainstPlainRead)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(31);
