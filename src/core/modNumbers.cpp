#include "core/modNumbers.h"

#include "core/modErrorHandling.h"

#include <cfenv>
#include <cmath>
#include <limits>
#include <locale.h>
#include <stdlib.h>

namespace Numbers {

namespace {
std::optional<QLocale> g_locale;
}

QLocale CurrentLocale() {
    // The user's number format is read once: building the system locale asks the platform for
    // every setting, which would otherwise dominate the conversions the rules make per edit.
    static const QLocale systemLocale = QLocale::system();
    return g_locale ? *g_locale : systemLocale;
}
void SetLocale(const QLocale& locale) {
    g_locale = locale;
}
void ResetLocale() {
    g_locale.reset();
}

std::optional<double> TryLocaleNumber(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    const double v = CurrentLocale().toDouble(t, &ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<double> TryDriverNumber(const QString& text) {
    // Blanks (ASCII white space), a sign, digits with a point or a comma, an exponent, blanks;
    // scanned by hand, as drivers and recipe files hold many thousands of these.
    const auto space = [](QChar c) {
        return c == QLatin1Char(' ') || (c >= QLatin1Char('\t') && c <= QLatin1Char('\r'));
    };
    const auto digit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && space(text[i])) ++i;
    const qsizetype from = i;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) ++i;
    const qsizetype whole = i;
    while (i < n && digit(text[i])) ++i;
    const bool wholeDigits = i > whole;
    if (i < n && (text[i] == QLatin1Char('.') || text[i] == QLatin1Char(','))) {
        const qsizetype fraction = ++i;
        while (i < n && digit(text[i])) ++i;
        if (!wholeDigits && i == fraction) return std::nullopt;
    } else if (!wholeDigits) {
        return std::nullopt;
    }
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        qsizetype k = i + 1;
        if (k < n && (text[k] == QLatin1Char('+') || text[k] == QLatin1Char('-'))) ++k;
        const qsizetype exponent = k;
        while (k < n && digit(text[k])) ++k;
        if (k > exponent) i = k;
    }
    const qsizetype to = i;
    while (i < n && space(text[i])) ++i;
    if (i != n) return std::nullopt;
    bool ok = false;
    const double v = text.mid(from, to - from).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

double DriverNumber(const QString& text) {
    if (auto v = TryDriverNumber(text)) return *v;
    ThrowRuntimeError(Err::TypeMismatch);
}

double LocaleNumber(const QString& text) {
    if (auto v = TryLocaleNumber(text)) return *v;
    ThrowRuntimeError(Err::TypeMismatch);
}

double LeadingNumber(const QString& text) {
    // Blanks, tabs and line feeds are skipped wherever they stand in the number.
    std::string s;
    int i = 0;
    const int n = int(text.size());
    auto skip = [&] {
        while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t') ||
                         text[i] == QLatin1Char('\n') || text[i] == QLatin1Char('\r')))
            ++i;
    };
    auto digit = [&](int k) { return k < n && text[k] >= QLatin1Char('0') && text[k] <= QLatin1Char('9'); };
    skip();
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        s += char(text[i].unicode());
        ++i;
    }
    bool any = false;
    for (skip(); digit(i); skip()) {
        s += char(text[i++].unicode());
        any = true;
    }
    if (i < n && text[i] == QLatin1Char('.')) {
        s += '.';
        ++i;
        for (skip(); digit(i); skip()) {
            s += char(text[i++].unicode());
            any = true;
        }
    }
    if (!any) return 0.0;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E') || text[i] == QLatin1Char('d') ||
                  text[i] == QLatin1Char('D'))) {
        int k = i + 1;
        std::string e = "e";
        if (k < n && (text[k] == QLatin1Char('+') || text[k] == QLatin1Char('-')))
            e += char(text[k++].unicode());
        if (digit(k)) {
            while (digit(k)) e += char(text[k++].unicode());
            s += e;
        }
    }
    // A number too large for a double is plus or minus infinity, so that it stays the largest
    // (or smallest) of all and a conversion to a whole number fails as for any number out of range.
    // Read under the C locale of its own: the program's C locale follows the desktop, whose
    // decimal sign may be a comma.
    static const locale_t pointLocale = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    return strtod_l(s.c_str(), nullptr, pointLocale);
}

namespace {
template <class T> T Whole(double value) {
    if (std::isnan(value)) ThrowRuntimeError(Err::Overflow);
    double r = value;
    if (std::trunc(value) != value) { // a whole number needs no rounding (nor the mode switch)
        const int oldMode = std::fegetround();
        std::fesetround(FE_TONEAREST);
        r = std::nearbyint(value);
        std::fesetround(oldMode);
    }
    if (r < double(std::numeric_limits<T>::min()) || r > double(std::numeric_limits<T>::max()))
        ThrowRuntimeError(Err::Overflow);
    return T(r);
}
} // namespace

int16_t WholeNumber16(double value) {
    return Whole<int16_t>(value);
}
int32_t WholeNumber32(double value) {
    return Whole<int32_t>(value);
}
int16_t TextToInt16(const QString& text) {
    return WholeNumber16(LocaleNumber(text));
}
int32_t TextToInt32(const QString& text) {
    return WholeNumber32(LocaleNumber(text));
}

QString FixedPointText(double value, int decimals) {
    QString s = QString::number(value, 'f', decimals < 0 ? 0 : decimals);
    // No negative zero: "-0.0" reads as "0.0".
    if (s.startsWith(QLatin1Char('-'))) {
        bool allZero = true;
        for (QChar c : s.mid(1))
            if (c != QLatin1Char('0') && c != QLatin1Char('.')) allZero = false;
        if (allZero) s.remove(0, 1);
    }
    return s;
}

QString NumberText(double value) {
    return QString::number(value, 'g', 15);
}

} // namespace Numbers
