#pragma once
// The window benchmarks' application object: a QApplication made once per run (on the offscreen
// platform unless QT_QPA_PLATFORM says otherwise), kept for the whole run and never destroyed.

#include <QApplication>

inline void EnsureWidgetApplication() {
    if (QCoreApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "parvane_window_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}
