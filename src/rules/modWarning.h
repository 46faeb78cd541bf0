#pragma once
// Reading and writing one recipe value by parameter identifier, the numeric code of an option
// text, and the linked relations that say whether a parameter, or one option value of it,
// applies.
//
// Every lookup walks its collection from position 1 and acts on the first match only; the
// identifier is matched exactly (letter case counting, nothing trimmed). An identifier that is
// not there is no failure: readers give 0, setters change nothing. None of these talks to the
// device, refreshes a window or sets RecipeModified. Each keeps its own error trap: a failure
// (for example a value beyond the 32-bit range, or a collection of more than 32767 items) ends
// the operation silently, readers then giving 0 (the "Error In " box shows only when
// ShowErrorBoxes is 1).

#include <QString>
#include <cstdint>

// The Value of the recipe item, rounded half to even to a 32-bit whole number; 0 when no item
// has the identifier.
int32_t RetrieveValue(const QString& BaseParameterID);

// Sets the recipe item's Value to the code and its ScreenText to the text, unchanged: no
// clamping to the limits and no decimal-point scaling.
void ChangeRecipeValue(const QString& BaseParameterID, int32_t Value, const QString& ScreenText);

// Sets the recipe item's Value only; its ScreenText stays until the next recalculation.
void SetRecipeValue(const QString& BaseParameterID, int16_t Value);

// The Value (option code, sign kept) of the first DAT_BaseParameterRows row of the parameter
// whose ScreenText equals the option text, or equals it once every U+00BA (º) in the driver's
// text is replaced by "o" (so "oC" finds "ºC"). 0 when no row matches, which cannot be told
// apart from an option whose code is 0.
int32_t getValue(const QString& BaseParameterID, const QString& OptionText);

// Whether the parameter applies: false when a DAT_LinkedRelationsRows row of the parameter
// whose LinkType contains "PARAMETER" has both its conditions holding (the parameter's current
// value by ConditionalBase against Value, then the linked parameter's current value by
// ConditionalLinked against LinkedValue, both with CompareValues; current values by
// RetrieveValue). Rows of any other kind are ignored. Changes nothing.
bool LinkedRelations(const QString& BaseParameterID);

// Whether the option value may be offered for the parameter: as LinkedRelations, over the rows
// whose LinkType is exactly "DATA", with the first condition testing the candidate value.
bool LinkedValueRelations(const QString& BaseParameterID, int32_t Value);
