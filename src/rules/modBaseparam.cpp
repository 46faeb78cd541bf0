/*
 * Keeps the number-format state and the units of recipe items in line with the input range and the
 * fixed list of linear parameters. ApplyRangeRules copies the range item's settings into G.
 * fn_chkLinear and SetEngineeringUnits walk the linear list by setting RuleState.LinearParamIndex
 * and then reading the name through getLinearParamName. That index is therefore shared state that
 * each loop leaves behind for later readers.
 */
#include "rules/modBaseparam.h"

#include "rules/RulesState.h"
#include "state/Drivers.h"
#include "state/Globals.h"

#include <array>

namespace {

// The order gives each name its LinearParamIndex (Scale_Range_Max is 0, Alarm5_Hysteresis is 25).
// Entries are compared as written here, so a recipe identifier must use this spelling to count as
// linear.
const std::array<QString, 26> LinearParameters{QStringLiteral("Scale_Range_Max"),
                                               QStringLiteral("Scale_Range_Min"),
                                               QStringLiteral("Alarm1_Value"),
                                               QStringLiteral("Alarm1_Hysterisis"),
                                               QStringLiteral("Alarm2_Value"),
                                               QStringLiteral("Alarm2_Hyterisis"),
                                               QStringLiteral("Recorder_Output1_Max"),
                                               QStringLiteral("Recorder_Output1_Min"),
                                               QStringLiteral("Recorder_Output2_Max"),
                                               QStringLiteral("Recorder_Output2_Min"),
                                               QStringLiteral("Recorder_Output3_Max"),
                                               QStringLiteral("Recorder_Output3_Min"),
                                               QStringLiteral("Process_Value_Offset"),
                                               QStringLiteral("Setpoint1"),
                                               QStringLiteral("Setpoint2"),
                                               QStringLiteral("Setpoint_High"),
                                               QStringLiteral("Setpoint_Low"),
                                               QStringLiteral("RSP_Offset"),
                                               QStringLiteral("RSP_Input_scale_max"),
                                               QStringLiteral("RSP_Input_scale_min"),
                                               QStringLiteral("Alarm3_Value"),
                                               QStringLiteral("Alarm4_Value"),
                                               QStringLiteral("Alarm5_Value"),
                                               QStringLiteral("Alarm3_Hysteresis"),
                                               QStringLiteral("Alarm4_Hysteresis"),
                                               QStringLiteral("Alarm5_Hysteresis")};

} // namespace

void ApplyRangeRules() {
    // Walks every item without stopping, so when several items are named Universal_Input_Range the
    // last one decides all three globals.
    for (const clsRecipe& item : *Drivers().CurrentRecipe) {
        if (item.BaseParameterID != QLatin1String("Universal_Input_Range")) continue;
        // Value 31 still counts as a temperature range and 32 as linear; anything strictly above
        // 31, such as 31.5, is linear too.
        if (item.Value > 31) {
            G.InputRangeUnits = QStringLiteral("NA");
            G.IsTemperatureRange = false;
        } else {
            G.IsTemperatureRange = true;
            // right(2) keeps the last two characters, so a ScreenText ending in "°C" gives "°C".
            G.InputRangeUnits = item.ScreenText.right(2);
        }
        // Set after both branches, so a linear range can also record a decimal point.
        G.RangeHasDecimal = item.ScreenText.contains(QLatin1Char('.'));
    }
}

int16_t getLinearParamCount() {
    return int16_t(LinearParameters.size());
}

QString getLinearParamName() {
    // Both ends are guarded because LinearParamIndex is a plain global that any caller may leave
    // at any value.
    if (RuleState.LinearParamIndex < 0 || RuleState.LinearParamIndex >= getLinearParamCount()) return {};
    return LinearParameters[size_t(RuleState.LinearParamIndex)];
}

bool fn_chkLinear(const QString& BaseParameterID) {
    // Returns before touching LinearParamIndex, so in a temperature range the index keeps whatever
    // an earlier pass left.
    if (G.IsTemperatureRange) return true;
    const int16_t count = getLinearParamCount();
    for (int16_t i = 0; i < count; ++i) {
        // getLinearParamName reads the index from RuleState, so it must be set before each call; a
        // match returns with the index still on the matching name.
        RuleState.LinearParamIndex = i;
        if (getLinearParamName().compare(BaseParameterID, Qt::CaseInsensitive) == 0) return false;
    }
    return true;
}

void SetEngineeringUnits(const QString& units) {
    G.EngineeringUnits = units;
    const int16_t count = getLinearParamCount();
    // The comparison here is exact, unlike fn_chkLinear's case-insensitive one, so an item spelled
    // with other letter case keeps its units.
    for (clsRecipe& item : *Drivers().CurrentRecipe) {
        for (int16_t i = 0; i < count; ++i) {
            RuleState.LinearParamIndex = i;
            if (getLinearParamName() == item.BaseParameterID) {
                item.ParameterUnits = units;
                // The list's names are all distinct, so one match per item is enough.
                break;
            }
        }
    }
    // A separate pass finds the display item independently of the linear items, and only its first
    // match is changed.
    for (clsRecipe& item : *Drivers().CurrentRecipe) {
        if (item.BaseParameterID.compare(QLatin1String("Engineering_units"), Qt::CaseInsensitive) == 0) {
            item.ScreenText = units;
            break;
        }
    }
}
