#pragma once
// A knock-on base rule, a row of the driver table "_KNK_BaseParameter": a new value of
// BaseParameterID that meets both conditions makes KnockAction ("READONLY", "DEFAULT", "NULL",
// upper-cased before use) act on TargetParameter, then the conditional rule KnockIFID may
// follow. Held in KNK_BaseParameterRows.

#include "model/ColumnTable.h"

// The table's columns in column order.
#define PARVANE_COLUMNS_KNK_BaseParameter(X)                                                                 \
    X(Int32, KnockID)                                                                                        \
    X(Text, BaseParameterID)                                                                                 \
    X(Text, ConditionalBase)                                                                                 \
    X(Int32, CompareBaseValue)                                                                               \
    X(Text, TargetParameter)                                                                                 \
    X(Text, ConditionalTarget)                                                                               \
    X(Int32, CompareTargetValue)                                                                             \
    X(Text, TargetMax)                                                                                       \
    X(Text, TargetMin)                                                                                       \
    X(Text, TargetDefault)                                                                                   \
    X(Text, KnockAction)                                                                                     \
    X(Int32, KnockIFID)

struct cls_KNK_BaseParameter {
    QString Key;
    ClassDebugNumber ClassDebugID;
    PARVANE_RECORD_COLUMNS(PARVANE_COLUMNS_KNK_BaseParameter)
    int16_t Relavence = 0;
};

// Add(Key, KnockID, BaseParameterID, ConditionalBase, CompareBaseValue, TargetParameter, ConditionalTarget,
// CompareTargetValue, TargetMax, TargetMin, TargetDefault, KnockAction, KnockIFID, Relavence, sKey)
PARVANE_COLLECTION(coll_KNK_BaseParameter, cls_KNK_BaseParameter, PARVANE_COLUMNS_KNK_BaseParameter,
                   PARVANE_RELEVANCE_ARG(Relavence), PARVANE_RELEVANCE_STORE(Relavence));
