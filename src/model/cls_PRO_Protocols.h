#pragma once
// The protocol and line settings a driver starts with, a row of the driver table
// "_PRO_Protocols"; only the first row is used (modDriverItems.h builds the settings text).
// Held in PRO_ProtocolsRows.

#include "model/ColumnTable.h"

// The table's columns in column order.
#define PARVANE_COLUMNS_PRO_Protocols(X)                                                                     \
    X(Int32, ProtocolID)                                                                                     \
    X(Text, ProtocolName)                                                                                    \
    X(Int32, BaudRate)                                                                                       \
    X(Int16, DataBits)                                                                                       \
    X(Text, Parity)                                                                                          \
    X(Int16, StopBits)                                                                                       \
    X(Flag, Echo)                                                                                            \
    X(Text, FlowControl)

struct cls_PRO_Protocols {
    QString Key;
    ClassDebugNumber ClassDebugID;
    PARVANE_RECORD_COLUMNS(PARVANE_COLUMNS_PRO_Protocols)
    int16_t Relavence = 0;
};

// Add(Key, ProtocolID, ProtocolName, BaudRate, DataBits, Parity, StopBits, Echo, FlowControl, Relavence,
// sKey)
PARVANE_COLLECTION(coll_PRO_Protocols, cls_PRO_Protocols, PARVANE_COLUMNS_PRO_Protocols,
                   PARVANE_RELEVANCE_ARG(Relavence), PARVANE_RELEVANCE_STORE(Relavence));
