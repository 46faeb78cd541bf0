// Test main: a clean program state before every test (the clock of its waits, globals, number
// locale, an empty diagnostics log, the port layer, the ports told for want of rights and the
// record of line settings), and after every test the program left as the test found it, whatever the test did
// and in whatever order the tests run: the serial-port control's port closed and, in the window
// tests, popups closed, grabs released, every window let go and the help viewer's starts
// forgotten. The engines' tests run under a QGuiApplication (their documents and colours are Qt
// Gui's; no widget is linked); the window tests (PARVANE_WINDOW_TESTS) under a QApplication on
// the offscreen platform, with the hooks and the event loop's guard the program installs at start;
// there a help viewer is not started as a process but recorded (support/HelpStarts.h) and shown
// in this process. At the end of the run the tests skipped for want of the shared fixture folder,
// or of something the machine lacks, are listed. The program's timed waits last until the test
// devices are settled (support/TestDevice.h), within the test's time, and a read of the port
// layer goes on through a silence while a device is sending it a reply in pieces meant to come
// closer together; the devices are told when the port layer's reads begin and end.
#include "comms/Delay.h"
#include "comms/PortMessages.h"
#include "comms/PortOwner.h"
#include "comms/StepCheck.h"
#include "comms/modFile.h"
#include "comms/modTportio.h"
#include "core/modNumbers.h"
#include "platform/CommControl.h"
#include "platform/EndProgram.h"
#include "platform/SerialDevice.h"
#include "state/Globals.h"

#include "support/SharedFixtures.h"
#include "support/TestDeadline.h"
#include "support/TestDevice.h"

#ifdef PARVANE_WINDOW_TESTS
#include "commsui/CommsWindows.h"
#include "mainwindow/frmMain.h"
#include "printing/PrintingWindows.h"
#include "support/HelpStarts.h"
#include "widgets/FormInstance.h"
#include "widgets/HelpWindow.h"
#include "widgets/WidgetHooks.h"
#include "widgets/modHelp.h"
#include "wizards/WizardWindows.h"

#include "widgets/DeviceQueue.h"
#include "widgets/GuardedApplication.h"
#include <QTest>
using Application = GuardedApplication;
#else
#include <QGuiApplication>
using Application = QGuiApplication;
#endif

#include <QTextDocument>
#include <gtest/gtest.h>
#include <iostream>

namespace {

#ifdef PARVANE_WINDOW_TESTS
// Closes what a test left open on the screen: popups and grabs first (a grab or an open popup
// takes the next test's mouse), then every window.
void CloseWindows() {
    for (int i = 0; i < 16 && QApplication::activePopupWidget(); ++i)
        QApplication::activePopupWidget()->close();
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    if (QWidget* grabber = QWidget::keyboardGrabber()) grabber->releaseKeyboard();
    QTestPrivate::qtestMouseButtons = Qt::NoButton; // a press without its release
    // Letting the windows go is no ending of the program (the terminal's window ends it when it
    // goes).
    const auto end = SetEndProgramHandler([] {});
    ReleaseAllForms();
    SetEndProgramHandler(end);
    HelpWindow::Unload();
    HelpWindow::SetLinkOpener({});
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) w->hide();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Records a start of the help viewer and shows its topic here, as the viewer would.
bool RecordHelpStart(const QString& program, const QStringList& arguments) {
    HelpStarts().push_back({program, arguments});
    return ShowHelpViewerArguments(arguments);
}
#endif

// Closes the serial-port control's port (the control lives as long as the run) and gives its
// event and line properties back the values it was made with (a receive threshold of 0, left by
// one test, takes every receive event from the next); each test sets its own port and settings.
void ClosePorts() {
    if (auto* owner =
            QCoreApplication::instance()->findChild<PortOwner*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (CommControl* control = owner->VantorComm) {
            if (control->PortOpen()) control->SetPortOpen(false);
            const CommControl made;
            control->SetHandshaking(made.Handshaking());
            control->SetDTREnable(made.DTREnable());
            control->SetRThreshold(made.RThreshold());
            control->SetSThreshold(made.SThreshold());
            control->SetInputLen(made.InputLen());
            control->SetInBufferSize(made.InBufferSize());
            control->SetOutBufferSize(made.OutBufferSize());
        }
        owner->EmptyReceive();
    }
    ResetPortLayer();
}

// The test devices have answered what the program sent them, and the serial-port control has
// taken the answers in.
bool DevicesSettled() {
    QString eventPort;
    if (auto* owner =
            QCoreApplication::instance()->findChild<PortOwner*>(QString(), Qt::FindDirectChildrenOnly))
        if (owner->VantorComm && owner->VantorComm->PortOpen()) eventPort = owner->VantorComm->DevicePath();
    return TestDevice::AllSettled(eventPort);
}

class ResetState : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        TestDeadline::Restart();
        Globals::Reset();
        Numbers::ResetLocale();
        DiagnosticsLog()->clear();
        ResetPortLayer();
        SetDelayWatch({});
        ForgetToldPorts();
        ForgetLineSettings();
#ifdef PARVANE_WINDOW_TESTS
        HelpStarts().clear();
        SetDetachedStarter(RecordHelpStart);
#endif
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
#ifdef PARVANE_WINDOW_TESTS
        CloseWindows();
        // QTest's double click on a widget sends no release, so the button stays held for QTest
        // and the application; the next test's pointer moves would then be drags.
        if (QGuiApplication::mouseButtons() != Qt::NoButton) {
            QWidget sink;
            QTest::mouseRelease(&sink, Qt::LeftButton);
        }
        QTestPrivate::qtestMouseButtons = Qt::NoButton;
#endif
        ClosePorts();
        Globals::Reset();
    }
    void OnTestProgramEnd(const ::testing::UnitTest&) override {
        const QStringList& skipped = SkippedForSharedFixtures();
        if (!skipped.isEmpty()) {
            std::cout << "\n"
                      << skipped.size() << " test(s) skipped: the shared fixture folder " PARVANE_FIXTURES_DIR
                      << " is missing or lacks their file:\n";
            for (const QString& test : skipped) std::cout << "  " << test.toStdString() << "\n";
        }
        const QStringList& lacking = SkippedForMachine();
        if (!lacking.isEmpty()) {
            std::cout << "\n"
                      << lacking.size()
                      << " test(s) skipped: this machine lacks what they need (scripts/setup.sh makes it):\n";
            for (const QString& test : lacking) std::cout << "  " << test.toStdString() << "\n";
        }
        std::cout << std::flush;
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
#ifdef PARVANE_WINDOW_TESTS
    // No modal window opens inside a wait on the device: one that would fails the test. A test that
    // looks at such openings itself installs its own watch while it runs (support/WaitSteps.h).
    SetModalInWaitWatch([](const QString& what) {
        ADD_FAILURE() << "a window would have opened inside a wait on the device: " << what.toStdString();
    });
#endif
    SetDelayHold({DevicesSettled, TestDeadline::Deadline});
    SetReadHold(TestDevice::MoreToCome);
    SetReadWatch(TestDevice::ProgramReading);
    SetOpenWatch(TestDevice::ProgramOpened);
    SetWriteWatch(TestDevice::ProgramWrote);
    StepCheck::SetCheckWatch(TestDevice::ProgramChecks);
    SetQuietHold(TestDevice::AnswerOverdue);
    return RUN_ALL_TESTS();
}
