#pragma once
// The options dialog: the cable warning at start-up and the loop-back test before transfers,
// shown as two check boxes; the device address, web address and proxy settings ride along on
// controls that are never shown. OK writes rows 1 to 15 of CONFIG_GEN in one transaction and
// only then sets the settings globals; a failed write stores nothing, changes no global and
// says so, and the dialog stays open.

#include "widgets/FormInstance.h"
#include "widgets/WindowKit.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// Writes the values of rows 1 to 15 of CONFIG_GEN (value column, in table order) of the
// settings database in one transaction; row 16 and later rows stay. Raises AppError when the
// database does not open, the table has fewer than 15 rows or a write fails; nothing is
// stored then.
void WriteConfigRows(const QStringList& values);

class frmOptionScreen : public FixedDialog, public DefaultInstance<frmOptionScreen> {
    Q_OBJECT
public:
    frmOptionScreen();
    void Form_Load();

    void chkProxy_Click();
    void cmbDeviceAddress_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

    // The two texts stored in rows 10 and 11: the program's name and its version.
    static QString FixedRow10();
    static QString FixedRow11();

    QLabel* Image1 = nullptr;
    QLabel* lblOptionsScreen = nullptr;
    QCheckBox* chkWarning = nullptr;
    QCheckBox* chkLoopBack = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QLabel* lblDeviceAddress = nullptr;
    QComboBox* cmbDeviceAddress = nullptr;
    QTabWidget* ssTabOptions = nullptr;
    QLabel* lblWebAddress = nullptr;
    QLineEdit* txtServerAddress = nullptr;
    QGroupBox* Frame1 = nullptr;
    QCheckBox* chkProxy = nullptr;
    QLabel* lblProxy = nullptr;
    QLineEdit* txtProxy = nullptr;
    QLabel* lblPort = nullptr;
    QLineEdit* txtProxyPort = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    void SetProxyFieldsEnabled(bool enabled);
    void CloseLater();
    bool m_closing = false;
};
