#include "comms/Delay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <ctime>
#include <gtest/gtest.h>

namespace {
// CPU time this thread has used, in milliseconds.
double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}
} // namespace

TEST(Delay, RunsTimersWhileWaitingWithoutSpinning) {
    bool fired = false;
    QTimer::singleShot(20, [&] { fired = true; });
    QElapsedTimer wall;
    wall.start();
    const double cpuBefore = ThreadCpuMs();
    Delay(200);
    const double cpu = ThreadCpuMs() - cpuBefore;
    EXPECT_TRUE(fired);
    EXPECT_GE(wall.elapsed(), 200);
    EXPECT_LT(cpu, 100.0) << "the wait kept a core busy";
}

TEST(Delay, ZeroOrNegativeReturnsWithoutRunningEvents) {
    bool fired = false;
    QMetaObject::invokeMethod(
        qApp, [&] { fired = true; }, Qt::QueuedConnection);
    Delay(0);
    Delay(-5);
    EXPECT_FALSE(fired);
    // A fraction of a millisecond waits for the next whole one and runs what is pending.
    QElapsedTimer wall;
    wall.start();
    Delay(0.5f);
    EXPECT_TRUE(fired);
    EXPECT_GE(wall.elapsed(), 1);
}

TEST(Delay, NestedWaitRunsToItsEndBeforeTheOuterOneReturns) {
    QElapsedTimer wall;
    wall.start();
    qint64 innerEnded = -1;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            Delay(100);
            innerEnded = wall.elapsed();
        },
        Qt::QueuedConnection);
    Delay(10);
    const qint64 outerEnded = wall.elapsed();
    ASSERT_GE(innerEnded, 100);
    EXPECT_GE(outerEnded, innerEnded); // the outer wait never returns inside the inner one
}
