/*
 * Checks that each rule operation's error trap stays silent by default and shows one message box
 * when G.ShowErrorBoxes is on. The fixture builds data that makes every listed operation fail.
 * Each operation is paired with the box label expected, and the loop runs it once with boxes off
 * and once with them on.
 */
#include "platform/MsgBox.h"
#include "rules/modKnockIF.h"
#include "rules/modKnockOn.h"
#include "rules/modRecalculatedValues.h"
#include "rules/modRecipePrint.h"
#include "rules/modWarning.h"
#include "state/Globals.h"
#include "support/RulesFixture.h"

#include <functional>
#include <gtest/gtest.h>

// Every failure is silent in use; with the debug switch on, each operation shows its own box.
TEST(RuleTraps, EachOperationShowsItsBoxOnlyWhenErrorBoxesAreOn) {
    RulesFixture d;
    // 3e9 lies beyond the 32-bit integer range of about 2.1e9, so reading it as a 32-bit value
    // fails.
    d.Parameter("Big", 3e9);
    d.Option("Word", 0, "no number");
    d.BitWise(1, {"Missing"});
    d.KnockOn("Big", "Big", "DEFAULT");

    const std::pair<std::function<void()>, const char*> failures[] = {
        {[] { EXPECT_EQ(RetrieveValue("Big"), 0); }, "ErrmodWarningRetrieveValueHandler"},
        {[] { EXPECT_EQ(getParamValue("no number"), 0.0f); }, "ErrmodfontgetParamValueHandler"},
        {[] { EXPECT_EQ(CalculatedValue(5), std::nullopt); }, "ErrmodfontCalculatedValueHandler"},
        {[] { EXPECT_EQ(CalculateBitValues(1), std::nullopt); }, "ErrmodfontCalculateBitValuesHandler"},
        {[] { FillValuesIntoBitWise("Nobody", 1); }, "ErrmodfontFillValuesIntoBitWiseHandler"},
        {[] { EXPECT_FALSE(KnockIF("DAT_BaseParameter", "ScreenText", "Word", "=", 0)); },
         "ErrmodAboutKnockIFHandler"},
        {[] { KnockIFAction(99); }, "ErrmodAboutKnockIFActionHandler:"},
        {[] { AffectedParameterChange("PAR_BaseParameter", "MaxValue", "Big", "EQU40000"); },
         "ErrmodAboutAffectedParameterChangeHandler:"},
        {[] { PerformKnock("DEFAULT", "Big", "KNK40000", "", ""); }, "modExpertViewPerformKnockHandler"},
        {[] { ReadRecipeMaxMinKnockon("DEFAULT", "Big", "EQU40000", ""); },
         "modRecPrintReadRecipeMaxMinKnockonHandler"},
        {[] { ReadRecipeChangeMaxMin(); }, "modRecPrintReadRecipeChangeMaxMinHandler"},
    };
    for (const auto& [operation, label] : failures) {
        // A fresh responder for each operation keeps earlier prompts out, so the second check can
        // demand exactly one prompt, from the run with boxes on.
        DialogResponder boxes;
        G.ShowErrorBoxes = 0;
        operation();
        EXPECT_TRUE(boxes.MsgBoxPrompts().isEmpty()) << label;
        G.ShowErrorBoxes = 1;
        operation();
        // The label is compared whole, so the trailing colon that some labels carry must match
        // too.
        EXPECT_EQ(boxes.MsgBoxPrompts(), QStringList{QStringLiteral("Error In ") + label});
    }
}
