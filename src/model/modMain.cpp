#include "model/modMain.h"

#include "core/modNumbers.h"

int16_t ParseBoolean(const QString& text) {
    const QString upper = text.toUpper();
    for (const char* word : {"TRUE", "WAHR", "VERDADERO", "VERO", "VRAI"})
        if (upper == QLatin1String(word)) return -1;
    for (const char* word : {"FALSE", "FALSCH", "FALSO", "FAUX"})
        if (upper == QLatin1String(word)) return 0;
    return Numbers::WholeNumber16(Numbers::DriverNumber(upper));
}

QString TrimSpaces(const QString& text) {
    qsizetype from = 0, to = text.size();
    while (from < to && text[from] == QLatin1Char(' ')) ++from;
    while (to > from && text[to - 1] == QLatin1Char(' ')) --to;
    return from == 0 && to == text.size() ? text : text.mid(from, to - from);
}
