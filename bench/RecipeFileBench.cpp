// Writing and reading a recipe file of 2,000 parameters: the document built and written whole,
// then read, checked and put into the recipe, as Save As and the recipe-file start mode do.
#include "BenchSupport.h"
#include "model/clsRecipe.h"
#include "model/modRecipeFile.h"

#include <QFileInfo>
#include <QTemporaryDir>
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

void SetCounters(benchmark::State& state, const QString& path) {
    state.counters["parameters"] = Parameters;
    state.counters["file_KiB"] = double(QFileInfo(path).size()) / 1024.0;
    state.counters["peak_rss_KiB"] = double(PeakResidentKiB());
}

} // namespace

static void BM_RecipeFileWrite2000(benchmark::State& state) {
    const collRecipe recipe = MakeRecipe(Parameters);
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
        const RecipeFile::Contents contents =
            RecipeFile::ReadContents(RecipeFile::LoadDocument(path), recipe);
        RecipeFile::Apply(contents, recipe, units);
        matched = contents.Matched;
    }
    if (matched != Parameters) state.SkipWithError("not every parameter was matched");
    SetCounters(state, path);
}
BENCHMARK(BM_RecipeFileRead2000)->Unit(benchmark::kMillisecond);
