// Work Online and the single send of the expert view: with Work Online on (Settings menu, lamp
// green) Send writes the parameter highlighted in the parameter grid, when the user chose it (by a
// click on its row, or by moving the highlight onto it with the arrow keys, Page Up or Down, Home
// or End) since the last send or tab change, to the device, through the Modbus transaction under
// the parameter's own identifier, so a read-only parameter or one not transferred with the device
// (not "Operator" or "Calibration") is not written. The choice keeps the parameter, not its row:
// pressing Send commits an open editor first, and that commit refills the grid, where the rules
// may have shown or hidden rows above it; the highlight stays on the parameter, and the send
// writes the value its row now holds, the committed one. A refill that no longer shows the chosen
// parameter leaves nothing chosen, also when a later refill shows it again. The identifier only
// gates the write: the device's echo is not stored, so the recipe keeps the value as it holds it
// (a check item's 1, a decimal item's shown text) and the next recipe send writes what the user
// sees. The press takes what the send writes: the parameter, its row's value and address, and the
// device address, before the loop-back, so a row chosen or a cell edited during the send's waits
// changes nothing that goes out; the press uses the choice up, and a row chosen during the send is
// the one the next press writes. A press while the device is in use is refused, not kept for
// later: Work Online, the chosen row or the recipe may have changed by then. A press with no
// parameter chosen writes nothing and says so (and that the one chosen last is no longer shown,
// where a refill took it out). The send is logged and its outcome shown in status panel 2; a write
// that failed for a cause the program knows (the adapter sends back what is sent, the device went
// away) is told in a box that names the cause.
#include "comms/DeviceTransfer.h"
#include "comms/PortMessages.h"
#include "comms/PortOwner.h"
#include "comms/modFile.h"
#include "comms/modLoopBack.h"
#include "comms/modStatusPanel.h"
#include "comms/modsendModBusStringn.h"
#include "core/modErrorHandling.h"
#include "core/modNumbers.h"
#include "mainwindow/ExpertView.h"
#include "mainwindow/frmMain.h"
#include "model/clsRecipe.h"
#include "platform/MsgBox.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "widgets/CellGrid.h"
#include "widgets/Shapes.h"
#include "widgets/WindowKit.h"

#include <QAction>
#include <QPointer>
#include <QPushButton>

namespace {

constexpr uint32_t LampRed = 0x0000FF;
constexpr uint32_t LampGreen = 0x00FF00;

// The grid row showing the parameter, or 0 when none does.
int ParameterRow(const CellGrid& grid, const QString& id) {
    for (int row = 1; row < grid.Rows(); ++row)
        if (grid.TextMatrix(row, 4) == id) return row;
    return 0;
}

// The highlighted row when it shows the parameter, or 0.
int HighlightedRow(const CellGrid& grid, const QString& id) {
    const int row = grid.Row();
    return row >= 1 && row < grid.Rows() && grid.TextMatrix(row, 4) == id ? row : 0;
}

// A register or bit address of a cell: 0 to 65535.
int32_t CellAddress(const QString& text) {
    const int32_t value = Numbers::TextToInt32(text);
    if (value < 0 || value > 65535) ThrowRuntimeError(6, QStringLiteral("cmdSend"));
    return value;
}

} // namespace

void ExpertView::ConnectSingleSend() {
    // The menu's own check flip is undone: the handler flips it.
    connect(m_main.mnuWorkOnline, &QAction::triggered, this, [this](bool checked) {
        m_main.mnuWorkOnline->setChecked(!checked);
        mnuWorkOnline_Click();
    });
    connect(cmdSend, &QPushButton::clicked, this, &ExpertView::cmdSend_Click);
}

void ExpertView::mnuWorkOnline_Click() {
    ErrorTrap(QStringLiteral("ErrMainmnuWorkOnlineClickHandler"), [&] {
        const bool on = !m_main.mnuWorkOnline->isChecked();
        m_main.mnuWorkOnline->setChecked(on);
        SetStatusPanel(2, Caption("SBAR1") + QStringLiteral(": ") + Caption(on ? "SBAR3" : "SBAR17"));
        shpSendOnline->SetFill(true, on ? LampGreen : LampRed);
        cmdSend->setEnabled(on);
    });
}

void ExpertView::cmdSend_Click() {
    // A press while the device is in use sends nothing; the clicked row stays ready for a press
    // once the device is free.
    if (m_main.DeviceBusy || TransferRunning()) {
        SetStatusPanel(2, Caption("BUSY3"));
        return;
    }
    m_main.DeviceBusy = true;
    QPointer<ExpertView> self(this);
    ErrorTrap(QStringLiteral("ErrMaincmdSendClickHandler"), [&] {
        DeviceTransfer transfer; // the send holds the device from the loop-back test to its last write
        QTextDocument* log = DiagnosticsLog();
        // What the press sends, taken now: the clicked parameter's row as the grid stands (after
        // the commit of an open editor), its value and address, the items of the recipe that
        // carry it, and the device address. The click is used up; one made during the send's
        // waits stays for the next press.
        const int16_t clickedRow = PresentSendRow;
        const QString id = PresentSendID;
        const int row = clickedRow > 0 ? HighlightedRow(*MSFlexExpertData, id) : 0;
        // Nothing chosen: the parameter chosen last is no longer shown (a refill took it out), or
        // none was chosen since the last send or tab change.
        const bool chosenHidden = row == 0 && !id.isEmpty() && ParameterRow(*MSFlexExpertData, id) == 0;
        QString valueText;
        int32_t value = 0;
        int32_t address = 0;
        std::vector<clsRecipe> items;
        if (row > 0) {
            valueText = MSFlexExpertData->TextMatrix(row, 3);
            value = Numbers::TextToInt32(valueText);
            address = CellAddress(MSFlexExpertData->TextMatrix(row, 0));
            for (const clsRecipe& item : *Drivers().CurrentRecipe)
                if (item.BaseParameterID == id) items.push_back(item);
        }
        const int16_t deviceAddress = G.DeviceAddress;
        PresentSendRow = 0;
        PresentSendID.clear();
        // Without a port the user is told so once and nothing is sent; the chosen row stays
        // ready for a press once a port is there (unless another was chosen meanwhile).
        if (!PortReadyOrSaySo()) {
            if (self && PresentSendRow == 0) {
                PresentSendRow = clickedRow;
                PresentSendID = id;
            }
            return;
        }
        // A cause the user was told in a box (the adapter echoes, the device went away) is not
        // told again when the writes fail for it.
        bool causeTold = false;
        if (!LoopBack()) {
            // A test that never went out (the line is busy) did not fail: the log and the box say
            // that nothing was sent, and the box says why.
            const bool neverWentOut = LoopBackNeverWentOut();
            AddTextToBox(log,
                         LogTime() + (neverWentOut ? QStringLiteral(": ") + Caption("PV445")
                                                   : QStringLiteral(": Loop Back Failed... : SEND LOOPBACK")),
                         LogColour::Red);
            causeTold = !TransferFailureCause().isEmpty();
            MsgBox(WithTransferFailureCause(Caption(neverWentOut ? "PV445" : "RR17")), vbInformation);
            if (!self) return;
        }
        if (row == 0) SetStatusPanel(2, Caption(chosenHidden ? "SBAR30" : "SBAR31"));
        if (row > 0) {
            AddTextToBox(log, QStringLiteral(" Single Parameter send Operation STARTED  ") + LogDateTime(),
                         LogColour::Blue);
            G.ModbusExchangeDone = false;
            bool allConfirmed = !items.empty();
            QString notSent; // the first item the device did not confirm
            for (const clsRecipe& item : items) {
                ModbusStatus status;
                if (item.Word == 0) {
                    const bool on = Numbers::TextToInt16(valueText.trimmed()) == 1;
                    status = SendModBusString(5, deviceAddress, address, on ? 0xFF00 : 0, id,
                                              FrameDisplay::Shown, ReplyUse::GateOnly);
                } else {
                    status = SendModBusString(6, deviceAddress, address, value, id, FrameDisplay::Shown,
                                              ReplyUse::GateOnly);
                }
                if (status == ModbusStatus::NotSent)
                    AddTextToBox(log, Caption("PV343") + QLatin1Char(' ') + item.ParameterName,
                                 LogColour::Red);
                else if (status != ModbusStatus::Good && status != ModbusStatus::ValueNotHeld)
                    AddTextToBox(log,
                                 Caption("PV345") + QLatin1Char(' ') + item.ParameterName +
                                     QStringLiteral(" (") + ModbusStatusText(status) + QLatin1Char(')'),
                                 LogColour::Red);
                if (status != ModbusStatus::Good) {
                    if (notSent.isEmpty()) notSent = item.ParameterName;
                    allConfirmed = false;
                }
                if (status == ModbusStatus::Failed) causeTold = true; // in the exchange's own box
                if (!self) return;
            }
            // Only a send whose every write the device confirmed reads as sent.
            // A write refused for a cause the program knows (the line busy, the device gone, the
            // adapter's echo) names it, not a silence of the device.
            SetStatusPanel(2, allConfirmed ? Caption("SBAR1") + QStringLiteral(" : ") + Caption("SBAR13")
                                           : UnconfirmedStatusText());
            AddTextToBox(log, QStringLiteral(" Single Parameter send Operation ENDED  ") + LogDateTime(),
                         LogColour::Blue);
            // A write that failed for a cause the program knows: the box names it.
            if (!notSent.isEmpty() && !causeTold && !TransferFailureCause().isEmpty())
                MsgBox(WithTransferFailureCause(Caption("PV343") + QLatin1Char(' ') + notSent),
                       vbExclamation);
        }
    });
    if (self) m_main.DeviceWorkEnded();
}
