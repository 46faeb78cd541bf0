#include "widgets/WidgetHooks.h"

#include "platform/BusyCursor.h"
#include "state/Globals.h"
#include "widgets/MessageBoxes.h"

#include <QCursor>
#include <QGuiApplication>

void InstallWidgetHooks() {
    InstallMessageBoxes();
    InstallErrorBoxes();
    SetBusyPointerHook([](bool busy) {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
        if (busy)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else
            QGuiApplication::restoreOverrideCursor();
    });
}
