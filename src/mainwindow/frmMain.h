#pragma once
// The main window.

#include "platform/FormInstance.h"

#include <QMainWindow>

class QTextEdit;

class frmMain : public QMainWindow, public DefaultInstance<frmMain> {
    Q_OBJECT
public:
    frmMain();

    void Form_Load();

    // The diagnostics log as the Diagnostics page shows it.
    QTextEdit* rtbDiagnostics = nullptr;
};
