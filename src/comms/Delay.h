#pragma once
// The program's timed pause.

// Waits the given number of milliseconds while window events, timers and the serial control's
// receive events go on running (handlers that run inside may wait in turn; the outer wait then
// ends as soon as its own time has passed since its own start). Events already pending run at
// least once. The thread sleeps between events. Zero or a negative amount returns at once
// without running any event.
void Delay(float milliseconds);
