#pragma once
// Commands that talk to the device, started from a window.
//
// A transfer's waits run window events, so a click or a timer tick may come in the middle of
// one. A handler cannot wait there for the transfer to end: the transfer goes on only once that
// handler has returned. So a command that would start another transfer while one runs is kept
// and started from the event loop as soon as the device is free, in the order the commands came;
// timers that read the device pass over their tick meanwhile (DeviceWorkWaiting), so that a
// waiting command is never put off by them.

#include <QObject>
#include <functional>

// Holds the device for a window's operation whose engine takes the device in pieces (the
// automatic detection holds it for each try, and gives it up between them, where another port may
// be tried): nothing else starts from the first piece to the last.
class DeviceHold {
public:
    DeviceHold();
    ~DeviceHold();
    DeviceHold(const DeviceHold&) = delete;
    DeviceHold& operator=(const DeviceHold&) = delete;
};

// True while a transfer runs or a window's operation holds the device.
bool DeviceHeld();

// Runs work now when no transfer runs and no command waits; otherwise keeps it until the device
// is free. A kept command whose owner is gone by then is dropped. True when it ran at once.
bool RunWhenDeviceFree(QObject* owner, std::function<void()> work);

// True while a command waits for the device.
bool DeviceWorkWaiting();

// True while the device is not held and no command waits: what a timer asks before it reads.
bool DeviceFree();

// Runs work as one transfer (see comms/DeviceTransfer.h), now or once the device is free.
bool RunDeviceOperation(QObject* owner, std::function<void()> work);
