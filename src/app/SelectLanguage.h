#pragma once
// The first-run language dialog: shown modally by the settings loading while row 1 of the settings
// table means a first run. The user picks one of the five languages; Next checks that the help
// file of that language is installed, stores the language in row 1 and closes. Its texts are
// fixed English: it shows before any interface text is loaded.

#include "widgets/FormInstance.h"
#include "widgets/WindowKit.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

class SelectLanguage : public FixedDialog, public DefaultInstance<SelectLanguage> {
    Q_OBJECT
public:
    SelectLanguage();

    void Form_Load();
    // Next: stores the chosen language (see the file comment).
    void Command2_Click();
    // Exit, also Esc: ends the program at once, storing nothing.
    void Command3_Click();

    // The shown text of the entry chosen at Next; empty until then.
    QString InitLanguage;

    // True once the dialog has ended the program (only seen when ending is intercepted, in tests).
    bool ProgramEnded() const { return m_ended; }

    QFrame* Frame1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QFrame* Screen1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* LanguageFlags = nullptr;
    QFrame* Screen2 = nullptr;
    QLabel* Label5 = nullptr;
    QFrame* Frame2 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void End(int exitCode);
    bool m_ended = false;
};
