/*
 * Registers the three wizard windows with the window kit under their WindowNames constants. Each
 * opening calls that wizard's OpenWizard, and only the configuration wizard uses the name it is
 * given.
 */
#include "wizards/WizardWindows.h"

#include "widgets/WindowKit.h"
#include "widgets/WindowNames.h"
#include "wizards/frmCalibrationWizard.h"
#include "wizards/frmConfigureWizard.h"
#include "wizards/frmOperatorDisplay.h"

void InstallWizardWindows() {
    RegisterWindow<frmConfigureWizard>(WindowNames::frmConfigureWizard,
                                       [](const QString& wizard) { frmConfigureWizard::OpenWizard(wizard); });
    RegisterWindow<frmCalibrationWizard>(WindowNames::frmCalibrationWizard,
                                         [](const QString&) { frmCalibrationWizard::OpenWizard(); });
    RegisterWindow<frmOperatorDisplay>(WindowNames::frmOperatorDisplay,
                                       [](const QString&) { frmOperatorDisplay::OpenWizard(); });
}
