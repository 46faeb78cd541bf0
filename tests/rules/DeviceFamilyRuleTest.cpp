/*
 * Checks ApplyDeviceFamilyRule, which acts only for the device names Kv350, ZEN4qq2 and RAL5q0H.
 * It sets Aux_Temp and Tree_Temp from the auxiliary option parameters, then gives the expert-tree
 * node RSPInput a caption in the current language. The fixture swaps the caption setter for a
 * recorder and restores it in TearDown. Recipe builds a fresh recipe of six parameters, and
 * TakeCaption asserts at most one caption, keyed RSPInput, per run and then clears the record.
 */
#include "core/modErrorHandling.h"
#include "rules/modDeviceFamilyRule.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "support/NumberFormats.h"
#include "support/RulesFixture.h"

#include <gtest/gtest.h>
#include <optional>
#include <utility>
#include <vector>

// The expert tree stands in as a fake that records every caption it is given.
class DeviceFamilyRule : public UnderEachNumberFormat {
protected:
    void SetUp() override {
        UnderEachNumberFormat::SetUp();
        previous = SetExpertNodeCaptionSetter(
            [this](const QString& key, const QString& caption) { captions.emplace_back(key, caption); });
    }
    void TearDown() override { SetExpertNodeCaptionSetter(std::move(previous)); }

    // A recipe of the auxiliary parameters; Aux_Temp and Tree_Temp start at 7 and 8 so that a
    // change shows.
    void Recipe(double type, double typeB, double usageA, double usageB) {
        NewDriverCollections();
        d.Parameter("Aux_Option_Type", type);
        d.Parameter("Aux_Option_Type_B", typeB);
        d.Parameter("Aux_Option_Usage_A", usageA);
        d.Parameter("Aux_Option_Usage_B", usageB);
        d.Parameter("Aux_Temp", 7);
        d.Parameter("Tree_Temp", 8);
    }
    double Value(const char* id) {
        for (const clsRecipe& item : *Drivers().CurrentRecipe)
            if (item.BaseParameterID == QLatin1String(id)) return item.Value;
        // -999 marks a parameter missing from the recipe, a value no case expects.
        return -999;
    }
    // The one caption set since the last call, or nothing.
    std::optional<QString> TakeCaption() {
        std::optional<QString> caption;
        EXPECT_LE(captions.size(), 1u);
        if (!captions.empty()) {
            EXPECT_EQ(captions.back().first, "RSPInput");
            caption = captions.back().second;
        }
        // Clearing makes each call report only what the next rule run sets.
        captions.clear();
        return caption;
    }

    RulesFixture d;
    std::vector<std::pair<QString, QString>> captions;
    ExpertNodeCaptionSetter previous;
};
INSTANTIATE_UNDER_EACH_NUMBER_FORMAT(DeviceFamilyRule);

TEST_P(DeviceFamilyRule, CaptionInEveryLanguage) {
    G.DeviceName = "Kv350";
    // Language names match regardless of case, and an unknown or empty language still sets an
    // empty caption rather than none.
    const std::pair<const char*, QString> languages[] = {
        {"English", "Valve Position Input"},
        {"FRENCH", QString::fromUtf8("Entr\xC3\xA9"
                                     "e position de soupape")},
        {"german", "Ventil position seingang"},
        {"Italian", "Ingresso posizione valvola"},
        {"Spanish", QString::fromUtf8("Entrada de posici\xC3\xB3n de la v\xC3\xA1lvula")},
        {"Dutch", ""},
        {"", ""},
    };
    for (const auto& [language, caption] : languages) {
        G.LanguageName = language;
        // Each pass rebuilds the recipe, so Aux_Temp and Tree_Temp start again at 7 and 8.
        Recipe(3, 0, 1, 0);
        ApplyDeviceFamilyRule();
        EXPECT_EQ(TakeCaption(), caption) << language;
        EXPECT_EQ(Value("Aux_Temp"), 1.0);
        EXPECT_EQ(Value("Tree_Temp"), 1.0);
    }
}

TEST_P(DeviceFamilyRule, AuxiliaryParametersAndValvePosition) {
    struct Case {
        const char* name;
        double type, typeB, usageA, usageB;
        double auxTemp, treeTemp;
        const char* caption;
    };
    // Aux_Temp and Tree_Temp become 1 when type is 3 or type B is 2, with Tree_Temp 0 instead when
    // both usages are nonzero; otherwise both keep 7 and 8. The caption is Valve Position Input
    // when either usage is exactly 1, whatever the types, and RSPInput otherwise.
    const Case cases[] = {
        {"type 3, usage A is valve position", 3, 0, 1, 0, 1, 1, "Valve Position Input"},
        {"type B 2, usage B is valve position", 0, 2, 0, 1, 1, 1, "Valve Position Input"},
        {"both usages in use, neither exactly 1", 3, 0, 2, 2, 1, 0, "RSPInput"},
        {"both usages in use, one of them 1", 0, 2, 1, 3, 1, 0, "Valve Position Input"},
        {"no matching type keeps the values", 0, 0, 0, 1, 7, 8, "Valve Position Input"},
        {"type 2 and type B 3 do not match", 2, 3, 0, 0, 7, 8, "RSPInput"},
        {"a usage of 1.25 is not exactly 1", 3, 0, 1.25, 0, 1, 1, "RSPInput"},
        {"a type of 3.0001 does not match", 3.0001, 0, 0, 0, 7, 8, "RSPInput"},
    };
    G.DeviceName = "RAL5q0H";
    G.LanguageName = "English";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recipe(c.type, c.typeB, c.usageA, c.usageB);
        ApplyDeviceFamilyRule();
        EXPECT_EQ(Value("Aux_Temp"), c.auxTemp);
        EXPECT_EQ(Value("Tree_Temp"), c.treeTemp);
        EXPECT_EQ(TakeCaption(), QString::fromLatin1(c.caption));
    }
}

TEST_P(DeviceFamilyRule, OnlyTheThreeFamiliesSpelledExactly) {
    G.LanguageName = "English";
    for (const char* device : {"Kv350", "ZEN4qq2", "RAL5q0H"}) {
        G.DeviceName = device;
        Recipe(3, 0, 1, 0);
        ApplyDeviceFamilyRule();
        EXPECT_EQ(Value("Aux_Temp"), 1.0) << device;
        EXPECT_EQ(TakeCaption(), QString("Valve Position Input")) << device;
    }
    // A name off by letter case, a blank or a digit sets neither value nor caption, so Aux_Temp
    // keeps its 7.
    for (const char* device : {"kv350", "KV350", "Kv350 ", "zen4qq2", "RAL5Q0H", "Kv3500", ""}) {
        G.DeviceName = device;
        Recipe(3, 0, 1, 0);
        ApplyDeviceFamilyRule();
        EXPECT_EQ(Value("Aux_Temp"), 7.0) << device;
        EXPECT_EQ(TakeCaption(), std::nullopt) << device;
    }
}

TEST_P(DeviceFamilyRule, UsageNamesInAnotherCaseCountOnlyForTheAuxiliaryStep) {
    G.DeviceName = "ZEN4qq2";
    G.LanguageName = "English";
    NewDriverCollections();
    d.Parameter("aux_option_type", 3);
    d.Parameter("aux_option_usage_a", 1);
    d.Parameter("AUX_OPTION_USAGE_B", 2);
    d.Parameter("Aux_Temp", 7);
    d.Parameter("Tree_Temp", 8);
    // Type 3 is found under its lower-case name as well, which is why Aux_Temp becomes 1.
    ApplyDeviceFamilyRule();
    EXPECT_EQ(Value("Aux_Temp"), 1.0);
    EXPECT_EQ(Value("Tree_Temp"), 0.0);            // both usages found without regard to case
    EXPECT_EQ(TakeCaption(), QString("RSPInput")); // but the valve-position walk matches exactly
}

TEST_P(DeviceFamilyRule, AFailureOfTheTreeReachesTheCaller) {
    G.DeviceName = "Kv350";
    G.LanguageName = "English";
    Recipe(3, 0, 1, 0);
    // The thrown AppError leaves the auxiliary step's values in place, as that step runs before
    // the caption. TearDown still restores the setter saved in SetUp.
    SetExpertNodeCaptionSetter([](const QString&, const QString&) { ThrowRuntimeError(35601); });
    EXPECT_THROW(ApplyDeviceFamilyRule(), AppError);
    EXPECT_EQ(Value("Aux_Temp"), 1.0); // what the first step set stays

    // Without an expert tree there is nothing to caption.
    SetExpertNodeCaptionSetter(nullptr);
    Recipe(3, 0, 1, 0);
    EXPECT_NO_THROW(ApplyDeviceFamilyRule());
    EXPECT_EQ(Value("Tree_Temp"), 1.0);
}
