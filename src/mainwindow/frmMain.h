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

    // Shows the diagnostics log (the document DiagnosticsLog(), which the window does not own).
    QTextEdit* rtbDiagnostics = nullptr;
};
