#pragma once
// Text lookup for code that needs nothing else of the globals.

#include <QString>

// The interface text of the current language with that key (G.LanguageTexts); a key the table
// lacks raises error 5 in the caller.
QString LanguageText(const char* key);
