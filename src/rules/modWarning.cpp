/*
 * Reads and writes recipe values by identifier, and decides from the linked-relation rows whether
 * a parameter or one of its option values is shown. Recipe access goes through the item
 * Rules::FirstRecipeItem finds; a write changes nothing when there is none. The two relation
 * checks share one scan. They differ only in which link types they test and in what the first
 * condition tests: the parameter's current value or a candidate option value.
 */
#include "rules/modWarning.h"

#include "core/modErrorHandling.h"
#include "core/modNumbers.h"
#include "rules/RuleLookups.h"
#include "rules/RulesCommon.h"
#include "rules/modKnockOn.h"
#include "state/Drivers.h"

namespace {

clsRecipe* RecipeItem(const QString& id) {
    return Rules::FirstRecipeItem(id);
}

// The scan shared by both relation kinds. The result stays false until a row of the parameter
// has been fully tested, so a failure before that hides the parameter or the option.
// firstValue is what each row's first condition tests.
template <class IsOfKind>
bool NoRelationExcludes(const QString& label, const QString& id, IsOfKind isOfKind, int32_t firstValue) {
    bool applies = false;
    Rules::Trap(label, [&] {
        const coll_DAT_LinkedRelations& rows = *Drivers().DAT_LinkedRelationsRows;
        for (const int32_t i : Rules::RelationPositions(id)) {
            const cls_DAT_LinkedRelations& row = rows.Item(i);
            // Rows of another kind are skipped without setting the result, so a failure after only
            // such rows still gives false.
            if (!isOfKind(row.LinkType)) continue;
            if (CompareValues(firstValue, row.ConditionalBase, row.Value) &&
                CompareValues(RetrieveValue(row.LinkedParameterID), row.ConditionalLinked, row.LinkedValue)) {
                applies = false;
                return;
            }
            applies = true;
        }
        // When there are no relation rows of the kind, or none whose two conditions both hold,
        // nothing excludes the parameter or option.
        applies = true;
    });
    return applies;
}

} // namespace

int32_t RetrieveValue(const QString& BaseParameterID) {
    // Stays 0 when no item has the identifier or the lookup fails.
    int32_t value = 0;
    Rules::Trap(QStringLiteral("ErrmodWarningRetrieveValueHandler"), [&] {
        if (const clsRecipe* item = RecipeItem(BaseParameterID)) value = Numbers::WholeNumber32(item->Value);
    });
    return value;
}

void ChangeRecipeValue(const QString& BaseParameterID, int32_t Value, const QString& ScreenText) {
    ErrorTrap(QStringLiteral("ErrmodWarningChangeRecipeValueHandler"), [&] {
        if (clsRecipe* item = RecipeItem(BaseParameterID)) {
            item->Value = double(Value);
            item->ScreenText = ScreenText;
        }
    });
}

void SetRecipeValue(const QString& BaseParameterID, int16_t Value) {
    ErrorTrap(QStringLiteral("ErrmodWarninggetValueHandler"), [&] {
        if (clsRecipe* item = RecipeItem(BaseParameterID)) item->Value = double(Value);
    });
}

int32_t getValue(const QString& BaseParameterID, const QString& OptionText) {
    int32_t value = 0;
    ErrorTrap(QStringLiteral("ErrmodWarninggetValueHandler"), [&] {
        const cls_DAT_BaseParameter* row =
            Rules::FirstOptionRowWhere(BaseParameterID, [&](const cls_DAT_BaseParameter& r) {
                if (r.ScreenText == OptionText) return true;
                // A copy is needed because replace changes the text in place. A driver text "ºC"
                // (U+00BA) then matches an OptionText of "oC".
                QString driverText = r.ScreenText;
                return driverText.replace(QChar(0x00BA), QLatin1Char('o')) == OptionText;
            });
        // Stays 0 when no row matches, which looks the same as an option whose value is 0.
        if (row) value = row->Value;
    });
    return value;
}

bool LinkedRelations(const QString& BaseParameterID) {
    // Tests relations whose LinkType contains PARAMETER (letter case kept) against the parameter's
    // current value.
    return NoRelationExcludes(
        QStringLiteral("ErrmodWarningLinkedRelationsHandler"), BaseParameterID,
        [](const QString& type) { return type.contains(QLatin1String("PARAMETER")); },
        RetrieveValue(BaseParameterID));
}

bool LinkedValueRelations(const QString& BaseParameterID, int32_t Value) {
    // Tests only relations whose LinkType is exactly DATA, against the candidate Value.
    return NoRelationExcludes(
        QStringLiteral("ErrmodWarningLinkedValueRelationsHandler"), BaseParameterID,
        [](const QString& type) { return type == QLatin1String("DATA"); }, Value);
}
