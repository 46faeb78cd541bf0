#pragma once
// Commands that talk to the device, started from a window.
//
// A transfer's waits run window events, so a click or a timer tick may come in the middle of
// one. A handler cannot wait there for the transfer to end: the transfer goes on only once that
// handler has returned. So a command that would start another transfer while one runs is kept
// and started from the event loop as soon as the device is free, in the order the commands came;
// timers that read the device pass over their tick meanwhile (DeviceFree), so that a waiting
// command is never put off by them.
//
// A command runs to its end before the next kept one starts: a command that opens a modal
// window has ended when that window has closed. The commands of that window (its Next, its
// operations) come from inside the running command; they go before the ones that were kept
// before it, which wait for it to end.
//
// A kept command belongs to the window it came from (its owner) and goes with it: it is dropped
// when the owner is hidden (closed, unloaded or released) or deleted.

#include <QObject>
#include <functional>

class QEvent;
class QWidget;

// Runs work now when no transfer runs (comms/DeviceTransfer.h, TransferRunning) and no command waits
// that goes before it; otherwise keeps it until the device is free and the commands before it have
// ended. True when it ran at once.
bool RunWhenDeviceFree(QObject* owner, std::function<void()> work);

// Drops every kept command of owner.
void DropKeptCommands(const QObject* owner);

// True while the device is not held and no command waits that goes before whatever starts now:
// what a timer asks before it reads.
bool DeviceFree();

// While it lives, a command runs that was not started through RunWhenDeviceFree (a close that
// waited for the main window's own device work): the commands kept before it wait for its end,
// as they wait for a kept command's.
class DeviceCommandScope {
public:
    DeviceCommandScope();
    ~DeviceCommandScope();
    DeviceCommandScope(const DeviceCommandScope&) = delete;
    DeviceCommandScope& operator=(const DeviceCommandScope&) = delete;
};

// No modal window opens inside a wait on the device (comms/DeviceTransfer.h, InsideDeviceWait): a
// command that opens one is kept here until the device is free, and a transfer's own questions
// open between its exchanges. The application object shows every event to WatchModalOpening,
// which tells the installed watch of each modal window that opens inside a wait all the same; the
// program's watch writes it to the developer log, a test's fails the test.
using ModalInWaitWatch = std::function<void(const QWidget* window)>;
// Installs the watch (an empty one puts back the program's) and returns the one it replaces.
ModalInWaitWatch SetModalInWaitWatch(ModalInWaitWatch watch);
void WatchModalOpening(const QObject* receiver, const QEvent* event);
