#pragma once
// For tests that act in the middle of an operation: the program's thread handles events only
// inside its waits, so an action that must come after the device has received some frames runs
// from a timer that looks at the device's frames there.
//
//   WhenFramesSeen(device, 2, [&] { QTest::keyClick(wizard, Qt::Key_Escape); });

#include "support/TestDevice.h"

#include <QObject>
#include <QTimer>
#include <cstddef>
#include <functional>
#include <utility>

// Runs action once, in the first wait after the device has received that many frames. The timer
// goes with its first run.
inline void WhenFramesSeen(const TestDevice& device, size_t frames, std::function<void()> action,
                           int pollMs = 5) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [&device, poll, frames, action = std::move(action)] {
        if (device.Frames().size() < frames) return;
        poll->stop();
        poll->deleteLater();
        action();
    });
    poll->start(pollMs);
}
