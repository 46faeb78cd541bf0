#pragma once
// Values as the equations and the conditional rules name them, the driver's value equations,
// and the bit-wise words.
//
// Each operation keeps its own error trap: a failure ends it silently (the "Error In " box
// shows only when ShowErrorBoxes is 1) with the result documented below.

#include <QString>
#include <cstdint>
#include <optional>

// A parameter's value or a constant. The first recipe item whose BaseParameterID equals the
// text with letter case ignored (both upper-cased, nothing trimmed) gives its Value in single
// precision, and ParamFound becomes 1. Otherwise ParamFound stays 0 and the text is read as a
// locale number ("12.5" in a locale whose decimal sign is the point); a text that is no number
// gives 0.
float getParamValue(const QString& BaseParameterID);

// Leaves in ParamIDIndex the 1-based position of the first DAT_BaseParameterRows row whose
// BaseParameterID equals the text with letter case ignored, or the row count + 1 when none
// does. A caller that needs the position reads it before the next call.
void getParamID(const QString& BaseParameterID);

// Evaluates the first DAT_ValueEquationsRows row with the EquationID, strictly left to right
// in single precision, no precedence:
//  - the first operand and every operand of "+", "-", "*", "/" are rounded half to even to
//    32-bit whole numbers (operands come from getParamValue: a recipe parameter, letter case
//    ignored, or a number; anything else counts as 0);
//  - "-abs" / "+abs" make the running value (rounded) the base and restart from the next
//    operand, unrounded; the result is then base - |rest| or base + |rest|; the last of several
//    such operators decides;
//  - operators are matched exactly; any other text skips its step (the operand is still read);
//  - steps beyond the fifth repeat Operator56 with BaseParameterOrConstant6.
// Empty when no row has the number, when NoOfParameters is 0, on a division by zero (an
// operand rounding to 0), or when a number leaves the single-precision or 32-bit range.
// Changes nothing.
std::optional<float> CalculatedValue(int16_t EquationID);

// Composes the word of bit-wise row BitWiseID (the row whose BitWiseID is that number): for
// bits n = 1 to its BitLast (bits above 16 skipped), bit n (weight 2^(n-1)) is set when the
// first DAT_BaseParameterRows row named by Bit<n>Description (found as getParamID finds it) has
// a non-zero Value. 0 when no row has the number. Empty when a description names no row.
std::optional<int32_t> CalculateBitValues(int16_t BitWiseID);

// Splits a register value read from the device into Bit1 (least significant) to Bit16 of the
// bit-wise row of the parameter: the BitWiseID of the first DAT_BaseParameterRows row whose
// BaseParameterID equals the identifier exactly. The value's low 16 bits count (-1 sets all
// sixteen). When the parameter has no row, its BitWiseID is beyond 16 bits or no bit-wise row
// carries that number, no flag changes.
void FillValuesIntoBitWise(const QString& BaseParameterID, int32_t Value);

// Hexadecimal text as binary digits, four per hexadecimal digit, most significant first
// ("1a" gives "00011010"); characters that are no hexadecimal digit are left out.
QString ConvertToBinary(const QString& HexText);

// Brings every recipe item, in recipe order, into a displayable state:
//  1. Value is rounded half to even to a whole 32-bit number and clamped into MinValue..MaxValue
//     (testing the rounded value against both, so with inverted limits MinValue wins);
//  2. an item whose MasterCategory holds "RangeUnits" gets InputRangeUnits as its units when
//     fn_chkLinear allows it or InputRangeChanged is set;
//  3. ScreenText shows the value: the plain number without the DecimalPoint flag; with it one
//     decimal when RangeHasDecimal, the plain number in a temperature range, else
//     DecimalPointPosition decimals (see ShownNumberText); "FixedDecimal" in MasterCategory
//     always shows one decimal;
//  4. a "COMBO" or "CHECK" item (letter case ignored) shows its option text (ChangeScreenText);
//     a "TEXT" item takes the value equation and then the bit-wise word named by its first
//     option row (letter case ignored; 1 means none) as its Value and plain ScreenText, then
//     ChangeScreenText. Such values are neither clamped nor scaled.
// InputRangeChanged is cleared after the last item. A failure (a Value beyond 32 bits, an
// equation or word number beyond 16 bits) stops the walk where it is and leaves the flag set.
void ReCalculationValues();

// Sets the ScreenText of the first recipe item named exactly BaseParameterID to the option
// text of value: for "COMBO" and "CHECK" (letter case ignored) the first option row of the
// parameter (exact) with that Value; nothing when there is none. For "TEXT" and the parameter
// "Engineering_units" (letter case ignored): EngineeringUnits unless that is empty or "NA",
// otherwise the option row's text, shown empty when it is "NA". Any other kind or parameter:
// nothing. Returns the option row's text (before "NA" is emptied), else the empty text. When a
// text is to be set and no recipe item has the identifier, nothing changes and the result is
// empty.
QString ChangeScreenText(const QString& BaseParameterID, int32_t Value, const QString& DisplayType);

// The text shown for a device integer b with the given count of decimals: the plain number for
// 0 decimals, else "-" when negative, the whole part, ".", and exactly that many digits of the
// remainder ("-0.05" for -5 with 2). The point whatever the user's number format. A count
// below 0 shows the plain number.
QString ShownNumberText(int32_t b, int decimals);
