#pragma once
// A parameter definition, a row of the driver table "_PAR_BaseParameter". The same rows, in
// the same order, make the recipe (clsRecipe.h): position n of PAR_BaseParameterRows and of
// CurrentRecipe describe the same parameter. ParameterAddress is a Modbus register or bit
// number, 0..65535 (ToParameterAddress in modParameterKinds.h). Held in PAR_BaseParameterRows.

#include "model/ColumnTable.h"

// The parameter columns, shared with the recipe (clsRecipe.h); they differ only in the sixth
// column, the driver's DefaultValue here and the recipe's Value there.
#define PARVANE_PARAMETER_COLUMNS(X, DEFAULT_KIND, DEFAULT_NAME)                                             \
    X(Text, BaseParameterID)                                                                                 \
    X(Int32, ParameterAddress)                                                                               \
    X(Text, ParameterName)                                                                                   \
    X(Flag, Word)                                                                                            \
    X(Flag, ReadOnly)                                                                                        \
    X(DEFAULT_KIND, DEFAULT_NAME)                                                                            \
    X(Text, ScreenText)                                                                                      \
    X(Flag, DecimalPoint)                                                                                    \
    X(Text, ParameterUnits)                                                                                  \
    X(Flag, Volatile)                                                                                        \
    X(Text, ASCIIIdent)                                                                                      \
    X(Text, ExpertCategory)                                                                                  \
    X(Text, MasterCategory)                                                                                  \
    X(Flag, CommsCategory)                                                                                   \
    X(Flag, ScreenNoEdit)                                                                                    \
    X(Int32, MaxValue)                                                                                       \
    X(Int32, MinValue)                                                                                       \
    X(Text, HelpIndex)                                                                                       \
    X(Text, ScreenHint)                                                                                      \
    X(Text, DisplayType)

// The table's columns in column order.
#define PARVANE_COLUMNS_PAR_BaseParameter(X) PARVANE_PARAMETER_COLUMNS(X, Int32, DefaultValue)

struct cls_PAR_Baseparameter {
    QString Key;
    ClassDebugNumber ClassDebugID;
    PARVANE_RECORD_COLUMNS(PARVANE_COLUMNS_PAR_BaseParameter)
    int16_t Relavence = 0;
};

// Add(Key, BaseParameterID, ParameterAddress, ParameterName, Word, ReadOnly, DefaultValue, ScreenText,
// DecimalPoint, ParameterUnits, Volatile, ASCIIIdent, ExpertCategory, MasterCategory, CommsCategory,
// ScreenNoEdit, MaxValue, MinValue, HelpIndex, ScreenHint, DisplayType, Relavence, sKey)
PARVANE_COLLECTION(coll_PAR_Baseparameter, cls_PAR_Baseparameter, PARVANE_COLUMNS_PAR_BaseParameter,
                   PARVANE_RELEVANCE_ARG(Relavence), PARVANE_RELEVANCE_STORE(Relavence));
