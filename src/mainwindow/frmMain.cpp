#include "mainwindow/frmMain.h"

#include "comms/modFile.h"
#include "platform/Display.h"
#include "platform/MsgBox.h"

#include <QTextEdit>

frmMain::frmMain() {
    setObjectName(QStringLiteral("frmMain"));
    rtbDiagnostics = new QTextEdit(this);
    rtbDiagnostics->setObjectName(QStringLiteral("rtbDiagnostics"));
    ShowBoxIn(rtbDiagnostics, DiagnosticsLog());
    rtbDiagnostics->setReadOnly(true);
    setCentralWidget(rtbDiagnostics);
    resize(Twips(12000), Twips(9000));
}

void frmMain::Form_Load() {
    setWindowTitle(AppTitle());
}
