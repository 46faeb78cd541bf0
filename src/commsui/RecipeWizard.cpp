#include "commsui/RecipeWizard.h"

#include "comms/Delay.h"
#include "comms/DeviceTransfer.h"
#include "comms/PortMessages.h"
#include "comms/PortOwner.h"
#include "comms/TransferProgress.h"
#include "comms/modAutoDetect.h"
#include "commsui/frmProperties.h"
#include "core/modErrorHandling.h"
#include "platform/Display.h"
#include "state/Globals.h"
#include "widgets/DeviceQueue.h"
#include "widgets/WindowKit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <utility>

namespace {

QLabel* MakeLabel(QWidget* parent, const char* name, int left, int top, int width, int height) {
    auto* l = MakeControl<QLabel>(parent, name, left, top, width, height);
    l->setWordWrap(true);
    return l;
}

QPushButton* MakeButton(QWidget* parent, const char* name, int left, int top) {
    auto* b = MakeControl<QPushButton>(parent, name, left, top, 1335, 375);
    b->setAutoDefault(false);
    return b;
}

QFrame* MakeRectangle(QWidget* parent, const char* name, int left, int top, int width, int height) {
    auto* f = MakeControl<QFrame>(parent, name, left, top, width, height);
    f->setFrameShape(QFrame::Box);
    f->setFrameShadow(QFrame::Plain);
    return f;
}

} // namespace

// What the engines write into the wizard. Nothing reaches the window once it has closed.
class WizardProgress : public TransferProgress {
public:
    explicit WizardProgress(RecipeWizard* wizard) : TransferProgress(wizard), m_wizard(wizard) {}

    void SetStatusText(const QString& text) override {
        Said = true;
        if (Open()) m_wizard->lblReadStatus->setText(text);
    }
    void ShowCurrentProgress() override {
        if (Open()) m_wizard->findChild<QFrame*>(m_barName)->show();
    }
    float ProgressFrameWidth() const override { return m_wizard->ProgressFrameWidth(); }
    float CurrentProgressWidth() const override { return m_wizard->CurrentProgressWidth(); }
    void SetCurrentProgressWidth(float width) override {
        if (Open()) m_wizard->SetCurrentProgressWidth(width);
    }
    void SetCommsSettingsText(const QString& text) override {
        if (Open()) m_wizard->ShowCommsSettings(text);
        if (m_twin) {
            if (RecipeWizard* twin = m_twin()) twin->ShowCommsSettings(text);
        }
    }

    QString m_barName;
    std::function<RecipeWizard*()> m_twin;
    // Set when the engine writes the status line.
    bool Said = false;

private:
    bool Open() const { return !m_wizard->IsClosed(); }
    RecipeWizard* m_wizard;
};

RecipeWizard::RecipeWizard(const Layout& layout)
    : FixedDialog(nullptr, layout.name, layout.width, layout.height), m_layout(layout) {
    setModal(true);

    Image1 = MakeControl<QLabel>(this, "Image1", 0, 0, layout.width, 855);
    Image1->setAutoFillBackground(true);
    Image1->setPalette(QPalette(Qt::white));
    Image1->setScaledContents(true);
    if (!G.HeaderImagePath.isEmpty() && QFile::exists(G.HeaderImagePath))
        Image1->setPixmap(QPixmap(G.HeaderImagePath));
    m_heading = MakeLabel(this, layout.headingName, 120, 240, 7000, 375);
    ChangeFont(m_heading, 12, true);
    lblReadRecipeDescription = MakeLabel(this, "lblReadRecipeDescription", 240, 960, 8415, 375);

    // Screen 1.
    cheUsePrevious = MakeControl<QCheckBox>(this, "cheUsePrevious", 360, 1440, 8000, 315);
    cheUsePrevious->setChecked(true);
    Shape2 = MakeRectangle(this, "Shape2", 1920, 1800, 5055, 1935);
    const char* captions[] = {"lblPort", "lblBaud", "lblParity", "lblAddress", "lblProtocol"};
    const char* values[] = {"lblCommPortValue", "lblBaudRateValue", "lblParityValue", "lblAddressValue",
                            "lblProtocolValue"};
    QLabel** captionMembers[] = {&lblPort, &lblBaud, &lblParity, &lblAddress, &lblProtocol};
    QLabel** valueMembers[] = {&lblCommPortValue, &lblBaudRateValue, &lblParityValue, &lblAddressValue,
                               &lblProtocolValue};
    for (int i = 0; i < 5; ++i) {
        *captionMembers[i] = MakeLabel(this, captions[i], 2160, 1920 + 360 * i, 2295, 255);
        *valueMembers[i] = MakeLabel(this, values[i], 4560, 1920 + 360 * i, 2295, 255);
    }

    // Screen 2.
    Shape1 = MakeRectangle(this, "Shape1", 240, 1440, 8415, 2415);
    lblProtocol1 = MakeLabel(this, "lblProtocol1", 480, 1560, 7935, 495);
    cmdSettings = MakeControl<QPushButton>(this, "cmdSettings", 480, 2160, 1935, 375);
    cmdSettings->setAutoDefault(false);
    cmdAutoDetect = MakeControl<QPushButton>(this, "cmdAutoDetect", 2640, 2160, 1935, 375);
    cmdAutoDetect->setAutoDefault(false);
    cmdAutoDetect->setText(QStringLiteral("Auto Detect"));
    lblCommsSettings = MakeLabel(this, "lblCommsSettings", 480, 2760, 7935, 975);
    lblCommsSettings->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // Screen 3.
    lblReadStatus =
        MakeLabel(this, "lblReadStatus", 2040, layout.progressTop - 480, layout.progressWidth, 375);
    m_frame = MakeRectangle(this, layout.frameName, 2040, layout.progressTop, layout.progressWidth, 255);
    m_bar = MakeControl<QFrame>(this, layout.barName, 2040, layout.progressTop, 15, 255);
    m_bar->setAutoFillBackground(true);
    m_bar->setPalette(QPalette(BgrColor(0xC00000)));
    m_frameWidth = float(layout.progressWidth);
    lblFailureCause = MakeLabel(this, "lblFailureCause", 2040, layout.progressTop + 480, layout.progressWidth,
                                layout.height - layout.progressTop - 1800);
    lblFailureCause->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    {
        QPalette p = lblFailureCause->palette();
        p.setColor(QPalette::WindowText, BgrColor(0x0000C0));
        lblFailureCause->setPalette(p);
    }

    // Always shown.
    const int buttonTop = layout.height - 1080;
    cmdHelp = MakeButton(this, "cmdHelp", 240, buttonTop);
    cmdPrevious = MakeButton(this, "cmdPrevious", layout.width - 4755, buttonTop);
    cmdNext = MakeButton(this, "cmdNext", layout.width - 3315, buttonTop);
    cmdCancel = MakeButton(this, "cmdCancel", layout.width - 1875, buttonTop);
    cmdNext->setDefault(true);

    auto* progress = new WizardProgress(this);
    progress->m_barName = QString::fromLatin1(layout.barName);
    progress->m_twin = [this] { return Twin(); };
    m_progress = progress;

    connect(cmdNext, &QPushButton::clicked, this,
            Trapped("ErrNextClickHandler", this, &RecipeWizard::cmdNext_Click));
    connect(cmdPrevious, &QPushButton::clicked, this,
            Trapped("ErrPreviousClickHandler", this, &RecipeWizard::cmdPrevious_Click));
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdAutoDetect, &QPushButton::clicked, this, &RecipeWizard::cmdAutoDetect_Click);
    connect(cmdSettings, &QPushButton::clicked, this, &RecipeWizard::cmdSettings_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &RecipeWizard::cmdHelp_Click);
}

RecipeWizard::~RecipeWizard() = default;

int RecipeWizard::exec() {
    QPointer<RecipeWizard> self(this);
    m_inExec = true;
    const int result = QDialog::exec();
    if (!self) return result;
    m_inExec = false;
    if (m_busy == 0) {
        m_closed = true;
        delete this; // the default instance's pointer clears itself
    }
    return result;
}

void RecipeWizard::LoadCommon(const char* descriptionKey) {
    cheUsePrevious->setText(Caption("RR1"));
    lblPort->setText(Caption("RR4"));
    lblBaud->setText(Caption("RR5"));
    lblParity->setText(Caption("RR6"));
    lblAddress->setText(Caption("RR7"));
    lblProtocol->setText(Caption("RR8"));
    lblProtocol1->setText(Caption("RR13"));
    cmdSettings->setText(Caption("ME21"));
    cmdPrevious->setText(Caption("COMM9"));
    cmdNext->setText(Caption("COMM10"));
    cmdCancel->setText(Caption("COMM2"));
    cmdHelp->setText(Caption("COMM5"));
    FillSettingsValues();
    lblReadRecipeDescription->setText(Caption(descriptionKey));
    m_screen = 1;
    ScreenNavigation();
    cmdPrevious->setEnabled(false);
}

void RecipeWizard::FillSettingsValues() {
    lblCommPortValue->setText(PortOwner::Instance()->NoPortFound() ? Caption("PV376")
                                                                   : QString::number(G.CommPortNumber));
    lblBaudRateValue->setText(QString::number(G.CommBaudRate));
    lblParityValue->setText(G.CommParity);
    lblAddressValue->setText(QString::number(G.DeviceAddress));
    lblProtocolValue->setText(G.ProtocolName);
}

bool RecipeWizard::PortReady() {
    QString told;
    if (PortReadyOrSaySo(&told)) return true;
    m_progress->SetStatusText(told.section(QStringLiteral("\r\n"), 0, 0));
    return false;
}

void RecipeWizard::SetCurrentProgressWidth(float twips) {
    m_barWidth = twips;
    SetBarGeometry();
}

void RecipeWizard::SetBarGeometry() {
    const QRect frame = m_frame->geometry();
    m_bar->setGeometry(frame.left(), frame.top(), qMax(0, Twips(int(m_barWidth + 0.5f))), frame.height());
}

void RecipeWizard::DisableControls() {
    for (QWidget* w : std::initializer_list<QWidget*>{
             cheUsePrevious, lblPort, lblBaud, lblParity, lblAddress, lblProtocol, lblCommPortValue,
             lblBaudRateValue, lblParityValue, lblAddressValue, lblProtocolValue, lblReadStatus, Shape2,
             lblProtocol1, cmdSettings, Shape1, m_frame, lblFailureCause})
        w->hide();
}

void RecipeWizard::ScreenNavigation() {
    DisableControls();
    if (m_screen == 1 || m_screen == 2) {
        m_transferEnded = false;
        if (!ShowBarAtStart()) SetCurrentProgressWidth(0);
        m_bar->hide();
        cmdNext->setText(Caption("COMM10"));
    }
    if (m_screen == 1) {
        for (QWidget* w : std::initializer_list<QWidget*>{
                 cheUsePrevious, lblPort, lblBaud, lblParity, lblAddress, lblProtocol, lblCommPortValue,
                 lblBaudRateValue, lblParityValue, lblAddressValue, lblProtocolValue, Shape2})
            w->show();
        lblCommsSettings->hide();
        cmdAutoDetect->hide();
        cmdPrevious->setEnabled(false);
        return;
    }
    if (m_screen == 2) {
        lblReadRecipeDescription->setText(Caption("RR11"));
        lblProtocol1->setText(Caption("RR13"));
        for (QWidget* w : std::initializer_list<QWidget*>{lblProtocol1, cmdSettings, Shape1, cmdAutoDetect,
                                                          lblCommsSettings})
            w->show();
        cmdPrevious->setEnabled(true);
        cmdCancel->setEnabled(true);
        cmdNext->setEnabled(true);
        return;
    }

    // Screen 3: the transfer.
    SetCurrentProgressWidth(15);
    m_bar->setVisible(ShowBarAtStart());
    lblCommsSettings->hide();
    cmdAutoDetect->hide();
    lblReadRecipeDescription->setText(Caption(TransferDescriptionKey()));
    m_frame->show();
    m_bar->raise();
    lblReadStatus->show();
    m_statusBeforeWait = lblReadStatus->text();
    cmdNext->setEnabled(false);
    cmdPrevious->setEnabled(false);
    cmdCancel->setEnabled(true);

    // Another transfer holds the device (a watch-grid update whose wait took this click): the
    // engine starts once it has ended. Meanwhile the description says that the wizard waits, not
    // that it reads or sends, and the status line is empty. Cancel closes the wizard and nothing
    // is read or sent.
    ++m_busy;
    if (!RunWhenDeviceFree(this, [this] { TransferScreen(); })) {
        m_waiting = true;
        lblReadRecipeDescription->setText(Caption("BUSY2"));
        lblReadStatus->clear();
    }
}

void RecipeWizard::TransferScreen() {
    if (std::exchange(m_waiting, false)) {
        lblReadRecipeDescription->setText(Caption(TransferDescriptionKey()));
        lblReadStatus->setText(m_statusBeforeWait);
    }
    // Until the engine writes the status line, the program waits: for the line to fall silent
    // before the first frame (seconds, on a line another sender keeps busy) and for the device's
    // answer. The line says so rather than that the wizard is ready or already sending; where the
    // engine ends without a word, the text from before comes back.
    const QString statusBefore = lblReadStatus->text();
    lblReadStatus->setText(Caption("PV448"));
    AppError error(0, {}, {});
    bool ran = false;
    {
        // The wizard holds the device from the engine's first frame to its last.
        DeviceTransfer transfer;
        static_cast<WizardProgress*>(m_progress)->Said = false;
        ran = ErrorTrap(
            QStringLiteral("ErrTransferHandler"), [&] { RunTransfer(); }, &error);
    }
    --m_busy;
    if (m_closed) {
        // Closed while the engine ran: released here when exec() has already returned.
        if (!m_inExec && m_busy == 0) deleteLater();
        return;
    }
    if (!ran)
        lblReadStatus->setText(error.Description);
    else if (!static_cast<WizardProgress*>(m_progress)->Said)
        lblReadStatus->setText(statusBefore);
    // Why it failed, where the program knows: the user is not left to check the cable and the
    // device when the adapter or a device that went away is to blame.
    const QString cause = TransferFailureCause();
    lblFailureCause->setText(cause);
    lblFailureCause->setVisible(!cause.isEmpty());
    // The description no longer says that the wizard reads or sends: it takes the line in which
    // the engine said how the transfer ended (its count line, or why it stopped), and is empty
    // when the engine stopped without a word.
    const bool said = !ran || static_cast<WizardProgress*>(m_progress)->Said;
    lblReadRecipeDescription->setText(said ? lblReadStatus->text() : QString());
    m_transferEnded = true;
    cmdNext->setText(Caption("COMM13"));
    cmdNext->setEnabled(true);
    cmdCancel->setEnabled(false);
    cmdAutoDetect->hide();
    cmdPrevious->setEnabled(true);
}

void RecipeWizard::cmdNext_Click() {
    if (m_closed || m_busy > 0) return;
    ErrorTrap(QStringLiteral("ErrNextClickHandler"), [&] {
        G.AutoDetectAddress = 1;
        lblCommsSettings->clear();
        if (m_transferEnded) {
            Finish();
            return;
        }
        m_screen += (cheUsePrevious->isChecked() && m_screen == 1) ? 2 : 1;
        ScreenNavigation();
    });
}

void RecipeWizard::cmdPrevious_Click() {
    if (m_closed || m_busy > 0 || m_screen <= 1) return;
    ErrorTrap(QStringLiteral("ErrPreviousClickHandler"), [&] {
        m_screen -= 1;
        ScreenNavigation();
    });
}

void RecipeWizard::cmdAutoDetect_Click() {
    // One detection at a time: a press while one runs or waits for the device is not kept again.
    if (m_closed || m_busy > 0) return;
    cmdNext->setEnabled(false);
    cmdPrevious->setEnabled(false);
    cmdAutoDetect->setEnabled(false);
    // Inside another transfer's wait the detection waits for that one to end; it then holds the
    // device from its first try to its last (each try is a transfer of its own).
    ++m_busy;
    if (!RunWhenDeviceFree(this, [this] { AutoDetectRun(); })) {
        m_waiting = true;
        lblCommsSettings->setText(Caption("BUSY2"));
    }
}

void RecipeWizard::AutoDetectRun() {
    if (std::exchange(m_waiting, false)) lblCommsSettings->clear();
    AppError error(0, {}, {});
    bool ran = false;
    {
        DeviceHold hold;
        ran = ErrorTrap(
            QStringLiteral("ErrAutoDetectClickHandler"), [&] { CommsAutoDetect(m_progress); }, &error);
    }
    --m_busy;
    if (m_closed) {
        if (!m_inExec && m_busy == 0) deleteLater();
        return;
    }
    if (ran)
        FillSettingsValues();
    else
        lblCommsSettings->setText(error.Description);
    cmdNext->setEnabled(true);
    cmdPrevious->setEnabled(true);
    cmdAutoDetect->setEnabled(true);
}

// The communication properties never open inside a wait on the device (the wizard's own detection
// or another transfer): pressed meanwhile, Settings goes off, the description says that the dialog
// waits, and the dialog opens once the device is free; the detection goes on meanwhile.
void RecipeWizard::cmdSettings_Click() {
    if (m_closed || m_settingsWaiting) return;
    if (RunWhenDeviceFree(this, [this] { OpenSettings(); })) return;
    m_settingsWaiting = true;
    cmdSettings->setEnabled(false);
    m_descriptionBeforeSettings = lblReadRecipeDescription->text();
    lblReadRecipeDescription->setText(Caption("BUSY5"));
}

void RecipeWizard::OpenSettings() {
    if (std::exchange(m_settingsWaiting, false)) {
        cmdSettings->setEnabled(true);
        if (lblReadRecipeDescription->text() == Caption("BUSY5"))
            lblReadRecipeDescription->setText(m_descriptionBeforeSettings);
    }
    ErrorTrap(QStringLiteral("ErrSettingsClickHandler"), [] { frmProperties::Show(); });
}

void RecipeWizard::cmdHelp_Click() {
    ErrorTrap(QStringLiteral("ErrHelpClickHandler"), [] { OpenHelpTopic(QStringLiteral("Sending.html")); });
}

void RecipeWizard::ShowCommsSettings(const QString& text) {
    lblCommsSettings->setText(text);
}

void RecipeWizard::HideForClose() {
    m_closed = true;
    // A Next or Auto Detect kept for the device goes with the window: nothing is sent or detected.
    if (std::exchange(m_waiting, false)) {
        DropKeptCommands(this);
        --m_busy;
    }
    if (std::exchange(m_settingsWaiting, false)) DropKeptCommands(this);
    hide();
}

void RecipeWizard::CloseWizard(int result) {
    HideForClose();
    lblCommsSettings->clear();
    if (m_inExec)
        done(result);
    else if (m_busy == 0)
        deleteLater();
}

void RecipeWizard::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        cmdHelp_Click();
        return;
    }
    FixedDialog::keyPressEvent(event);
}

void RecipeWizard::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (!m_closed) cmdCancel_Click();
}

void RecipeWizard::reject() {
    if (!m_closed) cmdCancel_Click();
}
