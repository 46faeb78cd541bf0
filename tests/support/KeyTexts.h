#pragma once
// Language texts for window tests: each key's text is the key in brackets ("[SEL9]"), so a box
// or caption shows which key it was built from.

#include "state/Globals.h"

#include <QString>
#include <initializer_list>

inline QString KeyText(const char* key) {
    return QStringLiteral("[%1]").arg(QLatin1String(key));
}

inline void AddKeyTexts(std::initializer_list<const char*> keys) {
    for (const char* key : keys)
        if (!G.LanguageTexts.Contains(QLatin1String(key)))
            G.LanguageTexts.Add(KeyText(key), QLatin1String(key));
}
