#pragma once
// The test-connection dialog: checks the line to the device in one of two modes, chosen with two
// check boxes that act as a pair. Check Connection runs the Modbus loop-back test against
// DeviceAddress; Send Test Message sends the request typed in six two-character boxes (device
// address, function code, register high and low, data high and low) and lists the reply.
// Each run rebuilds the dialog's own log rtbTestLog. A test-message run also writes two lines
// into the diagnostics log and makes the typed address the program's DeviceAddress.
//
// Boxes: A, AH, AL, DH and DL are hexadecimal, F decimal; a box that does not read so stops the
// run before anything is sent, naming the box in the log. Register addresses 8000..FFFF hex go
// out as typed. A run takes its mode and the boxes' texts at the press: a box ticked or a text
// typed while it runs is for the next run. Test is off while a run is under way. Test pressed
// while another transfer holds the device sends nothing, then or later, and the log says so.

#include "widgets/FormInstance.h"
#include "widgets/WindowKit.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QCheckBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

class frmTestConnection : public FixedDialog, public DefaultInstance<frmTestConnection> {
    Q_OBJECT
public:
    frmTestConnection();

    // Captions: window "TC1", chkConnection "TC2", chkSendMessage "TC3", cmdOperate "TC6",
    // lblDeviceDrivers "ME15", lblHelp "TC7".
    void Form_Load();

    // The pair: a box ticked clears the other, a box cleared ticks the other (setting a box from
    // code raises its handler as a click does, when its value changes).
    void chkConnection_Click();
    void chkSendMessage_Click();

    // Runs the test of the ticked mode.
    void cmdOperate_Click();

    // The log as it stands, lines separated by CR LF.
    QString LogText() const { return m_log; }

    // Runs the dialog modally and releases it.
    int exec() override;

    QLabel* Image1 = nullptr;
    QLabel* lblDeviceDrivers = nullptr;
    QCheckBox* chkConnection = nullptr;
    QCheckBox* chkSendMessage = nullptr;
    QList<QLabel*> Headings; // Label1, Label2, Label3, Label4, Label6, Label5: A F AH AL DH DL
    QList<QLineEdit*> txtSendMessage;
    QPushButton* cmdOperate = nullptr;
    QLabel* lblHelp = nullptr;
    QTextEdit* rtbTestLog = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SetLog(const QString& text);
    // Sends the message of the six boxes' texts (A, F, AH, AL, DH, DL).
    void SendTestMessage(const QStringList& message);
    // True when the port is there (PortReadyOrSaySo); otherwise the user was told why, and the
    // log says it too.
    bool PortReady();
    // A line of the test's log naming why the run failed, where the program knows (the adapter
    // sends back what is sent, the device went away); empty otherwise.
    QString CauseLine() const;

    QString m_log;
    bool m_running = false;
    bool m_releaseAfterRun = false;
};
