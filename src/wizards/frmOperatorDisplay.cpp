#include "wizards/frmOperatorDisplay.h"

#include "comms/DeviceTransfer.h"
#include "comms/PortMessages.h"
#include "comms/PortOwner.h"
#include "comms/modFile.h"
#include "comms/modLoopBack.h"
#include "comms/modStatusPanel.h"
#include "comms/modsendModBusStringn.h"
#include "core/modErrorHandling.h"
#include "platform/Display.h"
#include "platform/MsgBox.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "widgets/DeviceQueue.h"
#include "widgets/WindowKit.h"
#include "wizards/WizardTables.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <utility>
#include <vector>

namespace {

const QString kHelpTopic = QStringLiteral("OperatorDisplay.html");
const QString kBreak = QStringLiteral("\r\n");

frmOperatorDisplay::PropertiesOpener& Properties() {
    static frmOperatorDisplay::PropertiesOpener opener;
    return opener;
}

void Log(const QString& text, uint32_t colour) {
    AddTextToBox(DiagnosticsLog(), text, colour);
}

} // namespace

frmOperatorDisplay::PropertiesOpener frmOperatorDisplay::SetPropertiesOpener(PropertiesOpener opener) {
    return std::exchange(Properties(), std::move(opener));
}

frmOperatorDisplay::frmOperatorDisplay()
    : WizardDialog("frmOperatorDisplay", QStringLiteral("Operator Display Screen"), 9885, 6750) {

    Image1 = MakeControl<QLabel>(this, "Image1", 0, 0, 9885, 855);
    Image1->setAutoFillBackground(true);
    {
        QPalette p = Image1->palette();
        p.setColor(QPalette::Window, BgrColor(0x804000));
        Image1->setPalette(p);
    }
    lblOperatorDisp = MakeControl<QLabel>(this, "lblOperatorDisp", 120, 240, 5295, 375);
    {
        ChangeFont(lblOperatorDisp, 9.75, true);
        QPalette p = lblOperatorDisp->palette();
        p.setColor(QPalette::WindowText, Qt::white);
        lblOperatorDisp->setPalette(p);
    }
    LstLeft = MakeControl<QListWidget>(this, "LstLeft", 1080, 1080, 2775, 4350);
    LstLeft->setSelectionMode(QAbstractItemView::ExtendedSelection);
    CmdMove = MakeControl<QPushButton>(this, "CmdMove", 4080, 2040, 1575, 375);
    cmdBack = MakeControl<QPushButton>(this, "cmdBack", 4080, 2880, 1575, 375);
    lstRight = MakeControl<QListWidget>(this, "lstRight", 5760, 1080, 2895, 4350);
    lstRight->setSelectionMode(QAbstractItemView::ExtendedSelection);
    cmdCommSettings = MakeControl<QPushButton>(this, "cmdCommSettings", 120, 5760, 2055, 375);
    cmdSend = MakeControl<QPushButton>(this, "cmdSend", 5400, 5760, 1455, 375);
    cmdOK = MakeControl<QPushButton>(this, "cmdOK", 6960, 5760, 1455, 375);
    cmdHelp = MakeControl<QPushButton>(this, "cmdHelp", 8520, 5760, 1335, 375);
    lblMessage = MakeControl<QLabel>(this, "lblMessage", 120, 6240, 8055, 375);
    {
        QFont f = lblMessage->font();
        f.setPointSizeF(9);
        lblMessage->setFont(f);
        QPalette p = lblMessage->palette();
        p.setColor(QPalette::WindowText, BgrColor(0x0000C0));
        lblMessage->setPalette(p);
    }
    for (QPushButton* b : {CmdMove, cmdBack, cmdCommSettings, cmdSend, cmdOK, cmdHelp})
        b->setAutoDefault(false);

    WatchKeys();
    connect(CmdMove, &QPushButton::clicked, this, [this] { CmdMove_Click(); });
    connect(cmdBack, &QPushButton::clicked, this, [this] { cmdBack_Click(); });
    connect(cmdSend, &QPushButton::clicked, this, [this] { cmdSend_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, Trapped("ErrcmdOKClickHandler", [this] { cmdOK_Click(); }));
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
    connect(cmdCommSettings, &QPushButton::clicked, this, [this] { cmdCommSettings_Click(); });
}

frmOperatorDisplay::~frmOperatorDisplay() = default;

void frmOperatorDisplay::OpenWizard() {
    frmOperatorDisplay* w = Instance();
    if (w->screen()) w->move(w->screen()->availableGeometry().center() - w->rect().center());
    w->exec();
    // A send runs inside the modal loop: the window is released after it has returned.
    Unload();
}

int frmOperatorDisplay::SlotCount() const {
    return G.OPD_BaseParameterRows ? G.OPD_BaseParameterRows->Count() : 0;
}

void frmOperatorDisplay::Form_Load() {
    AppError error(0, {}, {});
    const bool loaded = ErrorTrap(
        QStringLiteral("ErrFormLoadHandler"),
        [this] {
            lblOperatorDisp->setText(Caption("OPD1"));
            cmdOK->setText(Caption("COMM1"));
            cmdSend->setText(Caption("COMM8"));
            cmdCommSettings->setText(Caption("COMM14"));
            CmdMove->setText(Caption("COMM23"));
            cmdBack->setText(Caption("COMM24"));
            cmdHelp->setText(Caption("COMM5"));
            lblMessage->hide();

            G.OPD_BaseParameterRows = std::make_shared<coll_OPD_BaseParameter>();
            WizardTables::LoadOperatorDisplayRows(*G.OPD_BaseParameterRows);

            for (const clsRecipe& item : *Drivers().CurrentRecipe)
                if (item.MasterCategory.contains(QStringLiteral("Operator"))) {
                    LstLeft->addItem(item.ParameterName);
                    LeftBaseParameter << item.BaseParameterID;
                }

            // The device's current choice: each "Operator_mode_parameter" value is the address
            // of the parameter its slot shows.
            for (const clsRecipe& mode : *Drivers().CurrentRecipe) {
                if (!mode.BaseParameterID.toUpper().contains(QStringLiteral("OPERATOR_MODE_PARAMETER")) ||
                    mode.Value <= 0)
                    continue;
                const int entries = int(LeftBaseParameter.size());
                for (int j = 0; j < entries; ++j) {
                    if (j >= LeftBaseParameter.size()) continue;
                    for (const clsRecipe& candidate : *Drivers().CurrentRecipe)
                        if (candidate.BaseParameterID == LeftBaseParameter[j]) {
                            if (candidate.ParameterAddress == mode.Value) {
                                LstLeft->item(j)->setSelected(true);
                                CmdMove_Click();
                            }
                            break;
                        }
                }
            }
            setWindowTitle(Caption("HEAD9"));
        },
        &error);
    if (!loaded) {
        // Whatever ShowErrorBoxes says; the trap showed its own box after it when that is 1.
        MsgBox(QStringLiteral("Error In Op"), vbOKOnly);
        Log(LogTime() + QStringLiteral(": ") +
                Caption("PV367").arg(G.DeviceName + QStringLiteral("_OPD_BaseParameter"), error.Description),
            LogColour::Red);
    }
}

void frmOperatorDisplay::CmdMove_Click() {
    if (m_sending) return; // the choice being sent stays as it is until the send has ended
    ErrorTrap(QStringLiteral("ErrCmdMoveClickHandler"), [this] {
        while (true) {
            if (LstLeft->count() == 0) return;
            if (lstRight->count() >= SlotCount()) {
                ShowNote(Note::SlotLimit, Caption("OPD4"));
                return;
            }
            int first = -1;
            for (int i = 0; i < LstLeft->count() && first < 0; ++i)
                if (LstLeft->item(i)->isSelected()) first = i;
            if (first < 0) return;
            lstRight->addItem(LstLeft->item(first)->text());
            RightBaseParameter << LeftBaseParameter[first];
            delete LstLeft->takeItem(first);
            LeftBaseParameter.removeAt(first);
        }
    });
}

void frmOperatorDisplay::cmdBack_Click() {
    if (m_sending) return; // the choice being sent stays as it is until the send has ended
    ErrorTrap(QStringLiteral("ErrcmdBackClickHandler"), [this] {
        while (true) {
            if (lstRight->count() == 0) return;
            // The slot limit's message goes once there is room; a refused send's stays.
            if (lstRight->count() < SlotCount()) ClearNote(Note::SlotLimit);
            int first = -1;
            for (int i = 0; i < lstRight->count() && first < 0; ++i)
                if (lstRight->item(i)->isSelected()) first = i;
            if (first < 0) return;
            LstLeft->addItem(lstRight->item(first)->text());
            LeftBaseParameter << RightBaseParameter[first];
            delete lstRight->takeItem(first);
            RightBaseParameter.removeAt(first);
        }
    });
}

void frmOperatorDisplay::cmdSend_Click() {
    if (m_sending || Closed()) return;
    // A press while the device is in use sends nothing, then or later: the choice may have
    // changed by the time the device is free. The choice stays ready for a press then.
    if (!DeviceFree()) {
        ShowNote(Note::Refused, Caption("BUSY3"));
        return;
    }
    ClearNote(Note::Refused);
    DeviceTransfer transfer;
    m_sending = true;
    // The properties dialog is not opened inside the send's waits, where its OK could never
    // apply before the send has ended. The lists and Add and Remove are locked too, so that the
    // choice shown is the one being sent, and the box at the end is about what the user sees.
    cmdSend->setEnabled(false);
    cmdCommSettings->setEnabled(false);
    LockChoice(true);
    // The send's own copies: the choice as it stands now and the slots' registers.
    const QStringList chosen = RightBaseParameter;
    std::vector<int32_t> registers;
    if (G.OPD_BaseParameterRows)
        for (const cls_OPD_BaseParameter& slot : *G.OPD_BaseParameterRows)
            registers.push_back(WizardTables::RegisterOf(slot.Address));
    struct Done {
        frmOperatorDisplay* w;
        ~Done() {
            w->m_sending = false;
            if (w->Closed()) return;
            w->cmdSend->setEnabled(true);
            w->cmdCommSettings->setEnabled(true);
            w->LockChoice(false);
            // OK pressed during the send closes the window now that the send has ended and its
            // outcome has been shown.
            if (std::exchange(w->m_closeAfterSend, false)) w->CloseWindow();
        }
    } done{this};

    ErrorTrap(QStringLiteral("ErrcmdSendClickHandler"), [&] { SendChoice(chosen, registers); });
}

void frmOperatorDisplay::SendChoice(const QStringList& chosen, const std::vector<int32_t>& registers) {
    G.CommErrorFlag = false;
    // Without a port the user is told so (not to check the cable) and nothing is sent.
    if (!PortReadyOrSaySo()) return;
    if (!LoopBack()) {
        // A test that never went out (the line is busy) did not fail: the box says that nothing was
        // sent, and why.
        const QString text = Caption(LoopBackNeverWentOut() ? "PV445" : "RR17");
        Log(LogTime() + text, LogColour::Red);
        if (!Closed()) MsgBox(WithTransferFailureCause(text), vbExclamation | vbOKOnly);
        return;
    }
    Log(QStringLiteral(" Operator Display Parameter send Operation STARTED  ") + LogDateTime(),
        LogColour::Blue);
    int unconfirmed = 0;
    int refusedAt = -1;
    // One slot write; false when the send must stop: the exchange failed (its box has told the
    // user), or the port did not open or the transfer refuses the device or its line (told below,
    // with its cause when known, after any box of the port's own).
    const auto write = [&](size_t slot, int32_t value) {
        const ModbusStatus status =
            SendModBusString(6, G.DeviceAddress, registers[slot], value, QStringLiteral("dummy"));
        if (status == ModbusStatus::Good) return true;
        if (status == ModbusStatus::Failed) return false;
        if (status == ModbusStatus::PortNotOpened || TransferRefusedBy(status)) {
            // This slot and every one after it go unconfirmed (told below, whatever the cause).
            refusedAt = int(slot);
            return false;
        }
        ++unconfirmed;
        Log(LogTime() + QStringLiteral(": ") +
                Caption("PV348").arg(slot + 1).arg(registers[slot]).arg(ModbusStatusText(status)),
            LogColour::Red);
        return true;
    };
    // The send stopped at this slot because the device was refused (the adapter echoes, the device
    // went away, the line never falls silent) or its port did not open: the box says how many
    // positions went unconfirmed and names the cause where it is known.
    const auto toldRefused = [&] {
        if (refusedAt < 0) return;
        SetStatusPanel(2, UnconfirmedStatusText());
        if (Closed()) return;
        MsgBox(
            WithTransferFailureCause(Caption("PVOPD1").arg(unconfirmed + int(registers.size()) - refusedAt)),
            vbExclamation | vbOKOnly);
    };
    for (size_t s = 0; s < registers.size(); ++s) {
        const QString id = qsizetype(s) < chosen.size() ? chosen[qsizetype(s)].trimmed() : QString();
        bool sent = false;
        const std::vector<clsRecipe> matches = [&] {
            std::vector<clsRecipe> m;
            for (const clsRecipe& item : *Drivers().CurrentRecipe)
                if (item.BaseParameterID.toUpper() == id.toUpper()) m.push_back(item);
            return m;
        }();
        for (const clsRecipe& item : matches) {
            Log(kBreak + QStringLiteral("Sending Parameter ") + item.BaseParameterID, LogColour::Black);
            sent = true;
            if (!write(s, item.ParameterAddress)) return toldRefused();
        }
        if (!sent) {
            Log(kBreak + QStringLiteral("Supressing this Display Parameter "), LogColour::Black);
            if (!write(s, 0)) return toldRefused();
        }
    }
    Log(QStringLiteral(" Operator Display Parameter send Operation ENDED  ") + LogDateTime(),
        LogColour::Blue);
    // The panel says "sent" only when the device confirmed every slot.
    SetStatusPanel(2, unconfirmed > 0 ? UnconfirmedStatusText()
                                      : Caption("SBAR1") + QStringLiteral(": ") + Caption("SBAR21"));
    if (Closed()) return;
    if (unconfirmed > 0)
        MsgBox(WithTransferFailureCause(Caption("PVOPD1").arg(unconfirmed)), vbExclamation | vbOKOnly);
    else
        MsgBox(Caption("OPD3"), vbOKOnly);
}

void frmOperatorDisplay::cmdOK_Click() {
    if (Closed()) return;
    // During a send the window stays until the send has ended and shown its outcome; the message
    // line says so meanwhile. (The close box and Esc close it at once; the send then finishes
    // without its box.)
    if (m_sending) {
        m_closeAfterSend = true;
        ShowNote(Note::Closing, Caption("OPD5"));
        return;
    }
    CloseWindow();
}

void frmOperatorDisplay::LockChoice(bool locked) {
    for (QWidget* control : {static_cast<QWidget*>(LstLeft), static_cast<QWidget*>(lstRight),
                             static_cast<QWidget*>(CmdMove), static_cast<QWidget*>(cmdBack)})
        control->setEnabled(!locked);
}

void frmOperatorDisplay::cmdHelp_Click() {
    ErrorTrap(QStringLiteral("ErrcmdHelpClickHandler"), [] { OpenHelpTopic(kHelpTopic); });
}

void frmOperatorDisplay::ShowNote(Note note, const QString& text) {
    lblMessage->setText(text);
    lblMessage->show();
    m_note = note;
}

void frmOperatorDisplay::ClearNote(Note note) {
    if (m_note != note) return;
    lblMessage->clear();
    m_note = Note::None;
}

void frmOperatorDisplay::cmdCommSettings_Click() {
    if (m_propertiesWaiting || Closed()) return;
    // While another transfer holds the device the dialog opens once it has ended (inside that
    // transfer's waits its OK could not apply until the dialog had closed); the message line says
    // so meanwhile. The wait goes with the window.
    const auto open = [this] {
        m_propertiesWaiting = false;
        ClearNote(Note::Waiting);
        ErrorTrap(QStringLiteral("ErrcmdCommSettingsClickHandler"), [] {
            if (Properties()) Properties()();
        });
    };
    if (RunWhenDeviceFree(this, open)) return;
    m_propertiesWaiting = true;
    ShowNote(Note::Waiting, Caption("BUSY2"));
}
