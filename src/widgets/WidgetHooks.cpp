/*
 * InstallWidgetHooks runs the installers in turn, fonts first, and then sets the busy-pointer
 * hook.
 */
#include "widgets/WidgetHooks.h"

#include "platform/BusyCursor.h"
#include "state/Globals.h"
#include "widgets/DeviceQueue.h"
#include "widgets/MessageBoxes.h"
#include "widgets/WindowKit.h"

#include <QApplication>
#include <QCursor>
#include <QFont>

void InstallProgramFonts() {
    for (const char* face : {"Tahoma", "MS Sans Serif", "System", "Arial"})
        QFont::insertSubstitution(QLatin1String(face), QStringLiteral("DejaVu Sans"));
    // Without a QApplication only the substitutions are made; the application font needs one.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    QApplication::setFont(MakeFont("MS Sans Serif", 8.25));
}

void InstallWidgetHooks() {
    InstallProgramFonts();
    InstallMessageBoxes();
    InstallDeviceWaitGate();
    InstallErrorBoxes();
    SetBusyPointerHook([](bool busy) {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
        // Each true pushes a wait cursor and each false pops one, so the calls must pair.
        if (busy)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else
            QGuiApplication::restoreOverrideCursor();
    });
}
