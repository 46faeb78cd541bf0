// The read-recipe wizard against the simulated device: its screens, the read with its bar and
// status line, where Finish and Cancel lead, Cancel, Esc and the close box during a read and a
// detection, and the detection's labels.
#include "app/frmSelect.h"
#include "comms/CountTexts.h"
#include "comms/PortOwner.h"
#include "comms/modFile.h"
#include "commsui/frmProperties.h"
#include "commsui/frmReadRecipe.h"
#include "commsui/frmSendRecipe.h"
#include "mainwindow/frmMain.h"
#include "platform/CommControl.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "support/CommsLine.h"
#include "support/FixtureDriver.h"
#include "support/FramesSeen.h"
#include "support/KeyTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Fault = TestDevice::Fault;
using FaultKind = TestDevice::FaultKind;

// Every text the two wizards look up, as "[KEY]" unless the communication tests gave it a text.
void AddWizardTexts() {
    // The tests below compare labels with these bracketed forms: "[RR9]" for the header,
    // "[COMM10]" on Next before a transfer and "[COMM13]" once Next has become Finish.
    AddKeyTexts({"RR1",   "RR2",   "RR4",   "RR5",    "RR6",    "RR7",   "RR8",   "RR9",
                 "RR10",  "RR11",  "RR12",  "RR13",   "RR19",   "RR20",  "RR21",  "ME21",
                 "COMM2", "COMM5", "COMM9", "COMM10", "COMM13", "HEAD5", "HEAD3", "MA2",
                 "SR1",   "SR2",   "SR3",   "SR5",    "PV170",  "PV375", "PV376", "PV448"});
    // The count-line texts give the status line its readable form, which the tests compare in
    // full, e.g. "Parameters Read : 3   Failed : 0".
    AddCountLineTexts();
}

// device, app and responder, used in the tests but not declared here, are members of the CommsLine
// base; each test gets its own run of this constructor and destructor.
class ReadWizard : public CommsLine {
protected:
    // Texts are added first because G.ProtocolName is looked up in G.LanguageTexts under COMM11 a
    // few lines down; its text is what screen one later shows as "Modbus RTU".
    ReadWizard() {
        AddWizardTexts();
        G.LanguageName = QStringLiteral("English");
        G.DeviceName = FixtureDriver::DeviceName;
        G.CommPortNumber = 1;
        G.CommParity = QStringLiteral("None");
        G.ProtocolName = G.LanguageTexts.Item(QStringLiteral("COMM11"));
        // Builds the fixture driver under the app's path; NewDriverCollections and FillCollections
        // then load it through the selection dialog, whose combo is left holding this one driver.
        FixtureDriver::Build(app.Path());
        NewDriverCollections();
        frmSelect* select = frmSelect::Instance();
        select->cmbDrivers->clear();
        select->cmbDrivers->addItem(FixtureDriver::DriverName);
        select->FillCollections();
        // EXPECT rather than ASSERT: a driver that fails to load is reported, but construction
        // carries on.
        EXPECT_TRUE(select->DriverLoaded);
        // Cleared so a test that searches the log finds only lines from its own run.
        DiagnosticsLog()->clear();
        device.SetRegister(100, 1);    // Type K
        // Read as a signed 16-bit value, 0xFB2E = 64302 and 64302 - 65536 = -1234, the value the
        // read test expects in CurrentRecipe->Item(2).
        device.SetRegister(2, 0xFB2E); // -1234
        device.SetBit(40, true);
    }
    // Unloads the wizard, releases the main window and unloads the selection dialog, so windows
    // one test leaves behind do not carry into the next.
    ~ReadWizard() override {
        frmReadRecipe::Unload();
        frmMain::Release();
        frmSelect::Unload();
    }

    // Opens the wizard as the selection dialog does (itself hidden) and runs script inside it;
    // a script that leaves the wizard open has it cancelled. Returns exec()'s result.
    int Run(const std::function<void(frmReadRecipe*)>& script) {
        // The selection dialog hides first, so each test can check afterwards whether closing the
        // wizard showed it again (Cancel, Esc, a failed read) or left it hidden and showed the
        // main window (Finish after a good read).
        frmSelect::Instance()->hide();
        // exec() below runs a modal event loop and returns only when the wizard closes, so the
        // script is queued with a zero-delay timer and runs inside that loop once the wizard is
        // up.
        QTimer::singleShot(0, [&] {
            script(frmReadRecipe::Instance());
            // Without this Cancel a script that left the wizard open would keep exec() waiting and
            // the test would never end.
            if (frmReadRecipe::IsLoaded() && !frmReadRecipe::Instance()->IsClosed())
                frmReadRecipe::Instance()->cmdCancel_Click();
        });
        // Accepted or Rejected, which tells the tests which way the wizard was left.
        return frmReadRecipe::Instance()->exec();
    }

    static void Click(QPushButton* button) {
        // ASSERT in a void helper returns only from Click, not from the test, but the failure is
        // recorded with the button's object name.
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Runs action once the device has seen frames frames, inside the engine's waits.
    void WhenFramesSeen(size_t frames, std::function<void()> action) {
        ::WhenFramesSeen(device, frames, std::move(action));
    }
};

TEST_F(ReadWizard, OpensOnScreenOneWithTheLineSettingsAndTheBoxChecked) {
    Run([](frmReadRecipe* w) {
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(w->isModal());
        EXPECT_EQ(w->windowTitle(), "[HEAD5]");
        EXPECT_EQ(w->lblTopHeader->text(), "[RR9]");
        EXPECT_EQ(w->lblReadRecipeDescription->text(), "[RR10]");
        EXPECT_EQ(w->CurrentScreen(), 1);
        EXPECT_TRUE(w->cheUsePrevious->isVisible());
        EXPECT_TRUE(w->cheUsePrevious->isChecked());
        EXPECT_EQ(w->cheUsePrevious->text(), "[RR1]");
        EXPECT_EQ(w->lblCommPortValue->text(), "1");
        EXPECT_EQ(w->lblBaudRateValue->text(), "19200");
        EXPECT_EQ(w->lblParityValue->text(), "None");
        EXPECT_EQ(w->lblAddressValue->text(), "1");
        EXPECT_EQ(w->lblProtocolValue->text(), "Modbus RTU");
        // Screen one shows only the line settings; detection, settings and read-progress widgets
        // stay hidden until later screens.
        for (QWidget* hidden :
             {static_cast<QWidget*>(w->lblCommsSettings), static_cast<QWidget*>(w->cmdAutoDetect),
              static_cast<QWidget*>(w->cmdSettings), static_cast<QWidget*>(w->lblReadStatus),
              static_cast<QWidget*>(w->shpReadProgress), static_cast<QWidget*>(w->shpReadCurrentProgress)})
            EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
        EXPECT_FALSE(w->cmdPrevious->isEnabled());
        EXPECT_EQ(w->cmdNext->text(), "[COMM10]");
        // 8955 / 15 = 597 and 5520 / 15 = 368, i.e. 15 twips to the pixel.
        EXPECT_EQ(w->size(), QSize(597, 368)); // 8955 x 5520 twips
    });
}

TEST_F(ReadWizard, BoxCheckedNextReadsAtOnceAndFinishOpensTheMainWindow) {
    const int result = Run([this](frmReadRecipe* w) {
        Click(w->cmdNext);
        // With the box checked, Next skips screen two and the read runs inside this click, so
        // screen three and its results are already there when it returns.
        EXPECT_EQ(w->CurrentScreen(), 3);
        // Three frames for a read the status line counts as 3 parameters read.
        EXPECT_EQ(device.Frames().size(), 3u);
        EXPECT_EQ(Drivers().CurrentRecipe->Item(2).Value, -1234);
        EXPECT_EQ(w->lblReadStatus->text(), "Parameters Read : 3   Failed : 0"); // the read is done
        // The description says how the read ended, no longer that it reads.
        EXPECT_EQ(w->lblReadRecipeDescription->text(), "Parameters Read : 3   Failed : 0");
        EXPECT_TRUE(w->shpReadCurrentProgress->isVisible());
        // A finished read fills the bar: 15 + 6735 = 6750.
        EXPECT_FLOAT_EQ(w->CurrentProgressWidth(), 15 + 6735);
        EXPECT_EQ(w->shpReadCurrentProgress->width(), w->shpReadProgress->width() + 1);
        EXPECT_TRUE(w->TransferEnded());
        EXPECT_EQ(w->cmdNext->text(), "[COMM13]");
        EXPECT_TRUE(w->cmdNext->isEnabled());
        EXPECT_TRUE(w->cmdPrevious->isEnabled());
        // After the read, Cancel is disabled; only Previous and Finish remain.
        EXPECT_FALSE(w->cmdCancel->isEnabled());
        Click(w->cmdNext); // Finish
    });
    // Finish after a good read accepts the dialog, unloads the wizard and shows the main window
    // with the selection dialog still hidden.
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_FALSE(frmReadRecipe::IsLoaded());
    EXPECT_FALSE(frmSelect::Instance()->isVisible());
    ASSERT_TRUE(frmMain::IsLoaded());
    EXPECT_TRUE(frmMain::Instance()->isVisible());
}

TEST_F(ReadWizard, PreviousAfterAReadLeadsToScreenTwoAndNextReadsAgain) {
    Run([this](frmReadRecipe* w) {
        Click(w->cmdNext);
        // Previous after a read goes back to screen two, not one, and resets the wizard to its
        // before-transfer state.
        Click(w->cmdPrevious);
        EXPECT_EQ(w->CurrentScreen(), 2);
        EXPECT_FALSE(w->TransferEnded());
        EXPECT_EQ(w->cmdNext->text(), "[COMM10]");
        EXPECT_EQ(w->lblReadRecipeDescription->text(), "[RR11]");
        EXPECT_TRUE(w->cmdSettings->isVisible());
        EXPECT_TRUE(w->cmdAutoDetect->isVisible());
        EXPECT_FALSE(w->shpReadCurrentProgress->isVisible());
        Click(w->cmdNext);
        EXPECT_EQ(w->CurrentScreen(), 3);
        // Six frames: the second read adds its three requests to the first read's three.
        EXPECT_EQ(device.Frames().size(), 6u);
        EXPECT_FLOAT_EQ(w->CurrentProgressWidth(), 15 + 6735);
    });
}

TEST_F(ReadWizard, BoxClearedShowsScreenTwoWhereTheBoxNoLongerCounts) {
    const int result = Run([this](frmReadRecipe* w) {
        // Clicked at x = 5, halfway down, so the click lands on the box itself.
        QTest::mouseClick(w->cheUsePrevious, Qt::LeftButton, {}, QPoint(5, w->cheUsePrevious->height() / 2));
        EXPECT_FALSE(w->cheUsePrevious->isChecked());
        Click(w->cmdNext);
        EXPECT_EQ(w->CurrentScreen(), 2);
        // With the box cleared, Next only moves to screen two and sends nothing.
        EXPECT_TRUE(device.Frames().empty());
        // Checking the box again on screen two skips nothing: Next from here reads.
        w->cheUsePrevious->setChecked(true);
        Click(w->cmdNext);
        EXPECT_EQ(w->CurrentScreen(), 3);
        EXPECT_EQ(device.Frames().size(), 3u);
        QTest::keyClick(w, Qt::Key_Escape);
    });
    // Esc after a read rejects the dialog and brings back the selection dialog, not the main
    // window.
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_FALSE(frmReadRecipe::IsLoaded());
    EXPECT_TRUE(frmSelect::Instance()->isVisible());
    EXPECT_FALSE(frmMain::IsLoaded() && frmMain::Instance()->isVisible());
}

TEST_F(ReadWizard, ALoopBackFailureShowsRR17AndFinishReturnsToTheSelectionDialog) {
    G.LoopBackBeforeTransfer = true;
    // With every request left unanswered, the loop-back check done before the transfer fails.
    device.SetFaultForAll(Fault::Of(FaultKind::Silence));
    const int result = Run([this](frmReadRecipe* w) {
        Click(w->cmdNext);
        EXPECT_EQ(w->lblReadStatus->text(), "No loop-back");
        EXPECT_FALSE(G.RecipeReadOK);
        EXPECT_EQ(w->cmdNext->text(), "[COMM13]");
        Click(w->cmdNext);
    });
    // Finish after a failed read rejects the dialog and leads back to the selection dialog.
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_FALSE(frmReadRecipe::IsLoaded());
    EXPECT_TRUE(frmSelect::Instance()->isVisible());
    EXPECT_FALSE(frmMain::IsLoaded() && frmMain::Instance()->isVisible());
}

TEST_F(ReadWizard, AReadWithFailuresShowsTheCountsAndStillOpensTheMainWindow) {
    // One parameter answers with exception code 2; it is counted as failed, yet RecipeReadOK stays
    // true and Finish still opens the main window.
    device.SetFault(2, Fault::Exception(2));
    Run([this](frmReadRecipe* w) {
        Click(w->cmdNext);
        EXPECT_EQ(w->lblReadStatus->text(), "Parameters Read : 2   Failed : 1");
        EXPECT_TRUE(G.RecipeReadOK);
        Click(w->cmdNext);
    });
    EXPECT_TRUE(frmMain::IsLoaded());
}

// Cancel, Esc and the close box while the read waits for its first reply: the wizard hides at
// once, the read makes no further request but still ends its run, and the wizard is released
// after the read has returned.
TEST_F(ReadWizard, ClosingDuringTheReadStopsItAndReturnsToTheSelectionDialog) {
    const std::vector<std::pair<const char*, std::function<void(frmReadRecipe*)>>> ways = {
        {"Cancel", [](frmReadRecipe* w) { QTest::mouseClick(w->cmdCancel, Qt::LeftButton); }},
        {"Esc", [](frmReadRecipe* w) { QTest::keyClick(w, Qt::Key_Escape); }},
        {"close box", [](frmReadRecipe* w) { w->close(); }},
    };
    // Each way runs a full open-read-close cycle, with frames and log cleared first so its counts
    // start from zero.
    for (const auto& [name, close] : ways) {
        SCOPED_TRACE(name);
        device.ClearFrames();
        DiagnosticsLog()->clear();
        // The QPointer turns null once the wizard object is deleted, which shows it was released.
        QPointer<frmReadRecipe> wizard;
        bool hiddenAtOnce = false;
        const int result = Run([&](frmReadRecipe* w) {
            wizard = w;
            // Fires when the first request is on the wire, while the read waits for its reply
            // inside the Click below; w is copied into the action.
            WhenFramesSeen(1, [&, w] {
                close(w);
                // Checked straight after the close, while the read is still under way, to show the
                // wizard hides at once.
                hiddenAtOnce = !w->isVisible();
            });
            Click(w->cmdNext);
        });
        EXPECT_EQ(result, QDialog::Rejected);
        EXPECT_TRUE(hiddenAtOnce);
        EXPECT_TRUE(wizard.isNull());
        EXPECT_FALSE(frmReadRecipe::IsLoaded());
        // One frame only: the read sent its first request and nothing after the close.
        EXPECT_EQ(device.Frames().size(), 1u);
        // The read still logs its end although the wizard was closed under it.
        EXPECT_TRUE(DiagnosticsLog()->toPlainText().contains(QStringLiteral("Read Recipe Operation ENDED")));
        EXPECT_TRUE(frmSelect::Instance()->isVisible());
        EXPECT_FALSE(frmMain::IsLoaded() && frmMain::Instance()->isVisible());
        frmSelect::Instance()->hide();
    }
}

TEST_F(ReadWizard, CancelDuringADetectionStopsItAndPutsTheSettingsBack) {
    // The device answers only at address 200 and answers other requests with noise, so the
    // detection keeps probing; address 7 is set so the test can see it put back.
    device.SetAddress(200);
    device.SetNoiseForUnanswered(QByteArray("~"));
    G.DeviceAddress = 7;
    QStringList shown;
    const int result = Run([&](frmReadRecipe* w) {
        w->cheUsePrevious->setChecked(false);
        Click(w->cmdNext);
        // Parented to the wizard, so the timer goes away with it.
        auto* poll = new QTimer(w);
        QObject::connect(poll, &QTimer::timeout, [&, w, poll] {
            // Waits for the detection's first progress text, then cancels exactly once.
            if (w->lblCommsSettings->text().isEmpty()) return;
            poll->stop();
            shown << w->lblCommsSettings->text();
            QTest::mouseClick(w->cmdCancel, Qt::LeftButton);
        });
        poll->start(2);
        // The detection runs inside this click; the poll fires from within its waits.
        Click(w->cmdAutoDetect);
    });
    EXPECT_EQ(result, QDialog::Rejected);
    ASSERT_EQ(shown.size(), 1);
    // The first probe is at address 1.
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Checking With Modbus: Address :1 Settings: ")));
    EXPECT_FALSE(frmReadRecipe::IsLoaded());
    EXPECT_EQ(G.AutoDetectAddress, 300);
    // Cancelling puts back the address set above and leaves the line at 19200,N,8,1.
    EXPECT_EQ(G.DeviceAddress, 7);
    EXPECT_EQ(Control()->Settings(), QStringLiteral("19200,N,8,1"));
    EXPECT_TRUE(frmSelect::Instance()->isVisible());
}

TEST_F(ReadWizard, ADetectionThatFindsTheDeviceRefreshesTheFiveValues) {
    G.DeviceAddress = 9;
    // The send wizard is created so the test can check that the detection writes its label too.
    frmSendRecipe* twin = frmSendRecipe::Instance();
    Run([&](frmReadRecipe* w) {
        w->cheUsePrevious->setChecked(false);
        Click(w->cmdNext);
        Click(w->cmdAutoDetect);
        // "[RR21]" followed by the settings and address found.
        EXPECT_EQ(w->lblCommsSettings->text(), "[RR21]4800,N,8,1 on Address 1");
        EXPECT_EQ(twin->lblCommsSettings->text(), "[RR21]4800,N,8,1 on Address 1");
        EXPECT_EQ(w->lblAddressValue->text(), "1");
        EXPECT_EQ(w->lblBaudRateValue->text(), "4800");
        EXPECT_EQ(w->lblParityValue->text(), "N");
        EXPECT_TRUE(w->cmdNext->isEnabled());
        EXPECT_TRUE(w->cmdPrevious->isEnabled());
        // Next empties the label and reads with what was found.
        Click(w->cmdNext);
        EXPECT_EQ(w->CurrentScreen(), 3);
        EXPECT_TRUE(G.RecipeReadOK);
    });
    // The fixture's destructor does not unload the send wizard, so it is unloaded here.
    frmSendRecipe::Unload();
}

TEST_F(ReadWizard, ADetectionOnAPortThatDoesNotOpenShowsTheErrorAndEnablesNextAgain) {
    // Ports 1 to 16 are made unavailable, so every detection attempt fails to open its port.
    for (int n = 1; n <= 16; ++n) NoPortAt(n);
    Run([&](frmReadRecipe* w) {
        w->cheUsePrevious->setChecked(false);
        Click(w->cmdNext);
        Click(w->cmdAutoDetect);
        // The label holds an error rather than a "Checking" progress line, and Next and Previous
        // are enabled again.
        EXPECT_FALSE(w->lblCommsSettings->text().isEmpty());
        EXPECT_FALSE(w->lblCommsSettings->text().startsWith(QStringLiteral("Checking")));
        EXPECT_TRUE(w->cmdNext->isEnabled());
        EXPECT_TRUE(w->cmdPrevious->isEnabled());
    });
}

// No serial port opened at start: the wizard shows no port number the user did not choose, and
// the read says once that no serial port could be opened, in place of a loop-back failure.
TEST_F(ReadWizard, WithoutAnySerialPortTheReadSaysSoOnce) {
    G.LoopBackBeforeTransfer = true;
    for (int n = 1; n <= 16; ++n) NoPortAt(n);
    // With ports 1 to 16 unavailable, FindCommPort leaves the port number at 17, which the wizard
    // shows as the PV376 text rather than a number.
    FindCommPort();
    ASSERT_EQ(G.CommPortNumber, 17);
    const int result = Run([this](frmReadRecipe* w) {
        EXPECT_EQ(w->lblCommPortValue->text(), "[PV376]");
        Click(w->cmdNext);
        // Exactly one message box, with the PV375 text, and no request reaches the device.
        EXPECT_EQ(responder.MsgBoxPrompts(), QStringList{"[PV375]"});
        EXPECT_EQ(w->lblReadStatus->text(), "[PV375]");
        EXPECT_FALSE(G.RecipeReadOK);
        Click(w->cmdNext); // Finish
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_TRUE(device.Frames().empty());
    EXPECT_TRUE(frmSelect::Instance()->isVisible());
    // Reset here; the fixture's destructor does not touch G.LoopBackBeforeTransfer.
    G.LoopBackBeforeTransfer = false;
}

// A port the user chose in the properties dialog that does not open is named with the reason
// when the read needs it, not taken for a cable or device fault.
TEST_F(ReadWizard, AChosenPortThatDoesNotOpenIsNamedWithTheReason) {
    AddAllKeyTexts(); // the properties dialog's
    G.LoopBackBeforeTransfer = true;
    // COM2 becomes a link to an ordinary file, which the read is expected to fail to open and name
    // with its reason.
    QFile notATerminal(app.File(QStringLiteral("plain")));
    ASSERT_TRUE(notATerminal.open(QIODevice::WriteOnly));
    notATerminal.close();
    QFile::link(notATerminal.fileName(), app.File(QStringLiteral("ports/COM2")));
    // Polls every 5 ms until the properties dialog opened by Settings is visible, then picks Com2,
    // presses OK, and stops and deletes itself.
    auto* chooser = new QTimer;
    QObject::connect(chooser, &QTimer::timeout, [chooser] {
        if (!frmProperties::IsLoaded() || !frmProperties::Instance()->isVisible()) return;
        chooser->stop();
        chooser->deleteLater();
        frmProperties* p = frmProperties::Instance();
        p->cboPort->setCurrentIndex(p->cboPort->findText(QStringLiteral("Com2")));
        QTest::mouseClick(p->cmdOK, Qt::LeftButton);
    });
    chooser->start(5);
    Run([this](frmReadRecipe* w) {
        w->cheUsePrevious->setChecked(false);
        Click(w->cmdNext);
        Click(w->cmdSettings);
        EXPECT_EQ(w->lblCommPortValue->text(), "2");
        Click(w->cmdNext);
        const QStringList prompts = responder.MsgBoxPrompts();
        ASSERT_EQ(prompts.size(), 1) << prompts.join(" | ").toStdString();
        // The box starts with the PV170 text, a CR LF, then the port name and the reason.
        EXPECT_TRUE(prompts[0].startsWith("[PV170]\r\nCOM2: ")) << prompts[0].toStdString();
        EXPECT_EQ(w->lblReadStatus->text(), "[PV170]");
        EXPECT_FALSE(G.RecipeReadOK);
    });
    EXPECT_TRUE(device.Frames().empty());
    G.LoopBackBeforeTransfer = false;
}

TEST_F(ReadWizard, EachOpeningStartsAgainAtScreenOneWithTheBoxChecked) {
    Run([this](frmReadRecipe* w) {
        w->cheUsePrevious->setChecked(false);
        Click(w->cmdNext);
        EXPECT_EQ(w->CurrentScreen(), 2);
    });
    // A second opening in the same test starts again at screen one with the box checked, although
    // the first opening left it cleared.
    Run([](frmReadRecipe* w) {
        EXPECT_EQ(w->CurrentScreen(), 1);
        EXPECT_TRUE(w->cheUsePrevious->isChecked());
    });
}

} // namespace
