#pragma once
// Help: topics of a compiled help file open in a help viewer of its own, a second run of this
// program started with
//     <program> --help-viewer <help file> <topic> <caption> <no-file text> <no-topic text>
// (the three texts in the user's language, for the viewer's caption and its "not found" pages).
// The viewer belongs to no window of the program and the program never waits for it, so it
// answers the user while a dialog of the program is open and stays open after the dialog (and
// the program) closes. One viewer serves every topic: while it runs it takes the next topic on a
// local socket of the user's own and shows it in the same window; a viewer started while another
// runs hands its topic to that one and ends.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Opens the topic ("Startup.html", "VantorParameters.htm#P12") of the help file (every caller
// passes HelpFilePath) in the help viewer, and returns at once. A missing file or topic shows a
// page that says so; nothing else is reported.
void ShowHtmlHelp(const QString& helpFile, const QString& topic);

// The viewer's arguments for a topic: "--help-viewer", the file, the topic and the three texts.
QStringList HelpViewerArguments(const QString& helpFile, const QString& topic);

// What starts a program detached (no shell; the program is not waited for). True when it
// started. Tests replace it; an empty starter restores QProcess::startDetached. Returns the
// starter that was installed before.
using DetachedStarter = std::function<bool(const QString& program, const QStringList& arguments)>;
DetachedStarter SetDetachedStarter(DetachedStarter starter);

// The program that runs the viewer (this program's own file unless set; an empty path restores
// that).
void SetHelpViewerProgram(const QString& program);
QString HelpViewerProgram();

// Hands the viewer's arguments to the viewer that runs from `program`, if one runs and answers
// within `waitMs`. The page it then shows ("/Startup.html", empty for a "not found" page), or
// nothing when no viewer took them.
std::optional<QString> HandToRunningViewer(const QString& program, const QStringList& arguments,
                                           int waitMs = 1000);

// True when the program's arguments (as QCoreApplication::arguments(), the program first) ask
// for the viewer.
bool IsHelpViewerCall(const QStringList& programArguments);

// The viewer's run: hands the topic to a viewer that already runs and returns 0, or shows the
// topic, takes further topics on the socket and returns the event loop's exit code when the
// window closes. Wrong arguments return 2.
int RunHelpViewer(const QStringList& programArguments);

// Shows the viewer's arguments (as HelpViewerArguments makes them) in this program's help
// window. False, showing nothing, when they are not the viewer's.
bool ShowHelpViewerArguments(const QStringList& arguments);
