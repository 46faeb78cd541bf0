#pragma once
// The two built-in rules that hold for every driver: the input range "Universal_Input_Range"
// decides the number-format state (IsTemperatureRange, InputRangeUnits, RangeHasDecimal), and
// a fixed list of 26 linear parameters carries engineering units instead of the input range's
// units.
//
// None of these has an error trap: a failure passes to the caller's own trap.

#include <QString>
#include <cstdint>

// Derives the number-format state from the recipe as it stands: for every item (not only the
// first) whose BaseParameterID is exactly "Universal_Input_Range", a Value above 31 makes the
// range linear (IsTemperatureRange false, InputRangeUnits "NA"), otherwise a temperature range
// whose units are the last two characters of its ScreenText (the whole text when shorter);
// RangeHasDecimal tells whether its ScreenText holds a point. Without such an item the three
// stay as they were. The device-selection dialog's Go runs it once per Go.
void ApplyRangeRules();

// The number of linear parameters: 26.
int16_t getLinearParamCount();

// The linear parameter at position LinearParamIndex (0 to 25), as the list spells it; the empty
// text for any other position.
QString getLinearParamName();

// Whether a parameter of the range-units kind takes the input range's units: true in a
// temperature range, otherwise true unless the identifier is in the linear list (letter case
// ignored). Leaves LinearParamIndex at the matching position, or at 25 after a full pass; a
// temperature range leaves it alone. The configuration wizard and the recalculation call it.
bool fn_chkLinear(const QString& BaseParameterID);

// The configuration wizard's engineering-units entry: EngineeringUnits := the text; every
// recipe item that is a linear parameter (exact match, letter case counting) gets the text as
// its ParameterUnits, and the first item named "Engineering_units" (letter case ignored) shows
// it as its ScreenText. Runs no rule and no recalculation and leaves RecipeModified alone;
// LinearParamIndex stays at the last position tried.
void SetEngineeringUnits(const QString& units);
