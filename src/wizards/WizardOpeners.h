#pragma once
// Installs the wizards that the main window's wizard list opens, and the refill of that list
// and the summaries after the configuration wizard finishes (the program and the window tests
// call it at start).

void InstallWizardOpeners();
