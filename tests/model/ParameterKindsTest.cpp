/*
 * Checks three parameter helpers: finding master-category words in a category text, and mapping a
 * display type text to a DisplayKind. The third converts a number to a parameter address in 0 to
 * 65535, where 2.5 gives 2 and anything outside the range raises Overflow.
 */
#include "core/modErrorHandling.h"
#include "model/modParameterKinds.h"

#include <gtest/gtest.h>

TEST(ParameterKinds, MasterCategoryWordsAndTheirLetterCase) {
    using W = MasterWord;
    struct Case {
        const char* category;
        W word;
        bool has;
    };
    // Configuration and Setup are found in any letter case anywhere in the text, so
    // xxCONFIGURATIONSxx matches. Operator, Calibration, FixedDecimal and RangeUnits need their
    // exact case, and Config is too short for Configuration.
    const Case cases[] = {
        {"Configuration", W::Configuration, true},
        {"xxCONFIGURATIONSxx", W::Configuration, true}, // any case, inside a longer word
        {"Setup,Operator", W::Setup, true},
        {"SETUP", W::Setup, true},
        {"Config", W::Configuration, false},
        {"Setup,Operator", W::Operator, true},
        {"operator", W::Operator, false}, // the last four count letter case
        {"Calibration", W::Calibration, true},
        {"CALIBRATION", W::Calibration, false},
        {"Main FixedDecimal", W::FixedDecimal, true},
        {"Fixeddecimal", W::FixedDecimal, false},
        {"RangeUnits", W::RangeUnits, true},
        {"rangeunits", W::RangeUnits, false},
        {"", W::Setup, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MasterCategoryHas(c.category, c.word), c.has) << c.category << " / " << int(c.word);
}

TEST(ParameterKinds, DisplayKinds) {
    struct Case {
        const char* type;
        DisplayKind kind;
    };
    // TEXT and Text both give Text and check gives Check. Hex gives Other because only HEX is read
    // as hex, and a trailing space or an empty type gives Other too.
    const Case cases[] = {{"TEXT", DisplayKind::Text},   {"Text", DisplayKind::Text},
                          {"Combo", DisplayKind::Combo}, {"check", DisplayKind::Check},
                          {"HEX", DisplayKind::Hex},     {"Hex", DisplayKind::Other},
                          {"TEXT ", DisplayKind::Other}, {"", DisplayKind::Other}};
    for (const Case& c : cases) EXPECT_EQ(DisplayKindOf(c.type), c.kind) << c.type;
}

TEST(ParameterKinds, ParameterAddressesRunFromZeroTo65535) {
    EXPECT_EQ(ToParameterAddress(0), 0);
    EXPECT_EQ(ToParameterAddress(40000), 40000);
    EXPECT_EQ(ToParameterAddress(65535), 65535);
    EXPECT_EQ(ToParameterAddress(2.5), 2);
    // 65535.5 fails although dropping its fraction would give 65535, so the range is checked on
    // the unrounded value.
    for (double bad : {-1.0, 65535.5, 65536.0, 1e12}) {
        try {
            ToParameterAddress(bad);
            ADD_FAILURE() << bad;
        } catch (const AppError& e) {
            EXPECT_EQ(e.Number, Err::Overflow) << bad;
        }
    }
}
