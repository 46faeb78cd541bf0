#pragma once
// A wizard of the Configuration Wizards page, a row of the driver table "_WIZ_Menu";
// WizardID exactly "WIZCalibration" marks the calibration wizard. Held in WIZ_MenuRows.

#include "model/ColumnTable.h"

// The table's columns in column order.
#define PARVANE_COLUMNS_WIZ_Menu(X)                                                                          \
    X(Text, WizardID)                                                                                        \
    X(Text, WizardName)                                                                                      \
    X(Int32, NumberOfScreens)

struct cls_WIZ_Menu {
    QString Key;
    ClassDebugNumber ClassDebugID;
    PARVANE_RECORD_COLUMNS(PARVANE_COLUMNS_WIZ_Menu)
    int16_t Relavence = 0;
};

// Add(Key, WizardID, WizardName, NumberOfScreens, Relavence, sKey)
PARVANE_COLLECTION(coll_WIZ_Menu, cls_WIZ_Menu, PARVANE_COLUMNS_WIZ_Menu, PARVANE_RELEVANCE_ARG(Relavence),
                   PARVANE_RELEVANCE_STORE(Relavence));
