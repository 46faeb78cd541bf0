/*
 * Defines SearchState and registers a reset restoring its start value.
 */
#include "printing/LogSearch.h"

#include "state/Globals.h"

LogSearch SearchState;

namespace {
const ResetWithGlobals reset([] { SearchState = LogSearch{}; });
} // namespace
