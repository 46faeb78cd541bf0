#pragma once
// A 16-bit word of a parameter held bit by bit, a row of the driver table "_DAT_BitWise".
// Bit n has the weight 2^(n-1); Bit<n> holds the bit as last unpacked from a device read
// (-1 set, 0 clear) and Bit<n>Description names the parameter whose option value gives the bit
// when the word is built. Word k is the row whose BitWiseID is k (see modBitWiseRows.h).
// Held in DAT_BitWiseRows.

#include "model/ColumnTable.h"

// The table's columns in column order.
#define PARVANE_COLUMNS_DAT_BitWise(X)                                                                       \
    X(Int32, BitWiseID)                                                                                      \
    X(Int16, NumberOfBits)                                                                                   \
    X(Int16, BitFirst)                                                                                       \
    X(Int16, BitLast)                                                                                        \
    X(Flag, Bit1)                                                                                            \
    X(Text, Bit1Description)                                                                                 \
    X(Flag, Bit2)                                                                                            \
    X(Text, Bit2Description)                                                                                 \
    X(Flag, Bit3)                                                                                            \
    X(Text, Bit3Description)                                                                                 \
    X(Flag, Bit4)                                                                                            \
    X(Text, Bit4Description)                                                                                 \
    X(Flag, Bit5)                                                                                            \
    X(Text, Bit5Description)                                                                                 \
    X(Flag, Bit6)                                                                                            \
    X(Text, Bit6Description)                                                                                 \
    X(Flag, Bit7)                                                                                            \
    X(Text, Bit7Description)                                                                                 \
    X(Flag, Bit8)                                                                                            \
    X(Text, Bit8Description)                                                                                 \
    X(Flag, Bit9)                                                                                            \
    X(Text, Bit9Description)                                                                                 \
    X(Flag, Bit10)                                                                                           \
    X(Text, Bit10Description)                                                                                \
    X(Flag, Bit11)                                                                                           \
    X(Text, Bit11Description)                                                                                \
    X(Flag, Bit12)                                                                                           \
    X(Text, Bit12Description)                                                                                \
    X(Flag, Bit13)                                                                                           \
    X(Text, Bit13Description)                                                                                \
    X(Flag, Bit14)                                                                                           \
    X(Text, Bit14Description)                                                                                \
    X(Flag, Bit15)                                                                                           \
    X(Text, Bit15Description)                                                                                \
    X(Flag, Bit16)                                                                                           \
    X(Text, Bit16Description)

struct cls_DAT_BitWise {
    QString Key;
    ClassDebugNumber ClassDebugID;
    PARVANE_RECORD_COLUMNS(PARVANE_COLUMNS_DAT_BitWise)
    int16_t Relavence = 0;
};

// Add(Key, BitWiseID, NumberOfBits, BitFirst, BitLast, Bit1, Bit1Description, Bit2, Bit2Description, Bit3,
// Bit3Description, Bit4, Bit4Description, Bit5, Bit5Description, Bit6, Bit6Description, Bit7,
// Bit7Description, Bit8, Bit8Description, Bit9, Bit9Description, Bit10, Bit10Description, Bit11,
// Bit11Description, Bit12, Bit12Description, Bit13, Bit13Description, Bit14, Bit14Description, Bit15,
// Bit15Description, Bit16, Bit16Description, Relavence, sKey)
PARVANE_COLLECTION(coll_DAT_BitWise, cls_DAT_BitWise, PARVANE_COLUMNS_DAT_BitWise,
                   PARVANE_RELEVANCE_ARG(Relavence), PARVANE_RELEVANCE_STORE(Relavence));
