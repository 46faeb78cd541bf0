#pragma once
// What the widget layer installs behind the engines' seams, once at start (main, and the
// window tests' main): the real message and input boxes behind MsgBox and InputBox, the gate
// that keeps every box and dialog out of the waits on the device (widgets/DeviceQueue.h), the wait
// cursor behind SetBusyPointer, the debug box of the error traps (InstallErrorBoxes) and the
// program's fonts (InstallProgramFonts).

void InstallWidgetHooks();

// The fonts the windows are drawn in, the same on every machine: the faces the windows name
// (Tahoma, MS Sans Serif, System, Arial) are drawn in DejaVu Sans, and a control that names no
// face uses MS Sans Serif 8.25 points, whatever the desktop's own font is.
void InstallProgramFonts();
