// Test main: a clean program state before every test (globals, number locale, an empty
// diagnostics log, the port layer, the ports told for want of rights and the record of line
// settings). The engines' tests run under a QGuiApplication (their documents and colours are Qt
// Gui's; no widget is linked); the window tests (PARVANE_WINDOW_TESTS) under a QApplication on
// the offscreen platform, with the hooks and the event loop's guard the program installs at start.
#include "comms/PortMessages.h"
#include "comms/modFile.h"
#include "comms/modTportio.h"
#include "core/modNumbers.h"
#include "platform/EndProgram.h"
#include "platform/SerialDevice.h"
#include "state/Globals.h"

#ifdef PARVANE_WINDOW_TESTS
#include "commsui/CommsWindows.h"
#include "mainwindow/frmMain.h"
#include "printing/PrintingWindows.h"
#include "views/Views.h"
#include "widgets/WidgetHooks.h"
#include "wizards/WizardWindows.h"

#include "widgets/GuardedApplication.h"
using Application = GuardedApplication;
#else
#include <QGuiApplication>
using Application = QGuiApplication;
#endif

#include <QTextDocument>
#include <gtest/gtest.h>

namespace {
class ResetState : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        Globals::Reset();
        Numbers::ResetLocale();
        DiagnosticsLog()->clear();
        ResetPortLayer();
        ForgetToldPorts();
        ForgetLineSettings();
    }
};
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    Application::setApplicationName(QStringLiteral("Parvane"));
#ifdef PARVANE_WINDOW_TESTS
    InstallWidgetHooks();
    InstallMainWindow();
    InstallViews();
    InstallCommsWindows();
    InstallWizardWindows();
    InstallPrintingWindows();
#else
    InstallErrorBoxes();
#endif
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetState);
    // A window that would end the program fails the test instead of ending the run; tests of
    // the ending install their own handler.
    SetEndProgramHandler([] { ADD_FAILURE() << "the program would end here"; });
    return RUN_ALL_TESTS();
}
