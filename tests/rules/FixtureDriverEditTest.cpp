// Edits on the fixture driver Dev100 as the loader leaves it, under both number formats.
#include "model/DriverCollections.h"
#include "rules/modKnockOn.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "state/modDriverLoader.h"
#include "support/FixtureDriver.h"
#include "support/NumberFormats.h"
#include "support/TempAppFolder.h"

#include <gtest/gtest.h>

class FixtureDriverEdit : public UnderEachNumberFormat {
protected:
    void SetUp() override {
        UnderEachNumberFormat::SetUp();
        // The input range's rule also gives the set point a default of 300 and runs conditional
        // rule 7 (the set point's maximum becomes 500 while the range code is 1); a second rule
        // makes the alarm switch read-only.
        FixtureDriver::Build(app.Path(), {},
                             "UPDATE \"Dev100_KNK_BaseParameter\" SET \"TargetDefault\" = '300', "
                             "\"KnockIFID\" = 7 WHERE \"KnockID\" = 1;"
                             "INSERT INTO \"Dev100_KNK_BaseParameter\" VALUES (4, 'Input_Range', '=', 1, "
                             "'Alarm_Enable', 'NULL', 0, '', '', '', 'readonly', 2);");
        G.LanguageName = "English";
        G.DeviceName = FixtureDriver::DeviceName;
        NewDriverCollections();
        DriverLoader::Load(FixtureDriver::DriverName);
        ASSERT_EQ(Drivers().CurrentRecipe->Count(), 3);
    }
    clsRecipe& Item(int position) { return Drivers().CurrentRecipe->Item(position); }

    TempAppFolder app;
};
INSTANTIATE_UNDER_EACH_NUMBER_FORMAT(FixtureDriverEdit);

TEST_P(FixtureDriverEdit, InputRangeRulesChangeTheSetPointAndTheAlarm) {
    clsRecipe& range = Item(1);
    clsRecipe& setpoint = Item(2);
    clsRecipe& alarm = Item(3);

    ApplyParameterChange("Input_Range", "Type J", "COMBO"); // code 0: no rule holds
    EXPECT_EQ(range.Value, 0);
    EXPECT_EQ(range.ScreenText, "Type J");
    EXPECT_EQ(setpoint.MaxValue, 9999);
    EXPECT_EQ(setpoint.ScreenText, "25.0"); // FixedDecimal: one decimal
    EXPECT_EQ(alarm.ReadOnly, 0);
    EXPECT_EQ(alarm.ScreenText, "On"); // 2 clamped to its maximum 1, shown by its option
    EXPECT_TRUE(G.RecipeModified);

    ApplyParameterChange("Input_Range", "Type K", "COMBO");
    EXPECT_EQ(range.Value, 1);
    EXPECT_EQ(setpoint.MaxValue, 500); // 1370 from the rule, then 500 from conditional rule 7
    EXPECT_EQ(setpoint.MinValue, -200);
    EXPECT_EQ(Drivers().PAR_BaseParameterRows->Item(2).DefaultValue, 300);
    EXPECT_EQ(setpoint.Value, 300);
    EXPECT_EQ(setpoint.ScreenText, "30.0");
    EXPECT_EQ(alarm.ReadOnly, -1);

    ApplyParameterChange("Setpoint_1", Text(45.6), "TEXT");
    EXPECT_EQ(setpoint.Value, 456);
    EXPECT_EQ(setpoint.ScreenText, "45.6");
    ApplyParameterChange("Setpoint_1", Text(99.9), "TEXT"); // clamped to the new maximum
    EXPECT_EQ(setpoint.Value, 500);
    EXPECT_EQ(setpoint.ScreenText, "50.0");
}
