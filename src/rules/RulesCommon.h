#pragma once
// Helpers shared by the rules engine's operations: the 16-bit walks over the driver
// collections and the recipe, and the single-precision numbers of the equations and value
// lookups.

#include "core/modErrorHandling.h"
#include "core/modNumbers.h"

#include <QLocale>
#include <QString>
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace Rules {

// ErrorTrap for a body written where it is called, as the operations that run for every recipe
// item use it: the same trap (a failure goes through ErrorTrap, its box included), without
// first wrapping the body in a std::function.
template <class Body> bool Trap(const QString& label, Body&& body) {
    try {
        body();
        return true;
    } catch (...) {
        return ErrorTrap(label, [] { throw; });
    }
}

// The item count of a walk. Positions and counts of the rules engine's walks are 16-bit, so a
// collection of more than 32767 items fails with an overflow error before the walk starts.
template <class Rows> int16_t WalkCount(const Rows& rows) {
    const int32_t count = rows.Count();
    if (count > INT16_MAX) ThrowRuntimeError(Err::Overflow);
    return int16_t(count);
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

// Whether the text is the word without regard to letter case (the display kinds, for example).
inline bool IsWordIgnoringCase(const QString& text, QLatin1String word) {
    if (text.size() != word.size()) return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const char16_t w = char16_t(uchar(word.data()[i]));
        const auto upper = [](char16_t x) { return x >= u'a' && x <= u'z' ? char16_t(x - 32) : x; };
        if (c >= 0x80) return text.compare(word, Qt::CaseInsensitive) == 0; // letters beyond ASCII
        if (upper(c) != upper(w)) return false;
    }
    return true;
}

// A number written plainly in the user's number format (its decimal sign, no digit grouping),
// with up to the given number of significant digits: 15 for a double, 7 for a single.
inline QString RegionalNumberText(double value, int significantDigits = 15) {
    QLocale locale = Numbers::CurrentLocale();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', significantDigits);
}

// The number of a rule or equation reference such as "KNK4" or "EQU12": the leading number of
// the text after its first three characters, as a whole 16-bit number (0 when nothing follows).
inline int16_t ReferenceNumber(const QString& reference) {
    return Numbers::WholeNumber16(Numbers::LeadingNumber(reference.mid(3)));
}

} // namespace Rules
