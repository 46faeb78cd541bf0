#pragma once
// The English texts of the line that ends a recipe read or send ("Parameters Read : 3   Failed :
// 0"), for the tests that run a read or a send and read that line.
#include "state/Globals.h"

inline void AddCountLineTexts() {
    static const char* const texts[][2] = {
        {"PV301", "Parameters Read :"}, {"PV302", "Parameters Sent :"}, {"PV303", "Failed :"}};
    for (const auto& t : texts)
        if (!G.LanguageTexts.Contains(QLatin1String(t[0])))
            G.LanguageTexts.Add(QString::fromLatin1(t[1]), QLatin1String(t[0]));
}
