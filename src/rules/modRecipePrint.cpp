/*
 * Applies the knock-on rules' limits to a whole recipe once it has been read.
 * ReadRecipeChangeMaxMin indexes the rule table by base parameter and tests each item's rules
 * against the item's value and the base parameter's current value. It passes each rule that holds
 * to ReadRecipeMaxMinKnockon, which narrows the target item's limits for DEFAULT actions only.
 * Each function runs under its own error trap.
 */
#include "rules/modRecipePrint.h"

#include "core/modErrorHandling.h"
#include "core/modNumbers.h"
#include "rules/KnockTargets.h"
#include "rules/RuleLookups.h"
#include "rules/RulesCommon.h"
#include "rules/modKnockOn.h"
#include "rules/modWarning.h"
#include "state/Drivers.h"

#include <QHash>
#include <vector>

void ReadRecipeChangeMaxMin() {
    ErrorTrap(QStringLiteral("modRecPrintReadRecipeChangeMaxMinHandler"), [] {
        Rules::LookupScope lookups;
        const collRecipe& recipe = *Drivers().CurrentRecipe;
        const coll_KNK_BaseParameter& rules = *Drivers().KNK_BaseParameterRows;
        const int16_t count = Rules::WalkCount(recipe);
        // The rules of each base parameter in table order; no rule row changes during the pass.
        QHash<QString, std::vector<int32_t>> rulesOf;
        // Rule positions are gathered once, 1-based and in table order, so each item reaches its
        // rules without a scan of the whole table.
        for (int32_t j = 1; j <= rules.Count(); ++j) rulesOf[rules.Item(j).BaseParameterID].push_back(j);
        for (int32_t i = 1; i <= count; ++i) {
            const clsRecipe& item = recipe.Item(i);
            const auto found = rulesOf.constFind(item.BaseParameterID);
            if (found == rulesOf.cend()) continue;
            for (int32_t j : *found) {
                const cls_KNK_BaseParameter& rule = rules.Item(j);
                if (!CompareValues(Numbers::WholeNumber32(item.Value), rule.ConditionalBase,
                                   rule.CompareBaseValue))
                    continue;
                // RetrieveValue reads the rule's own base parameter, the identifier it shares with
                // the item.
                if (!CompareValues(RetrieveValue(rule.BaseParameterID), rule.ConditionalTarget,
                                   rule.CompareTargetValue))
                    continue;
                ReadRecipeMaxMinKnockon(rule.KnockAction.toUpper(), rule.TargetParameter, rule.TargetMax,
                                        rule.TargetMin);
            }
        }
    });
}

void ReadRecipeMaxMinKnockon(const QString& KnockAction, const QString& TargetParameter,
                             const QString& TargetMax, const QString& TargetMin) {
    ErrorTrap(QStringLiteral("modRecPrintReadRecipeMaxMinKnockonHandler"), [&] {
        Rules::LookupScope lookups;
        if (KnockAction != QLatin1String("DEFAULT")) return;
        // A position of 0 means no recipe item has the target, and nothing is applied.
        if (const int32_t position = Rules::FirstRecipePosition(TargetParameter))
            ApplyKnockTargetTexts(position, TargetMax, TargetMin, nullptr);
    });
}
