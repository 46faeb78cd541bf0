#pragma once
// A step of a test timed by what has happened rather than by the clock: `action` runs once, in
// the first timer event after `ready` holds. The program's thread handles events only inside its
// waits, so the step falls into the wait that follows the event it waits for, however slow a
// busy machine makes the run. The poll ends with `context` (a window the step acts on); it looks
// every `intervalMs`.
#include <QObject>
#include <QTimer>
#include <functional>

inline void OnceReady(QObject* context, std::function<bool()> ready, std::function<void()> action,
                      int intervalMs = 5) {
    auto* poll = new QTimer(context);
    poll->setInterval(intervalMs);
    QObject::connect(poll, &QTimer::timeout, context,
                     [poll, ready = std::move(ready), action = std::move(action)] {
                         if (!ready()) return;
                         poll->stop();
                         poll->deleteLater();
                         action();
                     });
    poll->start();
}
