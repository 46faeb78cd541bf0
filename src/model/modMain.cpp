#include "model/modMain.h"

#include "core/modNumbers.h"

namespace {

constexpr const char* TrueWords[] = {"TRUE", "WAHR", "VERDADERO", "VERO", "VRAI"};
constexpr const char* FalseWords[] = {"FALSE", "FALSCH", "FALSO", "FAUX"};

bool IsAscii(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x80) return false;
    return true;
}

} // namespace

int16_t ParseBoolean(const QString& text) {
    // ASCII text, which is nearly all that drivers hold, is compared without an upper-case copy:
    // upper-casing it changes letters only, and the number reader takes 'e' as 'E'. Other text
    // is upper-cased first, as some letters outside ASCII become ASCII letters ("vra\u0131").
    if (IsAscii(text)) {
        const bool letter = !text.isEmpty() && text.front().isLetter(); // every word starts with one
        for (const char* word : TrueWords)
            if (letter && text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0) return -1;
        for (const char* word : FalseWords)
            if (letter && text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0) return 0;
        return Numbers::WholeNumber16(Numbers::DriverNumber(text));
    }
    const QString upper = text.toUpper();
    for (const char* word : TrueWords)
        if (upper == QLatin1String(word)) return -1;
    for (const char* word : FalseWords)
        if (upper == QLatin1String(word)) return 0;
    return Numbers::WholeNumber16(Numbers::DriverNumber(upper));
}

QString TrimSpaces(const QString& text) {
    qsizetype from = 0, to = text.size();
    while (from < to && text[from] == QLatin1Char(' ')) ++from;
    while (to > from && text[to - 1] == QLatin1Char(' ')) --to;
    return from == 0 && to == text.size() ? text : text.mid(from, to - from);
}
