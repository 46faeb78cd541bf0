#pragma once
// One slot of the device's operator display, a row of the driver table "_OPD_BaseParameter":
// the register Address that selects the parameter shown in the slot. This record has no
// ClassDebugID and no relevance flag. Held in OPD_BaseParameterRows, which the operator-display
// wizard rebuilds each time its window loads.

#include "model/ColumnTable.h"

// The table's columns in column order.
#define PARVANE_COLUMNS_OPD_BaseParameter(X)                                                                 \
    X(Text, OperatorParameter)                                                                               \
    X(Text, ParameterName)                                                                                   \
    X(Int16, Address)

struct cls_OPD_BaseParameter {
    QString Key;
    PARVANE_RECORD_COLUMNS(PARVANE_COLUMNS_OPD_BaseParameter)
};

// Add(Key, OperatorParameter, ParameterName, Address, sKey)
PARVANE_COLLECTION(coll_OPD_BaseParameter, cls_OPD_BaseParameter, PARVANE_COLUMNS_OPD_BaseParameter, , );
