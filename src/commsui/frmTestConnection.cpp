/*
 * Runs the diagnostics dialog: one press of the Operate button runs a loop-back test of the line
 * or sends one Modbus message typed into six two-character boxes (A, F, AH, AL, DH, DL). The two
 * check boxes exclude each other, and the boxes show only in message mode. A run keeps its text in
 * m_log with CRLF line ends, and each step rebuilds the log box from it through SetLog. Port waits
 * can let the dialog close or be deleted mid-run, so QPointer checks guard every member access
 * after a wait. exec() defers release until a running test has ended.
 */
#include "commsui/frmTestConnection.h"

#include "comms/DeviceTransfer.h"
#include "comms/PortMessages.h"
#include "comms/PortOwner.h"
#include "comms/modCRC.h"
#include "comms/modFile.h"
#include "comms/modLoopBack.h"
#include "comms/modsendModBusStringn.h"
#include "core/modErrorHandling.h"
#include "platform/Display.h"
#include "state/Globals.h"
#include "widgets/DeviceQueue.h"
#include "widgets/WindowKit.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <optional>

namespace {

constexpr int kWidth = 8910;
constexpr int kHeight = 5355;
const QString kCrLf = QStringLiteral("\r\n");

// The headings above the six boxes, in box order, with their control names.
struct Column {
    const char* heading;
    const char* labelName;
    int left;
};
// The lefts place each heading above the box of the same index. The loop in the constructor takes
// both from this table, so the six entries must stay in the A, F, AH, AL, DH, DL order that
// SendTestMessage reads by index.
constexpr Column kColumns[] = {{"A", "Label1", 3600},  {"F", "Label2", 4080},  {"AH", "Label3", 4560},
                               {"AL", "Label4", 5040}, {"DH", "Label6", 5520}, {"DL", "Label5", 6000}};
// The starting text of each box, in column order.
const char* const kDesignTexts[] = {"01", "08", "00", "00", "00", "00"};

// The text as a number of the given base: the whole text, digits only; nothing for an empty text.
std::optional<int> NumberIn(const QString& text, int base) {
    if (text.isEmpty()) return std::nullopt;
    bool ok = false;
    const int n = text.toInt(&ok, base);
    if (!ok || n < 0) return std::nullopt;
    return n;
}

} // namespace

frmTestConnection::frmTestConnection()
    : FixedDialog(MainWindowOwner(), "frmTestConnection", kWidth, kHeight) {
    setModal(true);
    setFont(MakeFont("Tahoma", 8.25));

    Image1 = MakeControl<QLabel>(this, "Image1", 0, 0, 9015, 855);
    Image1->setAutoFillBackground(true);
    Image1->setPalette(QPalette(Qt::white));
    lblDeviceDrivers = MakeControl<QLabel>(this, "lblDeviceDrivers", 120, 240, 8000, 375);
    QFont heading = MakeFont("Tahoma", 12, true);
    lblDeviceDrivers->setFont(heading);

    chkConnection = MakeControl<QCheckBox>(this, "chkConnection", 360, 960, 3135, 315);
    chkSendMessage = MakeControl<QCheckBox>(this, "chkSendMessage", 360, 1320, 3135, 315);
    chkConnection->setChecked(true);

    // The headings and boxes start hidden. chkSendMessage_Click shows them only while message mode
    // is ticked.
    for (int i = 0; i < 6; ++i) {
        auto* heading = MakeControl<QLabel>(this, kColumns[i].labelName, kColumns[i].left, 1200, 375, 255);
        heading->setText(QString::fromLatin1(kColumns[i].heading));
        ChangeFont(heading, 0, true);
        heading->setAlignment(Qt::AlignCenter);
        heading->hide();
        Headings << heading;
        const QByteArray name = "txtSendMessage_" + QByteArray::number(i);
        auto* box = MakeControl<QLineEdit>(this, name.constData(), kColumns[i].left, 1440, 375, 285);
        box->setMaxLength(2);
        box->setText(QString::fromLatin1(kDesignTexts[i]));
        box->setAlignment(Qt::AlignCenter);
        box->hide();
        txtSendMessage << box;
    }

    cmdOperate = MakeControl<QPushButton>(this, "cmdOperate", 6720, 1440, 1935, 375);
    // This keeps the button from becoming the dialog's default, so Enter in a box does not start a
    // run.
    cmdOperate->setAutoDefault(false);
    lblHelp = MakeControl<QLabel>(this, "lblHelp", 240, 1920, 8415, 735);
    lblHelp->setWordWrap(true);
    lblHelp->setAutoFillBackground(true);
    lblHelp->setPalette(QPalette(BgrColor(0xE0E0E0)));
    lblHelp->setMargin(4);
    rtbTestLog = MakeControl<QTextEdit>(this, "rtbTestLog", 120, 3000, 8640, 2055);
    rtbTestLog->setAcceptRichText(false);

    connect(chkConnection, &QCheckBox::stateChanged, this, [this] { chkConnection_Click(); });
    connect(chkSendMessage, &QCheckBox::stateChanged, this, [this] { chkSendMessage_Click(); });
    connect(cmdOperate, &QPushButton::clicked, this, &frmTestConnection::cmdOperate_Click);
}

void frmTestConnection::Form_Load() {
    ErrorTrap(QStringLiteral("ErrTestConnectionFormLoadHandler"), [&] {
        setWindowTitle(Caption("TC1"));
        chkConnection->setText(Caption("TC2"));
        chkSendMessage->setText(Caption("TC3"));
        cmdOperate->setText(Caption("TC6"));
        lblDeviceDrivers->setText(Caption("ME15"));
        lblHelp->setText(Caption("TC7"));
    });
}

void frmTestConnection::chkConnection_Click() {
    ErrorTrap(QStringLiteral("ErrChkConnectionClickHandler"), [&] {
        // The two boxes stay opposite through the stateChanged chain. Ticking this one unticks the
        // other, whose handler then ticks this one again. That emits nothing because it is already
        // ticked, so the recursion stops.
        if (chkConnection->isChecked()) {
            chkSendMessage->setChecked(false);
            lblHelp->setText(Caption("TC7"));
        } else {
            chkSendMessage->setChecked(true);
        }
    });
}

void frmTestConnection::chkSendMessage_Click() {
    ErrorTrap(QStringLiteral("ErrChkSendMessageClickHandler"), [&] {
        const bool shown = chkSendMessage->isChecked();
        if (shown) {
            lblHelp->setText(Caption("TC8"));
            chkConnection->setChecked(false);
        } else {
            chkConnection->setChecked(true);
        }
        for (QLabel* heading : Headings) heading->setVisible(shown);
        for (QLineEdit* box : txtSendMessage) box->setVisible(shown);
        // On every toggle this overwrites the A box with the current global device address in
        // uppercase hexadecimal. The cast takes the address's 16-bit pattern.
        txtSendMessage[0]->setText(QString::number(uint16_t(G.DeviceAddress), 16).toUpper());
    });
}

void frmTestConnection::SetLog(const QString& text) {
    // m_log keeps the CRLF form that later steps append to. Only the displayed copy is turned into
    // plain newlines.
    m_log = text;
    QString shown = text;
    shown.replace(kCrLf, QStringLiteral("\n"));
    rtbTestLog->setPlainText(shown);
}

void frmTestConnection::cmdOperate_Click() {
    // A second press during a run's waits is ignored. The button is also disabled during the run.
    if (m_running) return;
    // A press while the device is in use sends nothing, then or later: the message may have
    // changed by the time the device is free. The boxes stay ready for a press then.
    if (!DeviceFree()) {
        SetLog(Caption("BUSY3") + kCrLf);
        return;
    }
    DeviceTransfer transfer;
    // m_running is set only after the busy check, so a refused press leaves the form ready. exec()
    // reads this flag to decide whether it may release the form.
    m_running = true;
    cmdOperate->setEnabled(false);
    // The run's mode and message as they stand at the press: a box ticked or a text typed during
    // the run's waits is for the next run.
    const bool loopBack = chkConnection->isChecked();
    const bool sendMessage = chkSendMessage->isChecked();
    QStringList message;
    for (QLineEdit* box : txtSendMessage) message << box->text();
    QPointer<frmTestConnection> self(this);
    ErrorTrap(QStringLiteral("ErrOperateClickHandler"), [&] {
        CRC16Setup();
        rtbTestLog->clear();
        SetLog(QStringLiteral("Diagnostics Started") + kCrLf);
        if (loopBack) {
            // Returning here leaves the lambda, so an unready port skips the message send as well.
            if (!PortReady()) return;
            const bool echoed = LoopBack();
            // LoopBack waits on the port, so the form may have been deleted meanwhile. Nothing
            // further is written to it then.
            if (!self) return;
            if (echoed) {
                ClearReceived();
                SetLog(m_log + QStringLiteral("ModBus LoopBack Passed.."));
            } else {
                // A test that never went out (the line is busy) did not fail.
                SetLog(
                    m_log +
                    (LoopBackNeverWentOut() ? Caption("PV445") : QStringLiteral("ModBus LoopBack Failed..")) +
                    CauseLine());
            }
        }
        if (self && sendMessage) SendTestMessage(message);
    });
    // If the form was deleted during the run, none of its members may be touched.
    if (!self) return;
    m_running = false;
    cmdOperate->setEnabled(true);
    // Closed while the test ran: released now that it has ended.
    if (m_releaseAfterRun) deleteLater();
}

void frmTestConnection::SendTestMessage(const QStringList& message) {
    QStringList boxes;
    for (const QString& text : message) boxes << text.trimmed();

    // Every box first: nothing goes out unless all of them read.
    const auto refuse = [&](const char* heading, const char* key) {
        // The refusal text shows the box as typed (trimmed), using the F box for the function and
        // the A box otherwise.
        SetLog(m_log + Caption(key).arg(QLatin1String(heading), boxes[heading[0] == 'F' ? 1 : 0]) + kCrLf);
    };
    // The address is parsed from the untrimmed text, while the function and the pairs come from
    // the trimmed boxes.
    const std::optional<int> address = NumberIn(message[0], 16);
    if (!address) return refuse("A", "PV370");
    const std::optional<int> function = NumberIn(boxes[1], 10);
    if (!function) return refuse("F", "PV371");
    const auto pair = [&](int high, int low) -> std::optional<int> {
        const QString joined = boxes[high] + boxes[low];
        // Two empty boxes give 0. Otherwise the texts are joined and read as one hex number, e.g.
        // AH "01" and AL "2C" give "012C" = 300.
        if (joined.isEmpty()) return 0;
        return NumberIn(joined, 16);
    };
    const std::optional<int> registerAddress = pair(2, 3);
    if (!registerAddress) {
        SetLog(m_log + Caption("PV372").arg(QStringLiteral("AH"), QStringLiteral("AL"), boxes[2], boxes[3]) +
               kCrLf);
        return;
    }
    const std::optional<int> data = pair(4, 5);
    if (!data) {
        SetLog(m_log + Caption("PV372").arg(QStringLiteral("DH"), QStringLiteral("DL"), boxes[4], boxes[5]) +
               kCrLf);
        return;
    }

    if (!PortReady()) return;
    QPointer<frmTestConnection> self(this);
    AddTextToBox(DiagnosticsLog(), QStringLiteral("Sending Test Message"), LogColour::Blue);
    // The parsed address replaces the global device address before sending, and it stays after the
    // test.
    G.DeviceAddress = int16_t(*address);
    SetLog(m_log + kCrLf + QStringLiteral("Sending Test String.."));
    SetLog(m_log + kCrLf + boxes.join(QLatin1Char(',')) + kCrLf);
    ModbusStatus status = ModbusStatus::Failed;
    ErrorTrap(QStringLiteral("ErrSendTestMessage"), [&] {
        status = SendModBusString(int16_t(*function), G.DeviceAddress, *registerAddress, *data,
                                  QStringLiteral("DummyParameter"));
    });
    // A line the transfer refuses says why, whether or not the message went out before; a message
    // that never went out is told as such, not as a silent device.
    const bool refused = TransferRefusedBy(status);
    const bool sent = ExchangeRanItsCourse(status);
    if (self) {
        bool replied = false;
        // A reply counts when any of the first six received bytes is not the "XX" placeholder.
        for (size_t i = 0; i < 6; ++i) replied = replied || G.ReceivedFrameHex[i] != QLatin1String("XX");
        if (refused) {
            SetLog(m_log + ModbusStatusText(status) + kCrLf + CauseLine());
        } else if (!sent) {
            SetLog(m_log + Caption("PV352") + QLatin1Char(' ') + ModbusStatusText(status) + kCrLf +
                   CauseLine());
        } else if (replied) {
            // Only the first two characters of the first received byte are kept. The reply line
            // then lists bytes 0 to 7 separated by commas.
            QStringList pieces{G.ReceivedFrameHex[0].left(2)};
            for (size_t i = 1; i < 8; ++i) pieces << G.ReceivedFrameHex[i];
            SetLog(m_log + kCrLf + QStringLiteral("Response Received ") + kCrLf +
                   pieces.join(QLatin1Char(',')) + kCrLf);
        } else {
            SetLog(m_log + QStringLiteral("Device Not Responding") + kCrLf + CauseLine());
        }
    }
    // A message that never went out, or whose device the transfer refused, did not complete.
    if (!sent)
        AddTextToBox(DiagnosticsLog(),
                     QStringLiteral("Test message send operation failed: ") + ModbusStatusText(status),
                     LogColour::Red);
    else
        AddTextToBox(DiagnosticsLog(), QStringLiteral("Test message send operation completed"),
                     LogColour::Blue);
}

QString frmTestConnection::CauseLine() const {
    const QString cause = TransferFailureCause();
    // An empty cause adds nothing to the log. Otherwise the cause sits on its own line between
    // CRLFs.
    return cause.isEmpty() ? QString() : kCrLf + cause + kCrLf;
}

bool frmTestConnection::PortReady() {
    QPointer<frmTestConnection> self(this);
    QString told;
    // On failure only the first line of the returned explanation goes into the log, and only if
    // the form survived the check's waits.
    if (PortReadyOrSaySo(&told)) return true;
    if (self) SetLog(m_log + told.section(kCrLf, 0, 0) + kCrLf);
    return false;
}

int frmTestConnection::exec() {
    QPointer<frmTestConnection> self(this);
    // The dialog's event loop can end while cmdOperate_Click is still waiting inside it. The form
    // is then released by that handler once the run ends, not here.
    const int result = QDialog::exec();
    if (!self) return result;
    if (m_running)
        m_releaseAfterRun = true;
    else
        Unload();
    return result;
}

void frmTestConnection::keyPressEvent(QKeyEvent* event) {
    // F1 opens the diagnostics help topic instead of passing the key on. Every other key goes to
    // the base dialog.
    if (event->key() == Qt::Key_F1) {
        OpenHelpTopic(QStringLiteral("diagnostics.html"));
        return;
    }
    FixedDialog::keyPressEvent(event);
}
