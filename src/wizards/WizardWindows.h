#pragma once
// The wizard windows registered by name with the window kit, with their openings
// ("frmConfigureWizard" with the wizard's name, "frmCalibrationWizard", "frmOperatorDisplay"),
// and the wizards' help. What the wizards need of the windows above them (the properties dialog,
// the main window's wizard list) the main window installs (InstallMainWindow). The program
// installs them at start.

void InstallWizardWindows();
