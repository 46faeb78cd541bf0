#pragma once
// The printing floor's windows registered by name with the window kit, with their openings, for
// the main window's commands: "frmSearch" (shown beside the main window, not modal; a second
// opening brings the same window to the front), "frmPreview" (the log's print preview through
// pPreview, modal), "frmRecipePrint" (the recipe summary, shown not modal). The program installs
// them at start.

void InstallPrintingWindows();
