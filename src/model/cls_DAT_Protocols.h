#pragma once
// A named communication value, a row of the driver table "_DAT_Protocols". The rows whose
// Variable is exactly "Bit_Rate" are the baud rates offered to the user (BaudRateValues in
// modDriverItems.h). Held in DAT_ProtocolsRows.

#include "model/ColumnTable.h"

// The table's columns in column order.
#define PARVANE_COLUMNS_DAT_Protocols(X)                                                                     \
    X(Int32, ProtocolID)                                                                                     \
    X(Text, Variable)                                                                                        \
    X(Text, Value)

struct cls_DAT_Protocols {
    QString Key;
    ClassDebugNumber ClassDebugID;
    PARVANE_RECORD_COLUMNS(PARVANE_COLUMNS_DAT_Protocols)
    int16_t Relavence = 0;
};

// Add(Key, ProtocolID, Variable, Value, Relavence, sKey)
PARVANE_COLLECTION(coll_DAT_Protocols, cls_DAT_Protocols, PARVANE_COLUMNS_DAT_Protocols,
                   PARVANE_RELEVANCE_ARG(Relavence), PARVANE_RELEVANCE_STORE(Relavence));
