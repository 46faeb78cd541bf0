#pragma once
// The application-wide mouse pointer: busy (wait cursor) or default. Setting busy twice does
// not stack; BusyCursor sets it for a scope and restores what was there on every path.
// This layer only keeps the state: the widget layer installs the hook that changes the pointer
// on the screen (InstallWidgetHooks, widgets/WidgetHooks.h).

#include <functional>

void SetBusyPointer(bool busy);
bool IsBusyPointer();

// Installs what runs when the pointer changes (busy or not); returns the hook installed before.
using BusyPointerHook = std::function<void(bool busy)>;
BusyPointerHook SetBusyPointerHook(BusyPointerHook hook);

class BusyCursor {
public:
    BusyCursor() : m_was(IsBusyPointer()) { SetBusyPointer(true); }
    ~BusyCursor() { SetBusyPointer(m_was); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool m_was;
};
