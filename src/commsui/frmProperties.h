#pragma once
// The communication properties dialog: protocol, COM port, speed, parity and device address.
// Data bits and stop bits are shown but locked: the protocol decides them (Modbus 8 and 1 with
// a free parity and addresses 1..255; the character protocol 7, Even and 1 with addresses
// 1..99). OK applies the choice to the port window's control (port, no handshaking, settings),
// to the settings globals and to the value labels of the recipe wizards that exist. Nothing is
// stored in the settings database.
//
// Made anew for each opening and released when it closes (exec() or Show()).

#include "widgets/FormInstance.h"
#include "widgets/WindowKit.h"

#include <QDialog>
#include <QPointer>
#include <vector>

class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QPushButton;

class frmProperties : public FixedDialog, public DefaultInstance<frmProperties> {
    Q_OBJECT
public:
    frmProperties();

    // Fills the lists (LoadPropertySettings) and selects the current settings: the speed, the
    // parity and the address through CurrentPropertiesSettings (a speed the driver does not list
    // is added and selected), the data and stop bits, the protocol (an empty ProtocolName
    // becomes Modbus for good), the port of CommPortNumber; a port or address that is not among
    // the choices stays unselected. Places the dialog 400 twips right of the screen's centre,
    // sets the captions and the protocol's locks.
    void Form_Load();
    // The five lists as the driver and the system offer them.
    void LoadPropertySettings();

    // The user's choice of protocol: the selected address becomes DeviceAddress, the protocol's
    // locks apply, ProtocolName changes, the address list is refilled and DeviceAddress selected
    // (left unselected when the list lacks it). The two settings stay when the dialog is then
    // cancelled. While a transfer holds the device they change once it has ended, also when the
    // dialog has closed meanwhile; until then lblWaiting says so.
    void cboProtocol_Click();

    // With no port in the list (the machine has none) says that no serial port could be opened
    // ("PV375") and changes nothing. Otherwise checks every choice first; any that does not read
    // (nothing selected, not a number, a speed or settings the control refuses) shows "COMM15",
    // and a chosen port that does not open is named with the reason ("PV170"); nothing changes.
    // Otherwise applies all of them and closes. Pressed while a transfer holds the device, it
    // does so once that transfer has ended (widgets/DeviceQueue.h), the choices locked meanwhile.
    void cmdOK_Click();
    // Cancel, Esc and the close box close the dialog and apply nothing more: an OK that waits
    // for the device is dropped; a protocol chosen stays chosen.
    void cmdCancel_Click();

    // Handlers no control raises.
    void optEcho_Click(int index);
    void optFlow_Click(int index);

    // Runs the dialog modally and releases it.
    int exec() override;
    static void Show();

    QLabel* Image1 = nullptr;
    QLabel* lblAutoDetect = nullptr;
    QGroupBox* Frame2 = nullptr;
    QLabel* lblProtocol = nullptr;
    QComboBox* cboProtocol = nullptr;
    QLabel* lblPort = nullptr;
    QComboBox* cboPort = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLabel* lblBaud = nullptr;
    QComboBox* cboSpeed = nullptr;
    QGroupBox* fraConnection = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* cboDataBits = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* cboParity = nullptr;
    QLabel* Label5 = nullptr;
    QComboBox* cboStopBits = nullptr;
    QGroupBox* frmDeviceAddress = nullptr;
    QLabel* lblDeviceAddress = nullptr;
    QComboBox* cboAddress = nullptr;
    // Empty, or "BUSY4" while OK or a protocol choice waits for the transfer under way to end.
    QLabel* lblWaiting = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void FillAddresses(int last);
    void LockModbus(bool parityNone);
    void LockCharacterProtocol();
    void KeptOK();
    void ApplyChoices();
    // Locks the lists and OK while OK waits for the device; unlocks what it locked.
    void LockChoices(bool locked);
    void ShowWaiting();

    bool m_echo = false;
    int m_flowIndex = 0;
    bool m_closing = false;
    bool m_okWaiting = false;
    int m_protocolsWaiting = 0; // protocol choices kept until the device is free
    std::vector<QPointer<QWidget>> m_lockedChoices;
};
