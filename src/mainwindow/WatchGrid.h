#pragma once
// The device-status watch grid of the expert view (flxDeviceStatus, see ExpertView): the rule of
// its shown text.

#include <QString>

struct clsRecipe;

// Column 2 of a watched row: the screen text with the units right after it, unless the units are
// exactly "NA" or the parameter is "Universal_Input_Range".
QString WatchShownText(const clsRecipe& item);
