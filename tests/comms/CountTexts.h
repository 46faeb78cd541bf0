#pragma once
// The English texts of the line that ends a recipe read or send ("Parameters Read : 3   Failed :
// 0"), from the text table, for the tests that run a read or a send and read that line.
#include "support/KeyTexts.h"

inline void AddCountLineTexts() {
    AddTableTexts({"PV301", "PV302", "PV303"});
}
