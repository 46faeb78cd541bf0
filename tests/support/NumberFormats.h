#pragma once
// Runs a parameterised test under each of two number formats: the point as decimal sign (the
// comma groups digits) and the comma as decimal sign (the point groups digits).
//
//     class MyRules : public UnderEachNumberFormat {};
//     TEST_P(MyRules, Case) { ... Text(12.5) ... }
//     INSTANTIATE_UNDER_EACH_NUMBER_FORMAT(MyRules);

#include "core/modNumbers.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

struct NumberFormat {
    const char* Name;
    QLocale Locale;
};

inline void PrintTo(const NumberFormat& format, std::ostream* os) {
    *os << format.Name;
}

inline std::vector<NumberFormat> NumberFormats() {
    return {{"PointDecimal", QLocale(QLocale::English, QLocale::UnitedStates)},
            {"CommaDecimal", QLocale(QLocale::German, QLocale::Germany)}};
}

class UnderEachNumberFormat : public ::testing::TestWithParam<NumberFormat> {
protected:
    void SetUp() override { Numbers::SetLocale(GetParam().Locale); }
    // A number as the current format writes it, without digit grouping ("12.5" or "12,5").
    static QString Text(double value) {
        QLocale locale = GetParam().Locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        return locale.toString(value, 'g', 15);
    }
    static bool CommaDecimal() { return GetParam().Locale.decimalPoint() == QLatin1String(","); }
};

#define INSTANTIATE_UNDER_EACH_NUMBER_FORMAT(Suite)                                                          \
    INSTANTIATE_TEST_SUITE_P(, Suite, ::testing::ValuesIn(NumberFormats()),                                  \
                             [](const auto& info) { return std::string(info.param.Name); })
