#include "wizards/frmCalibrationWizard.h"

#include "comms/Delay.h"
#include "comms/DeviceTransfer.h"
#include "comms/LineCheck.h"
#include "comms/PortMessages.h"
#include "comms/PortOwner.h"
#include "comms/modFile.h"
#include "comms/modLoopBack.h"
#include "comms/modTportio.h"
#include "comms/modsendModBusStringn.h"
#include "core/modErrorHandling.h"
#include "core/modNumbers.h"
#include "platform/Display.h"
#include "platform/MsgBox.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "widgets/DeviceQueue.h"
#include "widgets/WindowKit.h"
#include "wizards/WizardTables.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <utility>

namespace {

const QString kWizardID = QStringLiteral("WIZCalibration");
const QString kHelpTopic = QStringLiteral("WizardPage.html");
constexpr int kPollIntervalMs = 2000;
constexpr int kMaxPolls = 60;       // a count above this times the run out: 61 polls in all
constexpr qint64 kPauseStepMs = 50; // how soon a cancel ends the settling countdown

void Log(const QString& text, uint32_t colour) {
    AddTextToBox(DiagnosticsLog(), text, colour);
}

const QString kBreak = QStringLiteral("\r\n");

bool IsWizardRow(const cls_WIZ_Screens& row) {
    return row.WizardID.trimmed() == kWizardID;
}

// The register value of a good reply to a read of one register, unsigned.
std::optional<uint16_t> RegisterRead() {
    bool okHigh = false;
    bool okLow = false;
    const uint hi = G.ReceivedFrameHex[3].toUInt(&okHigh, 16);
    const uint lo = G.ReceivedFrameHex[4].toUInt(&okLow, 16);
    if (!okHigh || !okLow || hi > 0xFF || lo > 0xFF) return std::nullopt;
    return uint16_t(hi << 8 | lo);
}

// The unlock code: up to eight hexadecimal digits.
std::optional<uint32_t> PasswordValue(const QString& text) {
    if (text.isEmpty() || text.size() > 8) return std::nullopt;
    for (const QChar ch : text)
        if (!ch.isDigit() && !QStringView(u"abcdefABCDEF").contains(ch)) return std::nullopt;
    return text.toUInt(nullptr, 16);
}

// The register value of the unlock code: its low 16 bits (the last four digits of the text).
int32_t UnlockRegisterValue(uint32_t code) {
    return int32_t(code & 0xFFFFu);
}

// Waits ms milliseconds in short steps of the program's pause, ending early once stop() holds;
// false when it did.
bool PauseUnless(int ms, const std::function<bool()>& stop) {
    QElapsedTimer clock;
    clock.start();
    while (!stop()) {
        const qint64 left = ms - clock.elapsed();
        if (left <= 0) return true;
        Delay(float(std::min<qint64>(left, kPauseStepMs)));
    }
    return false;
}

} // namespace

frmCalibrationWizard::frmCalibrationWizard()
    : WizardDialog("frmCalibrationWizard", QStringLiteral("Calibrate The Device"), 9930, 5310) {

    tmrCalibration = MakeControl<QTimer>(this, "tmrCalibration");
    tmrCalibration->setInterval(kPollIntervalMs);

    Image1 = MakeControl<QLabel>(this, "Image1", 0, 0, 9930, 1095);
    Image1->setAutoFillBackground(true);
    {
        QPalette p = Image1->palette();
        p.setColor(QPalette::Window, BgrColor(0x804000));
        Image1->setPalette(p);
    }
    auto* line1 = MakeControl<QFrame>(this, "Line1", 0, 1080, 9930, 15);
    line1->setFrameShape(QFrame::HLine);
    auto* line2 = MakeControl<QFrame>(this, "Line2", 0, 4560, 9930, 15);
    line2->setFrameShape(QFrame::HLine);
    lstCalibration = MakeControl<QListWidget>(this, "lstCalibration", 120, 1680, 2535, 2205);
    lblHeading = MakeControl<QLabel>(this, "lblHeading", 240, 240, 6735, 375);
    lblDescText = MakeControl<QLabel>(this, "lblDescText", 240, 600, 6735, 375);
    {
        QFont f = lblHeading->font();
        f.setBold(true);
        f.setPointSizeF(9);
        lblHeading->setFont(f);
        for (QLabel* l : {lblHeading, lblDescText}) {
            QPalette p = l->palette();
            p.setColor(QPalette::WindowText, BgrColor(0xE0E0E0));
            l->setPalette(p);
        }
    }
    lblDescription = MakeControl<QLabel>(this, "lblDescription", 2880, 1920, 6855, 1455);
    lblDescription->setWordWrap(true);
    lblDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Two lines for the longer statuses, in the free room above the buttons.
    lblCalibrationStatus = MakeControl<QLabel>(this, "lblCalibrationStatus", 2760, 3960, 3855, 495);
    lblCalibrationStatus->setWordWrap(true);
    lblCalibrationStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    {
        QFont f = lblCalibrationStatus->font();
        f.setItalic(true);
        lblCalibrationStatus->setFont(f);
        QPalette p = lblCalibrationStatus->palette();
        p.setColor(QPalette::WindowText, BgrColor(0x800000));
        lblCalibrationStatus->setPalette(p);
    }
    lblCalibrationStatus->hide();
    cmdCalibrate = MakeControl<QPushButton>(this, "cmdCalibrate", 6720, 3960, 2655, 375);
    cmdPrevious = MakeControl<QPushButton>(this, "cmdPrevious", 3480, 4800, 1335, 375);
    cmdNext = MakeControl<QPushButton>(this, "cmdNext", 4920, 4800, 1335, 375);
    cmdCancel = MakeControl<QPushButton>(this, "cmdCancel", 6360, 4800, 1455, 375);
    cmdHelp = MakeControl<QPushButton>(this, "cmdHelp", 7920, 4800, 1455, 375);
    for (QPushButton* b : {cmdCalibrate, cmdPrevious, cmdNext, cmdCancel, cmdHelp}) b->setAutoDefault(false);

    WatchKeys();
    connect(tmrCalibration, &QTimer::timeout, this, [this] { tmrCalibration_Timer(); });
    connect(cmdCalibrate, &QPushButton::clicked, this, [this] { cmdCalibrate_Click(); });
    connect(cmdNext, &QPushButton::clicked, this, [this] { cmdNext_Click(); });
    connect(cmdPrevious, &QPushButton::clicked, this, [this] { cmdPrevious_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
    connect(lstCalibration, &QListWidget::currentRowChanged, this, [this](int row) {
        if (m_selecting == 0 && row >= 0) lstCalibration_Click();
    });
}

frmCalibrationWizard::~frmCalibrationWizard() = default;

void frmCalibrationWizard::OpenWizard() {
    frmCalibrationWizard* w = Instance();
    if (w->screen()) w->move(w->screen()->availableGeometry().center() - w->rect().center());
    w->exec();
    // A handler that waits runs inside the modal loop, so the window is released only after
    // every handler has returned.
    Unload();
}

// ---------------------------------------------------------------------------------------------
// Loading and screens

void frmCalibrationWizard::Form_Load() {
    ErrorTrap(QStringLiteral("ErrFormLoadHandler"), [this] {
        cmdPrevious->setText(Caption("COMM9"));
        cmdNext->setText(Caption("COMM10"));
        cmdCancel->setText(Caption("COMM2"));
        cmdHelp->setText(Caption("COMM5"));
        cmdCalibrate->setText(Caption("CW3"));
        StatusPollCount = 0;
        tmrCalibration->stop();
        PresentScreen = 1;
        ScreenCount = 0;
        LoadCalibrationListValues();
        LoadCalibrationTable();
        // A driver without screens of this wizard: the set-up ends here.
        if (lstCalibration->count() == 0) return;
        lstCalibration->setCurrentRow(0); // runs the list's click handler
        CalibrationScreenChange();
        setWindowTitle(Caption("HEAD13"));
    });
}

void frmCalibrationWizard::Form_Unload(int&) {
    ErrorTrap(QStringLiteral("ErrFormUnloadHandler"), [&] {
        MarkClosed();
        tmrCalibration->stop();
        G.CALB_ParametersRows.reset();
    });
}

void frmCalibrationWizard::LoadCalibrationListValues() {
    ErrorTrap(QStringLiteral("ErrLoadCalibrationListValues"), [this] {
        for (const cls_WIZ_Screens& row : *Drivers().WIZ_ScreensRows)
            if (IsWizardRow(row)) {
                lstCalibration->addItem(row.ItemOneText);
                ++ScreenCount;
            }
    });
}

void frmCalibrationWizard::LoadCalibrationTable() {
    G.CALB_ParametersRows = std::make_shared<coll_WIZ_Calibration>();
    const QString table = G.DeviceName + QStringLiteral("_CALB_Parameters");
    AppError error(0, {}, {});
    if (!ErrorTrap(
            QStringLiteral("ErrLoadCalibrationTable"),
            [] { WizardTables::LoadCalibrationRows(*G.CALB_ParametersRows); }, &error))
        Log(LogTime() + QStringLiteral(": ") + Caption("PV365").arg(table, error.Description),
            LogColour::Red);
}

void frmCalibrationWizard::CalibrationScreenChange() {
    if (Closed()) return;
    ErrorTrap(QStringLiteral("ErrCalibrationScreenChange"), [this] {
        lblCalibrationStatus->hide();
        m_lastPageShown = false;
        if (PresentScreen < 1 || PresentScreen > lstCalibration->count()) return;
        ++m_selecting;
        lstCalibration->setCurrentRow(PresentScreen - 1);
        --m_selecting;
        for (const cls_WIZ_Screens& row : *Drivers().WIZ_ScreensRows) {
            if (!IsWizardRow(row)) continue;
            const std::optional<double> n = Numbers::TryLocaleNumber(row.ScreenID);
            if (!n) continue;
            const auto show = [&] {
                lblHeading->setText(row.HeadingText);
                lblDescription->setText(row.DescriptionText);
                lblDescText->setText(row.ItemOneText);
            };
            if (*n == 1 && PresentScreen == 1) {
                show();
                cmdPrevious->setEnabled(false);
                cmdCalibrate->hide();
                return;
            }
            if (*n != ScreenCount && *n == PresentScreen) {
                cmdNext->setEnabled(true);
                cmdPrevious->setEnabled(true);
                cmdCalibrate->show();
                show();
                PresentCalibrationID = row.ItemOneParameterID;
                return;
            }
            if (*n == ScreenCount) {
                cmdNext->setText(Caption("COMM13"));
                m_lastPageShown = true;
                show();
                cmdCalibrate->hide();
                return;
            }
        }
    });
}

void frmCalibrationWizard::cmdNext_Click() {
    ErrorTrap(QStringLiteral("ErrcmdNextClickHandler"), [this] {
        lblCalibrationStatus->clear();
        ++PresentScreen;
        ScreenChanging = true;
        if (m_lastPageShown) {
            CloseWindow();
            return;
        }
        CalibrationScreenChange();
        ScreenChanging = false;
    });
}

void frmCalibrationWizard::cmdPrevious_Click() {
    ErrorTrap(QStringLiteral("ErrcmdPreviousClickHandler"), [this] {
        if (m_lastPageShown) cmdNext->setText(Caption("COMM10"));
        --PresentScreen;
        CalibrationScreenChange();
    });
}

void frmCalibrationWizard::lstCalibration_Click() {
    if (ScreenChanging || Closed()) return;
    ErrorTrap(QStringLiteral("ErrlstCalibrationClickHandler"), [this] {
        PresentScreen = int16_t(lstCalibration->currentRow() + 1);
        if (PresentScreen < ScreenCount) cmdNext->setText(Caption("COMM10"));
        CalibrationScreenChange();
    });
}

void frmCalibrationWizard::cmdHelp_Click() {
    ErrorTrap(QStringLiteral("ErrcmdHelpClickHandler"), [] { OpenHelpTopic(kHelpTopic); });
}

// ---------------------------------------------------------------------------------------------
// A calibration run

void frmCalibrationWizard::SetStatus(const QString& text) {
    if (!Closed()) lblCalibrationStatus->setText(text);
}

void frmCalibrationWizard::EndRun() {
    m_running = false;
    if (Closed()) return;
    cmdCalibrate->setEnabled(true);
    // A run starts only on a calibration screen, where Next and Previous are on.
    EnableNavigation(true);
}

void frmCalibrationWizard::EnableNavigation(bool on) {
    cmdNext->setEnabled(on);
    cmdPrevious->setEnabled(on);
    lstCalibration->setEnabled(on);
}

void frmCalibrationWizard::FailRun(const QString& step, ModbusStatus status) {
    // An exchange that ended through its failure path does not say why. Noise on the line (bytes
    // that no reply holds) is one such cause: the line is looked at as the next frame's wait would,
    // and a line that never falls silent is why the step failed.
    if (status == ModbusStatus::Failed && !Closed() && LookAtTheLine() == TransferRefusal::LineNotSilent)
        status = ModbusStatus::LineNotSilent;
    Log(LogTime() + QStringLiteral(": ") +
            Caption("PV349").arg(m_runCalibrationID, step, ModbusStatusText(status)),
        LogColour::Red);
    SetStatus(QStringLiteral("Calibration Failed"));
    if (!Closed()) lblCalibrationStatus->show();
    Log(kBreak + Caption("CW5"), LogColour::Red);
    tmrCalibration->stop();
    EndRun();
    // A step that failed for a cause the program knows (the adapter echoes, the device went away,
    // the line never falls silent): the box names it, so the user does not look for it in the
    // calibration. The box names the step as the wizard shows it. (A failure of the exchange itself
    // whose cause is unknown has had its own box.)
    if (status != ModbusStatus::Failed && !TransferFailureCause().isEmpty())
        m_failureBox =
            WithTransferFailureCause(Caption("PV349").arg(m_runStepName, step, ModbusStatusText(status)));
}

void frmCalibrationWizard::TellFailure() {
    const QString text = std::exchange(m_failureBox, QString());
    if (!text.isEmpty() && !Closed()) MsgBox(text, vbExclamation);
}

void frmCalibrationWizard::ReleaseDeviceAfterRun() {
    if (m_runHandlers == 0 && (!m_running || Closed())) m_runTransfer.reset();
}

void frmCalibrationWizard::cmdCalibrate_Click() {
    if (m_running || Closed()) return;
    // A press while the device is in use calibrates nothing, then or later: the screen may have
    // changed by the time the device is free. The screen stays ready for a press then.
    if (!DeviceFree()) {
        SetStatus(Caption("BUSY3"));
        lblCalibrationStatus->show();
        return;
    }
    // The run holds the device from the loop-back test to its last status poll: every frame of it
    // goes to one device, and a device that goes away meanwhile (also one that comes back under
    // the same name) fails the rest of the run.
    m_runTransfer = std::make_unique<DeviceTransfer>();
    ++m_runHandlers;
    m_running = true;
    cmdCalibrate->setEnabled(false);
    // The screen stays the run's until it ends, so that what the status line says is about the
    // step shown.
    EnableNavigation(false);
    bool polling = false;
    ErrorTrap(QStringLiteral("ErrcmdCalibrateClickHandler"), [&] {
        const QString id = PresentCalibrationID;
        m_runCalibrationID = id;
        m_runStepName = lblDescText->text().trimmed().isEmpty() ? id : lblDescText->text().trimmed();
        // Without a port the user is told so (not asked about the cable) and nothing is sent.
        if (!PortReadyOrSaySo()) return;
        if (!LoopBack()) {
            Log(LogTime() + QStringLiteral(": Device Not Responding... : SEND LOOPBACK FAILED"),
                LogColour::Red);
            if (Closed()) return;
            // A test that never went out (the line is busy) did not fail: the question says that
            // nothing was sent, and why.
            const char* question = LoopBackNeverWentOut() ? "PV447" : "CW11";
            if (MsgBox(WithTransferFailureCause(Caption(question)), vbYesNo) == vbNo) CloseWindow();
            return;
        }
        Log(QStringLiteral("Calibration of ") + id + QStringLiteral(" STARTED ") + LogTime(),
            LogColour::Blue);

        const cls_WIZ_Calibration* row = nullptr;
        int16_t position = 0;
        for (int32_t i = 1; G.CALB_ParametersRows && i <= G.CALB_ParametersRows->Count(); ++i)
            if (G.CALB_ParametersRows->Item(i).CalibrationID == id) {
                row = &G.CALB_ParametersRows->Item(i);
                position = int16_t(i);
                break;
            }
        // The row is copied: the table goes with the window, which may close during a wait.
        std::optional<cls_WIZ_Calibration> calibration;
        if (row) calibration = *row;
        if (calibration) {
            Log(kBreak + QStringLiteral("Selecting the Range for Calibration ") + LogTime(), LogColour::Blue);
            SetStatus(Caption("CW9"));
            const ModbusStatus range =
                SendModBusString(6, G.DeviceAddress, WizardTables::RegisterOf(calibration->RangeAddress),
                                 calibration->RangeValue, id);
            if (!Closed()) lblCalibrationStatus->show();
            if (CancelFlag) {
                CancelFlag = false;
                return;
            }
            if (range != ModbusStatus::Good) {
                FailRun(Caption("PV350"), range);
                return;
            }
            Log(kBreak + QStringLiteral("Waiting for Settling Time..... ") + LogTime(), LogColour::Blue);
            // Cancel Yes, Esc or the close box ends the countdown at once, and the run with it:
            // the device is not held for the rest of the settling time.
            const auto cancelled = [this] { return CancelFlag || Closed(); };
            for (int j = 1; j <= calibration->SettlingTime && !cancelled(); ++j) {
                if (!PauseUnless(1000, cancelled)) break;
                SetStatus(Caption("CW10") + QStringLiteral(" : ") +
                          QString::number(calibration->SettlingTime - j));
            }
            CalibrationRowIndex = position;
        }
        if (CancelFlag) {
            CancelFlag = false;
            return;
        }
        Log(kBreak + QStringLiteral("Initiating Calibration ") + LogTime(), LogColour::Blue);
        if (!calibration) return;
        const std::optional<uint32_t> code = PasswordValue(calibration->Password);
        if (!code) {
            Log(LogTime() + QStringLiteral(": ") + Caption("PV366").arg(id), LogColour::Red);
            return;
        }
        const ModbusStatus unlock =
            SendModBusString(6, G.DeviceAddress, WizardTables::RegisterOf(calibration->PasswordAddress),
                             UnlockRegisterValue(*code), QStringLiteral("dummy"), FrameDisplay::Secret);
        if (CancelFlag || Closed()) return;
        if (unlock != ModbusStatus::Good) {
            FailRun(Caption("PV351"), unlock);
            return;
        }
        StatusPollCount = 0;
        tmrCalibration->start();
        CancelFlag = false;
        polling = true;
    });
    if (!polling) EndRun();
    --m_runHandlers;
    // The device is free again before a box tells why the run failed.
    ReleaseDeviceAfterRun();
    ErrorTrap(QStringLiteral("ErrcmdCalibrateClickHandler"), [this] { TellFailure(); });
}

void frmCalibrationWizard::tmrCalibration_Timer() {
    // A tick that falls due while the previous poll still waits is skipped, and so is one inside
    // another exchange's wait. The run holds the device between its polls, so no other transfer
    // comes between them.
    if (m_polling || Closed() || !m_running || !m_runTransfer || ExchangeUnderWay()) return;
    ++m_runHandlers;
    m_polling = true;
    ErrorTrap(QStringLiteral("ErrtmrCalibrationTimer"), [this] {
        if (!G.CALB_ParametersRows || CalibrationRowIndex < 1 ||
            CalibrationRowIndex > G.CALB_ParametersRows->Count()) {
            tmrCalibration->stop();
            EndRun();
            return;
        }
        const cls_WIZ_Calibration row = G.CALB_ParametersRows->Item(CalibrationRowIndex);
        if (StatusPollCount > kMaxPolls) {
            tmrCalibration->stop();
            SetStatus(Caption("CW6"));
            Log(kBreak + QStringLiteral("Calibration of ") + m_runCalibrationID + QStringLiteral(" ENDED ") +
                    LogTime(),
                LogColour::Blue);
            lblCalibrationStatus->hide();
            EndRun();
            return;
        }
        lblCalibrationStatus->show();
        SetStatus(Caption("CW7") + QStringLiteral("(") + QString::number(StatusPollCount) +
                  QStringLiteral(")"));
        for (int i = 0; i < 8; ++i) G.ReceivedFrameHex[size_t(i)] = QStringLiteral("XX");
        Log(kBreak + QStringLiteral("Reading Status of Calibration....."), LogColour::Blue);

        // The read stores into the recipe parameter at the status address when that one is
        // transferred with the device; otherwise it stores nothing.
        const int32_t address = WizardTables::RegisterOf(row.CalibrationStatusAddress);
        QString id = QStringLiteral("dummy");
        for (const clsRecipe& item : *Drivers().CurrentRecipe)
            if (item.ParameterAddress == address) {
                if (item.CommsCategory != 0) id = item.BaseParameterID;
                break;
            }
        const ModbusStatus status = SendModBusString(3, G.DeviceAddress, address, 1, id);
        if (Closed()) return;
        // A poll that was not sent (the device went away, the adapter echoes, the port did not
        // open, the exchange failed) fails the run: no later poll may give its result, which
        // could be another device's.
        // A poll without a good reply counts as one more poll only when it went out and the device
        // may still be busy with the calibration (an exception, no reply, a reply that is not good).
        if (!ExchangeRanItsCourse(status)) {
            FailRun(Caption("PV444"), status);
            return;
        }
        // Only a good reply to this read gives a result.
        const std::optional<uint16_t> value = status == ModbusStatus::Good ? RegisterRead() : std::nullopt;
        if (value) {
            const QString hex = QString::number(*value, 16).toUpper();
            if (hex == row.InProgressValue) SetStatus(Caption("CW4"));
            if (hex == row.FailValue) {
                SetStatus(QStringLiteral("Calibration Failed"));
                Log(kBreak + Caption("CW5"), LogColour::Red);
                tmrCalibration->stop();
                EndRun();
                return;
            }
            if (hex == row.PassValue) {
                SetStatus(Caption("CW8"));
                Log(kBreak + QStringLiteral("Calibration Complete"), LogColour::Green);
                tmrCalibration->stop();
                EndRun();
                return;
            }
        }
        for (int i = 0; i < 8; ++i) G.ReceivedFrameHex[size_t(i)] = QStringLiteral("0");
        ++StatusPollCount;
    });
    m_polling = false;
    --m_runHandlers;
    ReleaseDeviceAfterRun();
    ErrorTrap(QStringLiteral("ErrtmrCalibrationTimer"), [this] { TellFailure(); });
}

// ---------------------------------------------------------------------------------------------
// Closing

void frmCalibrationWizard::cmdCancel_Click() {
    ErrorTrap(QStringLiteral("ErrcmdCancelClickHandler"), [this] {
        // No run under way at the press (none started, or the last one has ended: passed, failed
        // or timed out): there is no calibration to stop, and Cancel closes the wizard as Esc does.
        const bool runAtPress = m_running;
        Delay(200);
        if (Closed()) return;
        if (!runAtPress) {
            CloseWindow();
            return;
        }
        // The run's own question: it may open inside the run's wait, and nothing else with it.
        const QString question = Caption("CW12");
        const TransferOwnQuestion own(question);
        if (MsgBox(question, vbYesNo, Caption("CW13")) == vbYes) {
            CancelFlag = true;
            Delay(200);
            CloseWindow();
        } else {
            CancelFlag = false;
        }
    });
}

void frmCalibrationWizard::Closing() {
    // Closing ends a run: the polling stops with the window, and a run still in its start
    // sequence ends at its next checkpoint. Between two polls the device is free at once;
    // during a step or a poll, once it has returned.
    CancelFlag = true;
    tmrCalibration->stop();
    ReleaseDeviceAfterRun();
}
