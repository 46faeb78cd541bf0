/*
 * Builds a fixed-size window whose controls are views over the shared PortOwner. VantorComm is the
 * owner's serial control, Receive shows the owner's received document, and the owner's StatusShown
 * signal feeds the status label. An event filter catches keys typed into txtTerm and writes them
 * to the line one character at a time, each under its own DeviceTransfer. Menus and buttons toggle
 * the port, prompt for numeric control settings, show handshake lines or type a fixed command
 * sequence. Each handler runs under an error trap with its own label, and actions that touch the
 * line are skipped while TransferRunning reports another transfer.
 */
#include "commsui/frmTarkel.h"

#include "comms/Delay.h"
#include "comms/DeviceTransfer.h"
#include "commsui/frmProperties.h"
#include "commsui/frmTest.h"
#include "core/modErrorHandling.h"
#include "core/modNumbers.h"
#include "platform/CommControl.h"
#include "platform/EndProgram.h"
#include "platform/MsgBox.h"
#include "widgets/WindowKit.h"
#include "widgets/WindowNames.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// The client area below the menus.
constexpr int kWidth = 11265;
// Both sizes are in twips and are converted with Twips when the client widget is fixed. The
// fixed-size layout then fits the window to the client plus the menu bar.
constexpr int kHeight = 6750;

// Makes a bold label through MakeControl at twip coordinates. The colour goes to BgrColor in
// blue-green-red order, which is why 0xFF0000 gives the blue the name promises.
QLabel* BlueHeading(QWidget* parent, const char* name, const char* text, int left, int top, int width,
                    int height) {
    auto* l = MakeControl<QLabel>(parent, name, left, top, width, height);
    l->setText(QString::fromLatin1(text));
    l->setFont(MakeFont("Tahoma", 9.75, true));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, BgrColor(0xFF0000));
    l->setPalette(p);
    return l;
}

} // namespace

frmTarkel::frmTarkel() {
    Named(this, WindowNames::frmTarkel);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFont(MakeFont("Tahoma", 8.25));
    // VantorComm is the owner's control pointer, so port state changed here is the same state the
    // engines see through PortOwner.
    PortOwner* owner = PortOwner::Instance();
    VantorComm = owner->VantorComm;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // With SetFixedSize the layout fixes the window to its contents, so the window cannot be
    // resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    MenuBar = MakeControl<QMenuBar>(this, "MenuBar");
    layout->setMenuBar(MenuBar);
    auto* client = new QWidget(this);
    client->setFixedSize(Twips(kWidth), Twips(kHeight));
    layout->addWidget(client);

    mnuFile = MakeMenu(MenuBar, "mnuFile", QStringLiteral("&File"));
    mnuFileExit = MakeMenuItem(mnuFile, "mnuFileExit", QStringLiteral("E&xit"));
    mnuPort = MakeMenu(MenuBar, "mnuPort", QStringLiteral("&CommPort"));
    mnuOpen = MakeMenuItem(mnuPort, "mnuOpen", QStringLiteral("Port &Open"));
    mnuOpen->setCheckable(true);
    MBar1 = MakeSeparator(mnuPort, "MBar1");
    mnuProperties = MakeMenuItem(mnuPort, "mnuProperties", QStringLiteral("Properties..."));
    mnuMSComm = MakeMenu(MenuBar, "mnuMSComm", QStringLiteral("&MSComm"));
    mnuInputLen = MakeMenuItem(mnuMSComm, "mnuInputLen", QStringLiteral("&InputLen..."));
    mnuRThreshold = MakeMenuItem(mnuMSComm, "mnuRThreshold", QStringLiteral("&RThreshold..."));
    mnuSThreshold = MakeMenuItem(mnuMSComm, "mnuSThreshold", QStringLiteral("&SThreshold..."));
    mnuParRep = MakeMenuItem(mnuMSComm, "mnuParRep", QStringLiteral("P&arityReplace..."));
    mnuDTREnable = MakeMenuItem(mnuMSComm, "mnuDTREnable", QStringLiteral("&DTREnable"));
    mnuDTREnable->setCheckable(true);
    Bar3 = MakeSeparator(mnuMSComm, "Bar3");
    mnuHCD = MakeMenuItem(mnuMSComm, "mnuHCD", QStringLiteral("&CDHolding..."));
    mnuHCTS = MakeMenuItem(mnuMSComm, "mnuHCTS", QStringLiteral("CTSH&olding..."));
    mnuHDSR = MakeMenuItem(mnuMSComm, "mnuHDSR", QStringLiteral("DSRHo&lding..."));

    Label1 = BlueHeading(client, "Label1", "Status Now", 240, 240, 1575, 375);
    sbrStatus = MakeControl<QLabel>(client, "sbrStatus", 240, 720, 4815, 375);
    sbrStatus->setText(QStringLiteral("Port Not Yet Opened"));
    sbrStatus->setFont(MakeFont("Tahoma", 9, true, true));
    lblCommand = BlueHeading(client, "lblCommand", "Please Type Your Protocol String", 240, 1800, 6255, 375);
    txtTerm = MakeControl<QPlainTextEdit>(client, "txtTerm", 240, 2160, 10095, 450);
    txtTerm->setFont(MakeFont("MS Sans Serif", 8.25));
    txtTerm->installEventFilter(this);
    ResponseBox = BlueHeading(client, "ResponseBox", "Response From The Device", 240, 2760, 5415, 495);
    Receive = MakeControl<QTextEdit>(client, "Receive", 240, 3120, 10095, 1215);
    Receive->setAcceptRichText(false);
    // Sharing the owner's document means text the owner receives appears here without any copying
    // by this window.
    Receive->setDocument(owner->Receive);
    cmdConvert = MakeControl<QPushButton>(client, "cmdConvert", 240, 4680, 1812, 372);
    cmdConvert->setText(QStringLiteral("Convert"));
    Command1 = MakeControl<QPushButton>(client, "Command1", 7800, 0, 2895, 495);
    Command1->setText(QStringLiteral("Check Device"));
    Command1->setFont(MakeFont("Tahoma", 11.25, true));
    Command2 = MakeControl<QPushButton>(client, "Command2", 7800, 600, 2895, 495);
    Command2->setText(QStringLiteral("Test Strings"));
    Command2->setFont(MakeFont("Tahoma", 11.25, true));

    // Owner statuses appear behind "Status: ", while mnuOpen_Click writes the same label with
    // "Settings: ", so the label shows whichever ran last.
    connect(owner, &PortOwner::StatusShown, this,
            [this](const QString& shown) { sbrStatus->setText(QStringLiteral("Status: ") + shown); });
    connect(cmdConvert, &QPushButton::clicked, this, &frmTarkel::cmdConvert_Click);
    connect(Command1, &QPushButton::clicked, this, &frmTarkel::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmTarkel::Command2_Click);
    connect(mnuFileExit, &QAction::triggered, this,
            Trapped("ErrFileExitClickHandler", this, &frmTarkel::mnuFileExit_Click));
    connect(mnuOpen, &QAction::triggered, this, [this] {
        // Opening or closing the port while another transfer holds the device would cut into it:
        // the press is passed over, as the keys are.
        if (!TransferRunning()) return mnuOpen_Click();
        // In Qt a checkable action flips its check mark on every trigger, even a skipped one, so
        // the mark is set back to the port's real state.
        mnuOpen->setChecked(VantorComm->PortOpen());
    });
    connect(mnuProperties, &QAction::triggered, this, &frmTarkel::mnuProperties_Click);
    connect(mnuInputLen, &QAction::triggered, this, &frmTarkel::mnuInputLen_Click);
    connect(mnuRThreshold, &QAction::triggered, this, &frmTarkel::mnuRThreshold_Click);
    connect(mnuSThreshold, &QAction::triggered, this, &frmTarkel::mnuSThreshold_Click);
    connect(mnuDTREnable, &QAction::triggered, this, &frmTarkel::mnuDTREnable_Click);
    connect(mnuHCTS, &QAction::triggered, this, &frmTarkel::mnuHCTS_Click);
    connect(mnuHDSR, &QAction::triggered, this, &frmTarkel::mnuHDSR_Click);
    // ParityReplace and CDHolding carry no command.
}

void frmTarkel::Form_Load() {
    ClearReceived();
    setWindowTitle(Caption("HEAD1"));
    if (!VantorComm->PortOpen()) ScanPorts(1, 4);
}

void frmTarkel::Form_Unload(int& /*cancel*/) {
    ErrorTrap(QStringLiteral("ErrTarkelFormUnloadHandler"), [&] {
        // The port is closed before EndProgram runs. The cancel flag is never set, so an unload is
        // never refused.
        if (VantorComm->PortOpen()) VantorComm->SetPortOpen(false);
        EndProgram();
    });
}

void frmTarkel::ScanPorts(int16_t first, int16_t last) {
    PortOwner::Instance()->ScanPorts(first, last);
}

void frmTarkel::VantorComm_OnComm() {
    PortOwner::Instance()->VantorComm_OnComm();
}

bool frmTarkel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtTerm && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Maps keys to terminal codes. Return and Enter both give 13, Backspace gives 8, and any
        // single character below 256 gives its Latin-1 code. Other keys, such as arrows or a lone
        // Shift, leave -1 and are not sent. For example, typing A sends 65.
        int code = -1;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            code = 13;
        else if (key->key() == Qt::Key_Backspace)
            code = 8;
        else if (key->text().size() == 1 && key->text()[0].unicode() < 256)
            code = key->text()[0].unicode();
        // A key is a transfer of its own; one typed while another transfer holds the device is
        // not sent.
        if (code >= 0 && !TransferRunning()) {
            // The transfer object holds the device only for this one key; its scope ends before
            // the next key can be handled.
            DeviceTransfer transfer;
            txtTerm_KeyPress(code);
        }
    }
    // The base eventFilter returns false here, so the event is not consumed.
    return QWidget::eventFilter(watched, event); // the key still enters the box
}

void frmTarkel::txtTerm_KeyPress(int keyAscii) {
    ErrorTrap(QStringLiteral("ErrTermKeyPressHandler"), [&] {
        if (!VantorComm->PortOpen()) return;
        // QChar(keyAscii) carries the code as a Unicode value, so codes 128 to 255 go out as the
        // Latin-1 characters of those codes.
        VantorComm->Output(QString(QChar(keyAscii)));
        txtTerm->moveCursor(QTextCursor::End);
    });
}

void frmTarkel::cmdConvert_Click() {
    ErrorTrap(QStringLiteral("ErrConvertClickHandler"), [&] {
        // The snapshot is taken before the message boxes. ReceivedBytes is read again after the
        // first box, so bytes that arrived while it was open show in the second count.
        const QByteArray snapshot = ReceivedBytes();
        MsgBox(QString::number(snapshot.size()), vbOKOnly);
        MsgBox(QString::number(ReceivedBytes().size()), vbOKOnly);
        // As long as Receive is now, with the snapshot's bytes where it has them.
        m_scratch.clear();
        const qsizetype length = ReceivedBytes().size();
        // Worked example: with a 3-byte snapshot abc and 5 bytes now received, the text is
        // ",a,b,c,," with two empty places.
        for (qsizetype i = 0; i < length; ++i) {
            m_scratch += QLatin1Char(',');
            if (i < snapshot.size()) m_scratch += QChar(uchar(snapshot[i]));
        }
        MsgBox(m_scratch, vbOKOnly);
        // Each snapshot byte is shown as its unsigned decimal code, one box per byte. Because of
        // the uint8_t cast, a byte 0xC8 shows as 200, not -56.
        for (const char byte : snapshot) MsgBox(QString::number(uint8_t(byte)), vbOKOnly);
    });
}

void frmTarkel::Delay(float milliseconds) {
    ::Delay(milliseconds);
}

void frmTarkel::Command1_Click() {
    if (TransferRunning()) return; // another transfer holds the device
    // The DeviceTransfer is held for the whole sequence, including its waits, so typed keys and
    // other line actions are passed over until the last command has gone out.
    DeviceTransfer transfer;
    ErrorTrap(QStringLiteral("ErrCheckDeviceClickHandler"), [&] {
        mnuOpen_Click();
        const auto type = [&](const char* keys, float wait) {
            // Each character goes through txtTerm_KeyPress, so it is written only while the port
            // is open, just as a typed key is. After each string the routine waits the given time
            // before the next one.
            for (const char* c = keys; *c; ++c) txtTerm_KeyPress(uint8_t(*c));
            Delay(wait);
        };
        type("AT\r\r", 1000);
        type("ATZ\r", 1000);
        type("ATS15=131\r", 500);
        type("ATX1\r", 1000);
    });
}

void frmTarkel::Command2_Click() {
    ErrorTrap(QStringLiteral("ErrTestStringsClickHandler"), [] { frmTest::Instance()->show(); });
}

void frmTarkel::mnuFileExit_Click() {
    int cancel = 0;
    Form_Unload(cancel);
}

void frmTarkel::mnuOpen_Click() {
    ErrorTrap(QStringLiteral("ErrPortOpenClickHandler"), [&] {
        try {
            // The control may refuse the change by throwing AppError. The check mark and label
            // below are then read back from the control, not from the request, so they match the
            // state the control ended in.
            VantorComm->SetPortOpen(!VantorComm->PortOpen());
        } catch (const AppError& e) {
            MsgBox(e.Description, vbExclamation);
        }
        mnuOpen->setChecked(VantorComm->PortOpen());
        // With the port closed, the label reads "Settings: " with nothing after it.
        sbrStatus->setText(QStringLiteral("Settings: ") +
                           (VantorComm->PortOpen() ? VantorComm->Settings() : QString()));
    });
}

void frmTarkel::mnuProperties_Click() {
    ErrorTrap(QStringLiteral("ErrPortPropertiesClickHandler"), [] { frmProperties::Show(); });
}

void frmTarkel::SettingPrompt(const QString& label, const QString& prompt, const QString& title,
                              int16_t current, const std::function<void(int16_t)>& set) {
    ErrorTrap(label, [&] {
        // A number as the default answer shows it: a blank in the sign's place when not negative.
        const QString shown = current < 0 ? QString::number(current) : QStringLiteral(" %1").arg(current);
        m_scratch = InputBox(prompt, title, shown);
        // An empty answer leaves the setting unchanged.
        if (m_scratch.isEmpty()) return;
        try {
            set(Numbers::WholeNumber16(Numbers::LeadingNumber(m_scratch)));
        } catch (const AppError& e) {
            MsgBox(e.Description, vbExclamation);
        }
    });
}

void frmTarkel::mnuInputLen_Click() {
    SettingPrompt(QStringLiteral("ErrInputLenClickHandler"), QStringLiteral("Enter New InputLen:"),
                  QStringLiteral("InputLen"), VantorComm->InputLen(),
                  [&](int16_t n) { VantorComm->SetInputLen(n); });
}

void frmTarkel::mnuRThreshold_Click() {
    SettingPrompt(QStringLiteral("ErrRThresholdClickHandler"), QStringLiteral("Enter New RThreshold:"),
                  QStringLiteral("RThreshold"), VantorComm->RThreshold(),
                  [&](int16_t n) { VantorComm->SetRThreshold(n); });
}

void frmTarkel::mnuSThreshold_Click() {
    SettingPrompt(QStringLiteral("ErrSThresholdClickHandler"), QStringLiteral("Enter New SThreshold Value"),
                  QStringLiteral("SThreshold"), VantorComm->SThreshold(),
                  [&](int16_t n) { VantorComm->SetSThreshold(n); });
}

void frmTarkel::mnuDTREnable_Click() {
    ErrorTrap(QStringLiteral("ErrDTREnableClickHandler"), [&] {
        // The new state is read back from the control for the check mark rather than assumed from
        // the toggle.
        VantorComm->SetDTREnable(!VantorComm->DTREnable());
        mnuDTREnable->setChecked(VantorComm->DTREnable());
    });
}

// Takes a member-function pointer, so the three handshake items share one body. The line's state
// is read at the moment of the click.
void frmTarkel::ShowLine(const QString& label, const char* name, bool (CommControl::*state)() const) {
    ErrorTrap(label, [&] {
        const bool on = (VantorComm->*state)();
        m_scratch = QString::fromLatin1(name) + QStringLiteral(" = ") +
                    (on ? QStringLiteral("True") : QStringLiteral("False"));
        MsgBox(m_scratch, vbOKOnly);
    });
}

void frmTarkel::mnuHCTS_Click() {
    ShowLine(QStringLiteral("ErrCTSHoldingClickHandler"), "CTSHolding", &CommControl::CTSHolding);
}

void frmTarkel::mnuHDSR_Click() {
    ShowLine(QStringLiteral("ErrDSRHoldingClickHandler"), "DSRHolding", &CommControl::DSRHolding);
}

void frmTarkel::mnuHCD_Click() {
    ShowLine(QStringLiteral("ErrCDHoldingClickHandler"), "CDHolding", &CommControl::CDHolding);
}
