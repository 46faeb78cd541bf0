#pragma once
// The device-selection dialog: the user picks an installed driver and a start mode and presses
// Go, which loads the driver (FillCollections) and opens the chosen start.

#include "widgets/FormInstance.h"

#include <QDialog>

class CommonDialog;
class QComboBox;
class QPushButton;
class QRadioButton;

class frmSelect : public QDialog, public DefaultInstance<frmSelect> {
    Q_OBJECT
public:
    frmSelect();

    // The installed drivers of the current language (a drop-down list: the user can only pick an
    // entry). Its text less surrounding spaces is the driver name, which names the driver's
    // folder "__<driver>_Database".
    QComboBox* cmbDrivers = nullptr;

    // The Recipe File start mode: selected means Go opens a recipe file (LoadRecipeFromFile), and
    // the main window's Save writes back to it.
    QRadioButton* optRecipe = nullptr;

    // The open-file dialog of the recipe-file start mode.
    CommonDialog* cboLoadRecipe = nullptr;

    // Go.
    QPushButton* cmdGo = nullptr;

    // True after a complete driver load, false after a failed one (and when the dialog is made).
    // Only FillCollections writes it; Go reads it right after the call.
    bool DriverLoaded = false;

    // Loads the driver chosen in cmbDrivers for the device DeviceName into the driver collections,
    // the recipe and the option-detect slots (FillCollections of comms/DriverLoad.h, which a
    // test calls without the window), and sets DriverLoaded. A failure
    // shows a message box titled "Error" with the error's source, "-->" and its description (and
    // the "Error In " debug box when ShowErrorBoxes is 1); the records added before it stay.
    void FillCollections();

    // The recipe-file start mode, run by Go after the driver was loaded into a new recipe: asks
    // for a recipe file in the driver's recipe folder (title "SEL10", filter "XML Files(*.xml)|
    // *.xml") and keeps its path in RecipeFileName. Cancelling enables Go again and ends; a name
    // that does not end in "xml" (any letter case) gets the "SEL8" warning and ends. The file is
    // read whole (modRecipeFile.h) before anything changes: a file that does not read (missing,
    // not well-formed, a document type, a parameter element that does not convert) gets the
    // "SEL9" box, its reason goes to the diagnostics log, and the recipe, the comment and the
    // captions stay as they were; the dialog stays open. Otherwise the recipe takes the file's
    // values, RecipeComment its comment and the main window's caption names the file; parameters
    // whose address or word flag the file gives otherwise keep the driver's, listed in one
    // warning box; parameters the file lacks get the "SEL11" warning (not when the only ones
    // missing are "OPTION5_TYPE"); the auxiliary-option rule of the Kv350, ZEN4qq2 and RAL5q0H
    // families runs; the dialog hides and the cable warning window (when ShowStartupWarning is
    // on) or the main window opens, modeless. Failures outside the file's reading (a missing
    // language text) reach the caller.
    void LoadRecipeFromFile();
};
