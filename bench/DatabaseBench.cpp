// Reading the large driver's fifteen loader tables: through the program's record sets (open,
// walk every row, read every field), through the driver loader (FillCollections, as Go
// runs it), and by a plain read of the same tables through the SQLite C library, in the same run.
// The loader should cost at most twice the plain read.
#include "BenchSupport.h"
#include "LargeDriver.h"
#include "comms/DriverLoad.h"
#include "model/DriverCollections.h"
#include "platform/AppFolder.h"
#include "platform/Database.h"
#include "platform/MsgBox.h"
#include "state/Drivers.h"
#include "state/Globals.h"

#include <QFile>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

void SetCounters(benchmark::State& state, int rows) {
    state.counters["rows"] = rows;
    state.counters["rows_per_s"] =
        benchmark::Counter(double(rows) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak_rss_KiB"] = double(PeakResidentKiB());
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
    const QByteArray file = QFile::encodeName(d.sqliteFile);
    int rows = 0;
    for (auto _ : state) {
        rows = 0;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            state.SkipWithError("cannot open the large driver");
            sqlite3_close(db);
            return;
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
    EnsureApplication();
    const LargeDriver& d = SharedLargeDriver();
    const QString previousFolder = AppFolder::Path();
    AppFolder::SetPath(d.appFolder);
    G.LanguageName = QStringLiteral("English");
    G.DeviceName = d.deviceName;
    DialogResponder boxes; // a failed load's box is recorded, not shown
    const bool timeRelease = state.range(0) != 0;
    bool loaded = false;
    for (auto _ : state) {
        if (!timeRelease) state.PauseTiming();
        NewDriverCollections();
        if (!timeRelease) state.ResumeTiming();
        loaded = FillCollections(d.driverName);
    }
    if (!loaded) {
        state.SkipWithError(boxes.MsgBoxPrompts().join(QLatin1Char(' ')).toStdString().c_str());
    } else {
        int rows = Drivers().PAR_ExpertCategoryRows->Count() + Drivers().DAT_BaseParameterRows->Count() +
                   Drivers().DAT_BitWiseRows->Count() + Drivers().DAT_LinkedRelationsRows->Count() +
                   Drivers().DAT_ProtocolsRows->Count() + Drivers().DAT_ValueEquationsRows->Count() +
                   Drivers().GEN_GeneralRows->Count() + Drivers().KNK_ACTIONRows->Count() +
                   Drivers().KNK_BaseParameterRows->Count() + Drivers().KNK_KnockIFRows->Count() +
                   Drivers().PAR_BaseParameterRows->Count() + Drivers().PRO_ProtocolsRows->Count() +
                   Drivers().WIZ_MenuRows->Count() + Drivers().WIZ_ScreensRows->Count();
        for (const QString& id : G.OptionDetectIDs) rows += id.isEmpty() ? 0 : 1;
        if (rows != d.totalRows ||
            Drivers().CurrentRecipe->Count() != Drivers().PAR_BaseParameterRows->Count())
            state.SkipWithError("the loader did not load every row");
        SetCounters(state, rows);
    }
    NewDriverCollections();
    AppFolder::SetPath(previousFolder);
}
BENCHMARK(BM_FillCollectionsLargeDriver)->ArgName("release")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
