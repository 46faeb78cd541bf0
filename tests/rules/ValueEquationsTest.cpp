/*
 * Tests how CalculatedValue evaluates a numbered equation whose terms alternate operands and
 * operators. UnderEachNumberFormat runs every test once per number format. The first test builds
 * one equation per case and expects a single-precision result, or nullopt on failure. The second
 * varies NoOfParameters and looks up equation numbers that are missing or duplicated.
 */
#include "rules/modRecalculatedValues.h"
#include "state/Drivers.h"
#include "support/NumberFormats.h"
#include "support/RulesFixture.h"

#include <gtest/gtest.h>
#include <optional>

class ValueEquations : public UnderEachNumberFormat {
protected:
    void SetUp() override {
        UnderEachNumberFormat::SetUp();
        AddParameters();
    }
    // Values probe rounding and range: 7.5 and 6.5 round half to even to 8 and 6, 0.4 rounds to a
    // zero divisor, and 2e9 fits 32 bits while 3e9 does not.
    void AddParameters() {
        d.Parameter("Setpoint", 10);
        d.Parameter("Neg", -7.5);
        d.Parameter("Small", 0.4);
        d.Parameter("Half", 7.5);
        d.Parameter("HalfLow", 6.5);
        d.Parameter("TwoHalf", 2.5);
        d.Parameter("ThreeHalf", 3.5);
        d.Parameter("Big", 2e9);
        d.Parameter("Huge", 3e9);
    }
    RulesFixture d;
};
INSTANTIATE_UNDER_EACH_NUMBER_FORMAT(ValueEquations);

TEST_P(ValueEquations, EvaluateLeftToRightInSinglePrecision) {
    struct Case {
        const char* name;
        QStringList terms;
        std::optional<float> result;
    };
    // Terms apply in order with no precedence, so 2 + 3 * 4 is (2 + 3) * 4 = 20; for 5 -abs 2 - 9,
    // the rest gives |2 - 9| = 7, and 5 - 7 = -2.
    const Case cases[] = {
        {"no precedence", {"2", "+", "3", "*", "4"}, 20.0f},
        {"division keeps the fraction", {"10", "/", "4"}, 2.5f},
        {"subtraction", {"3", "-", "Setpoint"}, -7.0f},
        {"one operand is rounded half to even", {"Half"}, 8.0f},
        {"one operand, the other way", {"HalfLow"}, 6.0f},
        {"operands are rounded before use", {"TwoHalf", "+", "ThreeHalf"}, 6.0f},
        {"a parameter in another letter case", {"SETPOINT", "*", "3"}, 30.0f},
        {"a constant in the user's format", {"1", "+", Text(2.5)}, 3.0f},
        {"an operand that is nothing counts as 0", {"5", "+", "junk"}, 5.0f},
        {"-abs subtracts the absolute rest", {"5", "-abs", "7"}, -2.0f},
        {"+abs takes the rest unrounded", {"5", "+abs", "Neg"}, 12.5f},
        {"-abs over a longer rest", {"5", "-abs", "2", "-", "9"}, -2.0f},
        {"the last absolute operator decides", {"9", "-abs", "1", "+abs", "-3"}, 4.0f},
        {"an unknown operator skips its step", {"5", "PLUS", "3", "+", "1"}, 6.0f},
        {"an operator with a blank is unknown", {"5", "+ ", "3"}, 5.0f},
        {"an upper-case abs is unknown", {"5", "-ABS", "3"}, 5.0f},
        {"an empty operator is unknown", {"5", "", "3"}, 5.0f},
        {"division by zero", {"1", "/", "0"}, std::nullopt},
        {"zero by zero", {"0", "/", "0"}, std::nullopt},
        {"a divisor that rounds to zero", {"7", "/", "Small"}, std::nullopt},
        {"beyond single precision", {"Big", "*", "Big", "*", "Big", "*", "Big", "*", "Big"}, std::nullopt},
        {"an operand beyond 32 bits", {"1", "+", "Huge"}, std::nullopt},
    };
    for (const Case& c : cases) {
        // Fresh collections keep earlier cases' equation 3 out, since the lookup finds only the
        // first row with a number; the parameters are then added again.
        NewDriverCollections();
        AddParameters();
        d.Equation(3, c.terms);
        EXPECT_EQ(CalculatedValue(3), c.result) << c.name;
    }
}

TEST_P(ValueEquations, OperandCountAndLookup) {
    d.Equation(1, {"7"}).NoOfParameters = 0;
    // Half alone rounds 7.5 to 8, so only the first operand was used.
    d.Equation(2, {"Half", "+", "1"}).NoOfParameters = -4; // acts as one operand
    // Six ones sum to 6, and two repeated steps make 8.
    d.Equation(4, {"1", "+", "1", "+", "1", "+", "1", "+", "1", "+", "1"}).NoOfParameters = 8;
    d.Equation(5, {"11"});
    d.Equation(5, {"22"}); // a second row with the same number is never reached

    EXPECT_EQ(CalculatedValue(1), std::nullopt);
    EXPECT_EQ(CalculatedValue(2), 8.0f);
    EXPECT_EQ(CalculatedValue(4), 8.0f); // steps 6 and 7 repeat the last "+ 1"
    EXPECT_EQ(CalculatedValue(5), 11.0f);
    EXPECT_EQ(CalculatedValue(9), std::nullopt); // no such equation
}
