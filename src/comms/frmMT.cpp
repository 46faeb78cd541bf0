/*
 * A serial test window. The constructor builds the port-settings fields, the Open and Close
 * buttons, a transmit line, a receive box and a status bar, then wires each button to its click
 * handler. Controls tagged "NO" or "NC" through the "Tag" property form one group that SwitchTags
 * flips together: opening the port disables the settings and Open and enables Close, and closing
 * flips them back. Form_Load sets the status and title from language texts and disables Transmit.
 * The port goes through OpenPort, SendPortString, ReadPort and ClosePort, and exiting closes it
 * and ends the program.
 */
#include "comms/frmMT.h"

#include "app/Globals.h"
#include "comms/modTportio.h"
#include "platform/EndProgram.h"
#include "platform/MsgBox.h"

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

const char* const kTag = "Tag";

// Sets the object name and, when a tag is given, stores it as the kTag property that Tag reads;
// returning the widget lets creation, naming and assignment share one expression.
template <class W> W* Named(W* w, const char* name, const char* tag = nullptr) {
    w->setObjectName(QString::fromLatin1(name));
    if (tag) w->setProperty(kTag, QString::fromLatin1(tag));
    return w;
}

} // namespace

frmMT::frmMT() {
    setObjectName(QStringLiteral("frmMT"));
    auto* layout = new QVBoxLayout(this);

    auto* config = new QGroupBox(QStringLiteral("Serial Port Configuration"), this);
    auto* configLayout = new QGridLayout(config);
    txt[0] = Named(new QLineEdit(QStringLiteral("Com1:"), config), "txt(0)", "NO");
    txt[1] = Named(new QLineEdit(QStringLiteral("9600,n,8,1"), config), "txt(1)", "NO");
    configLayout->addWidget(new QLabel(QStringLiteral("Port"), config), 0, 0);
    configLayout->addWidget(txt[0], 0, 1);
    configLayout->addWidget(new QLabel(QStringLiteral("Settings"), config), 1, 0);
    configLayout->addWidget(txt[1], 1, 1);
    layout->addWidget(config);

    auto* control = new QGroupBox(QStringLiteral("Port Control"), this);
    auto* controlLayout = new QHBoxLayout(control);
    cmdOpenCom = Named(new QPushButton(QStringLiteral("Open Port"), control), "cmdOpenCom", "NO");
    cmdCloseCom = Named(new QPushButton(QStringLiteral("Close Port"), control), "cmdCloseCom", "NC");
    // Close starts disabled while the "NO" controls start enabled; SwitchTags only inverts each
    // tagged control, so these opposite starting states keep the two groups alternating.
    cmdCloseCom->setEnabled(false);
    controlLayout->addWidget(cmdOpenCom);
    controlLayout->addWidget(cmdCloseCom);
    layout->addWidget(control);

    auto* transmission = new QGroupBox(QStringLiteral("Serial Transmission"), this);
    auto* transmissionLayout = new QGridLayout(transmission);
    txtTX = Named(new QLineEdit(transmission), "txtTX");
    txtRX = Named(new QTextEdit(transmission), "txtRX");
    // The receive box starts disabled and has no tag, so SwitchTags leaves it as it is.
    txtRX->setEnabled(false);
    cmdTransmit = Named(new QPushButton(QStringLiteral("Transmit"), transmission), "cmdTransmit");
    cmdClr = Named(new QPushButton(QStringLiteral("Clear Rx"), transmission), "cmdClr");
    transmissionLayout->addWidget(txtTX, 0, 0);
    transmissionLayout->addWidget(cmdTransmit, 0, 1);
    transmissionLayout->addWidget(txtRX, 1, 0);
    transmissionLayout->addWidget(cmdClr, 1, 1);
    layout->addWidget(transmission);

    auto* exitFrame = new QGroupBox(this);
    auto* exitLayout = new QHBoxLayout(exitFrame);
    cmdExit = Named(new QPushButton(QStringLiteral("Exit"), exitFrame), "cmdExit");
    exitLayout->addWidget(cmdExit);
    layout->addWidget(exitFrame);

    stsBar = Named(new QStatusBar(this), "stsBar");
    stsBarPanel1 = Named(new QLabel(stsBar), "stsBarPanel1");
    stsBar->addWidget(stsBarPanel1, 1);
    layout->addWidget(stsBar);

    connect(cmdOpenCom, &QPushButton::clicked, this, &frmMT::cmdOpenCom_Click);
    connect(cmdCloseCom, &QPushButton::clicked, this, &frmMT::cmdCloseCom_Click);
    connect(cmdTransmit, &QPushButton::clicked, this, &frmMT::cmdTransmit_Click);
    connect(cmdClr, &QPushButton::clicked, this, &frmMT::cmdClr_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmMT::cmdExit_Click);
    // Close Port is the window's cancel button.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape acts only while Close is enabled, that is while the port is open, so a second Escape
    // cannot flip the tagged controls back with no port open.
    connect(escape, &QShortcut::activated, this, [this] {
        if (cmdCloseCom->isEnabled()) cmdCloseCom->click();
    });
}

frmMT::~frmMT() {
    // The exit path runs here only if cmdExit_Click has not already set m_exited, so an exit
    // already taken is not repeated when the window is destroyed.
    if (!m_exited) cmdExit_Click();
}

void frmMT::Form_Load() {
    stsBarPanel1->setText(G.LanguageTexts.Item(QStringLiteral("COMM22")));
    cmdTransmit->setEnabled(false);
    setWindowTitle(G.LanguageTexts.Item(QStringLiteral("HEAD10")));
}

QString frmMT::Tag(const QWidget* control) {
    return control->property(kTag).toString();
}

// Every descendant widget with a non-empty tag has its enabled state inverted, and untagged
// widgets keep theirs; two calls in a row restore the original states.
void frmMT::SwitchTags() {
    for (QWidget* w : findChildren<QWidget*>())
        if (!Tag(w).isEmpty()) w->setEnabled(!w->isEnabled());
}

void frmMT::cmdOpenCom_Click() {
    // Only a successful OpenPort flips the tagged controls and enables Transmit; on failure
    // nothing changes and the message ends with the port text, e.g. "Com1:".
    if (OpenPort(txt[0]->text(), txt[1]->text())) {
        SwitchTags();
        stsBarPanel1->setText(G.LanguageTexts.Item(QStringLiteral("COMM21")));
        cmdTransmit->setEnabled(true);
    } else {
        MsgBox(G.LanguageTexts.Item(QStringLiteral("COMM19")) + QLatin1Char(' ') + txt[0]->text(),
               vbExclamation);
    }
}

// Reached from the Close button, from the Escape shortcut and from the exit path; the status text
// and Transmit change before the port is closed.
void frmMT::cmdCloseCom_Click() {
    SwitchTags();
    stsBarPanel1->setText(G.LanguageTexts.Item(QStringLiteral("COMM22")));
    cmdTransmit->setEnabled(false);
    ClosePort();
}

void frmMT::cmdTransmit_Click() {
    // The reply is read right after the send and shown in a message box after "READ"; it is not
    // written to txtRX.
    SendPortString(txtTX->text());
    MsgBox(QStringLiteral("READ") + ReadPort());
}

void frmMT::cmdClr_Click() {
    txtRX->clear();
}

void frmMT::cmdExit_Click() {
    // Set first, so that the destructor, if it runs during or after EndProgram, does not enter
    // this path again.
    m_exited = true;
    // Any exception from the close path is swallowed so that EndProgram is still reached.
    try {
        cmdCloseCom_Click();
    } catch (...) {
        ClosePort(); // a missing language text must not keep the port open
    }
    EndProgram();
}
