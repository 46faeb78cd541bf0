#pragma once
// The knock-on rules' comparison of two whole numbers by a rule operator, which the knock-on
// rules and the linked relations use to test their conditions.

#include <QString>
#include <cstdint>

// Compares a with b by the operator, matched exactly (letter case counting, no blanks):
//   "NULL"  always true
//   "="     a equals b
//   "<"     a is less than b
//   ">"     a is greater than b
//   "!="    a differs from b
// Any other text ("null", "<>", ">=", "==", " =", the empty text, ...) never holds.
bool CompareValues(int32_t a, const QString& Operator, int32_t b);

// The one entry through which an edited value enters the rules engine: the parameter's
// identifier, the new text (trimmed by the caller) and the display kind "TEXT", "COMBO" or
// "CHECK". Shows the wait cursor while it runs and the default cursor afterwards, however it
// ends (also when the caller had set the wait cursor before), runs Knockon, then
// ReCalculationValues, and sets RecipeModified, also when the text was refused. Nothing is sent
// to the device.
void ApplyParameterChange(const QString& BaseParameterID, const QString& NewText, const QString& DisplayType);

// How many edits have entered through ApplyParameterChange since the program started (each
// counts as it begins, also one that is refused): a reader of the device that began before an
// edit can tell that the edit came after it.
uint64_t RecipeEditCount();

// Stores the edited value and fires the parameter's knock-on rules:
//  1. DecimalPointPosition follows the recipe item "Decimal_Point_Position" (exact), if any.
//  2. An edit of "Universal_Input_Range" sets InputRangeChanged, EngineeringUnits "NA", and from
//     the option code of the text (getValue) and the text itself the number-format state: a
//     code above 31 is a linear range (units "NA"), otherwise a temperature range whose units
//     are the text's last two characters; RangeHasDecimal when the text holds a point.
//  3. The new code starts as the parameter's value before the edit (RetrieveValue).
//  4. "TEXT" (exact): the first recipe item of the identifier takes the number of the text: the
//     leading number (point as decimal sign) without the DecimalPoint flag or in a temperature
//     range whose text has no point; otherwise the locale number times 10 when RangeHasDecimal,
//     else times 10^DecimalPointPosition; "FixedDecimal" in MasterCategory always uses the
//     locale number times 10. A number above MaxValue is clamped to it, then one below
//     MinValue to that (so with inverted limits MinValue wins); the new code is the clamped
//     limit or the number rounded half to even, Value the limit or the number itself with its
//     fraction, ScreenText the Value in the user's number format.
//     "COMBO" or "CHECK": the new code is the option code of the text (0 for no option), stored
//     with the text unchanged (ChangeRecipeValue). Any other kind stores nothing and fires no
//     rule.
//  5. Each KNK_BaseParameterRows row of the identifier (exact), in table order, whose base
//     condition holds for the new code and whose target condition holds for the target's
//     current value ("TEXT") or the edited parameter's ("COMBO", "CHECK") performs its action
//     (PerformKnock with the action in capitals) and then its conditional rule, unless the
//     KnockIFID is 1 ("TEXT", "CHECK") or 2 ("COMBO").
//  6. DecimalPointPosition follows the recipe again.
// A failure (a text that is no locale number where one is read, a number beyond the double
// range, a KnockIFID beyond 16 bits) ends it silently where it is.
void Knockon(const QString& BaseParameterID, const QString& NewText, const QString& DisplayType);

// Performs a fired knock-on rule's action on the target parameter (texts as the rule holds
// them, the action already in capitals):
//   "READONLY"  the recipe item at the position of the first PAR_BaseParameterRows row named
//               exactly by the target becomes read-only (never back);
//   "DEFAULT"   the last recipe item named exactly by the target takes its limits and default
//               from the three texts (ApplyKnockTargetTexts); nothing at all without one;
//   anything else, "NULL" included: nothing.
// Fails silently; what was set before the failure stays.
void PerformKnock(const QString& KnockAction, const QString& TargetParameter, const QString& TargetMax,
                  const QString& TargetMin, const QString& TargetDefault);
