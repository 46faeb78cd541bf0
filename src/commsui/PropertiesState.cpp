/*
 * Holds the single PropertiesChoices and resets it with Globals::Reset().
 */
#include "commsui/PropertiesState.h"

#include "state/Globals.h"

PropertiesState PropertiesChoices;

namespace {
const ResetWithGlobals reset([] { PropertiesChoices = PropertiesState{}; });
} // namespace
