/*
 * Ends the process, or, with a handler installed, records the exit code for EndProgramCode and
 * runs the handler instead.
 */
#include "platform/EndProgram.h"

#include <cstdio>
#include <cstdlib>

namespace {
std::function<void()> g_handler;
int g_lastCode = 0;
} // namespace

void EndProgram() {
    EndProgram(0);
}

void EndProgram(int exitCode) {
    if (g_handler) {
        g_lastCode = exitCode;
        g_handler();
        return;
    }
    // _Exit runs no atexit handlers or destructors, so the streams are flushed first.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

int EndProgramCode() {
    return g_lastCode;
}

std::function<void()> SetEndProgramHandler(std::function<void()> handler) {
    std::function<void()> previous = std::move(g_handler);
    g_handler = std::move(handler);
    return previous;
}
