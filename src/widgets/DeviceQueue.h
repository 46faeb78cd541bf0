#pragma once
// Commands that talk to the device, started from a window.
//
// A transfer's waits run window events, so a click or a timer tick may come in the middle of
// one. A handler cannot wait there for the transfer to end: the transfer goes on only once that
// handler has returned. So a command that would start another transfer while one runs is kept
// and started from the event loop as soon as the device is free, in the order the commands came;
// timers that read the device pass over their tick meanwhile (DeviceFree), so that a waiting
// command is never put off by them.

#include <QObject>
#include <functional>

// Runs work now when no transfer runs (comms/DeviceTransfer.h, TransferRunning) and no command waits;
// otherwise keeps it until the device is free. A kept command whose owner is gone by then is dropped. True
// when it ran at once.
bool RunWhenDeviceFree(QObject* owner, std::function<void()> work);

// True while the device is not held and no command waits: what a timer asks before it reads.
bool DeviceFree();
