/*
 * Tests the range rules. ApplyRangeRules reads the recipe item named exactly Universal_Input_Range
 * and sets the temperature flag, the range units and the decimal flag in G. The linear parameter
 * list is read by position through RuleState.LinearParamIndex, and fn_chkLinear walks that same
 * index. SetEngineeringUnits passes units to the linear items. Each test fills its recipe through
 * RulesFixture and then reads the shared G and RuleState, so order matters inside a test: a walk
 * leaves the index where it stopped.
 */
#include "rules/RulesState.h"
#include "rules/modBaseparam.h"
#include "state/Globals.h"
#include "support/RulesFixture.h"

#include <gtest/gtest.h>

TEST(RangeRules, InputRangeDecidesTheNumberFormat) {
    struct Case {
        double value;
        const char* text;
        bool temperature;
        const char* units;
        bool decimal;
    };
    // A value of 31 or below marks a temperature range, and the units become the text's last two
    // characters: "Type K degC" gives "gC" and "Type J" gives " J". Above 31 the units are "NA".
    // The decimal flag follows a point in the range text.
    const Case cases[] = {
        {31, "Type K degC", true, "gC", false},
        {0, "Type J", true, " J", false},
        {5, "C", true, "C", false}, // shorter than two characters: the whole text
        {31, "Pt100 -199.9..850.0 oC", true, "oC", true},
        {32, "0-10V", false, "NA", false},
        {31.5, "4-20mA", false, "NA", false}, // a fraction above 31 is above it
        {40, "0.0-10.0V", false, "NA", true},
    };
    for (const Case& c : cases) {
        // A fresh fixture for each case, so the recipe holds only this case's two items.
        RulesFixture d;
        // An unrelated item whose text has a point, so the decimal flag can only come from the
        // range item.
        d.Parameter("Other", 99).ScreenText = "9.9";
        d.Parameter("Universal_Input_Range", c.value).ScreenText = c.text;
        ApplyRangeRules();
        EXPECT_EQ(G.IsTemperatureRange, c.temperature) << c.text;
        EXPECT_EQ(G.InputRangeUnits, c.units) << c.text;
        EXPECT_EQ(G.RangeHasDecimal, c.decimal) << c.text;
    }
}

TEST(RangeRules, EveryInputRangeItemCountsAndWithoutOneNothingChanges) {
    RulesFixture d;
    // Preset globals that an item with the wrong letter case must leave untouched.
    G.IsTemperatureRange = true;
    G.InputRangeUnits = "oF";
    G.RangeHasDecimal = true;
    G.EngineeringUnits = "bar";
    d.Parameter("universal_input_range", 50).ScreenText = "0-10V"; // letter case counts
    ApplyRangeRules();
    EXPECT_TRUE(G.IsTemperatureRange);
    EXPECT_EQ(G.InputRangeUnits, "oF");
    EXPECT_TRUE(G.RangeHasDecimal);

    d.Parameter("Universal_Input_Range", 50).ScreenText = "0-10V";
    d.Parameter("Universal_Input_Range", 3).ScreenText = "Type T oC";
    ApplyRangeRules();
    EXPECT_TRUE(G.IsTemperatureRange); // the last item decides
    EXPECT_EQ(G.InputRangeUnits, "oC");
    EXPECT_FALSE(G.RangeHasDecimal);
    // The range rules touch neither the engineering units nor the range-changed flag, even when
    // the range moves from a voltage to a temperature.
    EXPECT_EQ(G.EngineeringUnits, "bar");
    EXPECT_FALSE(RuleState.InputRangeChanged);
}

TEST(RangeRules, LinearListByPosition) {
    const std::pair<int16_t, const char*> entries[] = {
        {0, "Scale_Range_Max"},
        {5, "Alarm2_Hyterisis"},
        {13, "Setpoint1"},
        {25, "Alarm5_Hysteresis"},
        {26, ""},
        {-1, ""},
    };
    // The list has 26 names at positions 0 to 25; position 26 and -1 fall outside it and give an
    // empty name.
    EXPECT_EQ(getLinearParamCount(), 26);
    for (auto [index, name] : entries) {
        // The name is read at the position stored in RuleState, not from an argument.
        RuleState.LinearParamIndex = index;
        EXPECT_EQ(getLinearParamName(), name) << index;
    }
}

TEST(RangeRules, LinearTestIgnoresLetterCaseAndHoldsInATemperatureRange) {
    G.IsTemperatureRange = false;
    const std::pair<const char*, bool> linear[] = {
        {"Setpoint1", false},        {"SETPOINT1", false},         {"Setpoint3", true},
        {"Alarm2_Hyterisis", false}, {"Alarm2_Hysteresis", true},  {"Alarm1_Hysterisis", false},
        {"Alarm1_Hysteresis", true}, {"Alarm5_Hysteresis", false}, {"", true},
    };
    // False means the name is in the linear list, matched without regard to letter case; a name
    // outside the list, the empty one included, gives true.
    for (auto [id, result] : linear) EXPECT_EQ(fn_chkLinear(id), result) << id;

    EXPECT_FALSE(fn_chkLinear("setpoint1"));
    EXPECT_EQ(RuleState.LinearParamIndex, 13); // left at the match
    EXPECT_TRUE(fn_chkLinear("Setpoint3"));
    EXPECT_EQ(RuleState.LinearParamIndex, 25); // left at the end of a full pass

    // In a temperature range every name answers true at once.
    G.IsTemperatureRange = true;
    RuleState.LinearParamIndex = 7;
    EXPECT_TRUE(fn_chkLinear("Setpoint1"));
    EXPECT_EQ(RuleState.LinearParamIndex, 7); // not walked
}

TEST(RangeRules, EngineeringUnitsGoToTheLinearParameters) {
    RulesFixture d;
    clsRecipe& setpoint = d.Parameter("Setpoint1", 10);
    clsRecipe& lowerCase = d.Parameter("setpoint2", 20);
    clsRecipe& offset = d.Parameter("Process_Value_Offset", 0);
    clsRecipe& other = d.Parameter("Input_Filter", 1);
    clsRecipe& units = d.Parameter("ENGINEERING_UNITS", 0);
    for (clsRecipe* item : {&setpoint, &lowerCase, &offset, &other}) item->ParameterUnits = "oC";

    // Sets G.EngineeringUnits and copies the units to items whose names are exactly in the linear
    // list. The engineering-units item also gets them as its screen text, found ignoring case.
    SetEngineeringUnits("bar");
    EXPECT_EQ(G.EngineeringUnits, "bar");
    EXPECT_EQ(setpoint.ParameterUnits, "bar");
    EXPECT_EQ(offset.ParameterUnits, "bar");
    EXPECT_EQ(lowerCase.ParameterUnits, "oC"); // the list is matched exactly here
    EXPECT_EQ(other.ParameterUnits, "oC");
    EXPECT_EQ(units.ScreenText, "bar");        // letter case ignored for this one
    EXPECT_EQ(RuleState.LinearParamIndex, 25); // the last item is no linear parameter
    // Setting the units does not mark the recipe as modified.
    EXPECT_FALSE(G.RecipeModified);
}
