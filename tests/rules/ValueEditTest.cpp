#include "platform/BusyCursor.h"
#include "platform/MsgBox.h"
#include "rules/RulesState.h"
#include "rules/modDeviceFamilyRule.h"
#include "rules/modKnockOn.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "support/NumberFormats.h"
#include "support/RulesFixture.h"

#include <QGuiApplication>
#include <gtest/gtest.h>
#include <optional>

// "P" is the edited parameter. A rule of P on "Seen" makes Seen read-only when P's new code
// equals the expected code, which shows the code the rules were given.
class ValueEdit : public UnderEachNumberFormat {
protected:
    void SetUp() override {
        UnderEachNumberFormat::SetUp();
        p = &d.Parameter("P", 7);
        seen = &d.Parameter("Seen", 0);
    }
    void ExpectCode(int32_t code) {
        cls_KNK_BaseParameter& rule = d.KnockOn("P", "Seen", "READONLY");
        rule.ConditionalBase = "=";
        rule.CompareBaseValue = code;
        rule.KnockIFID = 1;
    }
    bool Fired() {
        const bool fired = seen->ReadOnly != 0;
        seen->ReadOnly = 0;
        return fired;
    }

    RulesFixture d;
    clsRecipe* p = nullptr;
    clsRecipe* seen = nullptr;
};
INSTANTIATE_UNDER_EACH_NUMBER_FORMAT(ValueEdit);

// A typed number becomes the device's integer by the decimal-point rules and the limits.
TEST_P(ValueEdit, TypedNumbersByTheDecimalPointRules) {
    struct Case {
        bool decimalPoint, rangeHasDecimal, temperature;
        int16_t position;
        const char* master;
        int32_t max, min;
        QString text;
        double stored;   // Value after the edit, before the recalculation
        int32_t code;    // the new code the rules see
        double rendered; // Value after the recalculation
    };
    const Case cases[] = {
        {true, false, false, 2, "", 10000, 0, Text(12.34), 1234, 1234, 1234},
        {true, true, false, 2, "", 10000, 0, Text(12.34), 123.4, 123, 123},
        {true, true, true, 2, "", 10000, 0, Text(12.34), 123.4, 123, 123},
        {true, false, true, 2, "", 10000, 0, "12.5", 12.5, 12, 12}, // the point in any format
        {true, false, true, 2, "", 10000, 0, "13.5", 13.5, 14, 14},
        {true, false, false, 0, "", 10000, 0, Text(12.5), 12.5, 12, 12},
        {false, false, false, 2, "", 10000, 0, "12.5", 12.5, 12, 12},
        {false, false, false, 2, "", 10000, 0, " 12.5kg", 12.5, 12, 12},
        {false, false, false, 2, "FixedDecimal", 10000, 0, Text(2.5), 25, 25, 25},
        {true, false, true, 2, "Setup FixedDecimal", 10000, 0, Text(2.5), 25, 25, 25},
        {false, false, false, 0, "", 1000, 0, "1500", 1000, 1000, 1000},
        {false, false, false, 0, "", 1000, 0, "-5", 0, 0, 0},
        // Inverted limits: the edit lets MinValue win, and the recalculation then tests the
        // stored limit against both again.
        {false, false, false, 0, "", 10, 20, "15", 20, 20, 10},
        {false, false, false, 0, "", 10, 20, "25", 10, 10, 20},
        {false, false, false, 0, "", 1000, 0, "abc", 0, 0, 0},
        {false, false, false, 0, "", 1000, 3, "", 3, 3, 3},
        // Too large for a double: clamped like any other number beyond the limits.
        {false, false, false, 0, "", 1000, 3, "1e400", 1000, 1000, 1000},
        {false, false, false, 0, "", 1000, 3, "-1e400", 3, 3, 3},
        {true, false, true, 2, "", 1000, 3, "1e400", 1000, 1000, 1000},
    };
    for (const Case& c : cases) {
        const std::string label = c.text.toStdString() + " " + c.master;
        p->DecimalPoint = c.decimalPoint ? -1 : 0;
        p->MasterCategory = c.master;
        p->MaxValue = c.max;
        p->MinValue = c.min;
        p->Value = 7;
        G.RangeHasDecimal = c.rangeHasDecimal;
        G.IsTemperatureRange = c.temperature;
        G.DecimalPointPosition = c.position;
        Drivers().KNK_BaseParameterRows = std::make_shared<coll_KNK_BaseParameter>();
        ExpectCode(c.code);

        Knockon("P", c.text, "TEXT");
        EXPECT_EQ(p->Value, c.stored) << label;
        EXPECT_EQ(p->ScreenText, Text(c.stored)) << label; // the user's format until recalculated
        EXPECT_TRUE(Fired()) << label;

        p->Value = 7;
        ApplyParameterChange("P", c.text, "TEXT");
        EXPECT_EQ(p->Value, c.rendered) << label;
        EXPECT_TRUE(Fired()) << label;
    }
}

TEST_P(ValueEdit, DecimalSignOfTheUsersFormat) {
    p->DecimalPoint = -1;
    G.DecimalPointPosition = 1;
    ApplyParameterChange("P", Text(12.5), "TEXT");
    EXPECT_EQ(p->Value, 125);
    EXPECT_EQ(p->ScreenText, "12.5"); // shown with the point in every format

    p->DecimalPoint = 0;
    Knockon("P", Text(12.5), "TEXT"); // the leading number knows only the point
    EXPECT_EQ(p->Value, CommaDecimal() ? 12 : 12.5);
}

TEST_P(ValueEdit, RefusedTextStoresNothingButMarksTheRecipe) {
    p->DecimalPoint = -1;
    ExpectCode(7);
    d.KnockOn("P", "Seen", "DEFAULT").TargetMax = "1";
    DialogResponder boxes;
    G.ShowErrorBoxes = 1;
    ApplyParameterChange("P", "abc", "TEXT");
    EXPECT_EQ(p->Value, 7);
    EXPECT_FALSE(Fired());
    EXPECT_EQ(seen->MaxValue, 32767);
    EXPECT_TRUE(G.RecipeModified);
    EXPECT_EQ(boxes.MsgBoxPrompts(), QStringList{"Error In modExpertViewKnockonHandler"});
}

TEST_P(ValueEdit, OptionTextsAndUnknownKinds) {
    d.Option("P", 3, "High");
    d.Option("P", 1, "Low");
    p->DisplayType = "COMBO";
    ExpectCode(3);
    Knockon("P", "High", "COMBO");
    EXPECT_EQ(p->Value, 3);
    EXPECT_TRUE(Fired());

    p->MaxValue = 1; // no clamping for an option
    Knockon("P", "Middle", "COMBO");
    EXPECT_EQ(p->Value, 0);
    EXPECT_EQ(p->ScreenText, "Middle");
    ApplyParameterChange("P", "High", "CHECK");
    EXPECT_TRUE(Fired());
    EXPECT_EQ(p->Value, 1); // the recalculation clamps and shows the option text anew
    EXPECT_EQ(p->ScreenText, "Low");

    for (const char* kind : {"Text", "combo", "HEX", ""}) {
        p->Value = 3;
        G.RecipeModified = false;
        ApplyParameterChange("P", "Low", kind);
        EXPECT_EQ(p->Value, 1) << kind; // only the recalculation ran
        EXPECT_FALSE(Fired()) << kind;
        EXPECT_TRUE(G.RecipeModified) << kind;
    }
}

TEST_P(ValueEdit, InputRangeEditSetsTheNumberFormat) {
    d.Parameter("Universal_Input_Range", 0);
    d.Option("Universal_Input_Range", 31, "Type K oC");
    d.Option("Universal_Input_Range", 32, "0.0-10.0V");
    clsRecipe& units = d.Parameter("Range_Units_Item", 0);
    units.MasterCategory = "RangeUnits";
    struct Case {
        const char* text;
        const char* kind;
        bool temperature;
        const char* units;
        bool decimal;
    };
    const Case cases[] = {
        {"Type K oC", "COMBO", true, "oC", false},
        {"0.0-10.0V", "COMBO", false, "NA", true},
        {"Unknown mV", "COMBO", true, "mV", false}, // no option: code 0
        {"0.0-10.0V", "Any", false, "NA", true},    // whatever the kind
    };
    for (const Case& c : cases) {
        G.EngineeringUnits = "bar";
        Knockon("Universal_Input_Range", c.text, c.kind);
        EXPECT_EQ(G.IsTemperatureRange, c.temperature) << c.text;
        EXPECT_EQ(G.InputRangeUnits, c.units) << c.text;
        EXPECT_EQ(G.RangeHasDecimal, c.decimal) << c.text;
        EXPECT_EQ(G.EngineeringUnits, "NA") << c.text;
        EXPECT_TRUE(RuleState.InputRangeChanged) << c.text;
    }
    ApplyParameterChange("Universal_Input_Range", "Type K oC", "COMBO");
    EXPECT_EQ(units.ParameterUnits, "oC");
    EXPECT_FALSE(RuleState.InputRangeChanged);

    Knockon("universal_input_range", "0.0-10.0V", "COMBO"); // letter case counts
    EXPECT_TRUE(G.IsTemperatureRange);
    EXPECT_FALSE(RuleState.InputRangeChanged);
}

TEST_P(ValueEdit, DecimalPointPositionFollowsItsParameter) {
    clsRecipe& position = d.Parameter("Decimal_Point_Position", 2);
    p->DecimalPoint = -1;
    p->MaxValue = 100000;
    ApplyParameterChange("P", Text(1.5), "TEXT");
    EXPECT_EQ(p->Value, 150);
    EXPECT_EQ(p->ScreenText, "1.50");

    ApplyParameterChange("Decimal_Point_Position", "3", "TEXT");
    EXPECT_EQ(G.DecimalPointPosition, 3);
    EXPECT_EQ(p->ScreenText, "0.150"); // rendered with the new position

    position.Value = 1;
    Knockon("P", Text(1.5), "TEXT"); // read before the edit too
    EXPECT_EQ(p->Value, 15);
}

// Which value each kind's target condition tests, and when the conditional rule follows.
TEST_P(ValueEdit, TargetConditionAndConditionalRuleByKind) {
    d.Option("P", 3, "Three");
    d.Option("P", 4, "Four");
    clsRecipe& target = d.Parameter("T", 3);
    clsRecipe& marker = d.Parameter("Marker", 0);
    d.KnockIFRule(1, "Marker", "Value", "1");
    d.KnockIFRule(2, "Marker", "Value", "2");
    struct Case {
        const char* kind;
        const char* text;
        int32_t knockIF;
        bool fired;
        double marker; // 0: no conditional rule
    };
    const Case cases[] = {
        {"TEXT", "4", 1, true, 0},                                      // tests T, which holds 3
        {"TEXT", "4", 2, true, 2},      {"CHECK", "Four", 1, false, 0}, // tests P's own new code, 4
        {"CHECK", "Three", 1, true, 0}, {"CHECK", "Three", 2, true, 2},
        {"COMBO", "Three", 1, true, 1}, {"COMBO", "Three", 2, true, 0},
    };
    for (const Case& c : cases) {
        Drivers().KNK_BaseParameterRows = std::make_shared<coll_KNK_BaseParameter>();
        cls_KNK_BaseParameter& rule = d.KnockOn("P", "T", "readonly");
        rule.ConditionalTarget = "=";
        rule.CompareTargetValue = 3;
        rule.KnockIFID = c.knockIF;
        target.ReadOnly = 0;
        marker.Value = 0;
        Knockon("P", c.text, c.kind);
        EXPECT_EQ(target.ReadOnly != 0, c.fired) << c.kind << " " << c.text << " " << c.knockIF;
        EXPECT_EQ(marker.Value, c.marker) << c.kind << " " << c.text << " " << c.knockIF;
    }
}

TEST_P(ValueEdit, OperatorsAndTheOrderOfRules) {
    clsRecipe& target = d.Parameter("T", 1);
    cls_KNK_BaseParameter& always = d.KnockOn("P", "Seen", "READONLY");
    always.KnockIFID = 1;
    cls_KNK_BaseParameter& never = d.KnockOn("P", "T", "DEFAULT");
    never.ConditionalBase = "null";
    never.TargetMax = "1";
    // The first rule sets T's default to 5; the second tests T and sees 5, while its base
    // condition still tests the code fixed before the loop.
    cls_KNK_BaseParameter& first = d.KnockOn("P", "T", "DEFAULT");
    first.TargetDefault = "5";
    first.KnockIFID = 1;
    cls_KNK_BaseParameter& second = d.KnockOn("P", "T", "DEFAULT");
    second.ConditionalBase = "=";
    second.CompareBaseValue = 9;
    second.ConditionalTarget = "=";
    second.CompareTargetValue = 5;
    second.TargetMax = "55";
    second.KnockIFID = 1;

    Knockon("P", "9", "TEXT");
    EXPECT_TRUE(Fired());
    EXPECT_EQ(target.Value, 5);
    EXPECT_EQ(target.MaxValue, 55);

    d.KnockOn("P", "Seen", "DEFAULT").KnockIFID = 40000; // beyond 16 bits: the rest is skipped
    d.KnockOn("P", "T", "READONLY").KnockIFID = 1;
    Knockon("P", "9", "TEXT");
    EXPECT_EQ(target.ReadOnly, 0);
}

TEST_P(ValueEdit, WaitCursorWhileTheEditRuns) {
    G.DeviceName = "Kv350";
    d.KnockOn("P", "Seen", "NULL").KnockIFID = 5;
    d.KnockIFRule(5);
    std::optional<bool> busyInside;
    ExpertNodeCaptionSetter previous =
        SetExpertNodeCaptionSetter([&](const QString&, const QString&) { busyInside = IsBusyPointer(); });
    ApplyParameterChange("P", "3", "TEXT");
    EXPECT_EQ(busyInside, true);
    EXPECT_FALSE(IsBusyPointer());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // The caption setter fails: the rule's trap catches it, and the pointer comes back.
    SetExpertNodeCaptionSetter(
        [](const QString&, const QString&) { ThrowRuntimeError(Err::SubscriptOutOfRange); });
    SetBusyPointer(true); // also when the caller had set it
    ApplyParameterChange("P", "4", "TEXT");
    EXPECT_FALSE(IsBusyPointer());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(p->Value, 4);
    SetExpertNodeCaptionSetter(std::move(previous));
}
