#pragma once
// The device-selection dialog: the user picks an installed driver and a start mode and presses
// Go, which loads the driver (FillCollections) and opens the chosen start.

#include "platform/FormInstance.h"

#include <QDialog>

class QComboBox;

class frmSelect : public QDialog, public DefaultInstance<frmSelect> {
    Q_OBJECT
public:
    frmSelect();

    // The installed drivers of the current language (a drop-down list: the user can only pick an
    // entry). Its text less surrounding spaces is the driver name, which names the driver's
    // folder "__<driver>_Database".
    QComboBox* cmbDrivers = nullptr;

    // True after a complete driver load, false after a failed one (and when the dialog is made).
    // Only FillCollections writes it; Go reads it right after the call.
    bool DriverLoaded = false;

    // Loads the driver chosen in cmbDrivers for the device DeviceName into the driver collections,
    // the recipe and the option-detect slots (modDriverLoader.h), and sets DriverLoaded. A failure
    // shows a message box titled "Error" with the error's source, "-->" and its description (and
    // the "Error In " debug box when ShowErrorBoxes is 1); the records added before it stay.
    void FillCollections();
};
