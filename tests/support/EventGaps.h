#pragma once
// The longest stretch without events on the calling (window) thread: a 10 ms timer runs from
// Start to Stop, and the largest gap between its ticks (the start and the stop counting as ticks)
// is the longest time the thread's event loop did not run. A window repaints and takes clicks only
// while it runs.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>

class EventGaps {
public:
    static constexpr int kTickMs = 10;

    EventGaps() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(kTickMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
    }

    void Start() {
        m_largestMs = 0;
        m_ticks = 0;
        m_clock.start();
        m_lastMs = 0;
        m_timer.start();
    }
    void Stop() {
        Tick();
        m_timer.stop();
    }
    // The largest gap, in milliseconds.
    double LargestMs() const { return m_largestMs; }
    // Ticks seen (the stop's included).
    int Ticks() const { return m_ticks; }

private:
    void Tick() {
        const double now = double(m_clock.nsecsElapsed()) / 1e6;
        m_largestMs = std::max(m_largestMs, now - m_lastMs);
        m_lastMs = now;
        ++m_ticks;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_lastMs = 0;
    double m_largestMs = 0;
    int m_ticks = 0;
};
