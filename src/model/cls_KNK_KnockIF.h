/*
 * Declares the record and collection for conditional knock-on rules from one column list,
 * PARVANE_COLUMNS_KNK_KnockIF. That list sets both the field order of cls_KNK_KnockIF and the
 * argument order of coll_KNK_KnockIF's Add. A base rule reaches one of these rules through an
 * equal KnockIFID value. Add stores its relevance argument as passed, unlike the general items,
 * whose flag is always forced true.
 */
#pragma once
// A conditional knock-on rule, a row of the driver table "_KNK_KnockIF": five conditions
// joined left to right by Relation12..Relation45 and one change of the recipe parameter
// AfftectedParameterID (spelled so). Held in KNK_KnockIFRows.

#include "model/ColumnTable.h"

// The table's columns in column order.
#define PARVANE_COLUMNS_KNK_KnockIF(X)                                                                       \
    X(Int32, KnockIFID)                                                                                      \
    X(Int16, NumberOfIF)                                                                                     \
    X(Text, TableName1)                                                                                      \
    X(Text, BaseParameterID1)                                                                                \
    X(Text, FieldName1)                                                                                      \
    X(Text, Condition1)                                                                                      \
    X(Text, Value1)                                                                                          \
    X(Text, Relation12)                                                                                      \
    X(Text, TableName2)                                                                                      \
    X(Text, BaseParameterID2)                                                                                \
    X(Text, FieldName2)                                                                                      \
    X(Text, Condition2)                                                                                      \
    X(Text, Value2)                                                                                          \
    X(Text, Relation23)                                                                                      \
    X(Text, TableName3)                                                                                      \
    X(Text, BaseParameterID3)                                                                                \
    X(Text, FieldName3)                                                                                      \
    X(Text, Condition3)                                                                                      \
    X(Text, Value3)                                                                                          \
    X(Text, Relation34)                                                                                      \
    X(Text, TableName4)                                                                                      \
    X(Text, BaseParameterID4)                                                                                \
    X(Text, FieldName4)                                                                                      \
    X(Text, Condition4)                                                                                      \
    X(Text, Value4)                                                                                          \
    X(Text, Relation45)                                                                                      \
    X(Text, TableName5)                                                                                      \
    X(Text, BaseParameterID5)                                                                                \
    X(Text, FieldName5)                                                                                      \
    X(Text, Condition5)                                                                                      \
    X(Text, Value5)                                                                                          \
    X(Text, AffectedTable)                                                                                   \
    X(Text, AfftectedParameterID)                                                                            \
    X(Text, AffectedField)                                                                                   \
    X(Text, AffectedValue)

// The struct keeps all five condition groups for every row, and nothing here ties NumberOfIF to
// how many of them hold data. NumberOfIF is the only Int16 column and KnockIFID the only Int32.
// Every other column is Text, including Value1..Value5 and AffectedValue, so numbers in them stay
// as text in the record.
struct cls_KNK_KnockIF {
    // Set from Add's first argument; the struct does not require it to be non-empty or unique.
    QString Key;
    // Taken from GetNextClassDebugID when the record is made. A copied record gets a fresh number,
    // while an assignment keeps the target's number, so two records with identical columns still
    // carry different ClassDebugID values.
    ClassDebugNumber ClassDebugID;
    // Expands to one field per column in the order listed above, KnockIFID first and AffectedValue
    // last. Adding, removing or moving a column in the list changes Add's parameter list in the
    // same way, so every Add call must follow the new order.
    PARVANE_RECORD_COLUMNS(PARVANE_COLUMNS_KNK_KnockIF)
    int16_t Relavence = 0;
};

// Add(Key, KnockIFID, NumberOfIF, TableName1, BaseParameterID1, FieldName1, Condition1, Value1, Relation12,
// TableName2, BaseParameterID2, FieldName2, Condition2, Value2, Relation23, TableName3, BaseParameterID3,
// FieldName3, Condition3, Value3, Relation34, TableName4, BaseParameterID4, FieldName4, Condition4, Value4,
// Relation45, TableName5, BaseParameterID5, FieldName5, Condition5, Value5, AffectedTable,
// AfftectedParameterID, AffectedField, AffectedValue, Relavence, sKey)
PARVANE_COLLECTION(coll_KNK_KnockIF, cls_KNK_KnockIF, PARVANE_COLUMNS_KNK_KnockIF,
                   PARVANE_RELEVANCE_ARG(Relavence), PARVANE_RELEVANCE_STORE(Relavence));
