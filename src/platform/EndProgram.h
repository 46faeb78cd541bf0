#pragma once
// Ending the program at once, as a window does that ends the run from its own handler: no
// other window's unload handling runs, nothing is asked.

#include <functional>

// Ends the process (exit code 0) after flushing the standard streams. With a handler
// installed (tests), runs the handler instead and returns.
void EndProgram();

// Ends the process with that exit code (a start that fails ends with a code other than 0). With a
// handler installed, records the code (EndProgramCode) and runs the handler instead.
void EndProgram(int exitCode);

// The exit code of the last EndProgram while a handler was installed (0 for the plain form).
int EndProgramCode();

// Installs what EndProgram does instead of ending the process; an empty handler restores the
// real ending. Returns the handler that was installed before.
std::function<void()> SetEndProgramHandler(std::function<void()> handler);
