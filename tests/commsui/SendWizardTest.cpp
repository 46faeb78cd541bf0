// The send-recipe wizard against the simulated device: the send from screen 3 with its bar and
// status line, Finish and Cancel returning to the main window, No at the option-type prompt, Esc
// during the send, an error that ends the send, and the toolbar's opening anew.
#include "comms/CountTexts.h"
#include "comms/PortOwner.h"
#include "comms/modFile.h"
#include "commsui/frmSendRecipe.h"
#include "mainwindow/frmMain.h"
#include "platform/CommControl.h"
#include "state/Globals.h"
#include "support/CommsLine.h"
#include "support/KeyTexts.h"
#include "support/PromptAnswers.h"
#include "support/RulesFixture.h"

#include <QCheckBox>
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

using Answer = PromptAnswers::Answer;

// Unlike the read fixture there is no selection dialog: the main window is shown and the wizard
// opens over it, so the tests check that it stays visible.
class SendWizard : public CommsLine {
protected:
    SendWizard() {
        AddKeyTexts({"RR1",    "RR4",   "RR5",  "RR6",  "RR7",    "RR8",   "RR11",  "RR13",
                     "RR19",   "RR20",  "RR21", "ME21", "COMM2",  "COMM5", "COMM9", "COMM10",
                     "COMM13", "HEAD3", "MA2",  "SR1",  "SR2",    "SR3",   "SR5",   "AuO1",
                     "AuO2",   "AuO3",  "AuO4", "AuO5", "HEAD14", "PV448"});
        AddCountLineTexts();
        // Looked up after the texts are added, since it reads G.LanguageTexts.
        G.ProtocolName = G.LanguageTexts.Item(QStringLiteral("COMM11"));
        G.CommParity = QStringLiteral("N");
        // Three parameters at addresses 200, 201 and 132; their device registers start at 0 so a
        // written value shows.
        Item("Setpoint", 200, 55);
        Item("Hysteresis", 201, 3);
        Item("Protocol", 132, 7881);
        frmMain::Instance()->show();
    }
    ~SendWizard() override {
        frmSendRecipe::Unload();
        frmMain::Release();
    }

    // Adds a parameter through RulesFixture, sets its address and zeroes that register, so a later
    // nonzero register proves the send wrote it.
    clsRecipe& Item(const char* id, int32_t address, double value) {
        clsRecipe& item = d.Parameter(QString::fromLatin1(id), value);
        item.ParameterAddress = address;
        device.SetRegister(uint16_t(address), 0);
        return item;
    }

    // Opens the wizard as the toolbar does and runs script inside it; a script that leaves the
    // wizard open has it cancelled.
    void Run(const std::function<void(frmSendRecipe*)>& script) {
        // Queued so the script runs inside the wizard's own loop once Open has shown it.
        QTimer::singleShot(0, [&] {
            script(frmSendRecipe::Instance());
            if (frmSendRecipe::IsLoaded() && !frmSendRecipe::Instance()->IsClosed())
                frmSendRecipe::Instance()->cmdCancel_Click();
        });
        // The checks after Run rely on the script having run and the wizard having closed by the
        // time Open returns.
        frmSendRecipe::Open();
    }

    static void Click(QPushButton* button) {
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    RulesFixture d;
    // Answers handed in order to the prompts the send shows; Shown() gives the prompts that came
    // up.
    PromptAnswers answers;
};

TEST_F(SendWizard, BoxCheckedNextSendsAtOnceAndFinishOnlyClosesTheWizard) {
    QPointer<frmSendRecipe> wizard;
    Run([&](frmSendRecipe* w) {
        wizard = w;
        EXPECT_EQ(w->windowTitle(), "[HEAD3]");
        EXPECT_EQ(w->Label1->text(), "[MA2]");
        EXPECT_EQ(w->lblReadRecipeDescription->text(), "[SR1]");
        EXPECT_EQ(w->cmdAutoDetect->text(), "Auto Detect");
        EXPECT_EQ(w->lblReadStatus->text(), "Sending The Recipe");
        EXPECT_EQ(w->size(), QSize(598, 353)); // 8970 x 5295 twips
        Click(w->cmdNext);
        EXPECT_EQ(w->CurrentScreen(), 3);
        EXPECT_EQ(device.Register(200), 55);
        EXPECT_EQ(device.Register(201), 3);
        // Three sent: Setpoint, Hysteresis and Protocol.
        EXPECT_EQ(w->lblReadStatus->text(), "Parameters Sent : 3   Failed : 0");
        // The send has ended: the description says how, no longer that it sends.
        EXPECT_EQ(w->lblReadRecipeDescription->text(), "Parameters Sent : 3   Failed : 0");
        EXPECT_TRUE(w->shpSendCurrentProgress->isVisible());
        // The send bar is full at 15 + 6300 = 6315.
        EXPECT_FLOAT_EQ(w->CurrentProgressWidth(), 15 + 6300);
        EXPECT_EQ(w->cmdNext->text(), "[COMM13]");
        EXPECT_FALSE(w->cmdCancel->isEnabled());
        Click(w->cmdPrevious);
        EXPECT_EQ(w->CurrentScreen(), 2);
        // Previous empties the bar; the Next after it sends again before Finish.
        EXPECT_FLOAT_EQ(w->CurrentProgressWidth(), 0);
        Click(w->cmdNext);
        Click(w->cmdNext); // Finish
    });
    // Finish unloads the wizard and leaves the main window showing.
    EXPECT_TRUE(wizard.isNull());
    EXPECT_TRUE(frmMain::Instance()->isVisible());
}

TEST_F(SendWizard, NoAtTheOptionPromptWritesNothingAndLeavesTheBarHidden) {
    // The recipe says 2 while the device holds 3 for the option-type item, so the send asks first.
    Item("Input_Type", 300, 2);
    device.SetRegister(300, 3);
    G.OptionDetectIDs[0] = QStringLiteral("Input_Type");
    answers.Add(Answer::No);
    Run([&](frmSendRecipe* w) {
        Click(w->cmdNext);
        // One prompt, answered No, and nothing is written.
        EXPECT_EQ(answers.Shown().size(), 1);
        EXPECT_EQ(device.Register(200), 0);
        EXPECT_FALSE(w->shpSendCurrentProgress->isVisible());
        EXPECT_EQ(w->lblReadStatus->text(), "Sending The Recipe");
        EXPECT_TRUE(w->TransferEnded());
        Click(w->cmdNext);
    });
    EXPECT_FALSE(frmSendRecipe::IsLoaded());
}

TEST_F(SendWizard, EscDuringTheSendStopsItAfterTheWriteUnderWayAndTheProtocolStillGoesOut) {
    bool hiddenAtOnce = false;
    Run([&](frmSendRecipe* w) {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [&, w, poll] {
            // Waits for the first write to reach the device, then presses Esc once and deletes
            // itself.
            if (device.Frames().empty()) return;
            poll->stop();
            poll->deleteLater();
            QTest::keyClick(w, Qt::Key_Escape);
            hiddenAtOnce = !w->isVisible();
        });
        poll->start(2);
        Click(w->cmdNext);
    });
    EXPECT_TRUE(hiddenAtOnce);
    EXPECT_FALSE(frmSendRecipe::IsLoaded());
    // The write under way completes and the next is skipped, yet Protocol at 132 is still written.
    EXPECT_EQ(device.Register(200), 55);
    EXPECT_EQ(device.Register(201), 0);
    EXPECT_EQ(device.Register(132), 7881);
    EXPECT_TRUE(DiagnosticsLog()->toPlainText().contains(QStringLiteral("Send Recipe Operation ENDED")));
    EXPECT_TRUE(frmMain::Instance()->isVisible());
}

TEST_F(SendWizard, ASendEndingInAnErrorShowsItAndOffersFinish) {
    G.CommBaudRate = 0; // the line the send restores at its end is no line at all
    Run([&](frmSendRecipe* w) {
        Click(w->cmdNext);
        // The status line holds the error, not a count line.
        EXPECT_FALSE(w->lblReadStatus->text().startsWith(QStringLiteral("Parameters Sent")));
        EXPECT_FALSE(w->lblReadStatus->text().isEmpty());
        EXPECT_TRUE(w->cmdNext->isEnabled());
        EXPECT_EQ(w->cmdNext->text(), "[COMM13]");
        EXPECT_TRUE(w->cmdPrevious->isEnabled());
        Click(w->cmdNext);
    });
    EXPECT_FALSE(frmSendRecipe::IsLoaded());
}

TEST_F(SendWizard, TheToolbarClosesAWizardThatExistsAndOpensOneAtScreenOne) {
    // The toolbar's Open closes this wizard, as the null QPointer shows, and opens a new one at
    // screen one with the box checked.
    QPointer<frmSendRecipe> old = frmSendRecipe::Instance();
    old->cheUsePrevious->setChecked(false);
    Run([&](frmSendRecipe* w) {
        EXPECT_TRUE(old.isNull());
        EXPECT_EQ(w->CurrentScreen(), 1);
        EXPECT_TRUE(w->cheUsePrevious->isChecked());
    });
}

} // namespace
