#pragma once
// What the read-recipe and the send-recipe wizards share: three screens (the current line
// settings, the settings dialog and automatic detection, the transfer with its progress), the
// use-current-settings box, Previous / Next / Cancel / Help, and the object through which the
// transfer engines and the detection write into the wizard (TransferProgress).
//
// Screen 1 shows the five settings; Next goes to screen 3 at once while cheUsePrevious is
// checked, else to screen 2. Screen 2 offers Settings (the communication properties dialog)
// and Auto Detect. Screen 3 runs the engine: Next and Previous are off while it runs; when it
// returns Next becomes Finish and Previous leads back to screen 2, and a failure whose cause the
// program knows (TransferFailureCause) names it under the bar.
//
// Closing while an engine runs (Cancel, Esc, the close box): the counters are overwritten so the
// engine stops after its current step, the wizard hides at once, and it is released only once
// the engine call has returned; from then on nothing the engine or the wizard's own handler does
// reaches the window. A wizard shown with exec() is released when exec() returns.

#include "widgets/WindowKit.h"

#include <QDialog>

class QCheckBox;
class QCloseEvent;
class QFrame;
class QKeyEvent;
class QLabel;
class QPushButton;
class TransferProgress;

class RecipeWizard : public FixedDialog {
    Q_OBJECT
public:
    // Runs the wizard modally and releases it when it has closed.
    int exec() override;

    // The current screen, 1 to 3.
    int CurrentScreen() const { return m_screen; }
    // True once the wizard has closed (it may still exist, hidden, while its engine returns).
    bool IsClosed() const { return m_closed; }
    // True after a transfer has returned and until the wizard leaves screen 3: Next is Finish.
    bool TransferEnded() const { return m_transferEnded; }

    void cmdNext_Click();
    void cmdPrevious_Click();
    void cmdAutoDetect_Click();
    // Opens the communication properties; pressed during a transfer, once the device is free.
    void cmdSettings_Click();
    void cmdHelp_Click();
    // Cancel, Esc and the close box.
    virtual void cmdCancel_Click() = 0;

    // The five value labels from the settings globals; the port reads "PV376" while no port was
    // found or chosen.
    void FillSettingsValues();

    QLabel* Image1 = nullptr;
    QLabel* lblReadRecipeDescription = nullptr;
    QCheckBox* cheUsePrevious = nullptr;
    QLabel* lblPort = nullptr;
    QLabel* lblCommPortValue = nullptr;
    QLabel* lblBaud = nullptr;
    QLabel* lblBaudRateValue = nullptr;
    QLabel* lblParity = nullptr;
    QLabel* lblParityValue = nullptr;
    QLabel* lblAddress = nullptr;
    QLabel* lblAddressValue = nullptr;
    QLabel* lblProtocol = nullptr;
    QLabel* lblProtocolValue = nullptr;
    QFrame* Shape2 = nullptr;
    QLabel* lblProtocol1 = nullptr;
    QPushButton* cmdSettings = nullptr;
    QPushButton* cmdAutoDetect = nullptr;
    QLabel* lblCommsSettings = nullptr;
    QFrame* Shape1 = nullptr;
    QLabel* lblReadStatus = nullptr;
    // Under the bar once a transfer has ended: why it failed, when the program knows (the adapter
    // sends back what is sent, the device went away); hidden otherwise.
    QLabel* lblFailureCause = nullptr;
    QPushButton* cmdPrevious = nullptr;
    QPushButton* cmdNext = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdHelp = nullptr;

    // The engines' view of this wizard.
    TransferProgress* Progress() const { return m_progress; }

    // Shows the detection's line settings in lblCommsSettings (the detection of either wizard
    // writes both).
    void ShowCommsSettings(const QString& text);

    // Width of the progress frame (the full scale) and of the growing bar, in twips.
    float ProgressFrameWidth() const { return m_frameWidth; }
    float CurrentProgressWidth() const { return m_barWidth; }
    void SetCurrentProgressWidth(float twips);

    // Names, sizes and places that differ between the two wizards.
    struct Layout {
        const char* name;
        int width, height;       // window, twips
        const char* headingName; // lblTopHeader or Label1
        const char* frameName;   // shpReadProgress or shpSendProgress
        const char* barName;     // shpReadCurrentProgress or shpSendCurrentProgress
        int progressTop, progressWidth;
    };

protected:
    explicit RecipeWizard(const Layout& layout);
    ~RecipeWizard() override;

    // The load steps both wizards share: captions of the common controls, the five values, the
    // description (descriptionKey), screen 1, Previous off.
    void LoadCommon(const char* descriptionKey);

    // Screen set-up, after every change of the screen number.
    void ScreenNavigation();
    void DisableControls();

    // Runs the wizard's engine with Progress(); may raise.
    virtual void RunTransfer() = 0;
    // Before the engine: true when the port opens; otherwise the user was told why
    // (PortReadyOrSaySo) and the status line says it.
    bool PortReady();
    // The bar at the start of screen 3: shown at once (read) or left for the engine (send).
    virtual bool ShowBarAtStart() const = 0;
    // The description of screen 3.
    virtual const char* TransferDescriptionKey() const = 0;
    // Finish (Next after a transfer).
    virtual void Finish() = 0;
    // The other wizard, when it is loaded (the detection writes to both).
    virtual RecipeWizard* Twin() const = 0;

    // Hides the wizard at once and marks it closed: nothing reaches the window any more.
    void HideForClose();
    void OpenSettings();
    // Hides the wizard at once and ends it; it is released when exec() returns, or once the
    // engine running inside it has returned.
    void CloseWizard(int result);

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

    QLabel* m_heading = nullptr;
    QFrame* m_frame = nullptr;
    QFrame* m_bar = nullptr;

private:
    void SetBarGeometry();
    // Screen 3's engine run and the detection, once the device is free.
    void TransferScreen();
    void AutoDetectRun();

    Layout m_layout;
    TransferProgress* m_progress = nullptr;
    int m_screen = 1;
    bool m_closed = false;
    bool m_inExec = false;
    int m_busy = 0;                 // engine or detection calls under way or waiting for the device
    bool m_waiting = false;         // the engine or the detection waits for another transfer to end
    bool m_settingsWaiting = false; // Settings waits for the device to be free
    QString m_descriptionBeforeSettings;
    QString m_statusBeforeWait;
    bool m_transferEnded = false;
    float m_frameWidth = 0;
    float m_barWidth = 15;
};
