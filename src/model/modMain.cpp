#include "model/modMain.h"

#include "app/modNumbers.h"

int16_t ParseBoolean(const QString& text) {
    const QString upper = text.toUpper();
    for (const char* word : {"TRUE", "WAHR", "VERDADERO", "VERO", "VRAI"})
        if (upper == QLatin1String(word)) return -1;
    for (const char* word : {"FALSE", "FALSCH", "FALSO", "FAUX"})
        if (upper == QLatin1String(word)) return 0;
    return Numbers::WholeNumber16(Numbers::LocaleNumber(upper));
}
