#include "comms/Delay.h"

#include "core/modErrorHandling.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <thread>

void Delay(float milliseconds) {
    if (!(milliseconds > 0)) return; // also refuses NaN
    ErrorTrap(QStringLiteral("ErrGlobalsDelayHandler:"), [&] {
        QElapsedTimer clock;
        clock.start();
        const double amount = std::min(double(milliseconds), 86400000.0);
        auto left = [&] { return amount - double(clock.elapsed()); };
        if (!QCoreApplication::instance()) {
            while (left() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(int(std::ceil(left()))));
            return;
        }
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        // A handler that runs inside may itself wait; this loop then resumes when that inner
        // wait is over and ends at once if its own time has passed meanwhile. Events pending at
        // the start run even when the thread was held up past the whole amount.
        for (bool first = true;; first = false) {
            const double remaining = left();
            if (remaining <= 0) {
                if (first) QCoreApplication::processEvents();
                return;
            }
            timer.start(int(std::ceil(remaining)));
            loop.exec();
        }
    });
}
