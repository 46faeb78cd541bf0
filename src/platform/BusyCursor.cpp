/*
 * Keeps the busy-pointer flag in one static and calls the installed hook only when the flag
 * actually changes.
 */
#include "platform/BusyCursor.h"

#include <utility>

namespace {
bool g_busy = false;
BusyPointerHook g_hook;
} // namespace

void SetBusyPointer(bool busy) {
    if (busy == g_busy) return;
    g_busy = busy;
    if (g_hook) g_hook(busy);
}

bool IsBusyPointer() {
    return g_busy;
}

BusyPointerHook SetBusyPointerHook(BusyPointerHook hook) {
    std::swap(hook, g_hook);
    return hook;
}
