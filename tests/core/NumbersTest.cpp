/*
 * Tests the number conversions: rounding to 16- and 32-bit whole numbers, reading text by the
 * current locale, reading a leading number that always uses the point, and writing fixed-point
 * text. Rounding goes half to even and throws AppError with Err::Overflow once the rounded value
 * leaves the width. Each locale case sets the default QLocale through a ScopedLocale, so nothing
 * carries over to the next case or test. One test also changes the C library's locale and puts it
 * back itself.
 */
#include "core/modErrorHandling.h"
#include "core/modNumbers.h"
#include "support/SharedFixtures.h"

#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <string>

using namespace Numbers;

// Ties go to the even neighbour on both sides of zero: 12.5 gives 12, 13.5 gives 14, -2.5 gives -2
// and -0.5 gives 0. Every case fits 16 bits, so both widths must agree.
TEST(WholeNumber, RoundsHalfToEvenWithinTheWidth) {
    struct Case {
        double in;
        int32_t out;
    };
    for (const Case& c : {Case{12.5, 12},
                          {13.5, 14},
                          {-2.5, -2},
                          {-3.5, -4},
                          {0.49, 0},
                          {2.51, 3},
                          {-0.5, 0},
                          {32767.4, 32767},
                          {-32768.0, -32768}}) {
        EXPECT_EQ(WholeNumber16(c.in), c.out) << c.in;
        EXPECT_EQ(WholeNumber32(c.in), c.out) << c.in;
    }
    // The 32-bit maximum is accepted exactly. 40000.5 ties down to the even 40000, which only the
    // 32-bit width can hold.
    EXPECT_EQ(WholeNumber32(2147483647.0), 2147483647);
    EXPECT_EQ(WholeNumber32(40000.5), 40000);
}

TEST(WholeNumber, OutsideTheWidthIsAnOverflow) {
    // The range is checked after rounding. 32767.5 rounds to the even 32768, one past the 16-bit
    // maximum, and -32768.6 rounds to -32769, so both overflow.
    for (double v : {32767.5, 32768.0, -32768.6, 40000.0}) {
        try {
            WholeNumber16(v);
            // This is reached only when no exception was thrown.
            ADD_FAILURE() << v;
        } catch (const AppError& e) {
            EXPECT_EQ(e.Number, Err::Overflow);
            EXPECT_EQ(e.Description, "Overflow");
        }
    }
    // One past the 32-bit maximum, NaN and negative infinity are all refused rather than
    // converted.
    EXPECT_THROW(WholeNumber32(2147483648.0), AppError);
    EXPECT_THROW(WholeNumber32(std::nan("")), AppError);
    EXPECT_THROW(WholeNumber32(-HUGE_VAL), AppError);
}

TEST(LocaleNumber, FollowsTheLocale) {
    struct Case {
        const char* locale;
        const char* text;
        std::optional<double> out;
    };
    // The whole text must be a number. Surrounding spaces are allowed, but trailing letters like
    // "12.5abc" give no value, which is unlike LeadingNumber. Grouping and decimal signs follow
    // the locale.
    for (const Case& c : {Case{"en_US", "1.5", 1.5},
                          {"en_US", " 12.5 ", 12.5},
                          {"en_US", "1,234.5", 1234.5},
                          {"en_US", "1e3", 1000.0},
                          {"en_US", "-7", -7.0},
                          {"en_US", "1,5", std::nullopt}, // misplaced grouping sign
                          {"en_US", "", std::nullopt},
                          {"en_US", "abc", std::nullopt},
                          {"en_US", "12.5abc", std::nullopt},
                          {"de_DE", "1,5", 1.5},
                          {"de_DE", "1.234,5", 1234.5},
                          {"de_DE", "-2,25", -2.25},
                          {"fr_FR", "3,75", 3.75}}) {
        ScopedLocale l{QLocale(QString::fromLatin1(c.locale))};
        const auto v = TryLocaleNumber(QString::fromLatin1(c.text));
        // Presence is compared first. The values are compared only when both sides have one.
        EXPECT_EQ(v.has_value(), c.out.has_value()) << c.locale << " '" << c.text << "'";
        if (v && c.out) {
            EXPECT_DOUBLE_EQ(*v, *c.out) << c.locale << " " << c.text;
        }
    }
}

TEST(LocaleNumber, NoNumberIsATypeMismatch) {
    try {
        LocaleNumber(QStringLiteral("yes"));
        FAIL();
    } catch (const AppError& e) {
        EXPECT_EQ(e.Number, Err::TypeMismatch);
    }
    // The German comma makes "2,5" read as 2.5 and "3,5" as 3.5. They then round half to even to 2
    // and 4, and 40000 does not fit 16 bits.
    ScopedLocale l{QLocale(QLocale::German)};
    EXPECT_EQ(TextToInt16(QStringLiteral("2,5")), 2);
    EXPECT_EQ(TextToInt16(QStringLiteral("3,5")), 4);
    EXPECT_THROW(TextToInt16(QStringLiteral("40000")), AppError);
}

TEST(LeadingNumber, ReadsTheNumberAtTheStartWithThePoint) {
    struct Case {
        const char* text;
        double out;
    };
    // Reading stops at the first character that cannot continue the number. A comma ends it
    // ("12,5" gives 12), "1ex" stops before the incomplete exponent, and no number at all gives 0.
    // The inner space of "1 2" is passed over. Exponents out of range give infinity or 0 instead
    // of failing.
    for (const Case& c : {Case{" 12.5abc", 12.5},
                          {"12,5", 12.0},
                          {"abc", 0.0},
                          {"", 0.0},
                          {"-3.25 V", -3.25},
                          {"+7", 7.0},
                          {"1 2", 12.0},
                          {".5", 0.5},
                          {"1e2x", 100.0},
                          {"1ex", 1.0},
                          {"-", 0.0},
                          {"1e400", HUGE_VAL},
                          {"-1e400x", -HUGE_VAL},
                          {"1e-400", 0.0}}) {
        ScopedLocale l{QLocale(QLocale::German)}; // the locale never matters here
        EXPECT_DOUBLE_EQ(LeadingNumber(QString::fromLatin1(c.text)), c.out) << "'" << c.text << "'";
    }
}

// The program sets the C locale from the environment: a German desktop makes the comma the C
// library's decimal sign, which the leading number must not follow.
TEST(LeadingNumber, TheCLocaleOfAGermanDesktopDoesNotMatter) {
    // The string is copied because the pointer setlocale returns can be overwritten by the next
    // setlocale call. The saved value is restored at the end of the test.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    // The test depends on de_DE.UTF-8 being installed on the machine.
    REQUIRE_ON_MACHINE(std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr, "the locale de_DE.UTF-8");
    struct Case {
        const char* text;
        double out;
    };
    for (const Case& c :
         {Case{"12.7", 12.7}, {"1.5e3", 1500.0}, {" -0.25 mA", -0.25}, {"12,7", 12.0}, {"1e400", HUGE_VAL}})
        EXPECT_DOUBLE_EQ(LeadingNumber(QString::fromLatin1(c.text)), c.out) << "'" << c.text << "'";
    std::setlocale(LC_ALL, before.c_str());
}

// An infinite leading number reaches the whole-number conversion as an overflow, for either sign
// and width.
TEST(LeadingNumber, ANumberTooLargeIsOutOfEveryRange) {
    EXPECT_THROW(WholeNumber32(LeadingNumber(QStringLiteral("1e400"))), AppError);
    EXPECT_THROW(WholeNumber16(LeadingNumber(QStringLiteral("-1e400"))), AppError);
}

TEST(FixedPointText, AlwaysUsesThePoint) {
    ScopedLocale l{QLocale(QLocale::German)};
    EXPECT_EQ(FixedPointText(12.5, 1), "12.5");
    EXPECT_EQ(FixedPointText(-1.234, 3), "-1.234");
    EXPECT_EQ(FixedPointText(7, 0), "7");
    // -0.04 rounds to zero at one decimal and is written without a minus sign.
    EXPECT_EQ(FixedPointText(-0.04, 1), "0.0");
}
