// Installing a generated driver package of many files with the zip layer, beside the unzip
// program (`unzip -q -o`) extracting the same package in the same run. Each install starts on a
// settled disk: the folders it writes into were written and flushed (sync) before, as a user's
// installed driver is. The iteration time is the zip layer's install (which writes the new
// driver to the disk before it takes the old one's place); the counters give both times per
// install, their ratio and, over an installed driver, the goal: at most 1.5 times unzip's time
// (within_goal 1 when met). Into a fresh folder the ratio is measured for the record.
#include "BenchSupport.h"
#include "platform/ZipPackage.h"
#include "support/ZipMaker.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <unistd.h>

namespace {

constexpr int kFiles = 2000;
constexpr int kFileBytes = 8 * 1024;
constexpr double kGoal = 1.5;

const QString UnzipProgram = QStringLiteral("/usr/bin/unzip");

// A package of kFiles files in 20 folders: recipe-like text with some noise, so it compresses
// about as a driver does.
QString MakePackage(const QString& folder) {
    std::vector<ZipItem> items;
    QRandomGenerator random(18);
    for (int i = 0; i < kFiles; ++i) {
        QByteArray data;
        data.reserve(kFileBytes);
        while (data.size() < kFileBytes)
            data += "<Parameter id=\"P" + QByteArray::number(random.bounded(100000)) + "\" value=\"" +
                    QByteArray::number(random.bounded(65536)) + "\"/>\n";
        data.truncate(kFileBytes);
        items.push_back({QStringLiteral("folder%1/file%2.xml").arg(i % 20).arg(i), data, ZipItem::File});
    }
    const QString path = folder + QStringLiteral("/package.zip");
    MakeZip(path, items);
    return path;
}

double Milliseconds(const QElapsedTimer& clock) {
    return double(clock.nsecsElapsed()) / 1e6;
}

double Unzip(const QString& zip, const QString& target, bool* failed) {
    QElapsedTimer clock;
    clock.start();
    QProcess unzip;
    unzip.start(UnzipProgram,
                {QStringLiteral("-q"), QStringLiteral("-o"), zip, QStringLiteral("-d"), target});
    const bool ok =
        unzip.waitForFinished(120000) && unzip.exitStatus() == QProcess::NormalExit && unzip.exitCode() == 0;
    if (!ok) *failed = true;
    return Milliseconds(clock);
}

void Report(benchmark::State& state, double ownMs, double unzipMs, int failures, bool goal) {
    const double runs = double(state.iterations());
    const double own = ownMs / runs, other = unzipMs / runs;
    state.counters["install_ms"] = own;
    state.counters["unzip_ms"] = other;
    state.counters["ratio"] = other > 0 ? own / other : 0;
    if (goal) state.counters["within_goal"] = other > 0 && own <= kGoal * other ? 1 : 0;
    state.counters["failed"] = failures;
}

// state.range(0): 0 into a fresh folder, 1 over the driver folder the previous install filled.
void BM_InstallPackageBesideUnzip(benchmark::State& state) {
    if (!QFileInfo(UnzipProgram).isExecutable()) {
        state.SkipWithError("unzip is not installed (/usr/bin/unzip)");
        return;
    }
    EnsureApplication();
    const bool over = state.range(0) == 1;
    QTemporaryDir dir;
    const QString zip = MakePackage(dir.path());
    const QString ownTarget = dir.path() + QStringLiteral("/own/__AB100_V10_Database");
    const QString unzipTarget = dir.path() + QStringLiteral("/unzip/__AB100_V10_Database");
    QDir().mkpath(QFileInfo(ownTarget).absolutePath());
    QDir().mkpath(unzipTarget);
    bool unzipFailed = false;
    if (over) {
        ZipPackage::Install(zip, ownTarget);
        Unzip(zip, unzipTarget, &unzipFailed);
    }
    double ownMs = 0, unzipMs = 0;
    int failures = 0;
    for (auto _ : state) {
        if (!over) {
            QDir(ownTarget).removeRecursively();
            QDir(unzipTarget).removeRecursively();
            QDir().mkpath(unzipTarget);
        }
        sync();
        QElapsedTimer clock;
        clock.start();
        try {
            ZipPackage::Install(zip, ownTarget);
        } catch (...) {
            ++failures;
        }
        const double ms = Milliseconds(clock);
        state.SetIterationTime(ms / 1000);
        ownMs += ms;
        sync();
        unzipMs += Unzip(zip, unzipTarget, &unzipFailed);
    }
    if (unzipFailed) ++failures;
    Report(state, ownMs, unzipMs, failures, over);
}

} // namespace

BENCHMARK(BM_InstallPackageBesideUnzip)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
