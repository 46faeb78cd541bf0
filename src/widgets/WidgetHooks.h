#pragma once
// What the widget layer installs behind the engines' seams, once at start (main, and the
// window tests' main): the real message and input boxes behind MsgBox and InputBox, the wait
// cursor behind SetBusyPointer, and the debug box of the error traps (InstallErrorBoxes).

void InstallWidgetHooks();
