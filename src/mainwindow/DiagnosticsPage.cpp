/*
 * Shows the one diagnostics log document in a read-only view and offers Find, a connection test,
 * saving and print preview beside it. The file-level g_logView records which view holds the log.
 * Build first releases any earlier view and then attaches its own, and DetachLog releases it
 * again, so the log is shown in one view at a time. Save and print wait through OpenWhenDeviceFree
 * until no transfer holds the device. A QPointer guard makes the deferred call do nothing if the
 * page was deleted meanwhile. Each handler runs inside ErrorTrap under its own handler name.
 */
#include "mainwindow/DiagnosticsPage.h"

#include "comms/modFile.h"
#include "core/modErrorHandling.h"
#include "mainwindow/MainPageKit.h"
#include "mainwindow/frmMain.h"
#include "widgets/CommonDialog.h"
#include "widgets/LogView.h"
#include "widgets/StatusBar.h"
#include "widgets/WindowKit.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextDocument>

namespace {
// The log view of the main window that shows the log now. Only one view shows it at a time: a
// released window that waits for its deletion lets go of it.
QPointer<QPlainTextEdit> g_logView;

// A null view does nothing. Every connection from the log to the view is cut. The document is
// cleared only while the view still shows the log, and g_logView is reset only when it is this
// view.
void Detach(QPlainTextEdit* view) {
    if (!view) return;
    QObject::disconnect(DiagnosticsLog(), nullptr, view, nullptr);
    if (view->document() == DiagnosticsLog()) view->setDocument(nullptr);
    if (g_logView == view) g_logView = nullptr;
}
} // namespace

DiagnosticsPage::DiagnosticsPage(frmMain& main) : QFrame(&main), m_main(main) {}

void DiagnosticsPage::Build() {
    lblDiagnostics1 = HeaderLabel(this, "lblDiagnostics1", 0, 60, 2475, 375);
    lblDiagnostics2 = HeaderLabel(this, "lblDiagnostics2", 2520, 60, 9495, 375);
    pctDiagnosticsLeft = MakeControl<QLabel>(this, "pctDiagnosticsLeft", 0, 480, 2475, 6735);
    pctDiagnosticsLeft->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pctDiagnosticsLeft->setAutoFillBackground(true);
    cmdSearch = MakeControl<QPushButton>(this, "cmdSearch", 600, 1860, 1335, 375);
    cmdTestDiagnostics = MakeControl<QPushButton>(this, "cmdTestDiagnostics", 600, 2400, 1335, 375);
    cmdSaveLog = MakeControl<QPushButton>(this, "cmdSaveLog", 600, 2940, 1335, 375);
    cmdPrint = MakeControl<QPushButton>(this, "cmdPrint", 600, 3480, 1335, 375);
    connect(cmdSearch, &QPushButton::clicked, this, &DiagnosticsPage::cmdSearch_Click);
    connect(cmdTestDiagnostics, &QPushButton::clicked, this, &DiagnosticsPage::cmdTestDiagnostics_Click);
    // The file dialog and the preview open once no transfer holds the device.
    connect(cmdSaveLog, &QPushButton::clicked, this, [this] {
        // The page can be destroyed before the device is free, and the QPointer then turns the
        // call into nothing.
        OpenWhenDeviceFree(QStringLiteral("SaveLog"), [self = QPointer<DiagnosticsPage>(this)] {
            if (self) self->cmdSaveLog_Click();
        });
    });
    connect(cmdPrint, &QPushButton::clicked, this, [this] {
        OpenWhenDeviceFree(QStringLiteral("Preview"), [self = QPointer<DiagnosticsPage>(this)] {
            if (self) self->cmdPrint_Click();
        });
    });
    rtbDiagnostics = MakeControl<QPlainTextEdit>(this, "rtbDiagnostics", 2510, 480, 9495, 6500);
    // An earlier window's view is released first, so the log is not shown in two views.
    Detach(g_logView);
    ShowBoxIn(rtbDiagnostics, DiagnosticsLog());
    g_logView = rtbDiagnostics;
    rtbDiagnostics->setReadOnly(true);
}

void DiagnosticsPage::SetCaptions() {
    lblDiagnostics1->setText(Caption("ML4"));
    lblDiagnostics2->setText(Caption("DV2"));
    const std::pair<QPushButton*, const char*> buttons[] = {
        {cmdPrint, "ME8"}, {cmdSearch, "DG22"}, {cmdTestDiagnostics, "ML4"}, {cmdSaveLog, "ME4"}};
    for (const auto& [button, key] : buttons) button->setText(Caption(key));
}

void DiagnosticsPage::DetachLog() {
    Detach(rtbDiagnostics);
}

void DiagnosticsPage::cmdSearch_Click() {
    ErrorTrap(QStringLiteral("ErrMaincmdSearchClickHandler"), [&] {
        m_main.sbarMain->Panels(1).SetText(Caption("SBAR7"));
        MainOpenings().Search();
    });
}

void DiagnosticsPage::cmdTestDiagnostics_Click() {
    ErrorTrap(QStringLiteral("ErrMaincmdTestDiagnosticsClickHandler"), [&] {
        m_main.StatusText(Caption("SBAR7"));
        // The search runs at once, while the connection test waits for the device like save and
        // print.
        OpenWhenDeviceFree(QStringLiteral("TestConnection"), [] { MainOpenings().TestConnection(); });
    });
}

void DiagnosticsPage::cmdSaveLog_Click() {
    ErrorTrap(QStringLiteral("ErrMaincmdSaveLogClickHandler"), [&] {
        m_main.sbarMain->Panels(1).SetText(Caption("SBAR7"));
        // The log's own dialog: nothing of the recipe's save (its folder, its file) is offered.
        CommonDialog dialog(this);
        // The dialog lives only for this call and is parented to the page.
        Named(&dialog, QStringLiteral("cdlgSaveLog"));
        SaveFileAs(DiagnosticsLog(), dialog);
    });
}

void DiagnosticsPage::cmdPrint_Click() {
    ErrorTrap(QStringLiteral("ErrMaincmdPrintClickHandler"), [&] {
        m_main.StatusText(Caption("SBAR12"));
        MainOpenings().Preview();
    });
}
