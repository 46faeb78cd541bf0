#pragma once
// The hidden port window: it shows the port owner (comms/PortOwner.h), the home of the
// event-driven serial-port control VantorComm and of the received text Receive. Never shown;
// loaded on first use, it stays loaded for the whole run, and unloading it ends the program.
// The engines use the port owner and never load this window.
//
// It also carries a small terminal for the control: keys typed into txtTerm go out on the line
// while the port is open (and always enter the box), Convert takes the received bytes apart,
// Check Device types a modem command sequence, Test Strings opens the protocol test form, and
// the menus toggle the port, show the properties dialog, set the control's thresholds, toggle
// DTR and show the handshake lines.

#include "comms/PortOwner.h"
#include "widgets/FormInstance.h"

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

class CommControl;
class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;

class frmTarkel : public QWidget, public DefaultInstance<frmTarkel> {
    Q_OBJECT
public:
    frmTarkel();

    // Empties Receive, sets the caption (text "HEAD1") and, when the control's port is closed,
    // opens the first of COM1..COM4 that opens.
    void Form_Load();
    // Closes the control's port and ends the program at once.
    void Form_Unload(int& cancel);

    // The owner's receive and line-event handling (PortOwner::VantorComm_OnComm); the text it
    // shows goes, after "Status: ", to sbrStatus.
    void VantorComm_OnComm();

    // The owner's port scan (PortOwner::ScanPorts).
    void ScanPorts(int16_t first, int16_t last);

    // A key typed into txtTerm (its character code; Enter 13, Backspace 8): written to the line
    // while the port is open, the caret then put at the end of the box. It does not put the
    // character into the box (the typing itself does that).
    void txtTerm_KeyPress(int keyAscii);
    // Boxes of the received bytes: their count, the count again, the bytes each after a comma,
    // and each byte's code.
    void cmdConvert_Click();
    // Port Open, then the modem commands AT, ATZ, ATS15=131 and ATX1 as typed keys, with waits.
    void Command1_Click();
    // Loads the protocol test form and shows it modeless.
    void Command2_Click();
    // The unload handler: closes the port and ends the program.
    void mnuFileExit_Click();
    // Toggles the port; a refusal is shown as a warning and the rest goes on.
    void mnuOpen_Click();
    void mnuProperties_Click();
    void mnuInputLen_Click();
    void mnuRThreshold_Click();
    void mnuSThreshold_Click();
    void mnuDTREnable_Click();
    void mnuHCTS_Click();
    void mnuHDSR_Click();
    // Raised by no menu item.
    void mnuHCD_Click();

    // The same wait as the shared Delay.
    void Delay(float milliseconds);

    // The port owner's control.
    CommControl* VantorComm = nullptr;
    // Shows the owner's received text (the same document).
    QTextEdit* Receive = nullptr;
    QLabel* sbrStatus = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblCommand = nullptr;
    QPlainTextEdit* txtTerm = nullptr;
    QLabel* ResponseBox = nullptr;
    QPushButton* cmdConvert = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;

    QMenuBar* MenuBar = nullptr;
    QMenu* mnuFile = nullptr;
    QAction* mnuFileExit = nullptr;
    QMenu* mnuPort = nullptr;
    QAction* mnuOpen = nullptr;
    QAction* MBar1 = nullptr;
    QAction* mnuProperties = nullptr;
    QMenu* mnuMSComm = nullptr;
    QAction* mnuInputLen = nullptr;
    QAction* mnuRThreshold = nullptr;
    QAction* mnuSThreshold = nullptr;
    QAction* mnuParRep = nullptr;
    QAction* mnuDTREnable = nullptr;
    QAction* Bar3 = nullptr;
    QAction* mnuHCD = nullptr;
    QAction* mnuHCTS = nullptr;
    QAction* mnuHDSR = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The setting prompts: asks with the property's value as the default answer and sets the
    // answer's leading number, rounded half to even.
    void SettingPrompt(const QString& label, const QString& prompt, const QString& title, int16_t current,
                       const std::function<void(int16_t)>& set);
    void ShowLine(const QString& label, const char* name, bool (CommControl::*state)() const);

    // The last answer or state text of the commands.
    QString m_scratch;
};
