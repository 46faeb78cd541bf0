#include "app/StartUp.h"
#include "commsui/CommsWindows.h"
#include "mainwindow/frmMain.h"
#include "platform/AppFolder.h"
#include "printing/PrintingWindows.h"
#include "widgets/GuardedApplication.h"
#include "widgets/WidgetHooks.h"
#include "widgets/modHelp.h"
#include "wizards/WizardWindows.h"

int main(int argc, char* argv[]) {
    GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Parvane"));
    QApplication::setOrganizationName(QStringLiteral("Parvane"));
    // The help viewer is this program started again with a topic; it shows nothing else.
    if (IsHelpViewerCall(QApplication::arguments())) return RunHelpViewer(QApplication::arguments());
    AppFolder::SetPath(AppFolder::Locate());

    // What the engines show goes through seams; the windows stand behind them.
    InstallWidgetHooks();
    InstallMainWindow();
    InstallCommsWindows();
    InstallWizardWindows();
    InstallPrintingWindows();

    if (const auto exitCode = StartUp::Run()) return *exitCode;
    return app.exec();
}
