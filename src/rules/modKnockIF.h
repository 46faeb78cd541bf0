#pragma once
// One condition of a conditional rule: whether a field of some row of a driver table, or of
// the recipe in use, stands in the asked relation to a whole number.

#include <QString>
#include <cstdint>

// Decides one condition. The texts are matched exactly (letter case counting, nothing trimmed).
//
// TableName selects the rows tested:
//   "NULL"                the condition holds at once; nothing else is looked at
//   "DAT_BaseParameter"   the DAT_BaseParameterRows rows of the parameter (its option rows)
//   "PAR_BaseParameter"   the CurrentRecipe items of the parameter (current values and limits)
//   "DAT_BitWise"         the DAT_BitWiseRows rows whose BitWiseID is the parameter's bit-wise link
//   "DAT_ValueEquations"  the DAT_ValueEquationsRows rows whose EquationID is its equation link
// A parameter's links are the BitWiseID and ValueEquation of its first DAT_BaseParameterRows
// row, 0 when it has none.
//
// FieldName must be one of the fields accepted for the table: "Value", "ValueEquation",
// "BitWiseID", "ScreenText" of DAT_BaseParameter; "ParameterAddress", "MaxValue", "MinValue",
// "Word", "ReadOnly", "Volatile", "Value", "ScreenText", "ParameterUnits", "ASCIIIdent",
// "ExpertCategory", "MasterCategory", "HelpIndex", "ScreenHint", "DisplayType" of the recipe;
// every column of DAT_BitWise and DAT_ValueEquations but BitWiseID and EquationID. Whole-number
// and flag fields compare as 32-bit integers (a true flag is -1), the recipe's Value as a
// double, and text fields by their whole text read as a locale number; a tested text that is
// no number ends the test with false, even if a later row would have satisfied it.
//
// Condition is ">", "<" or "="; any other text ("!=", "NULL", ">=", "") is satisfied by no row.
//
// True when the table is "NULL" or when a tested row satisfies the condition (the first such
// row ends the walk); false otherwise and after any failure, which never reaches the caller.
bool KnockIF(const QString& TableName, const QString& FieldName, const QString& BaseParameterID,
             const QString& Condition, int32_t Value);

// Evaluates the conditional rule numbered KnockIFID (the last KNK_KnockIFRows row with that
// number) and applies its effect when it holds, then the device-family rule, whether it held or
// not. Condition n (1 to 5) is KnockIF of its table, field, identifier and sign against its
// compare value: the current value (RetrieveValue) of the recipe parameter named exactly by
// Value<n>, else the whole 32-bit number of Value<n> read as a locale number. Results join
// strictly left to right by Relation12..Relation45: "and", "or", "xor" (exact); any other word
// leaves the running result as it was. The effect is AffectedParameterChange of AffectedTable,
// AffectedField, AfftectedParameterID and AffectedValue.
// Fails (silently, nothing evaluated or changed, no device-family rule) when no row has the
// number or a compare text is neither a parameter nor a number in the 32-bit range.
void KnockIFAction(int16_t KnockIFID);

// The effect of a conditional rule on one field of a recipe parameter. The value text is the
// equation's result for "EQU<n>" (capitals exactly; empty when the equation gives nothing),
// otherwise getParamValue of the value (a parameter, letter case ignored, or a number), written
// plainly in the user's number format with single precision. Only the table "PAR_BaseParameter"
// is acted on, on the first recipe item named exactly by the identifier:
//   "ParameterAddress", "MaxValue", "MinValue"  whole 32-bit number of the value text
//   "Word", "ReadOnly", "Volatile"              -1 unless the value text reads 0
//   "Value"                                     the number, fraction kept
//   "ScreenText", "ParameterUnits", "ASCIIIdent", "ExpertCategory", "MasterCategory",
//   "HelpIndex", "ScreenHint", "DisplayType"    the value text
//   "DefaultValue"  the first PAR_BaseParameterRows row of the identifier gets the whole
//                   number, then the recipe item at its position the number
// Any other field changes nothing. Nothing is clamped, scaled or rendered. A value text that
// is no number for a numeric field, or a number beyond 32 bits, fails silently.
void AffectedParameterChange(const QString& TableName, const QString& FieldName,
                             const QString& BaseParameterID, const QString& Value);
