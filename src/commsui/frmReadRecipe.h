#pragma once
// The read-recipe wizard: the connected-device start reads the recipe from the device through it.
// Screen 1 shows the line settings, screen 2 offers the settings dialog and automatic detection,
// screen 3 runs ReadDeviceRecipe with a growing bar and a status line naming each parameter.
// Made anew for each opening (Instance()->exec()) and released when it closes.
//
// Finish after a read with RecipeReadOK set hides the selection dialog and shows the main
// window; Cancel (and Esc, the close box), and Finish after a read that failed, stop a running
// engine and show the selection dialog again.

#include "commsui/RecipeWizard.h"
#include "widgets/FormInstance.h"

#include <functional>

class frmReadRecipe : public RecipeWizard, public DefaultInstance<frmReadRecipe> {
    Q_OBJECT
public:
    frmReadRecipe();

    // Shows (true) or hides the selection dialog that started the read, when it is loaded; the
    // floor that sees both installs it.
    static void SetSelectionDialogShower(std::function<void(bool shown)> shower);

    // Captions ("RR9" heading, "HEAD5" caption), the five values, "RR10", screen 1.
    void Form_Load();

    // Waits 5 ms, stops a running read or detection (ReadRecipeIndex := the recipe count,
    // AutoDetectAddress := 300), empties lblCommsSettings, closes the wizard and shows the
    // selection dialog again.
    void cmdCancel_Click() override;

    QLabel* lblTopHeader = nullptr;
    QFrame* shpReadProgress = nullptr;
    QFrame* shpReadCurrentProgress = nullptr;

protected:
    void RunTransfer() override;
    bool ShowBarAtStart() const override { return true; }
    const char* TransferDescriptionKey() const override { return "RR12"; }
    void Finish() override;
    RecipeWizard* Twin() const override;
};
