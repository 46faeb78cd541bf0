/*
 * Builds the modal dialog in twips, fills its lists from the driver table and the ports that
 * exist, and selects the current settings when loaded. A protocol choice resets the line locks and
 * the address range, and queues the change of DeviceAddress and ProtocolName until the device is
 * free. OK either applies at once or waits for the device with the choices locked; ApplyChoices
 * checks every choice, sets the comm control and restores it when it refuses, and only then writes
 * the globals and refreshes the recipe wizards. m_closing keeps OK, Cancel, Esc and the close box
 * from closing the dialog twice, and exec releases the instance afterwards.
 */
#include "commsui/frmProperties.h"

#include "comms/PortOwner.h"
#include "comms/modSendRecipe.h"
#include "comms/modTportio.h"
#include "commsui/PropertiesState.h"
#include "commsui/frmReadRecipe.h"
#include "commsui/frmSendRecipe.h"
#include "core/modErrorHandling.h"
#include "platform/CommControl.h"
#include "platform/Display.h"
#include "platform/MsgBox.h"
#include "platform/SerialDevice.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "widgets/DeviceQueue.h"
#include "widgets/WindowKit.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <initializer_list>
#include <utility>

namespace {

constexpr int kWidth = 5625;
// Room under the frames for the line that says the settings wait for the device.
constexpr int kWaitingHeight = 510;
// 4905 + 510 = 5415 twips high; the buttons move down by the same 510 (to 4770), below lblWaiting,
// which spans 4170 to 4680.
constexpr int kHeight = 4905 + kWaitingHeight;
constexpr int kButtonTop = 4260 + kWaitingHeight;

QComboBox* MakeList(QWidget* parent, const char* name, int left, int top, int width) {
    // Every list is 315 twips high; only its position and width vary.
    auto* c = MakeControl<QComboBox>(parent, name, left, top, width, 315);
    c->setMaxVisibleItems(16);
    return c;
}

// Selects the entry whose text is text; none when the list lacks it.
void SelectText(QComboBox* list, const QString& text) {
    // findText gives -1 for a missing text, and setCurrentIndex(-1) clears the selection, so an
    // earlier selection is dropped, not kept.
    list->setCurrentIndex(list->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// The whole number in text; -1 when it is none (or negative).
int WholeNumber(const QString& text) {
    bool ok = false;
    // Surrounding blanks are ignored: " 12 " gives 12, while "", "abc" and "-3" all give -1.
    const int n = text.trimmed().toInt(&ok);
    return ok && n >= 0 ? n : -1;
}

} // namespace

frmProperties::frmProperties() : FixedDialog(MainWindowOwner(), "frmProperties", kWidth, kHeight) {
    setModal(true);

    Image1 = MakeControl<QLabel>(this, "Image1", 0, 0, kWidth, 855);
    Image1->setAutoFillBackground(true);
    // Autofill with a white palette paints the 855-twip band behind the heading.
    Image1->setPalette(QPalette(Qt::white));
    // The heading takes two lines of the white band where it needs them.
    lblAutoDetect = MakeControl<QLabel>(this, "lblAutoDetect", 120, 90, 5295, 675);
    lblAutoDetect->setWordWrap(true);
    lblAutoDetect->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ChangeFont(lblAutoDetect, 12, true);

    Frame2 = MakeControl<QGroupBox>(this, "Frame2", 120, 960, 2775, 1335);
    lblProtocol = MakeControl<QLabel>(this, "lblProtocol", 240, 1290, 900, 255);
    cboProtocol = MakeList(this, "cboProtocol", 1140, 1260, 1635);
    lblPort = MakeControl<QLabel>(this, "lblPort", 240, 1770, 900, 255);
    cboPort = MakeList(this, "cboPort", 1140, 1740, 1635);

    Frame1 = MakeControl<QGroupBox>(this, "Frame1", 3000, 960, 2505, 1335);
    lblBaud = MakeControl<QLabel>(this, "lblBaud", 3120, 1290, 2265, 255);
    cboSpeed = MakeList(this, "cboSpeed", 3120, 1740, 2265);

    fraConnection = MakeControl<QGroupBox>(this, "fraConnection", 120, 2400, 2775, 1695);
    // The line settings' lists hold short values; their labels take the room.
    Label3 = MakeControl<QLabel>(this, "Label3", 240, 2730, 1545, 255);
    cboDataBits = MakeList(this, "cboDataBits", 1800, 2700, 975);
    Label4 = MakeControl<QLabel>(this, "Label4", 240, 3150, 1545, 255);
    cboParity = MakeList(this, "cboParity", 1800, 3120, 975);
    Label5 = MakeControl<QLabel>(this, "Label5", 240, 3570, 1545, 255);
    cboStopBits = MakeList(this, "cboStopBits", 1800, 3540, 975);
    // Editable so setEditText can show a value that is not in the list; disabled so the user
    // cannot change it.
    cboDataBits->setEditable(true);
    cboStopBits->setEditable(true);
    cboDataBits->setEnabled(false);
    cboStopBits->setEnabled(false);

    frmDeviceAddress = MakeControl<QGroupBox>(this, "frmDeviceAddress", 3000, 2400, 2505, 1695);
    lblDeviceAddress = MakeControl<QLabel>(this, "lblDeviceAddress", 3120, 2730, 2265, 255);
    cboAddress = MakeList(this, "cboAddress", 3120, 3120, 2265);

    lblWaiting = MakeControl<QLabel>(this, "lblWaiting", 120, 4170, 5385, kWaitingHeight);
    lblWaiting->setWordWrap(true);
    lblWaiting->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    cmdOK = MakeControl<QPushButton>(this, "cmdOK", 2880, kButtonTop, 1215, 375);
    cmdCancel = MakeControl<QPushButton>(this, "cmdCancel", 4200, kButtonTop, 1215, 375);
    cmdCancel->setAutoDefault(false);
    // Enter presses OK, never Cancel.
    cmdOK->setDefault(true);
    cmdOK->setText(QStringLiteral("OK"));
    cmdCancel->setText(QStringLiteral("Cancel"));

    // activated fires only for a choice the user makes, not for SelectText in Form_Load, so
    // loading queues no protocol change.
    connect(cboProtocol, &QComboBox::activated, this, [this] { cboProtocol_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, &frmProperties::cmdOK_Click);
    // Cancel runs inside the named error trap; OK traps its errors in ApplyChoices.
    connect(cmdCancel, &QPushButton::clicked, this,
            Trapped("ErrPropertiesCancelClickHandler", this, &frmProperties::cmdCancel_Click));
}

void frmProperties::LoadPropertySettings() {
    cboProtocol->clear();
    cboProtocol->addItem(Caption("COMM11"));
    cboProtocol->addItem(Caption("COMM12"));

    cboPort->clear();
    // Only COM1 to COM16 are probed; each entry found carries its device path as a tooltip.
    for (int16_t n = 1; n <= 16; ++n) {
        if (!PortExists(n)) continue;
        cboPort->addItem(QStringLiteral("Com%1").arg(n));
        cboPort->setItemData(cboPort->count() - 1, ComPortPath(n), Qt::ToolTipRole);
    }

    cboSpeed->clear();
    // Speeds come in table order from the rows whose Variable is "Bit_Rate"; a value listed twice
    // appears twice.
    for (const cls_DAT_Protocols& row : *Drivers().DAT_ProtocolsRows)
        if (row.Variable == QLatin1String("Bit_Rate")) cboSpeed->addItem(row.Value);

    cboDataBits->clear();
    cboDataBits->addItems({QStringLiteral("7"), QStringLiteral("8")});
    cboParity->clear();
    cboParity->addItems({QStringLiteral("Even"), QStringLiteral("Odd"), QStringLiteral("None")});
    cboStopBits->clear();
    cboStopBits->addItem(QStringLiteral("1"));
}

void frmProperties::Form_Load() {
    ErrorTrap(QStringLiteral("ErrPropertiesFormLoadHandler"), [&] {
        LoadPropertySettings();
        const PropertiesSettings current = CurrentPropertiesSettings();

        // A speed the driver does not list is offered all the same.
        if (cboSpeed->findText(current.Speed) < 0) cboSpeed->addItem(current.Speed);
        SelectText(cboSpeed, current.Speed);
        cboDataBits->setEditText(QString::number(G.CommDataBits));
        cboStopBits->setEditText(QString::number(G.CommStopBits));

        // Written into the global itself, before the selection, so that SelectText finds it and
        // the Modbus branch below sets the locks.
        if (G.ProtocolName.size() < 3) G.ProtocolName = Caption("COMM11");
        SelectText(cboProtocol, G.ProtocolName);

        SelectText(cboParity, current.Parity);
        SelectText(cboPort, QStringLiteral("Com%1").arg(G.CommPortNumber));

        if (const QScreen* s = QGuiApplication::primaryScreen()) {
            const QRect screen = s->availableGeometry();
            // Centred on the available area and shifted right by 400 twips; with no primary screen
            // the dialog is not moved.
            move(screen.left() + (screen.width() - width()) / 2 + Twips(400),
                 screen.top() + (screen.height() - height()) / 2);
        }

        // Filled for 255 first; the protocol branches below refill and reselect, so this selection
        // of current.Address stays only when ProtocolName matches neither protocol text.
        FillAddresses(255);
        SelectText(cboAddress, QString::number(current.Address));

        setWindowTitle(Caption("PRO1"));
        lblAutoDetect->setText(Caption("PRO13"));
        Frame2->setTitle(Caption("PRO8"));
        lblProtocol->setText(Caption("PRO9"));
        lblPort->setText(Caption("PRO2"));
        Frame1->setTitle(Caption("PRO3"));
        lblBaud->setText(Caption("PRO10"));
        fraConnection->setTitle(Caption("PRO4"));
        Label3->setText(Caption("PRO5"));
        Label4->setText(Caption("PRO6"));
        Label5->setText(Caption("PRO7"));
        frmDeviceAddress->setTitle(Caption("PRO11"));
        lblDeviceAddress->setText(Caption("PRO12"));
        cmdOK->setText(Caption("COMM1"));
        cmdCancel->setText(Caption("COMM2"));

        // The protocol is recognised by its translated caption, so ProtocolName has to hold the
        // text in the same language.
        if (G.ProtocolName == Caption("COMM11")) {
            // false keeps the loaded parity instead of forcing None; parity is selected again
            // because it stays the user's choice under Modbus.
            LockModbus(false);
            SelectText(cboParity, current.Parity);
            FillAddresses(255);
            SelectText(cboAddress, QString::number(G.DeviceAddress));
        } else if (G.ProtocolName == Caption("COMM12")) {
            LockCharacterProtocol();
            FillAddresses(99);
            SelectText(cboAddress, QString::number(G.DeviceAddress));
        }
    });
}

// last = 99 gives the entries "1" to "99", so entry n sits at index n - 1.
void frmProperties::FillAddresses(int last) {
    cboAddress->clear();
    for (int a = 1; a <= last; ++a) cboAddress->addItem(QString::number(a));
}

// parityNone is true only when the user switches to Modbus; loading keeps the stored parity.
void frmProperties::LockModbus(bool parityNone) {
    cboDataBits->setEditText(QStringLiteral("8"));
    cboDataBits->setEnabled(false);
    if (parityNone) SelectText(cboParity, QStringLiteral("None"));
    cboParity->setEnabled(true);
    cboStopBits->setEditText(QStringLiteral("1"));
    cboStopBits->setEnabled(false);
}

void frmProperties::LockCharacterProtocol() {
    cboDataBits->setEditText(QStringLiteral("7"));
    SelectText(cboParity, QStringLiteral("Even"));
    cboDataBits->setEnabled(false);
    cboParity->setEnabled(false);
    cboStopBits->setEditText(QStringLiteral("1"));
    cboStopBits->setEnabled(false);
}

void frmProperties::cboProtocol_Click() {
    ErrorTrap(QStringLiteral("ErrProtocolClickHandler"), [&] {
        // Read before FillAddresses clears the list, which would otherwise lose it. Example: 150
        // selected, then the character protocol: the list becomes 1..99 and "150" stays
        // unselected.
        const int address = WholeNumber(cboAddress->currentText());
        QString protocol;
        // With no protocol selected (index -1) no locks change, the list is not refilled and no
        // address is selected, yet the change is still queued.
        if (cboProtocol->currentIndex() == 0) {
            LockModbus(true);
            protocol = Caption("COMM11");
            FillAddresses(255);
        } else if (cboProtocol->currentIndex() == 1) {
            LockCharacterProtocol();
            protocol = Caption("COMM12");
            FillAddresses(99);
        }
        if (!protocol.isEmpty())
            SelectText(cboAddress, QString::number(address >= 0 ? address : G.DeviceAddress));
        // The settings change between transfers: a transfer under way goes on with the address
        // and protocol it began with. The choice is the user's whether the dialog is then
        // confirmed or cancelled, so it waits with the program, not with the dialog, and the
        // dialog says that it waits while it is open.
        QPointer<frmProperties> self(this);
        // Counting before the call keeps the count right whether the action runs during the call
        // or later.
        ++m_protocolsWaiting;
        // Owned by the application, not the dialog, so the change still happens after the dialog
        // closes.
        RunWhenDeviceFree(QCoreApplication::instance(), [self, address, protocol] {
            if (address >= 0) G.DeviceAddress = int16_t(address);
            if (!protocol.isEmpty()) G.ProtocolName = protocol;
            if (!self) return;
            --self->m_protocolsWaiting;
            self->ShowWaiting();
        });
        ShowWaiting();
    });
}

void frmProperties::ShowWaiting() {
    // One label serves both waits; it clears only when OK no longer waits and every queued
    // protocol change has run.
    lblWaiting->setText(m_okWaiting || m_protocolsWaiting > 0 ? Caption("BUSY4") : QString());
}

// Pressed during a transfer (a watch-grid update whose wait took the click), OK applies the
// choice once that transfer has ended: the new port, line and address serve the next transfer,
// never the rest of the one under way. Meanwhile the choices and OK are locked; Cancel still
// closes the dialog, and then nothing changes.
void frmProperties::cmdOK_Click() {
    // A second OK while one waits, or any OK after the dialog began closing, does nothing.
    if (m_closing || m_okWaiting) return;
    // Owned by the dialog, so a waiting OK goes with it. When the call returns true nothing is
    // locked or marked waiting; otherwise the choices stay locked until KeptOK runs.
    if (RunWhenDeviceFree(this, [this] { KeptOK(); })) return;
    m_okWaiting = true;
    LockChoices(true);
    ShowWaiting();
}

void frmProperties::KeptOK() {
    m_okWaiting = false;
    // Unlocked before applying, so after a refused choice the user can correct it and press OK
    // again.
    LockChoices(false);
    ShowWaiting();
    ApplyChoices();
}

void frmProperties::LockChoices(bool locked) {
    if (locked) {
        m_lockedChoices.clear();
        // Only controls enabled now are recorded, so unlocking does not enable what the protocol
        // locks disabled; under Modbus data bits and stop bits are skipped and six controls are
        // recorded.
        for (QWidget* w : std::initializer_list<QWidget*>{cboProtocol, cboPort, cboSpeed, cboDataBits,
                                                          cboParity, cboStopBits, cboAddress, cmdOK}) {
            if (!w->isEnabled()) continue;
            m_lockedChoices.push_back(w);
            w->setEnabled(false);
        }
        return;
    }
    // exchange empties the list, so a second unlock does nothing; a destroyed widget is skipped
    // through its QPointer.
    for (const QPointer<QWidget>& w : std::exchange(m_lockedChoices, {}))
        if (w) w->setEnabled(true);
}

void frmProperties::ApplyChoices() {
    ErrorTrap(QStringLiteral("ErrPropertiesOKClickHandler"), [&] {
        // No port to choose: the settings are not wrong, the machine has no serial port. Said
        // as everything else that needs a port says it.
        if (cboPort->count() == 0) {
            MsgBox(Caption("PV375"), vbExclamation);
            return;
        }
        // Every choice first (-1 where one does not read).
        const QString portText = cboPort->currentText();
        // "Com7" gives mid(3) = "7" and so port 7; no selection gives -1.
        const int port = cboPort->currentIndex() >= 0 && portText.startsWith(QLatin1String("Com"))
                             ? WholeNumber(portText.mid(3))
                             : -1;
        const int stopBits = WholeNumber(cboStopBits->currentText());
        const int baud = WholeNumber(cboSpeed->currentText());
        const QString parity = cboParity->currentIndex() >= 0 ? cboParity->currentText() : QString();
        const int dataBits = WholeNumber(cboDataBits->currentText());
        const QString protocol = cboProtocol->currentIndex() >= 0 ? cboProtocol->currentText() : QString();
        const int address = cboAddress->currentIndex() >= 0 ? WholeNumber(cboAddress->currentText()) : -1;
        // The address must lie in 1..255 under either protocol; the port must lie in 1..16 and the
        // speed must be above zero.
        const bool chosen = port >= 1 && port <= 16 && stopBits >= 0 && baud > 0 && !parity.isEmpty() &&
                            dataBits >= 0 && !protocol.isEmpty() && address >= 1 && address <= 255;
        if (!chosen) {
            MsgBox(Caption("COMM15"), vbInformation);
            return;
        }

        // Then the control, put back as it was when it refuses.
        CommControl* control = PortOwner::Instance()->VantorComm;
        const QString settings =
            QStringLiteral("%1,%2,%3,%4").arg(baud).arg(parity.left(1)).arg(dataBits).arg(stopBits);
        const QString oldSettings = control->Settings();
        const int16_t oldPort = control->CommPort();
        const bool wasOpen = control->PortOpen();
        const bool portChanges = port != oldPort;
        bool openingChosenPort = false;
        try {
            control->SetSettings(settings);
            if (portChanges) {
                if (wasOpen) control->SetPortOpen(false);
                control->SetCommPort(int16_t(port));
                // Set just before reopening, so it is true only when the reopen of the chosen port
                // is what threw.
                openingChosenPort = wasOpen;
                if (wasOpen) control->SetPortOpen(true);
            } else if (!wasOpen) {
                control->SetCommPort(int16_t(port)); // the user's choice now, not a scan's
            }
        } catch (const AppError& e) {
            // What refused, taken before the control is put back.
            const bool noRights = openingChosenPort && control->OpenRefusedForRights();
            const QString refusedPath = control->RefusedDevicePath();
            const QString reason = e.Description;
            try {
                // Restored in reverse order: close the new port, select the old one, restore the
                // settings, then reopen only if it was open before.
                if (portChanges) {
                    if (control->PortOpen()) control->SetPortOpen(false);
                    control->SetCommPort(oldPort);
                }
                control->SetSettings(oldSettings);
                if (wasOpen && !control->PortOpen()) control->SetPortOpen(true);
            } catch (const AppError&) {
                // The old port went away meanwhile: it stays closed.
            }
            // The port the user chose is named with the reason it did not open.
            QString why = Caption("COMM15");
            // An open failure names the port, for example "COM3: " with the reason, or lists it
            // through NoRightsText when access was refused.
            if (openingChosenPort)
                why = Caption("PV170") + QStringLiteral("\r\n") +
                      (noRights ? NoRightsText({{int(port), refusedPath}})
                                : QStringLiteral("COM%1: %2").arg(port).arg(reason));
            MsgBox(why, openingChosenPort ? vbExclamation : vbInformation);
            return;
        }
        // Reached only once the control has accepted everything; handshaking is then always set to
        // index 0, whatever optFlow_Click recorded.
        PropertiesChoices.CommEchoChoice = m_echo;
        m_flowIndex = 0;
        control->SetHandshaking(int16_t(m_flowIndex));

        // Stop bits are kept as a float in the global.
        G.CommStopBits = float(stopBits);
        G.CommBaudRate = baud;
        G.CommParity = parity;
        G.CommDataBits = int16_t(dataBits);
        G.ProtocolName = protocol;
        G.DeviceAddress = int16_t(address);
        G.CommPortNumber = int16_t(port);

        // IsLoaded keeps a wizard that does not exist from being created just to refresh it.
        if (frmReadRecipe::IsLoaded()) frmReadRecipe::Instance()->FillSettingsValues();
        if (frmSendRecipe::IsLoaded()) frmSendRecipe::Instance()->FillSettingsValues();
        // Set before accept so that a close or reject raised by it does not run Cancel.
        m_closing = true;
        accept();
    });
}

void frmProperties::cmdCancel_Click() {
    if (m_closing) return;
    m_closing = true;
    QDialog::reject();
}

void frmProperties::optEcho_Click(int index) {
    // Index 1 turns echo on; it reaches PropertiesChoices only through OK.
    m_echo = index == 1;
}

void frmProperties::optFlow_Click(int index) {
    m_flowIndex = index;
    // The global changes at once, while m_flowIndex is reset to 0 when OK applies.
    G.CommFlowControl = int16_t(index);
}

int frmProperties::exec() {
    // The dialog may be destroyed while exec runs; Unload is called only when it still exists.
    QPointer<frmProperties> self(this);
    const int result = QDialog::exec();
    if (self) Unload();
    return result;
}

void frmProperties::Show() {
    // Instance makes the dialog when needed and exec releases it, so each call works with a fresh
    // dialog.
    Instance()->exec();
}

void frmProperties::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        // F1 opens the help index and is not passed on.
        OpenHelpTopic(QStringLiteral("index.htm"));
        return;
    }
    FixedDialog::keyPressEvent(event);
}

void frmProperties::closeEvent(QCloseEvent* event) {
    // The close box goes through Cancel unless OK or Cancel already began closing.
    if (!m_closing) cmdCancel_Click();
    event->accept();
}

void frmProperties::reject() {
    // Esc arrives here; cmdCancel_Click calls QDialog::reject directly, so this override is not
    // entered again.
    cmdCancel_Click();
}
