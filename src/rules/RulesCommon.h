#pragma once
// Helpers shared by the rules engine's operations: the 16-bit walks over the driver
// collections and the recipe, and the single-precision numbers of the equations and value
// lookups.

#include "app/modErrorHandling.h"
#include "app/modNumbers.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

namespace Rules {

// The item count of a walk. Positions and counts of the rules engine's walks are 16-bit, so a
// collection of more than 32767 items fails with an overflow error before the walk starts.
template <class Rows> int16_t WalkCount(const Rows& rows) {
    return Numbers::WholeNumber16(double(rows.Count()));
}

// The first item, walking from position 1, that satisfies the test; nullptr when none does.
template <class Rows, class Test> auto FirstMatch(Rows& rows, Test test) -> decltype(&rows.Item(1)) {
    const int16_t count = WalkCount(rows);
    for (int32_t i = 1; i <= count; ++i)
        if (test(rows.Item(i))) return &rows.Item(i);
    return nullptr;
}

// A number held in single precision; a number beyond its range fails with an overflow error.
inline float ToSingle(double value) {
    if (!std::isfinite(value) || std::fabs(value) > double(FLT_MAX)) ThrowRuntimeError(Err::Overflow);
    return float(value);
}

} // namespace Rules
