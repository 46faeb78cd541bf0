#include "platform/BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace {
bool g_busy = false;
}

void SetBusyPointer(bool busy) {
    if (busy == g_busy) return;
    g_busy = busy;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    if (busy)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QGuiApplication::restoreOverrideCursor();
}

bool IsBusyPointer() {
    return g_busy;
}
