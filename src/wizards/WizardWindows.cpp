#include "wizards/WizardWindows.h"

#include "app/modHelp.h"
#include "mainwindow/frmMain.h"
#include "state/Globals.h"
#include "widgets/WindowKit.h"
#include "wizards/frmCalibrationWizard.h"
#include "wizards/frmConfigureWizard.h"
#include "wizards/frmOperatorDisplay.h"

#include <QListWidget>

void InstallWizardWindows() {
    RegisterWindow<frmConfigureWizard>(QStringLiteral("frmConfigureWizard"),
                                       [](const QString& wizard) { frmConfigureWizard::OpenWizard(wizard); });
    RegisterWindow<frmCalibrationWizard>(QStringLiteral("frmCalibrationWizard"),
                                         [](const QString&) { frmCalibrationWizard::OpenWizard(); });
    RegisterWindow<frmOperatorDisplay>(QStringLiteral("frmOperatorDisplay"),
                                       [](const QString&) { frmOperatorDisplay::OpenWizard(); });

    const auto help = [](const QString& topic) { ShowHtmlHelp(G.HelpFilePath, topic); };
    frmConfigureWizard::SetHelpOpener(help);
    frmCalibrationWizard::SetHelpOpener(help);
    frmOperatorDisplay::SetHelpOpener(help);
    frmOperatorDisplay::SetPropertiesOpener([] { ShowWindowNamed(QStringLiteral("frmProperties")); });
    // A finished configuration wizard has the wizard list and the summaries built again.
    frmConfigureWizard::SetWizardListRefresher([] {
        if (!frmMain::IsLoaded()) return;
        frmMain::Instance()->lstWizards->clear();
        frmMain::Instance()->LoadViewWizards();
    });
}
