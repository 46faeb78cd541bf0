/*
 * Tests ReCalculationValues, which walks the current recipe item by item. For each item it rounds
 * and clamps the value and writes the screen text by the decimal-point rules. It also takes option
 * texts for COMBO and CHECK items, values from linked equations and bit-wise words, and range
 * units for marked items. ShownNumberText, ChangeScreenText and the case-ignoring word test are
 * checked too. Shared state lives in G and RuleState; a failure inside the walk stops it, shows
 * one error box and leaves RuleState.InputRangeChanged set.
 */
#include "platform/MsgBox.h"
#include "rules/RulesCommon.h"
#include "rules/RulesState.h"
#include "rules/modRecalculatedValues.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "support/NumberFormats.h"
#include "support/RulesFixture.h"

#include <climits>
#include <gtest/gtest.h>

// Each test runs once under each number format. The expected texts are the same in every format,
// so the shown numbers always use the point.
class Recalculation : public UnderEachNumberFormat {
protected:
    RulesFixture d;
};
INSTANTIATE_UNDER_EACH_NUMBER_FORMAT(Recalculation);

TEST(ShownNumber, FixedPointTextsForZeroToThreeDecimals) {
    struct Case {
        int32_t b;
        int decimals;
        const char* text;
    };
    // The integer is the value scaled by ten to the count of decimals. 1205 with two decimals is
    // 12.05, and 5 with two is 0.05, with zeros filled after the point. INT_MIN and INT_MAX come
    // out with all their digits.
    const Case cases[] = {
        {42, 0, "42"},
        {-42, 0, "-42"},
        {123, 1, "12.3"},
        {5, 1, "0.5"},
        {0, 1, "0.0"},
        {-5, 1, "-0.5"},
        {-123, 1, "-12.3"},
        {1234, 2, "12.34"},
        {1205, 2, "12.05"},
        {5, 2, "0.05"},
        {-5, 2, "-0.05"},
        {10050, 3, "10.050"},
        {7, 3, "0.007"},
        {-1000, 3, "-1.000"},
        {INT_MIN, 3, "-2147483.648"},
        {INT_MAX, 2, "21474836.47"},
        {-42, -1, "-42"}, // a count below 0 shows the plain number
        {7, 5, "0.00007"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShownNumberText(c.b, c.decimals), c.text) << c.b << " " << c.decimals;
}

// The rounding and clamping of every value, and the shown text by the decimal-point rules,
// which always use the point.
TEST_P(Recalculation, RoundsClampsAndShowsByTheDecimalPointRules) {
    struct Case {
        double value;
        int32_t max, min;
        bool decimalPoint, rangeHasDecimal, temperature;
        int16_t position;
        const char* master;
        double expected;
        const char* text;
    };
    // Values round half to even: 12.5 gives 12 and 13.5 gives 14. The lower limit is checked
    // first, so with inverted limits 25 is not below 20 and is cut to the upper limit 10. An item
    // with DecimalPoint -1 shows one decimal when the range has one, none in a temperature range
    // without one, and otherwise DecimalPointPosition decimals. A FixedDecimal marker in
    // MasterCategory gives one decimal whatever the flags.
    const Case cases[] = {
        {12.5, 100, 0, false, false, false, 0, "", 12, "12"},
        {13.5, 100, 0, false, false, false, 0, "", 14, "14"},
        {150, 100, 0, false, false, false, 0, "", 100, "100"},
        {-5, 100, 0, false, false, false, 0, "", 0, "0"},
        {15, 10, 20, false, false, false, 0, "", 20, "20"}, // inverted limits: MinValue wins
        {25, 10, 20, false, false, false, 0, "", 10, "10"},
        {-123, 1000, -1000, true, true, false, 3, "", -123, "-12.3"},
        {123, 1000, -1000, true, true, true, 3, "", 123, "12.3"}, // the range's decimal comes first
        {123, 1000, -1000, true, false, true, 3, "", 123, "123"},
        {1205, 9999, 0, true, false, false, 2, "", 1205, "12.05"},
        {7, 9999, 0, true, false, false, 3, "", 7, "0.007"},
        {42, 9999, 0, true, false, false, 0, "", 42, "42"},
        {42, 9999, 0, false, false, false, 3, "", 42, "42"},
        {215, 9999, 0, false, false, false, 3, "Operator FixedDecimal", 215, "21.5"},
        {215, 9999, 0, true, false, true, 3, "FixedDecimal", 215, "21.5"},
        {215, 9999, 0, false, false, false, 3, "fixeddecimal", 215, "215"}, // the marker's case counts
    };
    for (const Case& c : cases) {
        // Clears the collections, so each case's recipe holds only item P.
        NewDriverCollections();
        clsRecipe& item = d.Parameter("P", c.value);
        item.MaxValue = c.max;
        item.MinValue = c.min;
        // The item's flag holds -1 for true.
        item.DecimalPoint = c.decimalPoint ? -1 : 0;
        item.MasterCategory = c.master;
        G.RangeHasDecimal = c.rangeHasDecimal;
        G.IsTemperatureRange = c.temperature;
        G.DecimalPointPosition = c.position;
        ReCalculationValues();
        EXPECT_EQ(item.Value, c.expected) << c.value;
        EXPECT_EQ(item.ScreenText, c.text) << c.value;
    }
}

TEST_P(Recalculation, OptionKindsShowTheirOptionText) {
    clsRecipe& combo = d.Parameter("Mode", 2, "Combo"); // any letter case
    clsRecipe& check = d.Parameter("Enable", 1, "CHECK");
    clsRecipe& unknown = d.Parameter("Type", 3, "COMBO");
    clsRecipe& hex = d.Parameter("Status", 7, "HEX");
    d.Option("Mode", 1, "Manual");
    d.Option("Mode", 2, "Auto");
    d.Option("mode", 2, "auto, other case");
    d.Option("Enable", 1, "On");
    d.Option("Type", 1, "J");
    d.Option("Status", 7, "Seven");
    ReCalculationValues();
    EXPECT_EQ(combo.ScreenText, "Auto");
    EXPECT_EQ(check.ScreenText, "On");
    EXPECT_EQ(unknown.ScreenText, "3"); // no option: the number text stays
    EXPECT_EQ(hex.ScreenText, "7");     // other kinds get the common steps only

    // A second item of the same name: its option text goes to the first item, and it keeps
    // its number text.
    clsRecipe& twin = d.Parameter("Mode", 1, "COMBO");
    // The walk runs in recipe order. Combo first gets Auto; then the twin's value 1 overwrites the
    // first item's text with Manual.
    ReCalculationValues();
    EXPECT_EQ(combo.ScreenText, "Manual");
    EXPECT_EQ(twin.ScreenText, "1");

    // The kind is read again when the text changes between recalculations, also in place.
    hex.DisplayType = QStringLiteral("check").toUpper();
    // The kind is read again on each pass, so the upper-cased check now takes the option text
    // Seven for value 7.
    ReCalculationValues();
    EXPECT_EQ(hex.ScreenText, "Seven");
    // Changing one character in place gives XHECK, which is no option kind, so the number text
    // returns.
    hex.DisplayType[0] = u'X';
    ReCalculationValues();
    EXPECT_EQ(hex.ScreenText, "7");
}

TEST_P(Recalculation, EngineeringUnitsItemShowsTheUnitsOrItsOptionText) {
    struct Case {
        const char* units;
        double value;
        const char* text;
    };
    // Units in G show as they are. Empty or "NA" units fall back to the option text for the value,
    // an option text of "NA" shows as empty, and a value with no option keeps its number text.
    const Case cases[] = {{"bar", 1, "bar"}, {"", 1, "mbar"}, {"NA", 1, "mbar"}, {"NA", 2, ""}, {"", 3, "3"}};
    for (const Case& c : cases) {
        NewDriverCollections();
        clsRecipe& item = d.Parameter("Engineering_Units", c.value); // letter case ignored
        d.Option("Engineering_Units", 1, "mbar");
        d.Option("Engineering_Units", 2, "NA");
        G.EngineeringUnits = c.units;
        ReCalculationValues();
        EXPECT_EQ(item.ScreenText, c.text) << c.units << " " << c.value;
    }
}

TEST_P(Recalculation, TextItemsTakeTheirEquationAndBitWiseWord) {
    clsRecipe& setpoint = d.Parameter("Setpoint1", 200);
    clsRecipe& computed = d.Parameter("Span", 5);
    clsRecipe& word = d.Parameter("Flags", 0);
    clsRecipe& both = d.Parameter("Both", 0);
    clsRecipe& broken = d.Parameter("Broken", 9);
    for (clsRecipe* item : {&computed, &word, &both, &broken}) {
        item->MaxValue = 10; // values from equations and words are not clamped
        item->DecimalPoint = -1;
    }
    // The position is 1 and these items have DecimalPoint -1, yet the texts below stay whole:
    // results from equations and words show as plain numbers.
    G.DecimalPointPosition = 1;
    d.Option("SPAN", 0, "", 2); // letter case ignored when finding the links
    d.Option("Flags", 0, "", 1, 3);
    d.Option("Both", 0, "", 2, 3);
    d.Option("Broken", 0, "", 4);
    // Any nonzero value counts as a set bit, so A=1, B=0 and C=5 make word 3 equal 1 + 4 = 5.
    d.Option("A", 1);
    d.Option("B", 0);
    d.Option("C", 5);
    // Names in an equation are matched ignoring case: setpoint1 reads Setpoint1's 200, and times 3
    // gives 600.
    d.Equation(2, {"setpoint1", "*", "3"});
    // Broken divides by zero, and the expected result is 0.
    d.Equation(4, {"Setpoint1", "/", "0"});
    d.BitWise(1, {});
    d.BitWise(2, {});
    d.BitWise(3, {"A", "B", "C"});

    ReCalculationValues();
    EXPECT_EQ(setpoint.ScreenText, "200");
    EXPECT_EQ(computed.Value, 600);
    EXPECT_EQ(computed.ScreenText, "600");
    EXPECT_EQ(word.Value, 5);
    EXPECT_EQ(word.ScreenText, "5");
    EXPECT_EQ(both.Value, 5); // the word comes last
    EXPECT_EQ(broken.Value, 0);
    EXPECT_EQ(broken.ScreenText, "0");
}

TEST_P(Recalculation, RangeUnitsFollowTheInputRangeOnceAfterItChanged) {
    clsRecipe& linear = d.Parameter("Setpoint1", 10);
    clsRecipe& other = d.Parameter("Input_Offset", 0);
    clsRecipe& plain = d.Parameter("Alarm1_Value", 0);
    linear.MasterCategory = "Configuration RangeUnits";
    other.MasterCategory = "RangeUnits";
    for (clsRecipe* item : {&linear, &other, &plain}) item->ParameterUnits = "bar";
    G.IsTemperatureRange = false;
    G.InputRangeUnits = "NA";

    // Input_Offset is not in the linear list, so it takes the range units on every pass. Setpoint1
    // is in the list and keeps its units while the range has not changed.
    ReCalculationValues();
    EXPECT_EQ(linear.ParameterUnits, "bar"); // a linear parameter keeps its engineering units
    EXPECT_EQ(other.ParameterUnits, "NA");

    RuleState.InputRangeChanged = true;
    G.InputRangeUnits = "mA";
    ReCalculationValues();
    EXPECT_EQ(linear.ParameterUnits, "mA"); // once, after the range changed
    EXPECT_EQ(plain.ParameterUnits, "bar"); // no marker, no units
    EXPECT_FALSE(RuleState.InputRangeChanged);

    linear.ParameterUnits = "bar";
    // The previous pass cleared the flag, so the reset unit is now left alone.
    ReCalculationValues();
    EXPECT_EQ(linear.ParameterUnits, "bar");

    G.IsTemperatureRange = true;
    G.InputRangeUnits = "oC";
    ReCalculationValues();
    EXPECT_EQ(linear.ParameterUnits, "oC"); // in a temperature range every marked item follows
}

TEST_P(Recalculation, AFailureStopsTheWalkAndKeepsTheRangeFlag) {
    clsRecipe& before = d.Parameter("Before", 12.5);
    clsRecipe& big = d.Parameter("Big", 3e9);
    clsRecipe& after = d.Parameter("After", 12.5);
    big.ScreenText = after.ScreenText = "old";
    RuleState.InputRangeChanged = true;

    // Records message boxes instead of showing them; ShowErrorBoxes set to 1 lets the handler
    // raise its box.
    DialogResponder boxes;
    G.ShowErrorBoxes = 1;
    // Big's 3e9 lies above the largest 32-bit integer, and the walk fails there. Before was
    // already rounded, After is never reached and the range flag is not cleared.
    ReCalculationValues();
    EXPECT_EQ(before.Value, 12);
    EXPECT_EQ(after.Value, 12.5);
    EXPECT_EQ(after.ScreenText, "old");
    EXPECT_TRUE(RuleState.InputRangeChanged);
    EXPECT_EQ(boxes.MsgBoxPrompts(), QStringList{"Error In ErrmodfontReCalculationValuesHandler"});

    NewDriverCollections();
    ReCalculationValues(); // an empty recipe only clears the flag
    EXPECT_FALSE(RuleState.InputRangeChanged);
}

TEST_P(Recalculation, ChangeScreenTextActsOnTheFirstExactItem) {
    clsRecipe& first = d.Parameter("Mode", 0);
    clsRecipe& second = d.Parameter("Mode", 0);
    d.Option("Mode", 2, "Auto");
    // Returns the option text and writes it to the first item named exactly Mode; the second item
    // keeps its number text.
    EXPECT_EQ(ChangeScreenText("Mode", 2, "combo"), "Auto");
    EXPECT_EQ(first.ScreenText, "Auto");
    EXPECT_EQ(second.ScreenText, "0");
    EXPECT_EQ(ChangeScreenText("Mode", 2, "TEXT"), ""); // no option step for a typed value
    // No option has value 3, so the result is empty.
    EXPECT_EQ(ChangeScreenText("Mode", 3, "COMBO"), "");

    DialogResponder boxes;
    G.ShowErrorBoxes = 1;
    d.Option("Ghost", 1, "One");
    EXPECT_EQ(ChangeScreenText("Ghost", 1, "CHECK"), ""); // a text to set, but no item
    EXPECT_EQ(boxes.MsgBoxPrompts(), QStringList{"Error In ErrmodfontChangeScreenTextHandler"});
}

// The display kinds are told apart as the platform's comparison without regard to case does.
TEST(DisplayKinds, WordsIgnoringCaseAsThePlatformComparesThem) {
    // Near misses sit beside exact words: a zero for O, a trailing s or blank, the Kelvin sign and
    // an accented letter. Each answer must equal the platform's own case-insensitive compare.
    const QStringList texts{"COMBO", "combo",      "cOmBo", "COMB0", "COMBOS",   "",
                            "Check", "CHEC\u212A", "text",  "TEXT ", "T\u00C9XT"};
    for (const char* word : {"COMBO", "CHECK", "TEXT"})
        for (const QString& text : texts)
            EXPECT_EQ(Rules::IsWordIgnoringCase(text, QLatin1String(word)),
                      text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
                << text.toStdString() << " " << word;
}
