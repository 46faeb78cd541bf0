#pragma once
// Registers the printing windows that windows below this floor open or release by name with
// the window kit (WindowNamed("frmRecipePrint")); the program and the window tests call it at
// start.

void InstallPrintingWindows();
