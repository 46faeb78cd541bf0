/*
 * Times mbpoll, started as a separate process once per register, and turns an engine's totals and
 * mbpoll's into per-read counters for a benchmark. MbpollEachRegister returns mbpoll's total time
 * and adds its failures to a caller's count. ReportBesideMbpoll then divides the time totals by
 * the iteration count.
 */
#include "Mbpoll.h"

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <string>

namespace {
const QString kMbpoll = QStringLiteral("/usr/bin/mbpoll");
}

// Only checks that a file exists at the fixed path, not that it can run.
bool MbpollInstalled() {
    return QFile::exists(kMbpoll);
}

double Milliseconds(const QElapsedTimer& clock) {
    return double(clock.nsecsElapsed()) / 1e6;
}

// failed is only added to and never reset, so it totals failures across calls; values, when given,
// needs at least count entries.
double MbpollEachRegister(const QString& port, int32_t baud, int firstRegister, int count, int& failed,
                          const std::vector<int>* values) {
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < count; ++i) {
        QStringList args{QStringLiteral("-m"),
                         QStringLiteral("rtu"),
                         QStringLiteral("-a"),
                         QStringLiteral("1"),
                         QStringLiteral("-b"),
                         QString::number(baud),
                         QStringLiteral("-P"),
                         QStringLiteral("none"),
                         QStringLiteral("-d"),
                         QStringLiteral("8"),
                         QStringLiteral("-s"),
                         QStringLiteral("1"),
                         QStringLiteral("-t"),
                         QStringLiteral("4"),
                         QStringLiteral("-0"),
                         QStringLiteral("-r"),
                         QString::number(firstRegister + i),
                         QStringLiteral("-1"),
                         QStringLiteral("-o"),
                         QStringLiteral("1")};
        // A read polls once (-c 1); a write instead puts the value after the port.
        if (!values) args << QStringLiteral("-c") << QStringLiteral("1");
        args << port;
        if (values) args << QString::number((*values)[size_t(i)]);
        QProcess p;
        p.start(kMbpoll, args);
        // A run fails if it has not ended within 10 s, crashed or exited non-zero.
        if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            ++failed;
    }
    return Milliseconds(clock);
}

void ReportBesideMbpoll(benchmark::State& state, const char* what, double engineMs, double mbpollMs,
                        double documentedWaitsMs, int engineFailed, int mbpollFailed) {
    const double n = double(state.iterations());
    // documentedWaitsMs is already per read, so only mbpoll's total is divided: 9000 ms over 3
    // iterations with 2000 ms of waits gives 1.3 × 3000 + 2000 = 5900 ms.
    const double goal = 1.3 * mbpollMs / n + documentedWaitsMs;
    const std::string name(what);
    state.counters[name + "_ms"] = engineMs / n;
    state.counters["mbpoll_ms"] = mbpollMs / n;
    state.counters["ratio"] = engineMs / mbpollMs;
    state.counters["goal_ms"] = goal;
    state.counters["within_goal"] = engineMs / n <= goal ? 1 : 0;
    state.counters[name + "_failed"] = engineFailed;
    state.counters["mbpoll_failed"] = mbpollFailed;
}
