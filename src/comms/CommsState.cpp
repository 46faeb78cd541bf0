/*
 * Holds the single Comm instance and resets it along with the globals.
 */
#include "comms/CommsState.h"

#include "state/Globals.h"

CommsState Comm;

namespace {
const ResetWithGlobals reset([] { Comm = CommsState{}; });
} // namespace
