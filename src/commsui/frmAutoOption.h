#pragma once
// The option-type prompt: shown modally while a recipe is sent, when an option-type parameter of
// the recipe differs from the device's. It names the parameter (AutoOptionParameterName) and asks
// whether to go on sending. A fixed dialog of 5295 x 1755 twips, not shown in the taskbar, made
// for one question and released after it (Ask).
//
// Answers: Yes sets AutoOptionYes, No sets AutoOptionNo, Yes To All sets AutoOptionYesToAll; each
// then closes the prompt. Esc and the close box close it without setting a flag (taken as Yes).

#include "widgets/FormInstance.h"
#include "widgets/WindowKit.h"

class QLabel;
class QPushButton;

class frmAutoOption : public FixedDialog, public DefaultInstance<frmAutoOption> {
    Q_OBJECT
public:
    frmAutoOption();

    // lblMessage1 := AutoOptionParameterName, a blank and the text "AuO2"; places the prompt
    // (see Place); sets the button captions ("AuO4", "AuO3", "AuO5"), lblMessage2 ("AuO1") and
    // the caption ("HEAD14"). A text that is missing ends the loading there: what is not set by
    // then keeps its design text.
    void Form_Load();

    // Left = the main window's left edge + the send wizard's width - 2000 twips; top = the main
    // window's top edge + the send wizard's height - 200 twips (the main window counts as standing
    // at 0, 0 while it is not loaded; the send wizard as 8970 x 5295 twips). Kept on the screen.
    void Place();

    void cmdYes_Click();
    void cmdNo_Click();
    void cmdYesToAll_Click();

    // Makes the prompt for AutoOptionParameterName, shows it modally and releases it.
    static void Ask();

    QLabel* lblMessage1 = nullptr;      // which option type does not match
    QLabel* lblMessage2 = nullptr;      // the question
    QPushButton* cmdYes = nullptr;      // left
    QPushButton* cmdNo = nullptr;       // middle
    QPushButton* cmdYesToAll = nullptr; // right
};
