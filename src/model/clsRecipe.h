#pragma once
// One recipe parameter: the parameter's description from the driver's "_PAR_BaseParameter"
// row and its current Value (a double, in device units) with the text shown for it
// (ScreenText). The recipe CurrentRecipe holds one item per row of that table, in table order,
// so position n of CurrentRecipe and of PAR_BaseParameterRows describe the same parameter.
// ParameterAddress is a Modbus register or bit number, 0..65535. Add takes the driver's
// DefaultValue (a 32-bit integer) and stores it as Value.

#include "model/cls_PAR_Baseparameter.h"

// The columns in Add's order: those of the parameter definition, with Value in place of
// DefaultValue.
#define PARVANE_COLUMNS_Recipe(X) PARVANE_PARAMETER_COLUMNS(X, DefaultAsValue, Value)

struct clsRecipe {
    QString Key;
    ClassDebugNumber ClassDebugID;
    PARVANE_RECORD_COLUMNS(PARVANE_COLUMNS_Recipe)
    int16_t Relavence = 0;
};

// Add(Key, BaseParameterID, ParameterAddress, ParameterName, Word, ReadOnly, DefaultValue, ScreenText,
// DecimalPoint, ParameterUnits, Volatile, ASCIIIdent, ExpertCategory, MasterCategory, CommsCategory,
// ScreenNoEdit, MaxValue, MinValue, HelpIndex, ScreenHint, DisplayType, Relavence, sKey)
PARVANE_COLLECTION(collRecipe, clsRecipe, PARVANE_COLUMNS_Recipe, PARVANE_RELEVANCE_ARG(Relavence),
                   PARVANE_RELEVANCE_STORE(Relavence));
