#pragma once
// A relation of two conditions, a row of the driver table "_DAT_LinkedRelations": when both
// hold, the governed parameter BaseParameterID does not apply (LinkType containing "PARAMETER")
// or one of its option values is not offered (LinkType exactly "DATA"). Operators: "=", "<",
// ">", "!=", "NULL" (always true); any other text makes the condition false. Held in
// DAT_LinkedRelationsRows.

#include "model/ColumnTable.h"

// The table's columns in column order.
#define PARVANE_COLUMNS_DAT_LinkedRelations(X)                                                               \
    X(Int32, LinkedRelationID)                                                                               \
    X(Text, BaseParameterID)                                                                                 \
    X(Text, ConditionalBase)                                                                                 \
    X(Int32, Value)                                                                                          \
    X(Text, LinkedParameterID)                                                                               \
    X(Text, ConditionalLinked)                                                                               \
    X(Int32, LinkedValue)                                                                                    \
    X(Text, LinkType)

struct cls_DAT_LinkedRelations {
    QString Key;
    ClassDebugNumber ClassDebugID;
    PARVANE_RECORD_COLUMNS(PARVANE_COLUMNS_DAT_LinkedRelations)
    int16_t Relavence = 0;
};

// Add(Key, LinkedRelationID, BaseParameterID, ConditionalBase, Value, LinkedParameterID, ConditionalLinked,
// LinkedValue, LinkType, Relavence, sKey)
PARVANE_COLLECTION(coll_DAT_LinkedRelations, cls_DAT_LinkedRelations, PARVANE_COLUMNS_DAT_LinkedRelations,
                   PARVANE_RELEVANCE_ARG(Relavence), PARVANE_RELEVANCE_STORE(Relavence));
