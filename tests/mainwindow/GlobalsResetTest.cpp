// Globals::Reset() puts back the globals, the driver collections and the state each folder keeps
// beside itself, so that no test sees what an earlier one left.
#include "app/AppSettings.h"
#include "comms/CommsState.h"
#include "commsui/PropertiesState.h"
#include "mainwindow/MainWindowState.h"
#include "model/cls_WIZ_Calibration.h"
#include "printing/LogSearch.h"
#include "printing/PrintSettings.h"
#include "rules/RulesState.h"
#include "state/Drivers.h"
#include "state/Globals.h"

#include <gtest/gtest.h>

// Each value set below differs from what Reset restores, so every check after the call fails if
// Reset skips that global, that collection or that folder's state.
TEST(GlobalsReset, PutsTheGlobalsTheCollectionsAndEveryFoldersStateBack) {
    G.DeviceName = QStringLiteral("Unit");
    // Null rather than an empty collection, so the checks after Reset show that Reset puts a new
    // collection in place, not that it left the old pointer alone.
    G.CALB_ParametersRows = nullptr;
    Drivers().PAR_ExpertCategoryRows->Add("1", "Main", "Main", 0, "", -1);
    // The weak pointer owns nothing, so it expires only when every shared owner of the old recipe,
    // Drivers' among them, has let go during Reset.
    std::weak_ptr<collRecipe> oldRecipe = Drivers().CurrentRecipe;
    AppConfig.UseProxy = true;
    AppConfig.ConfigRow8 = QStringLiteral("row 8");
    Comm.ModbusReadEndsAtFrame = false;
    Comm.SentFrameHex[0] = QStringLiteral("01");
    PropertiesChoices.CommEchoChoice = true;
    MainState.ReturnToSelect = true;
    SearchState.LogSearchPosition = 12;
    PrintSetup.LeftMarginMM = 20;
    PrintSetup.HeaderTemplate = QStringLiteral("&D");
    RuleState.ParamFound = 1;

    Globals::Reset();

    EXPECT_TRUE(G.DeviceName.isEmpty());
    ASSERT_NE(G.CALB_ParametersRows, nullptr);
    EXPECT_EQ(G.CALB_ParametersRows->Count(), 0);
    EXPECT_EQ(Drivers().PAR_ExpertCategoryRows->Count(), 0);
    EXPECT_TRUE(oldRecipe.expired());
    EXPECT_FALSE(AppConfig.UseProxy);
    EXPECT_TRUE(AppConfig.ConfigRow8.isEmpty());
    EXPECT_TRUE(Comm.ModbusReadEndsAtFrame);
    EXPECT_TRUE(Comm.SentFrameHex[0].isEmpty());
    EXPECT_FALSE(PropertiesChoices.CommEchoChoice);
    EXPECT_FALSE(MainState.ReturnToSelect);
    EXPECT_EQ(SearchState.LogSearchPosition, 0);
    EXPECT_EQ(PrintSetup.LeftMarginMM, 0);
    EXPECT_TRUE(PrintSetup.HeaderTemplate.isEmpty());
    EXPECT_EQ(RuleState.ParamFound, 0);
}
