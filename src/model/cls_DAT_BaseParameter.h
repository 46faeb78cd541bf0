#pragma once
// One option of a parameter, a row of the driver table "_DAT_BaseParameter": a value that
// the parameter can take and the text shown for it. The first row of a parameter also names
// its value equation and its bit-wise word (1 means none in both). DecimalPoint is kept and
// read by nothing. Held in DAT_BaseParameterRows.

#include "model/ColumnTable.h"

// The table's columns in column order.
#define PARVANE_COLUMNS_DAT_BaseParameter(X)                                                                 \
    X(Text, BaseParameterID)                                                                                 \
    X(Int16, Value)                                                                                          \
    X(Int32, ValueEquation)                                                                                  \
    X(Int32, BitWiseID)                                                                                      \
    X(Text, ScreenText)                                                                                      \
    X(Flag, DecimalPoint)

struct cls_DAT_BaseParameter {
    QString Key;
    ClassDebugNumber ClassDebugID;
    PARVANE_RECORD_COLUMNS(PARVANE_COLUMNS_DAT_BaseParameter)
    int16_t Relavence = 0;
};

// Add(Key, BaseParameterID, Value, ValueEquation, BitWiseID, ScreenText, DecimalPoint, Relavence, sKey)
PARVANE_COLLECTION(coll_DAT_BaseParameter, cls_DAT_BaseParameter, PARVANE_COLUMNS_DAT_BaseParameter,
                   PARVANE_RELEVANCE_ARG(Relavence), PARVANE_RELEVANCE_STORE(Relavence));
