#pragma once
// A transfer: one operation that talks to the device from its first frame to its last (a recipe
// read or send with its option check, protocol switch and return; one try of the automatic
// detection; a single send; one update of the watch grid; one wizard or test-tool operation).
//
// A transfer holds the device for its whole run. The waits inside it run window events, so a
// timer tick or a click may come in the middle of it: whatever would start another transfer asks
// TransferRunning() first and passes over (a timer) or refuses with a status (a command), so
// that no frame of another operation ever goes out between a transfer's frames.
//
// A transfer talks to one device: each COMn it uses is looked up once, at its first use in the
// transfer, and every frame of the transfer goes to that device (the port layer's opens and the
// serial control's alike); a link changed or an adapter plugged in meanwhile is followed by the
// next transfer. A device that goes away in the middle fails the rest of the transfer.
//
// Scopes nest: a DeviceTransfer made while one runs joins it (a wizard holds the device for its
// whole run, and the engine it calls opens its own scope inside). The outermost scope begins the
// transfer and its end ends it. Only code that the running transfer itself called may make a
// nested scope; an event handler checks TransferRunning() before it does anything.

class DeviceTransfer {
public:
    DeviceTransfer();
    ~DeviceTransfer();
    DeviceTransfer(const DeviceTransfer&) = delete;
    DeviceTransfer& operator=(const DeviceTransfer&) = delete;

private:
    bool m_outermost = false; // began the transfer, rather than joined a running one
};

// Holds the device for an operation whose engine takes it in transfers of its own, one after
// another (the automatic detection holds it for each try and gives it up between them, where
// another port may be tried): nothing else starts from the first to the last. Each of those
// transfers still looks COMn up afresh.
class DeviceHold {
public:
    DeviceHold();
    ~DeviceHold();
    DeviceHold(const DeviceHold&) = delete;
    DeviceHold& operator=(const DeviceHold&) = delete;
};

// True while a transfer runs or an operation holds the device.
bool TransferRunning();

// True while window events run one event loop deeper than where the device was taken: inside a
// wait of the transfer that holds it (the read of a reply, a pause, a detection's try), or inside a
// window opened from one. Whatever runs now runs in the middle of that transfer. A question that the
// transfer itself asks between its exchanges opens at the transfer's own level, outside its waits.
bool InsideDeviceWait();

// Held by a recipe read or send for its whole run. Their waits run window events: a read or send
// that a handler starts meanwhile (or inside the wait of any Modbus exchange) is refused at its
// start, before it touches anything the running one works on (its counter, the log, the line).
class RecipeTransferScope {
public:
    RecipeTransferScope();
    ~RecipeTransferScope();
    RecipeTransferScope(const RecipeTransferScope&) = delete;
    RecipeTransferScope& operator=(const RecipeTransferScope&) = delete;
    // Another recipe read or send, or an exchange, was under way: this one must do nothing.
    bool Refused() const { return m_refused; }

private:
    bool m_refused;
};
