/*
 * Defines G, its Reset, and the lookup of a Latin-1 key in the current language texts.
 */
#include "app/Globals.h"

Globals G;

void Globals::Reset() {
    G = Globals{};
}

QString LanguageText(const char* key) {
    return G.LanguageTexts.Item(QString::fromLatin1(key));
}
