/*
 * Checks ParseBoolean. True and false words from the five languages in the cases, in any letter
 * case, give -1 and 0. Other texts are read as numbers in the current locale and rounded to a
 * 16-bit integer. Unreadable text raises TypeMismatch and values past the int16 range raise
 * Overflow.
 */
#include "core/modErrorHandling.h"
#include "core/modNumbers.h"
#include "model/modMain.h"

#include <gtest/gtest.h>
#include <variant>

TEST(ParseBoolean, WordsOfTheFiveLanguagesNumbersAndFailures) {
    // The locale is pinned for this scope because numbers are read in the user's format, as the
    // German test below shows.
    Numbers::ScopedLocale locale{QLocale(QLocale::English, QLocale::UnitedStates)};
    struct Case {
        const char* text;
        std::variant<int16_t, int32_t> expected; // int16_t: the result; int32_t: the error number
    };
    // Halves round to even: 2.5 gives 2 and 3.5 gives 4. 32767.5 rounds to 32768 and overflows. A
    // leading space is not trimmed, so " true" fails.
    const Case cases[] = {
        {"true", int16_t(-1)},      {"True", int16_t(-1)},       {"TRUE", int16_t(-1)},
        {"Vrai", int16_t(-1)},      {"wahr", int16_t(-1)},       {"Vero", int16_t(-1)},
        {"verdadero", int16_t(-1)}, {"falso", int16_t(0)},       {"Faux", int16_t(0)},
        {"FALSCH", int16_t(0)},     {"false", int16_t(0)},       {"-1", int16_t(-1)},
        {"0", int16_t(0)},          {"1", int16_t(1)},           {"2.5", int16_t(2)},
        {"3.5", int16_t(4)},        {"-32768", int16_t(-32768)}, {"1e2", int16_t(100)},
        {"", Err::TypeMismatch},    {"yes", Err::TypeMismatch},  {" true", Err::TypeMismatch},
        {"40000", Err::Overflow},   {"32767.5", Err::Overflow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (const auto* result = std::get_if<int16_t>(&c.expected)) {
            EXPECT_EQ(ParseBoolean(QString::fromUtf8(c.text)), *result);
        } else {
            try {
                ParseBoolean(QString::fromUtf8(c.text));
                ADD_FAILURE() << "no error";
            } catch (const AppError& e) {
                EXPECT_EQ(e.Number, std::get<int32_t>(c.expected));
            }
        }
    }
}

TEST(ParseBoolean, ReadsNumbersInTheUsersFormat) {
    Numbers::ScopedLocale locale{QLocale(QLocale::German, QLocale::Germany)};
    EXPECT_EQ(ParseBoolean("2,5"), 2);
    EXPECT_EQ(ParseBoolean("wahr"), -1);
}

TEST(ParseBoolean, UpperCasesTextBeyondAsciiAsAWhole) {
    // A dotless i becomes I and a long s becomes S: words written with them are words.
    EXPECT_EQ(ParseBoolean(QString::fromUtf8("vra\u0131")), -1);
    EXPECT_EQ(ParseBoolean(QString::fromUtf8("fal\u017Fe")), 0);
    try {
        // A lone dotless i upper-cases to I, which is neither a word nor a number.
        ParseBoolean(QString::fromUtf8("\u0131"));
        ADD_FAILURE() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.Number, Err::TypeMismatch);
    }
}
