#include "mainwindow/WatchGrid.h"

#include "mainwindow/ExpertView.h"

#include "comms/DeviceTransfer.h"
#include "comms/PortMessages.h"
#include "comms/PortOwner.h"
#include "comms/modFile.h"
#include "comms/modLoopBack.h"
#include "comms/modsendModBusStringn.h"
#include "core/modErrorHandling.h"
#include "core/modNumbers.h"
#include "mainwindow/frmMain.h"
#include "model/clsRecipe.h"
#include "platform/MsgBox.h"
#include "rules/modKnockOn.h"
#include "rules/modRecalculatedValues.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "widgets/CellGrid.h"
#include "widgets/DeviceQueue.h"
#include "widgets/TabControl.h"
#include "widgets/WindowKit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace {

// The status label's words, or in their place, in a few words, the cause of the update's failure
// where the program knows it (the adapter echoes, the device went away): the label holds two short
// lines, and the cause tells the user more than that nothing was read.
QString OrCause(const QString& text) {
    const QString cause = TransferFailureCause(CauseWording::Brief);
    return cause.isEmpty() ? text : cause;
}

int32_t CellAddress(const QString& text) {
    const int32_t value = Numbers::TextToInt32(text);
    if (value < 0 || value > 65535) ThrowRuntimeError(6, QStringLiteral("GetDeviceStatusData"));
    return value;
}

bool ReadsAsTrue(const QString& text) {
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
    const auto number = Numbers::TryLocaleNumber(t);
    return number && *number != 0;
}

} // namespace

void ExpertView::ConnectWatchGrid() {
    connect(trvExpert, &QTreeWidget::itemDoubleClicked, this, [this] { trvExpert_DblClick(); });
    connect(cmdUpdate, &QPushButton::clicked, this, &ExpertView::cmdUpdate_Click);
    connect(cmdAutoUpdate, &QPushButton::clicked, this,
            Trapped("ErrMaincmdAutoUpdateClickHandler", this, &ExpertView::cmdAutoUpdate_Click));
    connect(cmdRemove, &QPushButton::clicked, this, &ExpertView::cmdRemove_Click);
    connect(m_main.mnuRemove, &QAction::triggered, this,
            Trapped("ErrMainmnuRemoveClickHandler", this, &ExpertView::mnuRemove_Click));
    connect(m_main.mnuClear, &QAction::triggered, this, &ExpertView::mnuClear_Click);
    connect(tmrUpdate, &QTimer::timeout, this,
            Trapped("ErrMaintmrUpdateTimerHandler", this, &ExpertView::tmrUpdate_Timer));
    // A tab change, of the main window's pages or of the view's tabs, takes the watch from the
    // front: an update under way stores nothing more (UpdateMayStore).
    connect(m_main.SSTabMain, &TabControl::Click, this, [this] { m_updateLeftFront = true; });
    connect(SSTabExpertView, &TabControl::Click, this, [this] { m_updateLeftFront = true; });
    // The context menu of the grid.
    connect(flxDeviceStatus, &CellGrid::MouseDown, this,
            Trapped("ErrMainflxDeviceStatusMouseDownHandler",
                    [this](Qt::MouseButton button, Qt::KeyboardModifiers, const QPoint& pos) {
                        if (button != Qt::RightButton) return;
                        m_main.mnuRemove->setEnabled(flxDeviceStatus->Rows() >= 2);
                        m_main.mnuStatus->popup(flxDeviceStatus->viewport()->mapToGlobal(pos));
                    }));
}

QString WatchShownText(const clsRecipe& item) {
    if (item.ParameterUnits == QLatin1String("NA") ||
        item.BaseParameterID == QLatin1String("Universal_Input_Range"))
        return item.ScreenText;
    return item.ScreenText + item.ParameterUnits;
}

void ExpertView::trvExpert_DblClick() {
    ErrorTrap(QStringLiteral("ErrMaintrvExpertDblClickHandler"), [&] {
        if (SSTabExpertView->Tab() != 1) return;
        QTreeWidgetItem* node = trvExpert->currentItem();
        if (!node || !IsParameterLeaf(node)) return;
        const QString key = ExpertNodeKey(node);
        const collRecipe& recipe = *Drivers().CurrentRecipe;
        for (int i = 1; i <= recipe.Count(); ++i) {
            const clsRecipe& item = recipe.Item(i);
            if (QString::number(i) + item.BaseParameterID != key) continue;
            CellGrid* grid = flxDeviceStatus;
            const int row = grid->Rows();
            grid->SetRows(row + 1);
            grid->SetTextMatrix(row, 0, QString::number(item.ParameterAddress));
            grid->SetTextMatrix(row, 1, node->text(0));
            grid->SetTextMatrix(row, 2, WatchShownText(item));
            grid->SetTextMatrix(row, 3, item.BaseParameterID);
            grid->SetTextMatrix(row, 4, item.Word != 0 ? QStringLiteral("True") : QStringLiteral("False"));
            return;
        }
    });
}

void ExpertView::cmdUpdate_Click() {
    // Another transfer holds the device (a recipe send, a wizard, a test tool, the main window's
    // own single send or grid update) or a command waits for it: nothing is read, and the label
    // says why. No box: it would hold up that transfer until it was closed.
    if (m_main.DeviceBusy || !DeviceFree()) {
        ErrorTrap(QStringLiteral("ErrMaincmdUpdateClickHandler"),
                  [&] { lblCurrentStatus->setText(Caption("BUSY1")); });
        return;
    }
    ErrorTrap(QStringLiteral("ErrMaincmdUpdateClickHandler"), [&] {
        if (flxDeviceStatus->Rows() < 3) {
            MsgBox(Caption("DS13"), vbOKOnly);
            return;
        }
        GetDeviceStatusData();
    });
}

// Reads every watched row. The row count is read again at each row, and a row is written only
// while it still holds the parameter read, since Remove and Clear work during the waits.
//
// Window events run in the update's waits, so the user may leave the watch and edit the recipe
// while a read is under way. What the user sets wins: from the moment the watch leaves the front
// (or an edit enters the recipe), the transaction's store guard keeps the recipe as it is, and
// the update reads no further row.
void ExpertView::GetDeviceStatusData() {
    if (m_main.DeviceBusy || m_main.Closing() || TransferRunning()) return;
    m_main.DeviceBusy = true;
    QPointer<ExpertView> self(this);
    m_updateEdits = RecipeEditCount();
    m_updateLeftFront = false;
    m_updateInFront = WatchInFront();
    struct GuardInstalled {
        StoreGuard previous;
        ~GuardInstalled() { SetStoreGuard(std::move(previous)); }
    } guard{SetStoreGuard([self](const QString&) { return self && self->UpdateMayStore(); })};
    {
        DeviceTransfer transfer; // the whole update holds the device
        ReadWatchedRows();
    }
    if (self) m_main.DeviceWorkEnded();
}

bool ExpertView::UpdateMayStore() {
    if (m_updateInFront && !WatchInFront()) m_updateLeftFront = true;
    return !m_updateLeftFront && RecipeEditCount() == m_updateEdits;
}

void ExpertView::ReadWatchedRows() {
    QPointer<ExpertView> self(this);
    auto step = [](const std::function<void()>& body) {
        ErrorTrap(QStringLiteral("ErrMainGetDeviceStatusData"), body);
    };
    QTextDocument* log = DiagnosticsLog();
    // Without a port the user is told so once, in one box: Auto Update stops, so that its ticks
    // neither ask again nor read, and the label says why nothing was read.
    bool portReady = true;
    QString told;
    const auto stopAutoUpdate = [&] {
        step([&] {
            if (AutoUpdateState != AutoUpdate::Running) return;
            tmrUpdate->stop();
            cmdAutoUpdate->setText(Caption("DS4"));
            cboTimePeriod->hide();
            AutoUpdateState = AutoUpdate::Off;
        });
    };
    // An update whose device went away (or whose adapter echoes) stops Auto Update as well: the
    // label keeps the cause, and no later tick reads, unseen, whatever device is then at the port.
    const auto stopIfRefused = [&] {
        if (!TransferFailureCause().isEmpty()) stopAutoUpdate();
    };
    step([&] { portReady = PortReadyOrSaySo(&told); });
    if (!self) return;
    if (!portReady) {
        stopAutoUpdate();
        step([&] { lblCurrentStatus->setText(told.section(QStringLiteral("\r\n"), 0, 0)); });
        return;
    }
    // From the loop-back test to the last row the label says that the update runs: a row the
    // device does not answer holds it for seconds.
    step([&] { lblCurrentStatus->setText(Caption("PV449")); });
    bool loopBack = true;
    step([&] { loopBack = LoopBack(); });
    if (!self) return;
    if (!loopBack) {
        step([&] { lblCurrentStatus->setText(OrCause(Caption("MAIN1"))); });
        // A test that never went out (the line is busy) did not fail: the log says nothing was read.
        step([&] { AddTextToBox(log, Caption(LoopBackNeverWentOut() ? "PV446" : "RR17"), LogColour::Red); });
        stopIfRefused();
        return;
    }
    step([&] { AddTextToBox(log, Caption("MAIN3") + LogDateTime(), LogColour::Blue); });
    // Once the user has left the watch (or edited the recipe), the update says so and ends.
    const auto leftOff = [&] {
        if (UpdateMayStore()) return false;
        step([&] { AddTextToBox(log, Caption("PV397"), LogColour::Red); });
        return true;
    };
    // The rows whose value the update did not read and show: no good reply, or not reached (or
    // not stored) once the update ended early.
    int notRead = 0;
    for (int i = 2; i < flxDeviceStatus->Rows(); ++i) {
        if (leftOff()) {
            notRead += flxDeviceStatus->Rows() - i;
            break;
        }
        QString id;
        ModbusStatus status = ModbusStatus::Failed;
        step([&] {
            const int16_t function = ReadsAsTrue(flxDeviceStatus->TextMatrix(i, 4)) ? 3 : 2;
            id = flxDeviceStatus->TextMatrix(i, 3).trimmed();
            // The log names the row as the grid and the read's lines do: by the parameter's name.
            const QString name = flxDeviceStatus->TextMatrix(i, 1).trimmed();
            AddTextToBox(log, QStringLiteral("\r\n") + Caption("MAIN4") + name, LogColour::Black);
            status = SendModBusString(function, G.DeviceAddress,
                                      CellAddress(flxDeviceStatus->TextMatrix(i, 0)), 1, id);
            // A row without a good reply is named in the log: its value was not read this time.
            if (status != ModbusStatus::Good && status != ModbusStatus::NotSent)
                AddTextToBox(log,
                             Caption("PV346") + QLatin1Char(' ') + name + QStringLiteral(" (") +
                                 ModbusStatusText(status) + QLatin1Char(')'),
                             LogColour::Red);
        });
        if (!self) return;
        // Left during the read: its value was not stored, and nothing is derived or shown from it.
        if (leftOff()) {
            notRead += flxDeviceStatus->Rows() - i;
            break;
        }
        if (status != ModbusStatus::Good) ++notRead;
        step([&] { ReCalculationValues(); });
        step([&] {
            if (i >= flxDeviceStatus->Rows() || flxDeviceStatus->TextMatrix(i, 3).trimmed() != id) return;
            for (const clsRecipe& item : *Drivers().CurrentRecipe) {
                if (item.BaseParameterID != id) continue;
                flxDeviceStatus->SetTextMatrix(i, 2, WatchShownText(item));
                break;
            }
        });
    }
    step([&] {
        AddTextToBox(log, QStringLiteral(" Device Status View Update  ENDED  ") + LogDateTime(),
                     LogColour::Blue);
    });
    // The time the update ended, and how many rows it did not read, if any. Rows that failed for a
    // cause the program knows (the adapter, a device that went away): the label names it in place
    // of all that.
    if (!self) return;
    step([&] {
        QString ended = Caption("MAIN2") + LogTime();
        if (notRead > 0) ended += QLatin1Char(' ') + Caption("PV450").arg(notRead);
        lblCurrentStatus->setText(OrCause(ended));
    });
    stopIfRefused();
}

// Each read stores the device's value into the recipe. While the user works elsewhere (another
// page of the main window, the other tab of the expert view, a wizard, tool or dialog opened over
// the main window), a read would overwrite what they edit there: the tick passes over, and the
// grid goes on once the watch is in front again. A tick while another transfer holds the device,
// or a command waits for it, passes over as well.
bool ExpertView::WatchInFront() const {
    return m_main.SSTabMain->Tab() == frmMain::PageExpert && SSTabExpertView->Tab() == 1 &&
           !QApplication::activeModalWidget();
}

void ExpertView::tmrUpdate_Timer() {
    if (!WatchInFront() || !DeviceFree()) return;
    GetDeviceStatusData();
}

// Off, choosing the period, running: the state is kept apart from the caption's text.
void ExpertView::cmdAutoUpdate_Click() {
    try {
        if (flxDeviceStatus->Rows() < 3) {
            MsgBox(Caption("DS13"), vbOKOnly);
            return;
        }
        cboTimePeriod->show();
        switch (AutoUpdateState) {
        case AutoUpdate::Running:
            cmdAutoUpdate->setText(Caption("DS4"));
            lblCurrentStatus->clear();
            cboTimePeriod->hide();
            tmrUpdate->stop();
            AutoUpdateState = AutoUpdate::Off;
            break;
        case AutoUpdate::Choosing:
            lblCurrentStatus->clear();
            tmrUpdate->setInterval(cboTimePeriod->currentText().startsWith(QLatin1Char('1')) ? 45000 : 100);
            tmrUpdate->start();
            cmdAutoUpdate->setText(Caption("DS10"));
            AutoUpdateState = AutoUpdate::Running;
            break;
        case AutoUpdate::Off:
            cmdAutoUpdate->setText(Caption("DS6"));
            cboTimePeriod->setCurrentIndex(0);
            lblCurrentStatus->setText(Caption("DS8"));
            AutoUpdateState = AutoUpdate::Choosing;
            break;
        }
    } catch (...) {
        MsgBox(QStringLiteral("Time Value Exceeded Limits !!!!"), vbOKOnly);
        ShowErrorInBox(QStringLiteral("ErrMaincmdAutoUpdateClickHandler"));
    }
}

void ExpertView::cmdRemove_Click() {
    ErrorTrap(QStringLiteral("ErrMaincmdRemoveClickHandler"), [&] {
        const int row = flxDeviceStatus->Row();
        if (row <= 1 || row >= flxDeviceStatus->Rows()) return;
        flxDeviceStatus->RemoveItem(row);
    });
}

void ExpertView::mnuRemove_Click() {
    cmdRemove_Click();
}

void ExpertView::mnuClear_Click() {
    ErrorTrap(QStringLiteral("ErrMainmnuClearClickHandler"), [&] {
        flxDeviceStatus->Clear();
        flxDeviceStatus->SetRows(2);
        flxDeviceStatus->SetTextMatrix(0, 0, Caption("EXG1"));
        flxDeviceStatus->SetTextMatrix(0, 1, Caption("EXG5"));
        flxDeviceStatus->SetTextMatrix(0, 2, Caption("EXG2"));
    });
}
