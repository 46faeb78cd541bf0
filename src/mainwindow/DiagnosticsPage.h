#pragma once
// The main window's Diagnostics page: the diagnostics log in rtbDiagnostics (the document
// DiagnosticsLog(), which the page only shows) and the commands beside it: Find, the connection
// test, the log's save and its print preview.

#include <QFrame>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class frmMain;

class DiagnosticsPage : public QFrame {
public:
    // The page of the main window; Build makes its controls.
    explicit DiagnosticsPage(frmMain& main);
    void Build();
    void SetCaptions();

    QLabel* lblDiagnostics1 = nullptr;
    QLabel* lblDiagnostics2 = nullptr;
    QLabel* pctDiagnosticsLeft = nullptr;
    QPushButton* cmdSearch = nullptr;
    QPushButton* cmdTestDiagnostics = nullptr;
    QPushButton* cmdSaveLog = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPlainTextEdit* rtbDiagnostics = nullptr;

    void cmdSearch_Click();
    void cmdTestDiagnostics_Click();
    // Saves the log as text or RTF. A name typed without an ending gets ".txt".
    void cmdSaveLog_Click();
    void cmdPrint_Click();

    // Lets go of the log: the view shows it no more (the window's close and its end).
    void DetachLog();

private:
    frmMain& m_main;
};
