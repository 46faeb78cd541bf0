#pragma once
// The hidden message tool: a small hex terminal over the Modbus port layer. It opens a port by
// the name in txt(0) and the settings in txt(1), transmits the hex text of txtTX (the port layer
// appends the CRC) and shows the reply in hex. Nothing opens it; the Modbus transaction writes
// the port name and settings of every exchange into txt(0) and txt(1), which loads it, hidden.
//
// Controls with a tag take part in SwitchTags, which flips the window between its closed state
// (Open Port and the settings boxes enabled) and its open state (Close Port and Transmit enabled).

#include "widgets/FormInstance.h"

#include <QWidget>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTextEdit;

class frmMT : public QWidget, public DefaultInstance<frmMT> {
    Q_OBJECT
public:
    frmMT();
    // The end of the instance runs Exit: it closes the port and ends the program.
    ~frmMT() override;

    // Panel 1 := text "COMM22", Transmit disabled, caption := text "HEAD10".
    void Form_Load();

    void cmdOpenCom_Click();
    void cmdCloseCom_Click();
    void cmdTransmit_Click();
    void cmdClr_Click();
    void cmdExit_Click();
    // Inverts the enabled state of every control whose tag is not empty.
    void SwitchTags();

    // The tag of a control ("" when it has none).
    static QString Tag(const QWidget* control);

    std::array<QLineEdit*, 2> txt{}; // "Port" and "Settings"
    QPushButton* cmdOpenCom = nullptr;
    QPushButton* cmdCloseCom = nullptr;
    QLineEdit* txtTX = nullptr;
    QTextEdit* txtRX = nullptr;
    QPushButton* cmdTransmit = nullptr;
    QPushButton* cmdClr = nullptr;
    QPushButton* cmdExit = nullptr;
    QStatusBar* stsBar = nullptr;
    QLabel* stsBarPanel1 = nullptr; // panel 1 of stsBar: the port state

private:
    bool m_exited = false;
};
