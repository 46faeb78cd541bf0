#pragma once
// The protocol test form: exercises the two serial protocols by hand through the port window's
// control (frmTarkel.VantorComm) and its receive box. The upper section explains six Modbus
// functions with example frames, builds a six-byte request from typed fields and sends it with
// its CRC (Frame String), sends a fixed loop-back frame (Send) and checks the CRC routine on a
// fixed frame (CRC). The lower section explains the character protocol's message types and
// plays a fixed message sequence (Mimic DOS). Auto Detect tries device addresses and line
// settings one after another until a device answers.
//
// Opened modeless by the port window's Test Strings button. One serial operation at a time:
// while one runs the form's other serial buttons are off. Closing the form stops a running
// detection or sequence before its next probe; the form is released once that handler has
// returned, and nothing is written to it after it has closed. The form never closes the port.

#include "widgets/FormInstance.h"

#include <QByteArray>
#include <QWidget>
#include <functional>

class QCloseEvent;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTextEdit;

class frmTest : public QWidget, public DefaultInstance<frmTest> {
    Q_OBJECT
public:
    frmTest();

    // Port number 1 (kept as it is while the port is open on another), the lists, the caption
    // ("HEAD2").
    void Form_Load();

    void cmbModBus_Click();
    void cmbTarkelASCII_Click();
    void cmdModBusFrame_Click();
    void cmdModBusSend_Click();
    void cmdCRC_Click();
    void Command1_Click();
    void cmdAutoDetect_Click();
    void cmdDOS_Click();

    // Empties the slave address, the four fields and the data frame.
    void ClearModALL();
    // Not called by the form. Selects "4800,E,7,1", opens, clears, sends "R1??*", waits 100 ms:
    // the reply.
    QByteArray ReturnTarkel();
    // Not called by the form. Opens, selects "4800,E,7,1", sends "L01??*", waits 100 ms, shows
    // the reply and clears.
    void TempCheckASCII();

    // The frame the CRC, Frame String or Send button built last, one byte per byte.
    QByteArray FrameText() const { return m_frame; }
    // True while a serial operation of the form runs.
    bool Busy() const { return m_busy; }

    QLabel* Label22 = nullptr;
    QComboBox* cmbProtocol = nullptr;
    QPushButton* cmdAutoDetect = nullptr;
    QLabel* lblAutoDetect = nullptr;
    QFrame* Shape1 = nullptr;
    QFrame* Shape2 = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* cmbModBus = nullptr;
    QComboBox* cmbModBusSlave = nullptr;
    QLineEdit* txtModbusDataFrame = nullptr;
    QLabel* lblOne = nullptr;
    QLabel* lblTwo = nullptr;
    QLineEdit* txtHIOne = nullptr;
    QLineEdit* txtLOOne = nullptr;
    QLineEdit* txtHITwo = nullptr;
    QLineEdit* txtLOTwo = nullptr;
    QPushButton* cmdModBusFrame = nullptr;
    QPushButton* cmdModBusSend = nullptr;
    QPushButton* cmdCRC = nullptr;
    QPushButton* Command1 = nullptr;
    QTextEdit* rtbModBus = nullptr;
    QTextEdit* rtbModbusCommunication = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* cmbTarkelASCII = nullptr;
    QComboBox* cmbTarkelNumber = nullptr;
    QComboBox* cmbTarkelParameter = nullptr;
    QComboBox* cmbTarkelCommand = nullptr;
    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    QLineEdit* txtTarkelData = nullptr;
    QLineEdit* txtTarkelProgramNumber = nullptr;
    QComboBox* cmbTarkelSegment = nullptr;
    QPushButton* cmdTarkelFrame = nullptr;
    QPushButton* cmdTarkelSend = nullptr;
    QPushButton* cmdDOS = nullptr;
    QTextEdit* rtbTarkelASCII = nullptr;
    QTextEdit* rtbTarkelASCIICommunication = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Runs one serial operation with the form's other serial buttons off; false when one runs.
    bool Serial(const QString& label, const std::function<void()>& body);
    void SetSerialButtons(bool enabled);
    void AppendTo(QTextEdit* box, const QString& text);

    QByteArray m_frame;
    bool m_busy = false;
    bool m_closed = false;
};

// The reply's bytes as the form lists them: each byte's code in hexadecimal without leading
// zeros, followed by a comma.
QString ReplyCodes(const QByteArray& reply);
