#pragma once
// The operator-display wizard: the user chooses which "Operator" parameters the device's
// operator display shows, one per display slot (the rows of the driver table
// "_OPD_BaseParameter"), and Send writes each slot's register with the chosen parameter's
// Modbus address, or 0 for an empty slot. The window opens with the device's current choice
// (the recipe's "Operator_mode_parameter" values) already made.
//
// Send works from a copy of the choice taken when it starts and is disabled while it runs; the
// lists, Add and Remove are locked meanwhile, so that what they show is what is being sent. A
// send whose window closed (the close box, Esc) finishes from its copy without the final box; OK
// pressed during a send closes the window once the send has ended and shown its outcome, and the
// message line says so meanwhile. A send stops on a failure of its own exchanges, and a slot
// write without a good reply gets a red log line and counts toward the failure text shown at the
// end. Send pressed while another transfer holds the device sends nothing, then or later, and the
// message line says so until the next press. The properties button is off during a send; pressed
// while another transfer holds the device, it opens the dialog once that transfer has ended.

#include "widgets/FormInstance.h"
#include "wizards/WizardDialog.h"

#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

class frmOperatorDisplay : public WizardDialog, public DefaultInstance<frmOperatorDisplay> {
    Q_OBJECT
public:
    frmOperatorDisplay();
    ~frmOperatorDisplay() override;

    // Opens the window modally and releases it when it has closed.
    static void OpenWizard();

    // Opens the communication properties dialog modally (the properties button).
    using PropertiesOpener = std::function<void()>;
    static PropertiesOpener SetPropertiesOpener(PropertiesOpener opener);

    void Form_Load();

    // Add and Remove, as the buttons run them.
    void CmdMove_Click();
    void cmdBack_Click();

    bool Sending() const { return m_sending; }

    // Controls. The identifiers of the entries of LstLeft and lstRight, position by position.
    QLabel* Image1 = nullptr;
    QLabel* lblOperatorDisp = nullptr;
    QListWidget* LstLeft = nullptr;
    QPushButton* CmdMove = nullptr;
    QPushButton* cmdBack = nullptr;
    QListWidget* lstRight = nullptr;
    QStringList LeftBaseParameter;
    QStringList RightBaseParameter;
    QPushButton* cmdCommSettings = nullptr;
    QPushButton* cmdSend = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdHelp = nullptr;
    QLabel* lblMessage = nullptr;

protected:
    void HelpRequested() override { cmdHelp_Click(); }

private:
    void cmdSend_Click();
    void cmdOK_Click();
    // The send itself, from the send's copies of the choice and of the slots' registers.
    void SendChoice(const QStringList& chosen, const std::vector<int32_t>& registers);
    void cmdHelp_Click();
    void cmdCommSettings_Click();
    int SlotCount() const;
    // Locks, or frees, what feeds a send: both lists, Add and Remove.
    void LockChoice(bool locked);

    // What the message line lblMessage says.
    enum class Note { None, SlotLimit, Refused, Waiting, Closing };
    void ShowNote(Note note, const QString& text);
    // Clears the message line when it says that.
    void ClearNote(Note note);

    bool m_sending = false;
    Note m_note = Note::None;
    bool m_propertiesWaiting = false; // the properties dialog opens once the device is free
    bool m_closeAfterSend = false;    // OK was pressed during the send
};
