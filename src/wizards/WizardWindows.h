#pragma once
// The wizard windows registered by name with the window kit, with their openings, for the main
// window's wizard list (ShowWindowNamed("frmConfigureWizard", wizardName),
// "frmCalibrationWizard", "frmOperatorDisplay"); and the wizards' help, properties and
// wizard-list refresh wired to the windows that serve them. The program installs them at start.

void InstallWizardWindows();
