#pragma once
// The read-recipe wizard, as far as the device selection needs it: the settings label, Next
// that reads the recipe from the device and then turns into Finish, and Cancel. Shown modally
// by Go (Connected Device) and by the cable warning's OK. Finish after a good read closes the
// wizard, hides the selection dialog and shows the main window; Cancel, Esc, the close box and
// Finish after a read the loop-back test stopped stop the engine, empty lblCommsSettings, close
// the wizard and show the selection dialog again.

#include "widgets/FormInstance.h"

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

class frmReadRecipe : public QDialog, public DefaultInstance<frmReadRecipe> {
    Q_OBJECT
public:
    frmReadRecipe();
    void Form_Load();

    // Next: runs the read (ReadDeviceRecipe, with this window's status line and bar as its
    // progress), then shows Finish; Finish ends the wizard (see above).
    void cmdNext_Click();
    void cmdCancel_Click();

    // The line settings and the automatic detection's lines.
    QLabel* lblCommsSettings = nullptr;
    QLabel* lblReadStatus = nullptr;
    QFrame* shpReadProgress = nullptr;
    QFrame* shpReadCurrentProgress = nullptr;
    QPushButton* cmdNext = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Closes the wizard, releases it once its handler has returned, and shows owner windows.
    void Finish(bool toMainWindow);
    void ReleaseLater();
    bool m_finishing = false;
    bool m_reading = false;
    bool m_readDone = false;
};
