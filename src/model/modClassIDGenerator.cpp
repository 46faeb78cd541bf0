/*
 * Holds the file-local counter that only GetNextClassDebugID advances.
 */
#include "model/modClassIDGenerator.h"

#include <limits>

namespace {
int32_t ClassDebugIDCounter = 0;
}

int32_t GetNextClassDebugID() {
    if (ClassDebugIDCounter < std::numeric_limits<int32_t>::max()) ++ClassDebugIDCounter;
    return ClassDebugIDCounter;
}
