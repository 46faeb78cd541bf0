#pragma once
// The program's timed pause.

#include <QDeadlineTimer>
#include <cstdint>
#include <functional>

// Waits the given number of milliseconds while window events, timers and the serial control's
// receive events go on running (handlers that run inside may wait in turn; the outer wait then
// ends as soon as its own time has passed since its own start). Events already pending run at
// least once. The thread sleeps between events. Zero or a negative amount returns at once
// without running any event.
void Delay(float milliseconds);

// Something a wait also waits for once its time has passed: Settled is asked between rounds of
// events until it holds or Deadline's time has passed. Tests install one, so that a wait after
// which the program reads a reply lasts until the simulated device has answered, however late
// its thread runs on a busy machine; the program installs none, and then a wait ends when its
// time is up.
struct DelayHold {
    std::function<bool()> Settled;
    std::function<QDeadlineTimer()> Deadline;
};
// Installs the hold (an empty one removes it) and returns the one it replaces.
DelayHold SetDelayHold(DelayHold hold);

// Told at the end of every wait the amount asked and how long the wait lasted in all, in
// milliseconds. Tests time the program's own waits with it; the program installs none.
using DelayWatch = std::function<void(float milliseconds, int64_t lastedMs)>;
// Installs the watch (an empty one removes it) and returns the one it replaces.
DelayWatch SetDelayWatch(DelayWatch watch);
