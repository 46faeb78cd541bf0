#include "wizards/WizardWindows.h"

#include "state/Globals.h"
#include "widgets/WindowKit.h"
#include "widgets/modHelp.h"
#include "wizards/frmCalibrationWizard.h"
#include "wizards/frmConfigureWizard.h"
#include "wizards/frmOperatorDisplay.h"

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
}
