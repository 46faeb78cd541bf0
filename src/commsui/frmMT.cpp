/*
 * Builds the hex terminal window in code, wires its buttons and keeps a tag on each control that
 * SwitchTags should flip. Open passes the two text boxes to OpenPort; on success it flips the
 * tags, sets the status panel and enables Transmit, and on failure it reports the result and names
 * the port. Close flips the tags back, resets the panel and closes the port. Exit runs Close and
 * then ends the program, and the destructor runs Exit unless m_exited shows it already ran.
 */
#include "commsui/frmMT.h"

#include "comms/PortMessages.h"
#include "comms/modTportio.h"
#include "platform/EndProgram.h"
#include "platform/MsgBox.h"
#include "widgets/WindowKit.h"
#include "widgets/WindowNames.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// The dynamic property under which MakeTagged stores a tag and Tag reads it back; SwitchTags
// checks only whether the tag is empty, never its text.
const char* const kTag = "Tag";

// A control made by the window kit, with its text and, for those that SwitchTags flips, its tag.
template <class W>
W* MakeTagged(QWidget* parent, const char* name, const QString& text = {}, const char* tag = nullptr) {
    W* w = MakeControl<W>(parent, name);
    if (!text.isEmpty()) w->setText(text);
    if (tag) w->setProperty(kTag, QString::fromLatin1(tag));
    return w;
}

} // namespace

frmMT::frmMT() {
    Named(this, WindowNames::frmMT);
    auto* layout = new QVBoxLayout(this);

    auto* config = new QGroupBox(QStringLiteral("Serial Port Configuration"), this);
    auto* configLayout = new QGridLayout(config);
    txt[0] = MakeTagged<QLineEdit>(config, "txt(0)", QStringLiteral("Com1:"), "NO");
    txt[1] = MakeTagged<QLineEdit>(config, "txt(1)", QStringLiteral("9600,n,8,1"), "NO");
    configLayout->addWidget(new QLabel(QStringLiteral("Port"), config), 0, 0);
    configLayout->addWidget(txt[0], 0, 1);
    configLayout->addWidget(new QLabel(QStringLiteral("Settings"), config), 1, 0);
    configLayout->addWidget(txt[1], 1, 1);
    layout->addWidget(config);

    auto* control = new QGroupBox(QStringLiteral("Port Control"), this);
    auto* controlLayout = new QHBoxLayout(control);
    cmdOpenCom = MakeTagged<QPushButton>(control, "cmdOpenCom", QStringLiteral("Open Port"), "NO");
    cmdCloseCom = MakeTagged<QPushButton>(control, "cmdCloseCom", QStringLiteral("Close Port"), "NC");
    // The "NO" controls start enabled and this "NC" one starts disabled, and SwitchTags only
    // inverts, so this starting mismatch is what lets each flip swap the closed and open states.
    cmdCloseCom->setEnabled(false);
    controlLayout->addWidget(cmdOpenCom);
    controlLayout->addWidget(cmdCloseCom);
    layout->addWidget(control);

    auto* transmission = new QGroupBox(QStringLiteral("Serial Transmission"), this);
    auto* transmissionLayout = new QGridLayout(transmission);
    txtTX = MakeTagged<QLineEdit>(transmission, "txtTX");
    txtRX = MakeTagged<QTextEdit>(transmission, "txtRX");
    // Untagged, so SwitchTags leaves it disabled in both states.
    txtRX->setEnabled(false);
    // Untagged: Form_Load, Open and Close set its enabled state directly instead of through
    // SwitchTags.
    cmdTransmit = MakeTagged<QPushButton>(transmission, "cmdTransmit", QStringLiteral("Transmit"));
    cmdClr = MakeTagged<QPushButton>(transmission, "cmdClr", QStringLiteral("Clear Rx"));
    transmissionLayout->addWidget(txtTX, 0, 0);
    transmissionLayout->addWidget(cmdTransmit, 0, 1);
    transmissionLayout->addWidget(txtRX, 1, 0);
    transmissionLayout->addWidget(cmdClr, 1, 1);
    layout->addWidget(transmission);

    auto* exitFrame = new QGroupBox(this);
    auto* exitLayout = new QHBoxLayout(exitFrame);
    cmdExit = MakeTagged<QPushButton>(exitFrame, "cmdExit", QStringLiteral("Exit"));
    exitLayout->addWidget(cmdExit);
    layout->addWidget(exitFrame);

    stsBar = MakeControl<QStatusBar>(this, "stsBar");
    stsBarPanel1 = MakeControl<QLabel>(stsBar, "stsBarPanel1");
    stsBar->addWidget(stsBarPanel1, 1);
    layout->addWidget(stsBar);

    connect(cmdOpenCom, &QPushButton::clicked, this, &frmMT::cmdOpenCom_Click);
    connect(cmdCloseCom, &QPushButton::clicked, this, &frmMT::cmdCloseCom_Click);
    connect(cmdTransmit, &QPushButton::clicked, this, &frmMT::cmdTransmit_Click);
    connect(cmdClr, &QPushButton::clicked, this, &frmMT::cmdClr_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmMT::cmdExit_Click);
    // Close Port is the window's cancel button.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] {
        // Esc clicks Close Port only in the open state, so pressing it while closed cannot flip
        // the tags out of step.
        if (cmdCloseCom->isEnabled()) cmdCloseCom->click();
    });
}

frmMT::~frmMT() {
    // m_exited keeps an Exit that already ran from closing the port and ending the program a
    // second time.
    if (!m_exited) cmdExit_Click();
}

void frmMT::Form_Load() {
    stsBarPanel1->setText(Caption("COMM22"));
    cmdTransmit->setEnabled(false);
    setWindowTitle(Caption("HEAD10"));
}

QString frmMT::Tag(const QWidget* control) {
    return control->property(kTag).toString();
}

void frmMT::SwitchTags() {
    // findChildren searches recursively, so controls inside the group boxes count; labels, group
    // boxes and the status bar have no tag and stay as they are.
    for (QWidget* w : findChildren<QWidget*>())
        if (!Tag(w).isEmpty()) w->setEnabled(!w->isEnabled());
}

void frmMT::cmdOpenCom_Click() {
    // The result is tested as a bool, and on failure the same value goes to ShowPortOpenFailure
    // for its details.
    const PortOpenResult opened = OpenPort(txt[0]->text(), txt[1]->text());
    if (opened) {
        SwitchTags();
        stsBarPanel1->setText(Caption("COMM21"));
        cmdTransmit->setEnabled(true);
    } else {
        ShowPortOpenFailure(opened);
        MsgBox(Caption("COMM19") + QLatin1Char(' ') + txt[0]->text(), vbExclamation);
    }
}

void frmMT::cmdCloseCom_Click() {
    // Tags flip and the panel changes before ClosePort, so a Caption that throws skips the close;
    // Exit catches that case.
    SwitchTags();
    stsBarPanel1->setText(Caption("COMM22"));
    cmdTransmit->setEnabled(false);
    ClosePort();
}

void frmMT::cmdTransmit_Click() {
    ShowPortWriteFailure(SendPortString(txtTX->text()));
    // The reply is read right after the write and shown in a message box after "READ", not written
    // into txtRX.
    MsgBox(QStringLiteral("READ") + ReadPort());
}

void frmMT::cmdClr_Click() {
    txtRX->clear();
}

void frmMT::cmdExit_Click() {
    m_exited = true;
    try {
        cmdCloseCom_Click();
    } catch (...) {
        ClosePort(); // a missing language text must not keep the port open
    }
    // Reached whether closing succeeded or threw.
    EndProgram();
}
