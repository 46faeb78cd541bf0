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
