/*
 * Tests conditional rules through KnockIFAction and AffectedParameterChange under each number
 * format. The fixture builds a driver with Probe (value 5) and Target (MaxValue 10). Each rule
 * made by Rule sets Target's MaxValue to 77, so Applied tells whether a rule held. Up to five
 * conditions read Probe's Value and are joined by relation words. The caption setter is replaced
 * by a counter, so a test can see whether the device-family rule ran after the rule.
 */
#include "rules/modDeviceFamilyRule.h"
#include "rules/modKnockIF.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "support/NumberFormats.h"
#include "support/RulesFixture.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

// Conditional rules whose effect sets "Target"'s MaxValue to 77 when they hold. The expert tree
// is a fake that counts the captions the device-family rule gives it.
class ConditionalRules : public UnderEachNumberFormat {
protected:
    // The counting lambda captures this, so the setter it replaces is kept in previous and put
    // back in TearDown; otherwise later tests would call into a destroyed fixture.
    void SetUp() override {
        UnderEachNumberFormat::SetUp();
        MakeDriver();
        previous = SetExpertNodeCaptionSetter([this](const QString&, const QString&) { ++captions; });
    }
    // NewDriverCollections drops the earlier driver, so probe and target are fetched again. Probe
    // is made first and Target second, which is why Target's driver row is PAR_BaseParameterRows
    // item 2.
    void MakeDriver() {
        NewDriverCollections();
        probe = &d.Parameter("Probe", 5);
        target = &d.Parameter("Target", 0);
        target->MaxValue = 10;
    }
    void TearDown() override { SetExpertNodeCaptionSetter(std::move(previous)); }

    cls_KNK_KnockIF& Rule(int32_t id) { return d.KnockIFRule(id, "Target", "MaxValue", "77"); }
    static void Set(cls_KNK_KnockIF& rule, const QString& column, const QString& text) {
        rule.SetColumnValue(cls_KNK_KnockIF::ColumnIndex(column), text);
    }
    // Condition n (1..5) tests Probe's value (5) against its compare text.
    static void Condition(cls_KNK_KnockIF& rule, int n, const QString& sign, const QString& compare) {
        Set(rule, QStringLiteral("TableName%1").arg(n), "PAR_BaseParameter");
        Set(rule, QStringLiteral("BaseParameterID%1").arg(n), "Probe");
        Set(rule, QStringLiteral("FieldName%1").arg(n), "Value");
        Set(rule, QStringLiteral("Condition%1").arg(n), sign);
        Set(rule, QStringLiteral("Value%1").arg(n), compare);
    }
    static void Holds(cls_KNK_KnockIF& rule, int n, bool holds) {
        // Probe holds 5, so the compare text "5" makes the condition hold and "6" makes it fail.
        Condition(rule, n, "=", holds ? "5" : "6");
    }
    // The word before condition n (2..5).
    static void Word(cls_KNK_KnockIF& rule, int n, const QString& word) {
        // The relation column is named by both neighbouring conditions, so n = 3 writes
        // Relation23.
        Set(rule, QStringLiteral("Relation%1%2").arg(n - 1).arg(n), word);
    }
    bool Applied() {
        const bool applied = target->MaxValue == 77;
        // Resetting to 10 lets one driver serve several cases in a row.
        target->MaxValue = 10;
        return applied;
    }

    RulesFixture d;
    clsRecipe* probe = nullptr;
    clsRecipe* target = nullptr;
    int captions = 0;
    ExpertNodeCaptionSetter previous;
};
INSTANTIATE_UNDER_EACH_NUMBER_FORMAT(ConditionalRules);

TEST_P(ConditionalRules, ConditionsJoinStrictlyLeftToRight) {
    struct Case {
        std::vector<bool> results;
        std::vector<const char*> words; // before conditions 2 to 5
        bool applied;
    };
    // Words apply strictly left to right with no precedence. In the first case, true or false
    // gives true, and condition 3 gives false, xor condition 4 gives true, and condition 5 gives
    // true. Any word other than a lower-case and, or or xor leaves the running result as it was,
    // such as AND, " and", "" or maybe.
    const Case cases[] = {
        {{true, false, false, true, true}, {"or", "and", "xor", "and"}, true},
        {{true, true, true, true, false}, {"and", "and", "and", "and"}, false},
        {{true, true, true, true, false}, {"and", "and", "and", "or"}, true},
        {{true, true, false, false, false}, {"xor", "or", "and", "and"}, false},
        {{true, false, true, true, true}, {"AND", "and", "and", "and"}, true}, // capitals: no influence
        {{false, true, true, true, true}, {"maybe", "and", "and", "and"}, false},
        {{true, false, true, true, true}, {" and", "", "and", "and"}, true},
        {{false, false, false, false, true}, {"or", "or", "or", "or"}, true},
        {{true, true, true, true, true}, {"and", "and", "and", "xor"}, false},
    };
    for (const Case& c : cases) {
        // A fresh driver per case keeps rows of rule 3 from earlier cases out of the table, since
        // only the last row of a number is used.
        MakeDriver();
        cls_KNK_KnockIF& rule = Rule(3);
        for (int n = 1; n <= 5; ++n) Holds(rule, n, c.results[size_t(n - 1)]);
        for (int n = 2; n <= 5; ++n) Word(rule, n, c.words[size_t(n - 2)]);
        KnockIFAction(3);
        EXPECT_EQ(Applied(), c.applied)
            << c.words[0] << " " << c.words[1] << " " << c.words[2] << " " << c.words[3];
    }
}

TEST_P(ConditionalRules, TheLastRowOfTheNumberIsTheRule) {
    G.DeviceName = "Kv350";
    // Rule 7 gets two rows, the first holding and the second failing; the rule does not apply, so
    // the later row is the one evaluated.
    Holds(Rule(7), 1, true);
    Holds(Rule(7), 1, false);
    KnockIFAction(7);
    EXPECT_FALSE(Applied());
    EXPECT_EQ(captions, 1); // the device-family rule follows whether or not the rule held

    // An unknown or negative number finds no rule, so neither the effect nor the device-family
    // rule runs.
    KnockIFAction(99);
    EXPECT_EQ(captions, 1); // no rule 99: nothing at all
    KnockIFAction(-1);
    EXPECT_EQ(captions, 1);
}

TEST_P(ConditionalRules, CompareTextsNameAParameterOrANumber) {
    d.Parameter("Setpoint1", 12.5);
    struct Case {
        double setpoint;
        QString compare;
        bool applied;
    };
    // Probe is set to 12 below, and Setpoint1's value is rounded half to even before the compare:
    // 12.5 gives 12 and matches, 13.5 gives 14 and does not.
    const Case cases[] = {
        {12.5, "Setpoint1", true}, // Probe 12 against 12.5 rounded half to even
        {13.5, "Setpoint1", false},
        {12.5, Text(12.5), true},
        {12.5, " 12 ", true},
        {12.5, "setpoint1", false}, // no parameter of that name and no number: the call fails
        {12.5, "", false},
        {12.5, "3000000000", false},
        // A driver's number reads alike in every format: a point or one comma, no grouping.
        {12.5, "12.5", true},
        {12.5, "12,5", true},
        {12.5, "1.2e1", true},
        {12.5, "12.000", true},
        {12.5, "1.200,0", false},
        {12.5, "1,200.0", false},
    };
    G.DeviceName = "Kv350";
    for (const Case& c : cases) {
        // Setpoint1 is the third parameter made, after Probe and Target, so recipe item 3 is the
        // one each case sets.
        Drivers().CurrentRecipe->Item(3).Value = c.setpoint;
        probe->Value = 12;
        cls_KNK_KnockIF& rule = Rule(1);
        Condition(rule, 3, "=", c.compare);
        const int before = captions;
        KnockIFAction(1);
        EXPECT_EQ(Applied(), c.applied) << c.compare.toStdString();
        // A compare text that names no parameter and reads as no number fails the call before the
        // device-family rule. So only cases that applied, or that named Setpoint1, count a
        // caption.
        const bool evaluated = c.applied || c.compare == "Setpoint1";
        EXPECT_EQ(captions - before, evaluated ? 1 : 0) << c.compare.toStdString();
    }
}

// The effect's value text is a number in the user's format (single precision) or an equation's
// result, whatever field it goes to.
TEST_P(ConditionalRules, EffectsOnEveryField) {
    clsRecipe& item = d.Parameter("Item", 3);
    item.ScreenText = "three";
    d.Parameter("Scale_Range_Max", 2.5);
    d.Parameter("NA", 9);
    d.Equation(3, {"Probe", "*", "20"});
    d.Equation(9, {}).NoOfParameters = 0;
    struct Case {
        const char* table;
        const char* field;
        QString value;
        QString column; // the recipe column expected to change
        QVariant expected;
    };
    // EQU3 gives Probe's 5 times 20, which is 100. Scale_Range_Max's 2.5 rounds half to even to 2,
    // and NA stores that parameter's value 9. Rows expecting MaxValue 32767 keep Item's starting
    // maximum: a lower-case field, another table, an empty equation or a number beyond 32 bits
    // changes nothing.
    const Case cases[] = {
        {"PAR_BaseParameter", "ParameterAddress", "250", "ParameterAddress", 250},
        {"PAR_BaseParameter", "Word", "2", "Word", -1},
        {"PAR_BaseParameter", "Word", "0", "Word", 0},
        {"PAR_BaseParameter", "ReadOnly", Text(0.5), "ReadOnly", -1},
        {"PAR_BaseParameter", "Volatile", "-3", "Volatile", -1},
        {"PAR_BaseParameter", "Value", Text(12.5), "Value", 12.5},
        {"PAR_BaseParameter", "ScreenText", Text(12.5), "ScreenText", Text(12.5)},
        {"PAR_BaseParameter", "ScreenText", Text(1234567.89), "ScreenText", "1234568"}, // single

        {"PAR_BaseParameter", "ParameterUnits", "NA", "ParameterUnits", "9"}, // a parameter's value
        {"PAR_BaseParameter", "ParameterUnits", "bar", "ParameterUnits", "0"},
        {"PAR_BaseParameter", "ASCIIIdent", "7", "ASCIIIdent", "7"},
        {"PAR_BaseParameter", "ExpertCategory", "7", "ExpertCategory", "7"},
        {"PAR_BaseParameter", "MasterCategory", "7", "MasterCategory", "7"},
        {"PAR_BaseParameter", "HelpIndex", "7", "HelpIndex", "7"},
        {"PAR_BaseParameter", "ScreenHint", "7", "ScreenHint", "7"},
        {"PAR_BaseParameter", "DisplayType", "7", "DisplayType", "7"},
        {"PAR_BaseParameter", "MaxValue", "EQU3", "MaxValue", 100},
        {"PAR_BaseParameter", "MaxValue", "Scale_Range_Max", "MaxValue", 2}, // half to even
        {"PAR_BaseParameter", "MaxValue", "equ3", "MaxValue", 0},            // no equation reference
        {"PAR_BaseParameter", "MinValue", "-40", "MinValue", -40},
        {"PAR_BaseParameter", "MaxValue", "EQU9", "MaxValue", 32767}, // nothing to store
        {"PAR_BaseParameter", "ScreenText", "EQU9", "ScreenText", ""},
        {"PAR_BaseParameter", "MaxValue", "3000000000", "MaxValue", 32767},
        {"PAR_BaseParameter", "maxvalue", "5", "MaxValue", 32767},
        {"DAT_BaseParameter", "MaxValue", "5", "MaxValue", 32767},
        {"PAR_BaseParameter", "BaseParameterID", "5", "BaseParameterID", "Item"},
        {"PAR_BaseParameter", "ParameterName", "5", "ParameterName", "Item"},
        {"PAR_BaseParameter", "DecimalPoint", "5", "DecimalPoint", 0},
        {"PAR_BaseParameter", "CommsCategory", "0", "CommsCategory", -1},
        {"PAR_BaseParameter", "ScreenNoEdit", "5", "ScreenNoEdit", 0},
    };
    const int countBefore = Drivers().CurrentRecipe->Count();
    for (const Case& c : cases) {
        const std::string label = std::string(c.field) + " " + c.value.toStdString();
        // The copy lets the loop check that only the expected column changed, then restore Item so
        // each case starts from the same row.
        clsRecipe before = item;
        AffectedParameterChange(c.table, c.field, "Item", c.value);
        const int column = clsRecipe::ColumnIndex(c.column);
        EXPECT_EQ(item.ColumnValue(column), c.expected) << label;
        for (int k = 0; k < int(clsRecipe::Columns.size()); ++k) {
            if (k != column) {
                EXPECT_EQ(item.ColumnValue(k), before.ColumnValue(k)) << label << " column " << k;
            }
        }
        item = before;
    }
    EXPECT_EQ(Drivers().CurrentRecipe->Count(), countBefore);
    // Lower-case "item" finds no parameter, so the restored maximum stays.
    AffectedParameterChange("PAR_BaseParameter", "MaxValue", "item", "5"); // identifiers exactly
    EXPECT_EQ(item.MaxValue, 32767);
}

TEST_P(ConditionalRules, DefaultValueGoesToTheDriverRowAndTheValue) {
    target->ScreenText = "zero";
    // A default goes both to Target's driver row and to its Value, while ScreenText is left for a
    // later recalculation.
    AffectedParameterChange("PAR_BaseParameter", "DefaultValue", "Target", "250");
    EXPECT_EQ(Drivers().PAR_BaseParameterRows->Item(2).DefaultValue, 250);
    EXPECT_EQ(target->Value, 250);
    EXPECT_EQ(target->ScreenText, "zero"); // until the next recalculation

    // The driver row keeps a whole number, 2.5 becoming 2, while Value takes 2.5 unrounded.
    AffectedParameterChange("PAR_BaseParameter", "DefaultValue", "Target", Text(2.5));
    EXPECT_EQ(Drivers().PAR_BaseParameterRows->Item(2).DefaultValue, 2);
    EXPECT_EQ(target->Value, 2.5);
}
