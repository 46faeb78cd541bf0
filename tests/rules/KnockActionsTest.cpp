#include "rules/modKnockOn.h"
#include "rules/modRecipePrint.h"
#include "state/Drivers.h"
#include "support/NumberFormats.h"
#include "support/RulesFixture.h"

#include <gtest/gtest.h>
#include <optional>

// The target "T" (limits 0..10, value 5, shown "5") among parameters the texts can name, two
// equations (2 gives 15, 5 gives nothing) and conditional rule 4, which sets Marker to 44.
class KnockActions : public UnderEachNumberFormat {
protected:
    void SetUp() override {
        UnderEachNumberFormat::SetUp();
        d.Parameter("Half", 12.5);
        d.Parameter("MinusHalf", -2.5);
        d.Parameter("Seven", 7);
        target = &d.Parameter("T", 5);
        target->MaxValue = 10;
        target->MinValue = 0;
        target->ScreenText = "5";
        marker = &d.Parameter("Marker", 0);
        d.Equation(2, {"Seven", "+", "8"});
        d.Equation(5, {}).NoOfParameters = 0;
        d.KnockIFRule(4, "Marker", "Value", "44");
        d.KnockIFRule(0, "Marker", "Value", "100");
    }
    cls_PAR_Baseparameter& TargetRow() { return Drivers().PAR_BaseParameterRows->Item(4); }

    RulesFixture d;
    clsRecipe* target = nullptr;
    clsRecipe* marker = nullptr;
};
INSTANTIATE_UNDER_EACH_NUMBER_FORMAT(KnockActions);

TEST_P(KnockActions, LimitTextsInEveryForm) {
    QLocale grouping = GetParam().Locale; // a thousand written with digit grouping
    const QString thousand = grouping.toString(1000);
    struct Case {
        QString max, min;
        int32_t expectedMax, expectedMin;
        double marker;
    };
    const Case cases[] = {
        {"Half", "MinusHalf", 12, -2, 0}, // a parameter's value, rounded half to even
        {"250", "-50", 250, -50, 0},
        {Text(13.5), Text(12.5), 14, 12, 0}, // the minimum takes the leading number
        // A driver's number reads alike in every format: the point or one comma is the decimal
        // sign, never a digit grouping.
        {"13.5", "12,5", 14, 12, 0},
        {"1.500", "1,500", 2, 1, 0},
        {"1,000,000", "1.000.000", 10, -1, 0}, // grouped: no number
        {thousand, thousand, 1, 1, 0},
        {"EQU2", "equ5", 15, 0, 0}, // an equation that gives nothing gives 0
        {"KNK4", "", 10, -1, 44},   // a rule reference runs the rule and sets no limit
        {"knk4", "Knk4", 10, -1, 44},
        {"KNK", "", 10, -1, 100}, // no number: rule 0
        {"", "unknown", 10, -1, 0},
        {"half", " 250", 10, 250, 0}, // names are matched exactly; numbers may have blanks
    };
    for (const Case& c : cases) {
        target->MaxValue = 10;
        target->MinValue = -1;
        marker->Value = 0;
        PerformKnock("DEFAULT", "T", c.max, c.min, "");
        EXPECT_EQ(target->MaxValue, c.expectedMax) << c.max.toStdString();
        EXPECT_EQ(target->MinValue, c.expectedMin) << c.min.toStdString();
        EXPECT_EQ(marker->Value, c.marker) << c.max.toStdString();
        EXPECT_EQ(target->Value, 5); // nothing clamped, no default
    }
}

TEST_P(KnockActions, DefaultTextsInEveryForm) {
    struct Case {
        QString text;
        int32_t driverDefault;
        double value;
        QString shown;
    };
    const Case cases[] = {
        {"30", 30, 30, "30"},
        {Text(30.25), 30, 30.0, Text(30.25)}, // the text as it stands, the value rounded
        {"30.25", 30, 30.0, "30.25"},
        {"30,25", 30, 30.0, "30,25"},
        {"1.500", 2, 2.0, "1.500"},
        {"Seven", 7, 7, "7"},
        {"MinusHalf", -2, -2, "-2"},
        {"EQU2", 15, 5, "5"}, // only the driver row
        {"", 1, 5, "5"},
    };
    for (const Case& c : cases) {
        TargetRow().DefaultValue = 1;
        target->Value = 5;
        target->ScreenText = "5";
        PerformKnock("DEFAULT", "T", "", "", c.text);
        EXPECT_EQ(TargetRow().DefaultValue, c.driverDefault) << c.text.toStdString();
        EXPECT_EQ(target->Value, c.value) << c.text.toStdString();
        EXPECT_EQ(target->ScreenText, c.shown) << c.text.toStdString();
    }
}

TEST_P(KnockActions, ActionWordsAndTargets) {
    clsRecipe& twin = d.Parameter("T", 6); // a second item of the target's name
    PerformKnock("DEFAULT", "T", "99", "", "");
    EXPECT_EQ(twin.MaxValue, 99); // the last item is the target of the limits
    EXPECT_EQ(target->MaxValue, 10);

    PerformKnock("READONLY", "T", "", "", "");
    EXPECT_EQ(target->ReadOnly, -1); // the first driver row is the target of read-only
    EXPECT_EQ(twin.ReadOnly, 0);

    for (const char* word : {"NULL", "Default", "ReadOnly", "KNK4", "EQU2", ""}) {
        PerformKnock(word, "Seven", "99", "KNK4", "99");
        EXPECT_EQ(Drivers().CurrentRecipe->Item(3).MaxValue, 32767) << word;
        EXPECT_EQ(Drivers().CurrentRecipe->Item(3).ReadOnly, 0) << word;
        EXPECT_EQ(marker->Value, 0) << word;
    }
    PerformKnock("DEFAULT", "Nobody", "99", "KNK4", "99"); // no target: not even the rule runs
    PerformKnock("READONLY", "Nobody", "", "", "");
    EXPECT_EQ(marker->Value, 0);
}

TEST_P(KnockActions, FailureKeepsWhatWasSetBefore) {
    PerformKnock("DEFAULT", "T", "Seven", "KNK40000", "30");
    EXPECT_EQ(target->MaxValue, 7);
    EXPECT_EQ(TargetRow().DefaultValue, 5); // the default's number was never reached
    PerformKnock("DEFAULT", "T", "3000000000", "-1", "");
    EXPECT_EQ(target->MaxValue, 7);
    EXPECT_EQ(target->MinValue, 0);
}

// After a read the limits part of every rule whose conditions hold on its base parameter's own
// value is applied, in recipe order and then table order.
TEST_P(KnockActions, LimitsAfterARead) {
    clsRecipe& base = d.Parameter("Base", 1);
    d.KnockOn("Base", "T", "default").TargetMax = "100"; // the word is upper-cased
    cls_KNK_BaseParameter& second = d.KnockOn("Base", "T", "DEFAULT");
    second.TargetMax = "200";
    second.TargetMin = "-5";
    second.TargetDefault = "3";
    second.KnockIFID = 4;
    cls_KNK_BaseParameter& guarded = d.KnockOn("Base", "T", "DEFAULT");
    guarded.ConditionalBase = "=";
    guarded.CompareBaseValue = 2;
    guarded.TargetMin = "-9";
    cls_KNK_BaseParameter& onOwnValue = d.KnockOn("Base", "Seven", "DEFAULT");
    onOwnValue.ConditionalTarget = "=";
    onOwnValue.CompareTargetValue = 1; // tests Base, not the target that holds 7
    onOwnValue.TargetMax = "50";
    d.KnockOn("Ghost", "T", "DEFAULT").TargetMax = "1"; // no such parameter: never fires
    d.KnockOn("Base", "T", "READONLY");

    ReadRecipeChangeMaxMin();
    EXPECT_EQ(target->MaxValue, 200); // the later rule wins
    EXPECT_EQ(target->MinValue, -5);
    EXPECT_EQ(target->Value, 5); // no default, no rule reference
    EXPECT_EQ(TargetRow().DefaultValue, 5);
    EXPECT_EQ(target->ReadOnly, 0);
    EXPECT_EQ(marker->Value, 0);
    EXPECT_EQ(Drivers().CurrentRecipe->Item(3).MaxValue, 50);

    base.Value = 2;
    onOwnValue.TargetMax = "60";
    ReadRecipeChangeMaxMin();
    EXPECT_EQ(target->MinValue, -9);
    EXPECT_EQ(Drivers().CurrentRecipe->Item(3).MaxValue, 50);

    base.Value = 3e9; // beyond 32 bits: the pass stops silently
    target->MaxValue = 10;
    ReadRecipeChangeMaxMin();
    EXPECT_EQ(target->MaxValue, 10);
}

TEST_P(KnockActions, LimitsAfterAReadUseTheFirstTargetAndRuleReferences) {
    clsRecipe& twin = d.Parameter("T", 6);
    d.Parameter("Base", 1);
    cls_KNK_BaseParameter& rule = d.KnockOn("Base", "T", "DEFAULT");
    rule.TargetMax = "KNK4";
    rule.TargetMin = "EQU2";
    ReadRecipeChangeMaxMin();
    EXPECT_EQ(target->MinValue, 15);
    EXPECT_EQ(twin.MinValue, -32768);
    EXPECT_EQ(marker->Value, 44);
}
