#pragma once
// The window benchmarks' application object: a QApplication made once per run (on the offscreen
// platform unless QT_QPA_PLATFORM says otherwise), kept for the whole run and never destroyed;
// and a diagnostics log as the engines write it.

#include "comms/modFile.h"

#include <QApplication>
#include <QTextDocument>

inline void EnsureWidgetApplication() {
    if (QCoreApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "parvane_window_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

// The line a long read or send writes after `i` lines: a parameter, its sent and received frames,
// and its value, in their colours.
inline void AddEngineLogLine(QTextDocument* log, int i) {
    switch (i % 4) {
    case 0:
        AddTextToBox(log, QStringLiteral("Reading Parameter %1: Setpoint High Limit").arg(i / 4),
                     LogColour::Purple);
        break;
    case 1:
        AddTextToBox(log,
                     QStringLiteral("Sent: 01 03 00 %1 00 01 84 0A").arg(i % 256, 2, 16, QLatin1Char('0')),
                     LogColour::Black);
        break;
    case 2:
        AddTextToBox(log,
                     QStringLiteral("Received: 01 03 02 00 %1 B8 44").arg(i % 256, 2, 16, QLatin1Char('0')),
                     LogColour::Blue);
        break;
    default:
        AddTextToBox(log, QStringLiteral("%1 Value: %2").arg(LogTime()).arg(i), LogColour::Blue);
        break;
    }
}

// Empties the log and writes `lines` lines into it.
inline void FillLog(QTextDocument* log, int lines) {
    log->clear();
    for (int i = 0; i < lines; ++i) AddEngineLogLine(log, i);
}
