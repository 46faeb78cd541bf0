// The value edit and the recalculation on the large driver as the loader reads it, each with the
// identifier index of the rules engine off (every lookup walks its collection) and on.
//
// Two changes are made in memory after the load. The generator gives every parameter one
// knock-on rule at most, so parameter P0001 gets 49 more rules (50 in all) that fire on the same
// edit: "DEFAULT" rules whose texts name numbers, parameters, equations and conditional rules,
// and "READONLY" rules, each followed by a conditional rule. And the generated parameters are
// all option lists, so those that carry a value equation or a bit-wise word (P0001..P0200)
// become typed values, which is what makes the recalculation evaluate them.
#include "BenchSupport.h"
#include "LargeDriver.h"
#include "model/DriverCollections.h"
#include "platform/AppFolder.h"
#include "rules/RuleLookups.h"
#include "rules/modKnockOn.h"
#include "rules/modRecalculatedValues.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "state/modDriverLoader.h"

#include <QCryptographicHash>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

QString Par(int i) {
    return QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0'));
}

const QString ManyRulesParameter = Par(1);
const QString NoRulesParameter = Par(1500);

// Loads the large driver into fresh collections and makes the two changes described above.
// Returns an error text, empty on success.
std::string LoadLargeDriver() {
    const LargeDriver& d = SharedLargeDriver();
    const QString previousFolder = AppFolder::Path();
    AppFolder::SetPath(d.appFolder);
    G.LanguageName = QStringLiteral("English");
    G.DeviceName = d.deviceName;
    NewDriverCollections();
    std::string error;
    try {
        DriverLoader::Load(d.driverName);
    } catch (const AppError& e) {
        error = e.what();
    }
    AppFolder::SetPath(previousFolder);
    if (!error.empty()) return error;

    coll_KNK_BaseParameter& rules = *Drivers().KNK_BaseParameterRows;
    for (int k = 1; k <= 49; ++k) {
        const int32_t id = rules.Count() + 1;
        const bool byDefault = k % 4 != 0;
        rules.Add(QString::number(id), id, ManyRulesParameter, QStringLiteral("NULL"), 0, Par(8 + 7 * k),
                  QStringLiteral("NULL"), 0,
                  k % 2 ? QStringLiteral("1000") : QStringLiteral("EQU%1").arg(k + 2),
                  k % 3 ? QStringLiteral("0") : Par(k + 20),
                  k % 5 ? QStringLiteral("5") : QStringLiteral("KNK%1").arg(100 + k),
                  byDefault ? QStringLiteral("DEFAULT") : QStringLiteral("READONLY"), 101 + k, -1);
    }
    for (int i = 1; i <= 200 && i <= Drivers().CurrentRecipe->Count(); ++i) {
        Drivers().CurrentRecipe->Item(i).DisplayType = QStringLiteral("TEXT");
        Drivers().PAR_BaseParameterRows->Item(i).DisplayType = QStringLiteral("TEXT");
    }
    return {};
}

// A digest of the recipe and the driver defaults.
QByteArray Digest() {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const clsRecipe& item : *Drivers().CurrentRecipe)
        for (int k = 0; k < int(clsRecipe::Columns.size()); ++k)
            hash.addData(item.ColumnValue(k).toString().toUtf8() + '|');
    for (const cls_PAR_Baseparameter& row : *Drivers().PAR_BaseParameterRows)
        hash.addData(QByteArray::number(row.DefaultValue) + '|');
    return hash.result();
}

// The three operations once each on a fresh load, as a digest of what they leave.
QByteArray RunOnce(bool indexed) {
    Rules::SetLookupIndexEnabled(indexed);
    if (!LoadLargeDriver().empty()) return {};
    ApplyParameterChange(ManyRulesParameter, QStringLiteral("Option 1"), QStringLiteral("COMBO"));
    ApplyParameterChange(NoRulesParameter, QStringLiteral("Option 2"), QStringLiteral("COMBO"));
    ApplyParameterChange(Par(150), QStringLiteral("42"), QStringLiteral("TEXT"));
    ReCalculationValues();
    Rules::SetLookupIndexEnabled(true);
    return Digest();
}

// Loads the driver for a benchmark with the index off (range 0) or on (range 1). False (with
// the benchmark marked) when the load failed.
bool Prepare(benchmark::State& state) {
    EnsureApplication();
    const std::string error = LoadLargeDriver();
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return false;
    }
    const bool indexed = state.range(0) != 0;
    Rules::SetLookupIndexEnabled(indexed);
    state.SetLabel(indexed ? "index" : "walks");
    return true;
}

// The fastest repetition beside the median: on a busy machine it shows the cost with the least
// interference.
double Fastest(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

void Finish() {
    Rules::SetLookupIndexEnabled(true);
    NewDriverCollections();
}

} // namespace

// Not a measurement: the edits and the recalculation on fresh loads leave the same recipe with the
// index off and on.
static void BM_LookupIndexAgreesWithTheWalks(benchmark::State& state) {
    EnsureApplication();
    for (auto _ : state) {
        const QByteArray walked = RunOnce(false);
        const QByteArray indexed = RunOnce(true);
        if (walked.isEmpty() || walked != indexed)
            state.SkipWithError("the index and the walks left different recipes");
        state.SetLabel("digest " + indexed.toHex().left(16).toStdString());
    }
    Finish();
}
BENCHMARK(BM_LookupIndexAgreesWithTheWalks)->Iterations(1)->Unit(benchmark::kMillisecond);

static void BM_ApplyParameterChange_ManyRules(benchmark::State& state) {
    if (!Prepare(state)) return;
    int fired = 0;
    for (const cls_KNK_BaseParameter& rule : *Drivers().KNK_BaseParameterRows)
        fired += rule.BaseParameterID == ManyRulesParameter ? 1 : 0;
    for (auto _ : state)
        ApplyParameterChange(ManyRulesParameter, QStringLiteral("Option 1"), QStringLiteral("COMBO"));
    state.counters["rules"] = fired;
    Finish();
}
BENCHMARK(BM_ApplyParameterChange_ManyRules)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ComputeStatistics("min", Fastest);

static void BM_ApplyParameterChange_NoRules(benchmark::State& state) {
    if (!Prepare(state)) return;
    for (auto _ : state)
        ApplyParameterChange(NoRulesParameter, QStringLiteral("Option 2"), QStringLiteral("COMBO"));
    Finish();
}
BENCHMARK(BM_ApplyParameterChange_NoRules)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ComputeStatistics("min", Fastest);

static void BM_ReCalculationValues(benchmark::State& state) {
    if (!Prepare(state)) return;
    for (auto _ : state) ReCalculationValues();
    Finish();
}
BENCHMARK(BM_ReCalculationValues)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ComputeStatistics("min", Fastest);
