#pragma once
// The comment dialog of Save As: the user types the comment that goes into the recipe file.
// A fixed dialog of 5400 x 2940 twips, centred on the screen, without minimise and maximise
// buttons; it exists only while shown (the caller unloads it after exec()). OK makes the typed
// text the recipe comment; Cancel (or Esc) keeps the comment held before.

#include "widgets/FormInstance.h"
#include "widgets/WindowKit.h"

class QPushButton;
class QTextEdit;

class frmSaveComments : public FixedDialog, public DefaultInstance<frmSaveComments> {
    Q_OBJECT
public:
    frmSaveComments();

    // Caption from the language text "MAIN5".
    void Form_Load();

    // The comment as typed, plain text with its line breaks; empty whenever the dialog opens.
    QTextEdit* txtComments = nullptr;
    // "OK", the default button.
    QPushButton* cmdOK = nullptr;
    // "Cancel", the cancel button.
    QPushButton* cmdCancel = nullptr;

    // RecipeComment becomes the typed text; the dialog closes; then a 1 ms Delay lets pending
    // window events run.
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void showEvent(QShowEvent* event) override;
};
