#pragma once
// The cable warning window: shown (modeless) before the chosen start when ShowStartupWarning is
// on. It shows the driver's "WARNING" text (the last general item of that name) or its own;
// OK opens the read wizard (StartWithDeviceRead, Connected Device) or the main window; Esc
// returns to the selection dialog.

#include "widgets/FormInstance.h"
#include "widgets/WindowKit.h"

#include <QDialog>

class QLabel;
class QPushButton;

class frmWarning : public FixedDialog, public DefaultInstance<frmWarning> {
    Q_OBJECT
public:
    frmWarning();
    void Form_Load();

    // Closes the window, hides the selection dialog, then shows the read wizard modally (and
    // clears StartWithDeviceRead when it has closed) or the main window.
    void cmdOK_Click();

    // The text shown when the driver gives none.
    static QString DefaultWarningText();

    QLabel* imgHead = nullptr;
    QLabel* lblWarningYellow = nullptr;
    QLabel* lblWarning = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* cmdOK = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    // Hides the window and releases it once the running handler has returned.
    void UnloadLater();
    bool m_closing = false;
};
