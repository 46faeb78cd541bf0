#pragma once
// The device-status watch grid (flxDeviceStatus): parameter leaves double-clicked in the expert
// tree on the second tab join it (rows from 2 on; row 1 stays blank); Update reads them once,
// Auto Update on tmrUpdate until stopped (off, choosing the period, running).

#include <QString>

struct clsRecipe;

// Installs the grid's connections in every new main window.
void InstallWatchGrid();

// Column 2 of a watched row: the screen text with the units right after it, unless the units are
// exactly "NA" or the parameter is "Universal_Input_Range".
QString WatchShownText(const clsRecipe& item);
