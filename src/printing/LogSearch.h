#pragma once
// Find in the diagnostics log: where the next search starts, kept while the Find window comes
// and goes. One instance, SearchState; Globals::Reset() puts it back to its start value.

#include <cstdint>

struct LogSearch {
    // The position just after the last match, where Find Next starts.
    int32_t LogSearchPosition = 0;
};

extern LogSearch SearchState;
