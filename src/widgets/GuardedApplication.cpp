/*
 * Wraps each event delivery of the application in a catch-all. notify first lets WatchModalOpening
 * see the event, then hands it to QApplication, and any exception that leaves passes to
 * ReportEscapedFailure. That report writes a log line naming the receiver's class, object name and
 * event type with the current error, then shows the error box. A static flag allows one box at a
 * time.
 */
#include "widgets/GuardedApplication.h"

#include "core/modErrorHandling.h"
#include "platform/AppFolder.h"
#include "platform/MsgBox.h"
#include "state/Globals.h"
#include "widgets/DeviceQueue.h"

#include <QEvent>
#include <QFileInfo>

namespace {

// The box's first line; the English text while no text table is loaded (or the key is lacking).
QString EscapedFailureLead() {
    if (G.LanguageTexts.Contains(QStringLiteral("PVERR1")))
        return G.LanguageTexts.Item(QStringLiteral("PVERR1"));
    return QStringLiteral("An unexpected error stopped the last action. The program goes on; "
                          "please check the last result.");
}

} // namespace

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // Hands the log module DeveloperLogFile as the function that gives the log's path.
    SetDeveloperLogPath(&GuardedApplication::DeveloperLogFile);
}

QString GuardedApplication::DeveloperLogFile() {
    const QString folder = AppFolder::Join(QStringLiteral("Log_Reports"));
    // An empty path while Log_Reports is missing; this function creates no folder.
    if (!QFileInfo(folder).isDir()) return {};
    return folder + QLatin1Char('/') + QLatin1String(DeveloperLogFileName);
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        if (receiver && event) WatchModalOpening(receiver, event);
        return QApplication::notify(receiver, event);
    } catch (...) {
        ReportEscapedFailure(receiver, event ? int(event->type()) : 0);
        return true; // the event counts as handled: the program goes on with the next one
    }
}

void GuardedApplication::ReportEscapedFailure(const QObject* receiver, int eventType) {
    AppError error(0, {}, {});
    // CurrentError is read inside its own try, so a failure while describing the failure still
    // leaves an error to log and show.
    try {
        error = CurrentError();
    } catch (...) {
        error = AppError(0, {}, QStringLiteral("unknown failure"));
    }
    // The class name, a space and the object name; trimmed below, so an unnamed "QPushButton "
    // becomes "QPushButton".
    const QString where = receiver ? QString::fromLatin1(receiver->metaObject()->className()) +
                                         QLatin1Char(' ') + receiver->objectName()
                                   : QStringLiteral("(no receiver)");
    WriteDeveloperLog(FailureLogLine(QStringLiteral("A failure left an event handler of %1 (event %2)")
                                         .arg(where.trimmed())
                                         .arg(eventType),
                                     error));
    // The box must not raise again: a failure inside it is only logged.
    static bool showing = false;
    // A failure while the box is already open, for instance from an event it processes, reaches
    // here again and is only logged, never shown in a second box.
    if (showing) return;
    showing = true;
    try {
        MsgBox(EscapedFailureLead() + QStringLiteral("\r\n") + error.Description, vbCritical | vbOKOnly);
    } catch (...) {
        WriteDeveloperLog(QStringLiteral("The error box could not be shown."));
    }
    showing = false;
}
