#pragma once
// A category of the expert view's tree, a row of the driver table "_PAR_ExpertCategory":
// CategoryName is the node key, DisplayText its caption (the user can rename it), and a
// category of HierarchyLevel above 0 hangs under ParentCategory (ExpertCategoryTree.h). Held in
// PAR_ExpertCategoryRows.

#include "model/ColumnTable.h"

// The table's columns in column order.
#define PARVANE_COLUMNS_PAR_ExpertCategory(X)                                                                \
    X(Text, CategoryName)                                                                                    \
    X(Text, DisplayText)                                                                                     \
    X(Int16, HierarchyLevel)                                                                                 \
    X(Text, ParentCategory)

struct cls_PAR_ExpertCategory {
    QString Key;
    ClassDebugNumber ClassDebugID;
    PARVANE_RECORD_COLUMNS(PARVANE_COLUMNS_PAR_ExpertCategory)
    int16_t Relavence = 0;
};

// Add(Key, CategoryName, DisplayText, HierarchyLevel, ParentCategory, Relavence, sKey)
PARVANE_COLLECTION(coll_PAR_ExpertCategory, cls_PAR_ExpertCategory, PARVANE_COLUMNS_PAR_ExpertCategory,
                   PARVANE_RELEVANCE_ARG(Relavence), PARVANE_RELEVANCE_STORE(Relavence));
