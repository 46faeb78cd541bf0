/*
 * Times Numbers' two parsers on fixed text, a plain decimal and one with a leading space and
 * trailing letters; DoNotOptimize keeps each result.
 */
#include "core/modNumbers.h"

#include <benchmark/benchmark.h>

static void BM_LocaleNumber(benchmark::State& state) {
    const QString text = QStringLiteral("1234.5");
    for (auto _ : state) benchmark::DoNotOptimize(Numbers::LocaleNumber(text));
}
BENCHMARK(BM_LocaleNumber);

static void BM_LeadingNumber(benchmark::State& state) {
    const QString text = QStringLiteral(" 12.5abc");
    for (auto _ : state) benchmark::DoNotOptimize(Numbers::LeadingNumber(text));
}
BENCHMARK(BM_LeadingNumber);

BENCHMARK_MAIN();
