#pragma once
// The application-wide mouse pointer: busy (wait cursor) or default. Setting busy twice does
// not stack; BusyCursor sets it for a scope and restores what was there on every path.

void SetBusyPointer(bool busy);
bool IsBusyPointer();

class BusyCursor {
public:
    BusyCursor() : m_was(IsBusyPointer()) { SetBusyPointer(true); }
    ~BusyCursor() { SetBusyPointer(m_was); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool m_was;
};
