#pragma once
// The program's start: main() calls Run(), and so do the tests. It loads the splash window, whose
// load runs the start-up and ends in the device-selection dialog.

#include <QSize>
#include <QString>
#include <functional>
#include <optional>

namespace StartUp {

// Runs the start-up. Returns nothing when the program goes on (the selection dialog is open) and
// the exit code when the start-up ended the program (seen only while an EndProgram handler is
// installed: the real ending does not return).
std::optional<int> Run();

// Thrown to unwind the start-up once it has ended the program while ending is intercepted.
struct ProgramEnded {
    int ExitCode = 0;
};
// Ends the program with that code; throws ProgramEnded when ending is intercepted.
[[noreturn]] void End(int exitCode);

// The start-up's failure sentence (UTF-8, "%1" for the reason) for a failure before the settings
// database gave the texts: in `language` when it is one of the five interface languages, else in
// the desktop's language when that is one of them, else in English.
const char* FailureSentence(const QString& language);

// The size of the primary screen in logical pixels; tests set their own source.
QSize ScreenSize();
void SetScreenSizeSource(std::function<QSize()> source);

// Switches the display; returns 0 when done, 1 when a restart is needed, anything else on
// failure. Changing the screen size is not offered here: the default reports failure.
int SwitchDisplay(int width, int height);
// Whether a display switch is installed (the start asks about switching only then).
bool DisplaySwitchOffered();
void SetDisplaySwitcher(std::function<int(int, int)> switcher);

// The earlier-instance test: takes the instance lock for the whole run; false when another
// running program holds it.
bool TakeInstanceLock();
void ReleaseInstanceLock();
// The lock file (in the runtime folder); tests use a folder of their own. An instance started with
// another runtime folder (another login, su, a remote shell) does not see it: what an instance
// works in inside the application folder is locked apart (ZipPackage::FolderLock).
QString InstanceLockPath();
void SetInstanceLockPath(const QString& path);

} // namespace StartUp
