/*
 * Turns one edited parameter value into a stored recipe value and fires the knock-on rules that
 * hang on that parameter. ApplyParameterChange is the entry: it runs Knockon and then the
 * recalculation. Knockon reads the global number-format state (decimal point position, input range
 * kind) to read typed text, clamps it into the item's limits, then walks the parameter's rule
 * rows. For each rule whose two conditions hold, it calls PerformKnock and then the linked
 * conditional rule.
 */
#include "rules/modKnockOn.h"

#include "core/modErrorHandling.h"
#include "core/modNumbers.h"
#include "platform/BusyCursor.h"
#include "rules/KnockTargets.h"
#include "rules/RuleLookups.h"
#include "rules/RulesCommon.h"
#include "rules/RulesState.h"
#include "rules/modKnockIF.h"
#include "rules/modRecalculatedValues.h"
#include "rules/modWarning.h"
#include "state/Drivers.h"
#include "state/Globals.h"

#include <cmath>

bool CompareValues(int32_t a, const QString& Operator, int32_t b) {
    // "NULL" is tested first and holds for any pair of numbers, so a rule with no condition always
    // passes.
    if (Operator == QLatin1String("NULL")) return true;
    if (Operator == QLatin1String("=")) return a == b;
    if (Operator == QLatin1String("<")) return a < b;
    if (Operator == QLatin1String(">")) return a > b;
    if (Operator == QLatin1String("!=")) return a != b;
    return false;
}

namespace {

const QString DecimalPointParameter = QStringLiteral("Decimal_Point_Position");
const QString InputRangeParameter = QStringLiteral("Universal_Input_Range");

void RefreshDecimalPointPosition() {
    if (const clsRecipe* item = Rules::FirstRecipeItem(DecimalPointParameter))
        G.DecimalPointPosition = Numbers::WholeNumber16(item->Value);
}

void TakeInputRange(const QString& optionText) {
    RuleState.InputRangeChanged = true;
    G.EngineeringUnits = QStringLiteral("NA");
    // The option code decides the range kind: codes up to 31 are temperature ranges, whose units
    // are the last two characters of the option text.
    if (getValue(InputRangeParameter, optionText) > 31) {
        G.InputRangeUnits = QStringLiteral("NA");
        G.IsTemperatureRange = false;
    } else {
        G.IsTemperatureRange = true;
        G.InputRangeUnits = optionText.right(2);
    }
    G.RangeHasDecimal = optionText.contains(QLatin1Char('.'));
}

double Finite(double value) {
    if (!std::isfinite(value)) ThrowRuntimeError(Err::Overflow);
    return value;
}

// The device number of a typed text for the item, by the decimal-point rules.
double TypedNumber(const clsRecipe& item, const QString& text) {
    double raw;
    // The branches are tested in order, so RangeHasDecimal beats a temperature range. With
    // DecimalPointPosition 2 and a locale that reads "1.25" as 1.25, the last branch gives 125.
    if (!item.DecimalPoint)
        raw = Numbers::LeadingNumber(text.trimmed());
    else if (G.RangeHasDecimal)
        raw = Finite(Numbers::LocaleNumber(text) * 10);
    else if (G.IsTemperatureRange)
        raw = Numbers::LeadingNumber(text.trimmed());
    else
        raw = Finite(Numbers::LocaleNumber(text) * std::pow(10.0, G.DecimalPointPosition));
    // This override runs after the branches and always reads the locale number, even where a
    // branch read the leading number.
    if (item.MasterCategory.contains(QLatin1String("FixedDecimal")))
        raw = Finite(Numbers::LocaleNumber(text) * 10);
    return raw;
}

// Stores a typed number into the item, clamped into its limits; returns the new code.
int32_t StoreTypedNumber(clsRecipe& item, double raw) {
    int32_t code = 0;
    bool clamped = false;
    // Both limits are tested, the lower one last. With MaxValue 10, MinValue 20 and raw 15, the
    // first test gives 10 and the second gives 20.
    if (raw > item.MaxValue) {
        code = item.MaxValue;
        clamped = true;
    }
    if (raw < item.MinValue) {
        code = item.MinValue;
        clamped = true;
    }
    if (clamped) {
        item.Value = code;
    } else {
        // An unclamped number keeps its fraction in Value. Only the returned code is rounded, so
        // 12.5 stores 12.5 and returns 12.
        item.Value = raw;
        code = Numbers::WholeNumber32(raw);
    }
    item.ScreenText = Rules::RegionalNumberText(item.Value);
    return code;
}

// Edits entered through ApplyParameterChange (RecipeEditCount).
uint64_t g_recipeEdits = 0;

} // namespace

uint64_t RecipeEditCount() {
    return g_recipeEdits;
}

void ApplyParameterChange(const QString& BaseParameterID, const QString& NewText,
                          const QString& DisplayType) {
    // The edit is counted before any work, so an edit that fails still counts.
    ++g_recipeEdits;
    // The default pointer comes back however the edit ends, also after a failure.
    struct DefaultPointerAtEnd {
        DefaultPointerAtEnd() { SetBusyPointer(true); }
        ~DefaultPointerAtEnd() { SetBusyPointer(false); }
    } pointer;
    ErrorTrap(QString(), [&] {
        Rules::LookupScope lookups;
        Knockon(BaseParameterID, NewText, DisplayType);
        ReCalculationValues();
        G.RecipeModified = true;
    });
}

void Knockon(const QString& BaseParameterID, const QString& NewText, const QString& DisplayType) {
    ErrorTrap(QStringLiteral("modExpertViewKnockonHandler"), [&] {
        Rules::LookupScope lookups;
        // The position is read again before the text is parsed, because the recipe item may have
        // changed since the last edit.
        RefreshDecimalPointPosition();
        // This must run before TypedNumber, which reads RangeHasDecimal and IsTemperatureRange.
        if (BaseParameterID == InputRangeParameter) TakeInputRange(NewText);

        // A "TEXT" edit whose item is missing keeps this earlier value, and its rules are still
        // tested against it.
        int32_t newCode = RetrieveValue(BaseParameterID);
        const bool text = DisplayType == QLatin1String("TEXT");
        const bool combo = DisplayType == QLatin1String("COMBO");
        const bool check = DisplayType == QLatin1String("CHECK");
        if (text) {
            if (clsRecipe* item = Rules::FirstRecipeItem(BaseParameterID))
                newCode = StoreTypedNumber(*item, TypedNumber(*item, NewText));
        } else if (combo || check) {
            newCode = getValue(BaseParameterID, NewText);
            ChangeRecipeValue(BaseParameterID, newCode, NewText);
        }

        if (text || combo || check) {
            const coll_KNK_BaseParameter& rules = *Drivers().KNK_BaseParameterRows;
            // A KnockIFID equal to this number means the rule has no conditional rule: 2 for
            // "COMBO" rows, 1 for the other kinds.
            const int32_t noConditionalRule = combo ? 2 : 1;
            for (const int32_t i : Rules::KnockOnRulePositions(BaseParameterID)) {
                const cls_KNK_BaseParameter& rule = rules.Item(i);
                if (!CompareValues(newCode, rule.ConditionalBase, rule.CompareBaseValue)) continue;
                // For option kinds, the target condition is tested against the edited parameter's
                // value just stored, not the target's value.
                const int32_t targetValue = RetrieveValue(text ? rule.TargetParameter : rule.BaseParameterID);
                if (!CompareValues(targetValue, rule.ConditionalTarget, rule.CompareTargetValue)) continue;
                PerformKnock(rule.KnockAction.toUpper(), rule.TargetParameter, rule.TargetMax, rule.TargetMin,
                             rule.TargetDefault);
                if (rule.KnockIFID != noConditionalRule)
                    KnockIFAction(Numbers::WholeNumber16(rule.KnockIFID));
            }
        }
        // A knock or a conditional rule may have changed the decimal-point item, so its position
        // is read once more.
        RefreshDecimalPointPosition();
    });
}

void PerformKnock(const QString& KnockAction, const QString& TargetParameter, const QString& TargetMax,
                  const QString& TargetMin, const QString& TargetDefault) {
    ErrorTrap(QStringLiteral("modExpertViewPerformKnockHandler"), [&] {
        Rules::LookupScope lookups;
        if (KnockAction == QLatin1String("READONLY")) {
            // The position comes from PAR_BaseParameterRows and indexes the recipe directly. A
            // result of 0 means no row was found.
            if (const int32_t position = Rules::FirstParameterRowPosition(TargetParameter))
                Drivers().CurrentRecipe->Item(position).ReadOnly = -1;
        } else if (KnockAction == QLatin1String("DEFAULT")) {
            // Unlike READONLY, this acts on the last recipe item with that name.
            if (const int32_t position = Rules::LastRecipePosition(TargetParameter))
                ApplyKnockTargetTexts(position, TargetMax, TargetMin, &TargetDefault);
        }
    });
}
