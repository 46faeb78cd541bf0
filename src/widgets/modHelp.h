#pragma once
// Help: topics of a compiled help file open in a help viewer of its own, a second run of this
// program started with
//     <program> --help-viewer <help file> <topic> <caption> <no-file text> <no-topic text>
// (the three texts in the user's language, for the viewer's caption and its "not found" pages).
// Each text after "--help-viewer" is given as "=" and its UTF-8, percent-encoded, so no argument of
// the viewer but the first begins with "-": the toolkit, which reads the program's arguments for
// options of its own ("-stylesheet <file>", "-platformpluginpath <folder>"), never takes a text
// for one.
// The viewer belongs to no window of the program and the program never waits for it, so it
// answers the user while a dialog of the program is open and stays open after the dialog (and
// the program) closes. One viewer serves every topic: while it runs it takes the next topic on a
// local socket and shows it in the same window; a viewer started while another runs hands its
// topic to that one and ends. The socket lies in a folder that only the user may enter, and a
// topic goes only to, and is taken only from, a peer that runs as the same user.

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <optional>

class QLocalServer;

// Opens the topic ("Startup.html", "VantorParameters.htm#P12") of the help file (every caller
// passes HelpFilePath) in the help viewer, and returns at once. A missing file or topic shows a
// page that says so; nothing else is reported.
void ShowHtmlHelp(const QString& helpFile, const QString& topic);

// The viewer's arguments for a topic: "--help-viewer", then the file, the topic and the three
// texts (the help window's texts in the interface language unless given), each encoded.
QStringList HelpViewerArguments(const QString& helpFile, const QString& topic);
QStringList HelpViewerArguments(const QString& helpFile, const QString& topic, const QStringList& texts);

// The file, the topic and the texts that viewer arguments (as HelpViewerArguments makes them)
// carry, as they were given; nothing when the arguments are not the viewer's.
std::optional<QStringList> HelpViewerTexts(const QStringList& arguments);

// What starts a program detached (no shell; the program is not waited for). True when it
// started. Tests replace it; an empty starter restores QProcess::startDetached. Returns the
// starter that was installed before.
using DetachedStarter = std::function<bool(const QString& program, const QStringList& arguments)>;
DetachedStarter SetDetachedStarter(DetachedStarter starter);

// The program that runs the viewer (this program's own file unless set; an empty path restores
// that).
void SetHelpViewerProgram(const QString& program);
QString HelpViewerProgram();

// The folder of the viewer's socket: the user's runtime folder (XDG_RUNTIME_DIR) when it is a
// folder of the user's that no one else may enter, else "parvane-<user id>" in the temporary
// folder, made so when missing. Empty when that one is not the user's or others may enter it:
// then no topic is handed over and no viewer takes any.
QString HelpViewerSocketFolder();
// The viewer's socket in that folder: one per program file, so a test build and the installed
// program never answer each other. Empty with the folder.
QString HelpViewerSocketPath(const QString& program);

// Whether the peer at the other end of a connected local socket (its descriptor) may get or give
// topics. The default takes only a peer of the same user (its credentials as the system gives
// them). Tests replace it; an empty check restores the default. Returns the check installed before.
using HelpPeerCheck = std::function<bool(qintptr socketDescriptor)>;
HelpPeerCheck SetHelpPeerCheck(HelpPeerCheck check);

// Hands the viewer's arguments to the viewer that runs from `program`, if one of this user runs
// and answers within `waitMs`. The page it then shows ("/Startup.html", empty for a "not found"
// page), or nothing when no viewer took them (nothing is sent to a peer the check refuses).
std::optional<QString> HandToRunningViewer(const QString& program, const QStringList& arguments,
                                           int waitMs = 1000);

// Takes topics that reach the listening server and shows them; each asker that the peer check
// lets in gets the page shown, any other is dropped unread.
void ServeHelpTopics(QLocalServer& server);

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
