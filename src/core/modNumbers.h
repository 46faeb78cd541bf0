#pragma once
// Text-to-number conversions used everywhere, and the fixed-point texts the program writes.
//  - locale number: the whole text as a number in the user's number format (decimal sign and
//    digit grouping of the locale, blanks around it, exponent form); anything else fails. For
//    what the user types.
//  - driver number: the whole text as a number with a point or one comma as decimal sign, in
//    every locale. For numbers that drivers and files hold.
//  - leading number: the number at the start of the text with the point as decimal sign
//    whatever the locale; blanks are skipped; 0 when the text starts with no number; plus or
//    minus infinity when the number is too large for a double.
//  - whole number: rounded to the nearest integer, a half going to the even neighbour;
//    a number outside the width's range fails with an overflow error.

#include <QLocale>
#include <QString>
#include <cstdint>
#include <optional>

namespace Numbers {

// The locale used for locale numbers; the system's unless a test sets another.
QLocale CurrentLocale();
void SetLocale(const QLocale& locale);
void ResetLocale();

// Sets a locale for a scope and puts the previous one back.
class ScopedLocale {
public:
    explicit ScopedLocale(const QLocale& l) : m_prev(CurrentLocale()) { SetLocale(l); }
    ~ScopedLocale() { SetLocale(m_prev); }

private:
    QLocale m_prev;
};

std::optional<double> TryLocaleNumber(const QString& text);

// A number written in a driver or a recipe file, the same in every locale: a point or a single
// comma as the decimal sign, no digit grouping, an optional exponent, white space around it.
// Empty when the text is no such number or too large for a double.
std::optional<double> TryDriverNumber(const QString& text);
// Raises a type-mismatch error when the text is no number.
double DriverNumber(const QString& text);
// Raises a type-mismatch error when the text is no number.
double LocaleNumber(const QString& text);

double LeadingNumber(const QString& text);

// Rounds half to even; raises an overflow error outside the range of the width.
int16_t WholeNumber16(double value);
int32_t WholeNumber32(double value);
// A locale-number text to a whole number.
int16_t TextToInt16(const QString& text);
int32_t TextToInt32(const QString& text);

// Turns a number into a flag: -1 for any non-zero number, 0 for zero.
constexpr int16_t ToFlag(double v) {
    return v != 0 ? -1 : 0;
}

// A number with the given count of decimals, always with the point as decimal sign.
QString FixedPointText(double value, int decimals);

// A number as the shortest text that reads back the same, with the point.
QString NumberText(double value);

} // namespace Numbers
