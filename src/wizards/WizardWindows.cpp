#include "wizards/WizardWindows.h"

#include "widgets/WindowKit.h"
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
}
