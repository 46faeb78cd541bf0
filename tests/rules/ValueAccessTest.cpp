#include "rules/RulesState.h"
#include "rules/modKnockOn.h"
#include "rules/modRecalculatedValues.h"
#include "rules/modWarning.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "support/NumberFormats.h"
#include "support/RulesFixture.h"

#include <gtest/gtest.h>

class ValueAccess : public UnderEachNumberFormat {};
INSTANTIATE_UNDER_EACH_NUMBER_FORMAT(ValueAccess);

TEST_P(ValueAccess, CompareValuesByEveryOperator) {
    struct Case {
        int32_t a;
        const char* op;
        int32_t b;
        bool holds;
    };
    const Case cases[] = {
        {5, ">", 3, true},
        {3, ">", 3, false},
        {-4, ">", -5, true},
        {3, "<", 4, true},
        {4, "<", 4, false},
        {3, "=", 3, true},
        {3, "=", 4, false},
        {3, "!=", 4, true},
        {3, "!=", 3, false},
        {3, "NULL", 4, true},
        {-7, "NULL", -7, true},
        // Texts that are no operator never hold, even where the intended relation would.
        {3, "<>", 4, false},
        {3, "==", 3, false},
        {3, " =", 3, false},
        {3, "= ", 3, false},
        {3, "null", 4, false},
        {3, "Null", 4, false},
        {4, ">=", 3, false},
        {3, "<=", 4, false},
        {3, "", 3, false},
        {3, "NULL ", 3, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareValues(c.a, QString::fromLatin1(c.op), c.b), c.holds)
            << c.a << " '" << c.op << "' " << c.b;
}

TEST_P(ValueAccess, RetrieveValueRoundsHalfToEvenAndMatchesExactly) {
    RulesFixture d;
    const std::pair<double, int32_t> rounding[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {12.5, 12}, {-7.6, -8}};
    for (auto [value, expected] : rounding) {
        d.Parameter("P", value);
        EXPECT_EQ(RetrieveValue("P"), expected) << value;
        NewDriverCollections();
    }

    d.Parameter("Decimal_Point_Position", 2);
    d.Parameter("Big", 3e9);
    EXPECT_EQ(RetrieveValue("Decimal_Point_Position"), 2);
    EXPECT_EQ(RetrieveValue("decimal_point_position"), 0);  // letter case counts
    EXPECT_EQ(RetrieveValue("Decimal_Point_Position "), 0); // nothing trimmed
    EXPECT_EQ(RetrieveValue("Missing"), 0);
    EXPECT_EQ(RetrieveValue("Big"), 0); // beyond 32 bits: the failure is silent
}

TEST_P(ValueAccess, SettersChangeOnlyTheFirstExactMatch) {
    RulesFixture d;
    clsRecipe& first = d.Parameter("Mode", 0);
    first.ScreenText = "Off";
    first.MaxValue = 10;
    clsRecipe& second = d.Parameter("Mode", 5);

    SetRecipeValue("Mode", 1);
    EXPECT_EQ(first.Value, 1.0);
    EXPECT_EQ(first.ScreenText, "Off"); // the text waits for the next recalculation
    EXPECT_EQ(second.Value, 5.0);

    ChangeRecipeValue("Mode", 4000, "Far out"); // no clamping, no scaling
    EXPECT_EQ(first.Value, 4000.0);
    EXPECT_EQ(first.ScreenText, "Far out");
    EXPECT_EQ(second.Value, 5.0);

    SetRecipeValue("mode", 9);
    ChangeRecipeValue("MODE", 9, "x");
    ChangeRecipeValue("Missing", 9, "x");
    EXPECT_EQ(first.Value, 4000.0);
    EXPECT_EQ(second.ScreenText, "5");
    EXPECT_FALSE(G.RecipeModified);
}

TEST_P(ValueAccess, GetValueFindsTheOptionCodeOfAText) {
    RulesFixture d;
    d.Option("Input_Type", 0, "0-10V");
    d.Option("Input_Type", 1, "4-20mA");
    d.Option("Input_Type", -5,
             QString::fromUtf8("\xC2\xBA"
                               "C"));
    d.Option("Input_Type", 7, "4-20mA"); // a later row with the same text is never reached
    d.Option("Other", 9, "Pt100");

    struct Case {
        QString id;
        QString text;
        int32_t code;
    };
    const Case cases[] = {
        {"Input_Type", "4-20mA", 1},
        {"Input_Type", "4-20 mA", 0}, // nothing tolerated
        {"Input_Type", "oC", -5},     // º in the driver's text reads as o
        {"Input_Type",
         QString::fromUtf8("\xC2\xBA"
                           "C"),
         -5},                        // and matches itself
        {"Input_Type", "OC", 0},     // only the lower-case letter o
        {"input_type", "4-20mA", 0}, // letter case counts
        {"Input_Type", "Pt100", 0},  // another parameter's option
        {"Other", "Pt100", 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getValue(c.id, c.text), c.code) << c.id.toStdString() << " " << c.text.toStdString();

    // The replacement is made in the driver's text only: a given º does not match a driver o.
    d.Option("Unit", 3, "oF");
    EXPECT_EQ(getValue("Unit", QString::fromUtf8("\xC2\xBA"
                                                 "F")),
              0);
}

TEST_P(ValueAccess, GetParamValueReadsAParameterOrANumber) {
    RulesFixture d;
    d.Parameter("Setpoint1", 1234);
    d.Parameter("Gain", 0.1);
    d.Parameter("Setpoint1", 99); // a second item with the same name is never read

    EXPECT_EQ(getParamValue("Setpoint1"), 1234.0f);
    EXPECT_EQ(RuleState.ParamFound, 1);
    EXPECT_EQ(getParamValue("SETPOINT1"), 1234.0f); // letter case ignored
    EXPECT_EQ(getParamValue("gain"), 0.1f);         // in single precision

    EXPECT_EQ(getParamValue(Text(12.5)), 12.5f);
    EXPECT_EQ(RuleState.ParamFound, 0);
    EXPECT_EQ(getParamValue(Text(-3)), -3.0f);
    EXPECT_EQ(getParamValue(" " + Text(1.5e3) + " "), 1500.0f);
    // A driver's number reads alike in every format (a point or one comma, no grouping); a
    // grouped number, a text that is no number and a name with a blank give 0.
    EXPECT_EQ(getParamValue("12.5"), 12.5f);
    EXPECT_EQ(getParamValue("12,5"), 12.5f);
    EXPECT_EQ(getParamValue("1.500"), 1.5f);
    EXPECT_EQ(getParamValue("1,234.5"), 0.0f);
    EXPECT_EQ(getParamValue("Setpoint"), 0.0f);
    EXPECT_EQ(getParamValue("Setpoint1 "), 0.0f);
    EXPECT_EQ(getParamValue(""), 0.0f);
    EXPECT_EQ(RuleState.ParamFound, 0);
}

TEST_P(ValueAccess, GetParamIDLeavesThePositionOfTheFirstMatch) {
    RulesFixture d;
    getParamID("Anything");
    EXPECT_EQ(RuleState.ParamIDIndex, 1); // an empty list

    for (int i = 1; i <= 40; ++i) d.Option(QStringLiteral("P%1").arg(i), int16_t(i));
    getParamID("Absent");
    EXPECT_EQ(RuleState.ParamIDIndex, 41);
    d.Option("P7", 70);
    getParamID("p7");
    EXPECT_EQ(RuleState.ParamIDIndex, 7);
    getParamID("P7 ");
    EXPECT_EQ(RuleState.ParamIDIndex, 42);
}

// Positions of the walks are 16-bit: a collection of more than 32767 items makes every lookup
// fail, silently, with the documented result.
TEST(ValueAccessWalks, MoreThan32767ItemsFailSilently) {
    RulesFixture d;
    d.Parameter("First", 5);
    d.Option("First", 3, "Three");
    for (int i = 0; i < 32767; ++i) Drivers().DAT_BaseParameterRows->Add({}, "Filler", 0, 1, 1, {}, 0, 0);
    ASSERT_EQ(Drivers().DAT_BaseParameterRows->Count(), 32768);

    RuleState.ParamIDIndex = 99;
    getParamID("First");
    EXPECT_EQ(RuleState.ParamIDIndex, 99);
    EXPECT_EQ(getValue("First", "Three"), 0);
    EXPECT_EQ(RetrieveValue("First"), 5); // the recipe itself is small

    for (int i = 0; i < 32767; ++i)
        Drivers().CurrentRecipe->Add({}, "Filler", 0, {}, 0, 0, 0, {}, 0, {}, 0, {}, {}, {}, 0, 0, 0, 0, {},
                                     {}, {}, 0);
    EXPECT_EQ(RetrieveValue("First"), 0);
    EXPECT_EQ(getParamValue("First"), 0.0f);
    SetRecipeValue("First", 8);
    EXPECT_EQ(Drivers().CurrentRecipe->Item(1).Value, 5.0);
}
