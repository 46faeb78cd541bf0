#include "comms/Delay.h"

#include "core/modErrorHandling.h"
#include "platform/SerialSystem.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <utility>

namespace {

DelayHold g_hold;
DelayWatch g_watch;

// How often a held wait asks again whether what it waits for has happened.
constexpr int kHoldRoundMs = 2;

// After the wait's own time: runs events until the installed hold is settled or its deadline
// has passed.
void Hold() {
    if (!g_hold.Settled) return;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    const QDeadlineTimer deadline =
        g_hold.Deadline ? g_hold.Deadline() : QDeadlineTimer(QDeadlineTimer::Forever);
    bool held = false;
    while (!g_hold.Settled() && !deadline.hasExpired()) {
        held = true;
        timer.start(kHoldRoundMs);
        loop.exec();
    }
    // What the last round's events posted runs before the caller reads what came.
    if (held) QCoreApplication::processEvents();
}

} // namespace

DelayHold SetDelayHold(DelayHold hold) {
    return std::exchange(g_hold, std::move(hold));
}

DelayWatch SetDelayWatch(DelayWatch watch) {
    return std::exchange(g_watch, std::move(watch));
}

void Delay(float milliseconds) {
    if (!(milliseconds > 0)) return; // also refuses NaN
    SerialSystem& system = CurrentSerialSystem();
    const LineTimer clock;
    ErrorTrap(QStringLiteral("ErrGlobalsDelayHandler:"), [&] {
        const double amount = std::min(double(milliseconds), 86400000.0);
        auto left = [&] { return amount - double(clock.Elapsed()); };
        if (!QCoreApplication::instance()) {
            while (left() > 0) system.Sleep(std::chrono::milliseconds(int(std::ceil(left()))));
            return;
        }
        // A handler that runs inside may itself wait; this wait then resumes when that inner
        // wait is over and ends at once if its own time has passed meanwhile. Events pending at
        // the start run even when the thread was held up past the whole amount.
        for (bool first = true;; first = false) {
            const double remaining = left();
            if (remaining <= 0) {
                if (first) QCoreApplication::processEvents();
                Hold();
                return;
            }
            system.Sleep(std::chrono::milliseconds(int(std::ceil(remaining))));
        }
    });
    if (g_watch) g_watch(milliseconds, clock.Elapsed());
}
