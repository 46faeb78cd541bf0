#pragma once
// The send-recipe wizard, twin of the read wizard (RecipeWizard.h): screen 3 runs
// SendDeviceRecipe, whose option check may ask over it (frmAutoOption). Opened from the main
// window, made anew for each opening (Instance()->exec()) and released when it closes; Finish
// and Cancel only close it.

#include "commsui/RecipeWizard.h"
#include "widgets/FormInstance.h"

class frmSendRecipe : public RecipeWizard, public DefaultInstance<frmSendRecipe> {
    Q_OBJECT
public:
    frmSendRecipe();

    // Captions ("MA2" heading, "HEAD3" caption), the five values, "SR1", screen 1.
    void Form_Load();

    // Stops a running send (SendRecipeIndex := the recipe count), waits 100 ms, stops a running
    // detection (AutoDetectAddress := 300), empties lblCommsSettings and closes the wizard.
    void cmdCancel_Click() override;

    // Closes a send wizard that exists, then makes one and runs it modally: the toolbar's Send
    // Recipe.
    static void Open();

    QLabel* Label1 = nullptr;
    QFrame* shpSendProgress = nullptr;
    QFrame* shpSendCurrentProgress = nullptr;

protected:
    void RunTransfer() override;
    bool ShowBarAtStart() const override { return false; }
    const char* TransferDescriptionKey() const override { return "SR2"; }
    void Finish() override;
    RecipeWizard* Twin() const override;
};
