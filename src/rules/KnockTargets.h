#pragma once
// The "DEFAULT" action of a knock-on rule on one recipe item: its limits, and on the edit path
// its default, from the rule's three target texts. Shared by the action of a value edit
// (PerformKnock) and the limits pass after a recipe read (ReadRecipeMaxMinKnockon).
//
// Each text is tested for every form, in this order, and every form it matches acts, so the
// last one to act on a field wins:
//  1. parameter name: a recipe item is named so exactly; walking the recipe in order, each such
//     item sets MaxValue / MinValue := RetrieveValue(text), and for the default the driver
//     row at the target's position gets DefaultValue := RetrieveValue(text), the target's Value
//     that number and its ScreenText that number as plain whole-number text;
//  2. rule reference: the first three characters in capitals are "KNK": KnockIFAction of the
//     number after them (maximum, minimum, default in that order);
//  3. equation reference: "EQU" likewise: MaxValue / MinValue := the equation's result as a
//     whole 32-bit number (0 when it gives nothing); for the default only the driver row's
//     DefaultValue;
//  4. number: the whole text is a locale number: MaxValue := its whole number; MinValue := the
//     whole number of its leading number (so "1,000" gives 1 where the maximum gives 1000);
//     the default sets ScreenText := the text itself, the driver row's DefaultValue := its
//     whole number and Value := that.
// A text of no form leaves its field alone. Nothing is clamped. Failures (a reference number
// beyond 16 bits, a number beyond 32 bits) reach the caller.

#include <QString>
#include <cstdint>

// Applies the texts to the recipe item at targetPosition (1-based). TargetDefault is left out
// (nullptr) on the read path, which sets no default.
void ApplyKnockTargetTexts(int32_t targetPosition, const QString& TargetMax, const QString& TargetMin,
                           const QString* TargetDefault);
