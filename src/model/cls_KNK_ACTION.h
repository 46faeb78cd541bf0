#pragma once
// A knock-on action entry, a row of the driver table "_KNK_ACTION"; loaded and kept, read by
// nothing. Held in KNK_ACTIONRows.

#include "model/ColumnTable.h"

// The table's columns in column order.
#define PARVANE_COLUMNS_KNK_ACTION(X)                                                                        \
    X(Int32, KnockID)                                                                                        \
    X(Text, KnockAction)

struct cls_KNK_ACTION {
    QString Key;
    ClassDebugNumber ClassDebugID;
    PARVANE_RECORD_COLUMNS(PARVANE_COLUMNS_KNK_ACTION)
    int16_t Relavence = 0;
};

// Add(Key, KnockID, KnockAction, Relavence, sKey)
PARVANE_COLLECTION(coll_KNK_ACTION, cls_KNK_ACTION, PARVANE_COLUMNS_KNK_ACTION,
                   PARVANE_RELEVANCE_ARG(Relavence), PARVANE_RELEVANCE_STORE(Relavence));
