/*
 * Defines PrintSetup and registers a reset restoring its default values.
 */
#include "printing/PrintSettings.h"

#include "state/Globals.h"

PrintSettings PrintSetup;

namespace {
const ResetWithGlobals reset([] { PrintSetup = PrintSettings{}; });
} // namespace
