#pragma once
// The program's driver collections: the fourteen collections the selected driver fills and the
// recipe. They start new and empty; NewDriverCollections() makes them new and empty again (the
// selection dialog's load, Go, New) and the driver loader appends to them. Position n of
// CurrentRecipe and of PAR_BaseParameterRows describe the same parameter. Globals::Reset() makes
// them new too.

#include "model/DriverCollections.h"

// The one set the program works on.
DriverCollectionSet& Drivers();

// Makes the 14 driver collections and CurrentRecipe new and empty, releasing the old ones
// (and every record that nothing else holds). CALB_ParametersRows, OPD_BaseParameterRows and
// the option-detect slots of the globals are left alone.
void NewDriverCollections();
