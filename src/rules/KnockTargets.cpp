/*
 * Applies a knock-on rule's target texts to one recipe item in four passes run one after another:
 * parameter names, KNK rule references, EQU equation references, and numbers. A later pass can
 * overwrite what an earlier one set on the same field. The recipe item and the driver parameter
 * row are both addressed by the same 1-based targetPosition.
 */
#include "rules/KnockTargets.h"

#include "core/modNumbers.h"
#include "rules/RuleLookups.h"
#include "rules/RulesCommon.h"
#include "rules/modKnockIF.h"
#include "rules/modRecalculatedValues.h"
#include "rules/modWarning.h"
#include "state/Drivers.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Only the first three characters are compared, in capitals, so "knk12" counts as KNK; a text
// shorter than three characters never matches.
bool IsReference(const QString& text, QLatin1String prefix) {
    return text.left(3).toUpper() == prefix;
}

// An equation with no result counts as 0.0 before WholeNumber32 turns it into a 32-bit whole
// number.
int32_t EquationResult(const QString& reference) {
    return Numbers::WholeNumber32(CalculatedValue(Rules::ReferenceNumber(reference)).value_or(0.0f));
}

// The enum values double as the tie-break in the sort below: at one position Max (0) sorts before
// Min (1), and Min before Default (2).
enum Field { Max = 0, Min = 1, Default = 2 };

} // namespace

void ApplyKnockTargetTexts(int32_t targetPosition, const QString& TargetMax, const QString& TargetMin,
                           const QString* TargetDefault) {
    clsRecipe& target = Drivers().CurrentRecipe->Item(targetPosition);
    // A lambda rather than a reference taken once, so the driver row is looked up only on the
    // paths that set a default.
    auto driverRow = [&]() -> cls_PAR_Baseparameter& {
        return Drivers().PAR_BaseParameterRows->Item(targetPosition);
    };

    // Parameter names, in recipe order; at one item the maximum acts before the minimum and the
    // minimum before the default.
    std::vector<std::pair<int32_t, Field>> named;
    for (int32_t p : Rules::RecipePositions(TargetMax)) named.emplace_back(p, Max);
    for (int32_t p : Rules::RecipePositions(TargetMin)) named.emplace_back(p, Min);
    if (TargetDefault)
        for (int32_t p : Rules::RecipePositions(*TargetDefault)) named.emplace_back(p, Default);
    // Sorting by position and then by field merges the three lists into recipe order; for example,
    // Max at 5, Min at 2 and Default at 5 act as Min, Max, Default. A name found at several
    // positions assigns its field once per position.
    std::sort(named.begin(), named.end());
    for (const auto& [position, field] : named) {
        if (field == Max) {
            target.MaxValue = RetrieveValue(TargetMax);
        } else if (field == Min) {
            target.MinValue = RetrieveValue(TargetMin);
        } else {
            const int32_t value = RetrieveValue(*TargetDefault);
            driverRow().DefaultValue = value;
            target.Value = value;
            target.ScreenText = QString::number(value);
        }
    }

    const QLatin1String rule("KNK");
    // The references act in the order maximum, minimum, default; the EQU and number passes below
    // still run afterwards and win on any field they set.
    if (IsReference(TargetMax, rule)) KnockIFAction(Rules::ReferenceNumber(TargetMax));
    if (IsReference(TargetMin, rule)) KnockIFAction(Rules::ReferenceNumber(TargetMin));
    if (TargetDefault && IsReference(*TargetDefault, rule))
        KnockIFAction(Rules::ReferenceNumber(*TargetDefault));

    const QLatin1String equation("EQU");
    if (IsReference(TargetMax, equation)) target.MaxValue = EquationResult(TargetMax);
    if (IsReference(TargetMin, equation)) target.MinValue = EquationResult(TargetMin);
    if (TargetDefault && IsReference(*TargetDefault, equation))
        driverRow().DefaultValue = EquationResult(*TargetDefault);

    if (const std::optional<double> max = Rules::TryDriverNumber(TargetMax))
        target.MaxValue = Numbers::WholeNumber32(*max);
    // Here the parsed driver number serves only as the test; the value assigned comes from the
    // text's leading number.
    if (Rules::TryDriverNumber(TargetMin))
        target.MinValue = Numbers::WholeNumber32(Numbers::LeadingNumber(TargetMin));
    if (TargetDefault) {
        if (const std::optional<double> value = Rules::TryDriverNumber(*TargetDefault)) {
            // The default keeps the typed text for display, while Value is copied from the row's
            // whole number, so Value and DefaultValue always match.
            target.ScreenText = *TargetDefault;
            driverRow().DefaultValue = Numbers::WholeNumber32(*value);
            target.Value = driverRow().DefaultValue;
        }
    }
}
