#pragma once
// A numbered equation, a row of the driver table "_DAT_ValueEquations": operand 1 followed
// by NoOfParameters - 1 pairs of operator and operand, taken left to right. Add always sets
// Relavence true. Held in DAT_ValueEquationsRows.

#include "model/ColumnTable.h"

// The table's columns in column order.
#define PARVANE_COLUMNS_DAT_ValueEquations(X)                                                                \
    X(Int32, EquationID)                                                                                     \
    X(Int32, NoOfParameters)                                                                                 \
    X(Text, BaseParameterOrConstant1)                                                                        \
    X(Text, Operator12)                                                                                      \
    X(Text, BaseParameterOrConstant2)                                                                        \
    X(Text, Operator23)                                                                                      \
    X(Text, BaseParameterOrConstant3)                                                                        \
    X(Text, Operator34)                                                                                      \
    X(Text, BaseParameterOrConstant4)                                                                        \
    X(Text, Operator45)                                                                                      \
    X(Text, BaseParameterOrConstant5)                                                                        \
    X(Text, Operator56)                                                                                      \
    X(Text, BaseParameterOrConstant6)

struct cls_DAT_ValueEquations {
    QString Key;
    ClassDebugNumber ClassDebugID;
    PARVANE_RECORD_COLUMNS(PARVANE_COLUMNS_DAT_ValueEquations)
    int16_t Relavence = 0;
};

// Add(Key, EquationID, NoOfParameters, BaseParameterOrConstant1, Operator12, BaseParameterOrConstant2,
// Operator23, BaseParameterOrConstant3, Operator34, BaseParameterOrConstant4, Operator45,
// BaseParameterOrConstant5, Operator56, BaseParameterOrConstant6, Relavence, sKey)
PARVANE_COLLECTION(coll_DAT_ValueEquations, cls_DAT_ValueEquations, PARVANE_COLUMNS_DAT_ValueEquations,
                   PARVANE_RELEVANCE_ARG(Relavence), PARVANE_RELEVANCE_FORCE_TRUE(Relavence));
