#pragma once
// The program's application object: the last guard of the event loop. A failure that leaves an
// event handler (a handler without a trap of its own, or a trap that failed itself) is caught
// here before Qt would unwind the loop that runs it: it is written to the developer log
// (core/modErrorHandling.h) and shown in the program's error box ("PVERR1", a line break, what
// failed), and the program goes on with the next event. The program's main and the window tests'
// main make their application of this class; making it also sets the developer log's file, the
// file DeveloperLogFileName in the application folder's Log_Reports folder (written only while
// that folder exists).

#include <QApplication>

class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // What the guard does with a failure that escaped while receiver handled an event of type
    // eventType: the log line and the error box. (The exception being handled is the failure.)
    static void ReportEscapedFailure(const QObject* receiver, int eventType);

    static constexpr const char* DeveloperLogFileName = "Parvane-Errors.log";
    // The developer log's file under the application folder; empty while it has no Log_Reports
    // folder.
    static QString DeveloperLogFile();
};
