#pragma once
// How the printing floor's windows open: Find (shown beside the main window, not modal; a second
// opening brings the same window to the front), the log's print preview (pPreview, modal) and
// the recipe summary (shown not modal). InstallPrintingWindows registers them by name with the
// window kit ("frmSearch", "frmPreview", "frmRecipePrint") with these openings; the program
// installs them at start.

void ShowSearchWindow();
void ShowRecipePrintWindow();
void InstallPrintingWindows();
