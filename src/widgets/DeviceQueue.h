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
#include <QString>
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

// Keeps work until the device is free through the keeper installed (the main window's: while it
// waits, its status bar says so, and a command kept under a name is not kept again under the same
// name, which holds its target where it has one); while none is installed, through
// RunWhenDeviceFree under the application. True when it ran at once.
using CommandKeeper = std::function<void(const QString& name, std::function<void()> work)>;
void SetCommandKeeper(CommandKeeper keeper);
void KeepUntilDeviceFree(const QString& name, std::function<void()> work);

// No modal window opens inside a wait on the device (comms/DeviceTransfer.h, InsideDeviceWait). A
// command that opens one is kept until the device is free; whatever would open one there all the
// same meets the gate that InstallDeviceWaitGate installs for every box and dialog (platform/
// MsgBox.h, OpeningGate) and that the application object holds for every other modal window
// (WatchModalOpening, shown every event):
// - an information box (OK alone) is kept: it shows once the device is free, in its turn among the
//   kept commands, and its caller goes on at once;
// - any other box or dialog does not open and answers as cancelled, and a modal window that shows
//   there is closed before it reaches the screen (as with Esc); panel 1 of the status bar says that
//   the window did not open for the transfer under way ("BUSY6"), and the installed watch is told:
//   the program's writes it to the developer log, the window tests' fails the test.
//
// One question may open inside a wait: whether to cancel the transfer under way, asked by that
// transfer's own window while a TransferOwnQuestion lives (its answer stops the transfer at its
// next check, which is what the wait is for). Only that message box, the one with the prompt
// given, opens: every other box, dialog or window meets the gate as it would without it, also
// while the question is open.
class TransferOwnQuestion {
public:
    explicit TransferOwnQuestion(const QString& prompt);
    ~TransferOwnQuestion();
    TransferOwnQuestion(const TransferOwnQuestion&) = delete;
    TransferOwnQuestion& operator=(const TransferOwnQuestion&) = delete;
};
using ModalInWaitWatch = std::function<void(const QString& what)>;
// Installs the watch (an empty one puts back the program's) and returns the one it replaces.
ModalInWaitWatch SetModalInWaitWatch(ModalInWaitWatch watch);
void InstallDeviceWaitGate();
void WatchModalOpening(QObject* receiver, const QEvent* event);
