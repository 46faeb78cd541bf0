#pragma once
// The calibration wizard: a modal window that walks through the screens of the driver's wizard
// "WIZCalibration" (a first page, calibration screens, a last page). On a calibration screen
// Calibrate runs the calibration whose CalibrationID is the screen's ItemOneParameterID:
// loop-back test, range write, settling countdown, unlock write (the low 16 bits of the code,
// kept out of every log and frame table), then a status poll on tmrCalibration until the device
// reports pass or fail or 61 polls go by. A range or unlock write that the device does not
// confirm ends the run as failed, without polling; so does a status poll that was not sent (the
// device went away, the adapter echoes, the port did not open), whose box names the step as the
// list shows it and the cause. The run holds the device as one transfer from Calibrate to its
// last poll, so every poll goes to the device it began with. Every step is logged in the
// diagnostics log.
//
// One exchange at a time: Calibrate stays disabled until a run ends (and Next, Previous and the
// step list with it, so that the status line speaks of the step shown), and a tick that falls due
// while a poll still waits is skipped. Calibrate pressed while another transfer holds the device
// runs nothing, then or later, and the status line says so. A window closed while one of its
// handlers waits (Cancel Yes, Esc, the close box, Next on the last page) is hidden at once and
// released only after that handler returns; nothing is shown on it afterwards. A close during the
// settling countdown ends the run at once: the device is free again without waiting out the
// settling time, and no unlock code is written. Cancel asks whether to stop the calibration only
// while a run is under way; with none (none started, or the last one passed, failed or timed out)
// it closes the wizard at once, as Esc does.
//
// Opening: OpenWizard() loads the window (which loads the calibration rows into
// CALB_ParametersRows), runs it modally and releases it and the rows when it closes.

#include "comms/modsendModBusStringn.h"
#include "widgets/FormInstance.h"
#include "wizards/WizardDialog.h"

#include <cstdint>
#include <functional>
#include <memory>

class QLabel;
class QListWidget;
class QPushButton;
class QTimer;
class DeviceTransfer;

class frmCalibrationWizard : public WizardDialog, public DefaultInstance<frmCalibrationWizard> {
    Q_OBJECT
public:
    frmCalibrationWizard();
    ~frmCalibrationWizard() override;

    static void OpenWizard();

    void Form_Load();
    void Form_Unload(int& cancel);
    void LoadCalibrationListValues();
    void LoadCalibrationTable();
    void CalibrationScreenChange();

    // Window state.
    int16_t PresentScreen = 0;
    int16_t ScreenCount = 0;
    QString PresentCalibrationID;
    int16_t CalibrationRowIndex = 0;
    int16_t StatusPollCount = 0;
    bool ScreenChanging = false;
    bool CancelFlag = false;
    bool RunInProgress() const { return m_running; }

    // Controls.
    QTimer* tmrCalibration = nullptr;
    QLabel* Image1 = nullptr;
    QListWidget* lstCalibration = nullptr;
    QLabel* lblHeading = nullptr;
    QLabel* lblDescText = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* lblCalibrationStatus = nullptr;
    QPushButton* cmdCalibrate = nullptr;
    QPushButton* cmdPrevious = nullptr;
    QPushButton* cmdNext = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdHelp = nullptr;

protected:
    void HelpRequested() override { cmdHelp_Click(); }
    void Closing() override;

private:
    void cmdCalibrate_Click();
    void tmrCalibration_Timer();
    void cmdNext_Click();
    void cmdPrevious_Click();
    void lstCalibration_Click();
    void cmdCancel_Click();
    void cmdHelp_Click();
    void EndRun();
    // Next, Previous and the step list.
    void EnableNavigation(bool on);
    // Ends a run whose write (step, e.g. "the range write") did not get a good reply: a red log
    // line with the reason, the status label "Calibration Failed" and the red "CW5" line.
    // The run ends (EndRun); the box, where one is due, is shown by TellFailure once the handler
    // has given the device back.
    void FailRun(const QString& step, ModbusStatus status);
    void TellFailure();
    // Gives the device back once the run has ended (or the window closed) and none of its
    // handlers is under way.
    void ReleaseDeviceAfterRun();
    void SetStatus(const QString& text);

    bool m_running = false; // a run between Calibrate and the end of its polling
    bool m_polling = false; // a status poll waits for its reply
    bool m_lastPageShown = false;
    int m_selecting = 0;        // selections the window makes itself
    QString m_runCalibrationID; // the calibration the current run polls
    QString m_runStepName;      // its step as the wizard shows it
    // The run's hold on the device, from Calibrate to its end; the handlers of the run under way
    // (Calibrate, a poll), which give it back only once they have returned.
    std::unique_ptr<DeviceTransfer> m_runTransfer;
    int m_runHandlers = 0;
    QString m_failureBox; // the box of a failed run, shown once the device is free
};
