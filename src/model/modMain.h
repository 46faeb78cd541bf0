#pragma once
// Conversions shared by the driver loader, the recipe files and the settings loader.

#include <QString>
#include <cstdint>

// Turns a yes/no text into a number. After upper-casing, the words for true of the five
// interface languages ("TRUE", "WAHR", "VERDADERO", "VERO", "VRAI") give -1 and the words
// for false ("FALSE", "FALSCH", "FALSO", "FAUX") give 0. Any other text is read as a locale
// number and rounded half to even ("2.5" gives 2, "3.5" gives 4). Fails with a type-mismatch
// error when the text is no number (the empty text included) and with an overflow error
// outside -32768..32767. The result is a number, not a flag: callers that need a flag turn
// any non-zero result into -1.
int16_t ParseBoolean(const QString& text);

// The text less its leading and trailing spaces; other white space (tabs, line breaks) stays.
QString TrimSpaces(const QString& text);
