#pragma once
// The knock-on limits applied once to a whole recipe after it has been read from the device.

#include <QString>

// For each recipe item in order, and within it each knock-on rule in table order whose
// BaseParameterID equals the item's exactly: when the item's Value (whole 32-bit number) meets
// the base condition and the base parameter's current value (RetrieveValue) meets the target
// condition, ReadRecipeMaxMinKnockon with the action in capitals. The rules' defaults and
// conditional-rule numbers play no part. Fails silently (a Value beyond 32 bits, a recipe of
// more than 32767 items), leaving the rest of the pass undone.
void ReadRecipeChangeMaxMin();

// The "DEFAULT" action (exact; any other word does nothing) for the limits only, on the first
// recipe item named exactly by the target (ApplyKnockTargetTexts without a default). Fails
// silently.
void ReadRecipeMaxMinKnockon(const QString& KnockAction, const QString& TargetParameter,
                             const QString& TargetMax, const QString& TargetMin);
