// Work Online and the single send over the test device: the lamp and Send's state, register and
// coil frames, the outcome in panel 2 with a reply and with silence, a second press without a
// new click, a failed loop-back, a read-only parameter, an address above 32767, and a close
// asked while the send waits on the device.
#include "comms/modFile.h"
#include "comms/modStatusPanel.h"
#include "mainwindow/MainWindowState.h"
#include "mainwindow/frmMain.h"
#include "state/Globals.h"
#include "support/CommsLine.h"
#include "support/KeyTexts.h"
#include "support/RulesFixture.h"
#include "widgets/CellGrid.h"
#include "widgets/Shapes.h"

#include <QAction>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class SingleSend : public CommsLine {
protected:
    SingleSend() {
        AddKeyTexts({"SBAR1", "SBAR3", "SBAR13", "SBAR14", "SBAR17", "RR17", "EXIT1"});
        main = frmMain::Instance();
    }
    ~SingleSend() override {
        frmMain::Release();
        QCoreApplication::processEvents();
    }
    // A clicked grid row showing the parameter: address, value and identifier.
    void Click(const clsRecipe& item, const QString& value) {
        CellGrid* grid = main->MSFlexExpertData;
        grid->SetRows(2);
        grid->SetTextMatrix(1, 0, QString::number(item.ParameterAddress));
        grid->SetTextMatrix(1, 3, value);
        grid->SetTextMatrix(1, 4, item.BaseParameterID);
        main->SelectedRow = 1;
        main->PresentSendRow = 1;
    }
    void Send() { QTest::mouseClick(main->cmdSend, Qt::LeftButton); }
    bool LogHas(const QString& text) { return DiagnosticsLog()->toPlainText().contains(text); }
    // The text of a key as the test's table holds it.
    static QString T(const char* key) { return G.LanguageTexts.Item(QLatin1String(key)); }

    RulesFixture d;
    frmMain* main = nullptr;
};

TEST_F(SingleSend, WorkOnlineTogglesTheLampAndSend) {
    EXPECT_FALSE(main->cmdSend->isEnabled());
    EXPECT_EQ(main->shpSendOnline->FillColor(), 0x0000FFu);
    main->mnuWorkOnline->trigger();
    EXPECT_TRUE(main->mnuWorkOnline->isChecked());
    EXPECT_TRUE(main->cmdSend->isEnabled());
    EXPECT_EQ(main->shpSendOnline->FillColor(), 0x00FF00u);
    EXPECT_EQ(StatusPanel(2), T("SBAR1") + ": " + T("SBAR3"));
    main->mnuWorkOnline->trigger();
    EXPECT_FALSE(main->mnuWorkOnline->isChecked());
    EXPECT_FALSE(main->cmdSend->isEnabled());
    EXPECT_EQ(main->shpSendOnline->FillColor(), 0x0000FFu);
    EXPECT_EQ(StatusPanel(2), T("SBAR1") + ": " + T("SBAR17"));
}

TEST_F(SingleSend, RegisterAndCoilFramesAndTheOutcome) {
    clsRecipe& reg = d.Parameter("Setpoint", 0);
    reg.ParameterAddress = 40001; // above 32767
    clsRecipe& bit = d.Parameter("Alarm", 0);
    bit.ParameterAddress = 12;
    bit.Word = 0;
    device.SetRegister(40001, 0);
    device.SetBit(12, false);
    main->mnuWorkOnline->trigger();

    Click(reg, "1234");
    Send();
    EXPECT_EQ(device.Register(40001), 1234);
    EXPECT_EQ(StatusPanel(2), T("SBAR1") + " : " + T("SBAR13"));
    Click(bit, " 1 ");
    Send();
    EXPECT_EQ(device.Bit(12), true);
    EXPECT_EQ(device.Frames(), std::vector<QByteArray>({Request(1, 8, 0, 0), Request(1, 6, 40001, 1234),
                                                        Request(1, 8, 0, 0), Request(1, 5, 12, 0xFF00)}));
    EXPECT_EQ(main->PresentSendRow, 0);

    // A second press without a new click runs the loop-back test only.
    device.ClearFrames();
    DiagnosticsLog()->clear();
    Send();
    EXPECT_EQ(device.Frames(), std::vector<QByteArray>({Request(1, 8, 0, 0)}));
    EXPECT_FALSE(LogHas("STARTED"));

    // Silence at the address: "SBAR14", whatever the earlier sends got.
    device.SetFault(40001, TestDevice::Fault::Of(TestDevice::FaultKind::Silence));
    Click(reg, "7");
    Send();
    EXPECT_EQ(StatusPanel(2), T("SBAR14"));
    EXPECT_TRUE(LogHas(" Single Parameter send Operation ENDED  "));
}

TEST_F(SingleSend, AReadOnlyParameterIsNotWritten) {
    clsRecipe& reg = d.Parameter("Locked", 0);
    reg.ParameterAddress = 300;
    reg.ReadOnly = -1;
    device.SetRegister(300, 5);
    main->mnuWorkOnline->trigger();
    Click(reg, "9");
    Send();
    EXPECT_EQ(device.Register(300), 5);
    EXPECT_EQ(StatusPanel(2), T("SBAR14"));
    ASSERT_FALSE(RedLines().empty());
    EXPECT_EQ(RedLines().back().Text, "Parameter Not Sent : Locked");
}

TEST_F(SingleSend, AFailedLoopBackIsReportedAndTheSendGoesOn) {
    clsRecipe& reg = d.Parameter("Setpoint", 0);
    reg.ParameterAddress = 200;
    device.SetRegister(200, 0);
    device.SetFault(0, TestDevice::Fault::Of(TestDevice::FaultKind::Silence)); // the echo's address
    main->mnuWorkOnline->trigger();
    Click(reg, "42");
    Send();
    EXPECT_TRUE(responder.MsgBoxPrompts().contains(T("RR17")));
    EXPECT_TRUE(LogHas(": Loop Back Failed... : SEND LOOPBACK"));
    EXPECT_EQ(device.Register(200), 42);
}

// The close box pressed while the send waits on a silent first reply: the send goes on (its
// second try writes the value), and the close runs when it has ended.
TEST_F(SingleSend, ACloseDuringTheSendRunsWhenItEnds) {
    clsRecipe& reg = d.Parameter("Setpoint", 0);
    reg.ParameterAddress = 200;
    device.SetRegister(200, 0);
    auto silentOnce = TestDevice::Fault::Of(TestDevice::FaultKind::Silence);
    silentOnce.Times = 1;
    device.SetFault(200, silentOnce);
    main->mnuWorkOnline->trigger();
    Click(reg, "42");
    G.RecipeModified = false;
    MainState.ReturnToSelect = false;
    responder.AnswerMsgBox(vbYes); // the exit question
    bool closedEarly = false;
    QTimer poll; // runs only inside the send's waits
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (device.Frames().size() < 2) return;
        poll.stop();
        main->close();
        closedEarly = !frmMain::IsLoaded();
    });
    poll.start(5);
    Send();

    EXPECT_FALSE(closedEarly);
    EXPECT_EQ(device.Frames(),
              std::vector<QByteArray>({Request(1, 8, 0, 0), Request(1, 6, 200, 42), Request(1, 6, 200, 42)}));
    EXPECT_EQ(device.Register(200), 42);
    EXPECT_TRUE(LogHas(" Single Parameter send Operation ENDED  "));
    EXPECT_FALSE(frmMain::IsLoaded());
    EXPECT_EQ(programEnds, 1);
    EXPECT_EQ(responder.MsgBoxPrompts(), QStringList({T("EXIT1")}));
    main = nullptr; // released with the close
}

} // namespace
