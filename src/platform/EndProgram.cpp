#include "platform/EndProgram.h"

#include <cstdio>
#include <cstdlib>

namespace {
std::function<void()> g_handler;
}

void EndProgram() {
    if (g_handler) {
        g_handler();
        return;
    }
    std::fflush(nullptr);
    std::_Exit(0);
}

std::function<void()> SetEndProgramHandler(std::function<void()> handler) {
    std::function<void()> previous = std::move(g_handler);
    g_handler = std::move(handler);
    return previous;
}
