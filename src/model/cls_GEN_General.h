#pragma once
// A named text item of the driver, a row of the driver table "_GEN_General"; the item
// "WARNING" is the cable warning text (GeneralWarningText in modDriverItems.h). The relevance
// flag of this record is spelled Relevance, and Add always sets it true. Held in
// GEN_GeneralRows.

#include "model/ColumnTable.h"

// The table's columns in column order.
#define PARVANE_COLUMNS_GEN_General(X)                                                                       \
    X(Int32, GeneralID)                                                                                      \
    X(Text, ItemName)                                                                                        \
    X(Text, ItemValue)

struct cls_GEN_General {
    QString Key;
    ClassDebugNumber ClassDebugID;
    PARVANE_RECORD_COLUMNS(PARVANE_COLUMNS_GEN_General)
    int16_t Relevance = 0;
};

// Add(Key, GeneralID, ItemName, ItemValue, Relevance, sKey)
PARVANE_COLLECTION(coll_GEN_General, cls_GEN_General, PARVANE_COLUMNS_GEN_General,
                   PARVANE_RELEVANCE_ARG(Relevance), PARVANE_RELEVANCE_FORCE_TRUE(Relevance));
