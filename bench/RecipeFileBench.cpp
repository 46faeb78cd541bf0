// Writing and reading a recipe file of 2,000 parameters: the file's bytes made and written whole,
// then read, checked and put into the recipe, as Save As and the recipe-file start mode do. The
// write saves the large driver's recipe as its load leaves it.
#include "BenchSupport.h"
#include "LargeDriver.h"
#include "model/clsRecipe.h"
#include "model/modRecipeFile.h"
#include "platform/AppFolder.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "state/modDriverLoader.h"

#include "core/modErrorHandling.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

constexpr int Parameters = 2000;

// A recipe of n parameters with texts of ordinary length, a fraction in every tenth value.
collRecipe MakeRecipe(int n) {
    collRecipe recipe;
    for (int i = 1; i <= n; ++i) {
        const QString id = QStringLiteral("Parameter_%1").arg(i);
        clsRecipe& p =
            recipe.Add(QString::number(i), id, 100 + i, QStringLiteral("Parameter number %1").arg(i), -1, 0,
                       i, QString::number(i), 0, QStringLiteral("mA"), 0, QStringLiteral("P%1").arg(i),
                       QStringLiteral("Category %1").arg(i % 40), QStringLiteral("Configuration"), -1, 0,
                       32767, -32768, QStringLiteral("help_%1").arg(i),
                       QStringLiteral("Sets parameter %1 & its <range>").arg(i), QStringLiteral("TEXT"), -1);
        if (i % 10 == 0) p.Value = i + 0.25;
    }
    return recipe;
}

// The recipe that loading the large driver makes (one parameter per parameter row); empty when
// the driver does not load. The program's folder and driver collections are left as they were.
collRecipe LargeDriverRecipe() {
    EnsureApplication();
    const LargeDriver& d = SharedLargeDriver();
    const QString previousFolder = AppFolder::Path();
    AppFolder::SetPath(d.appFolder);
    G.LanguageName = QStringLiteral("English");
    G.DeviceName = d.deviceName;
    NewDriverCollections();
    collRecipe recipe;
    try {
        DriverLoader::Load(d.driverName);
        recipe = *Drivers().CurrentRecipe;
    } catch (const AppError&) {
    }
    NewDriverCollections();
    AppFolder::SetPath(previousFolder);
    return recipe;
}

void SetCounters(benchmark::State& state, const QString& path) {
    state.counters["parameters"] = Parameters;
    state.counters["file_KiB"] = double(QFileInfo(path).size()) / 1024.0;
    state.counters["peak_rss_KiB"] = double(PeakResidentKiB());
}

// A line of /proc/self/status in KiB ("VmRSS", "VmHWM"), 0 when unknown.
int64_t StatusKiB(const QByteArray& key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Starts the peak resident memory afresh from the present one.
void ResetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

} // namespace

static void BM_RecipeFileWrite2000(benchmark::State& state) {
    const collRecipe recipe = LargeDriverRecipe();
    if (recipe.Count() != Parameters) return state.SkipWithError("the large driver's recipe did not load");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("recipe.xml"));
    for (auto _ : state)
        RecipeFile::Write(path, recipe, QStringLiteral("Benchmark recipe"), QStringLiteral("Recipe"));
    SetCounters(state, path);
}
BENCHMARK(BM_RecipeFileWrite2000)->Unit(benchmark::kMillisecond);

static void BM_RecipeFileRead2000(benchmark::State& state) {
    collRecipe recipe = MakeRecipe(Parameters);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("recipe.xml"));
    RecipeFile::Write(path, recipe, QStringLiteral("Benchmark recipe"), QStringLiteral("Recipe"));
    QString units;
    int matched = 0;
    for (auto _ : state) {
        const RecipeFile::Contents contents = RecipeFile::ReadFile(path, recipe);
        RecipeFile::Apply(contents, recipe, units);
        matched = contents.Matched;
    }
    if (matched != Parameters) state.SkipWithError("not every parameter was matched");
    SetCounters(state, path);
}
BENCHMARK(BM_RecipeFileRead2000)->Unit(benchmark::kMillisecond);

// A file just under the size limit made only of empty elements: refused for its count of
// elements. Counters: the file's size, and the peak memory the read added, against that size.
static void BM_RecipeFileElementFlood(benchmark::State& state) {
    const collRecipe recipe = MakeRecipe(10);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("flood.xml"));
    const QByteArray block = QByteArray("<a/>").repeated(64 * 1024);
    const qint64 blocks = (RecipeFile::MaxFileBytes - 16) / block.size();
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return state.SkipWithError("no file");
        f.write("<R>");
        for (qint64 n = 0; n < blocks; ++n) f.write(block);
        f.write("</R>");
    }
    const double fileKiB = double(QFileInfo(path).size()) / 1024.0;
    double addedKiB = 0;
    for (auto _ : state) {
        ResetPeak();
        const int64_t before = StatusKiB("VmRSS");
        bool refused = false;
        try {
            RecipeFile::ReadFile(path, recipe);
        } catch (const AppError&) {
            refused = true;
        }
        addedKiB = std::max(addedKiB, double(StatusKiB("VmHWM") - before));
        if (!refused) state.SkipWithError("the flood was read");
    }
    state.counters["file_KiB"] = fileKiB;
    state.counters["peak_added_KiB"] = addedKiB;
    state.counters["peak_added_per_file_size"] = addedKiB / fileKiB;
}
BENCHMARK(BM_RecipeFileElementFlood)->Unit(benchmark::kMillisecond)->Iterations(3);
