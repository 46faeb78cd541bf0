#pragma once
// One calibration step, a row of the driver table "_CALB_Parameters": the range register
// and value, the settling time in seconds, the unlock code (hexadecimal digits) and its
// register, the status register and the three status values in the form of
// CalibrationStatusText (modDriverItems.h). No relevance flag. Held in CALB_ParametersRows while
// the calibration wizard is loaded.

#include "model/ColumnTable.h"

// The table's columns in column order.
#define PARVANE_COLUMNS_WIZ_Calibration(X)                                                                   \
    X(Text, CalibrationID)                                                                                   \
    X(Int16, RangeAddress)                                                                                   \
    X(Int32, RangeValue)                                                                                     \
    X(Int16, SettlingTime)                                                                                   \
    X(Text, Password)                                                                                        \
    X(Int16, PasswordAddress)                                                                                \
    X(Int16, CalibrationStatusAddress)                                                                       \
    X(Text, PassValue)                                                                                       \
    X(Text, FailValue)                                                                                       \
    X(Text, InProgressValue)

struct cls_WIZ_Calibration {
    QString Key;
    ClassDebugNumber ClassDebugID;
    PARVANE_RECORD_COLUMNS(PARVANE_COLUMNS_WIZ_Calibration)
};

// Add(Key, CalibrationID, RangeAddress, RangeValue, SettlingTime, Password, PasswordAddress,
// CalibrationStatusAddress, PassValue, FailValue, InProgressValue, sKey)
PARVANE_COLLECTION(coll_WIZ_Calibration, cls_WIZ_Calibration, PARVANE_COLUMNS_WIZ_Calibration, , );
