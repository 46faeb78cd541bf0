/*
 * Creates the process's one QGuiApplication on first need, and reads the peak resident memory from
 * the kernel's status file for this process.
 */
#include "BenchSupport.h"

#include <QFile>
#include <QGuiApplication>

void EnsureApplication() {
    if (QCoreApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps references to argc and argv, so they are static and outlive it.
    static int argc = 1;
    static char name[] = "parvane_bench";
    static char* argv[] = {name, nullptr};
    // Kept for the whole run and never destroyed, so nothing outlives it at exit.
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

int64_t PeakResidentKiB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    // A line reads like "VmHWM:    1234 kB": the prefix is cut, and the first field is the number.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}
