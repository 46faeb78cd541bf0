// The operator-display wizard against the test device: the preselection, Add and Remove within
// the slot limit, Send's frames, log and end, the properties dialog never opened inside a
// transfer; on the sample driver, Send pressed while another transfer holds the device (nothing
// sent, then or later).
#include "app/frmSelect.h"
#include "comms/DeviceTransfer.h"
#include "comms/modFile.h"
#include "comms/modStatusPanel.h"
#include "comms/modsendModBusStringn.h"
#include "model/DriverCollections.h"
#include "platform/CommControl.h"
#include "platform/MsgBoxWatch.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "state/modDriverLoader.h"
#include "support/CommsLine.h"
#include "support/FixtureDriver.h"
#include "support/KeyTexts.h"
#include "support/OnceReady.h"
#include "support/SampleDriver.h"
#include "support/SampleDriverStart.h"
#include "support/TestDeadline.h"
#include "widgets/DeviceQueue.h"
#include "wizards/frmOperatorDisplay.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

using Wizard = frmOperatorDisplay;

class OperatorDisplay : public CommsLine {
protected:
    OperatorDisplay() {
        AddKeyTexts({"OPD1", "OPD3", "OPD4", "COMM1", "COMM5", "COMM8", "COMM14", "COMM23", "COMM24", "HEAD9",
                     "SBAR14", "SBAR21"});
        AddTableTexts({"PVOPD1"}); // the count goes into the text
        AddTableTexts({"PV335", "PV336", "PV337", "PV338", "PV455", "PV339", "PV340", "PV341", "PV342",
                       "PV348", "PV367"});
        for (uint16_t r : {500, 501, 502}) device.SetRegister(r, 0);
        m_help = SetHelpOpener([this](const QString&, const QString& topic) { helpTopics << topic; });
    }
    ~OperatorDisplay() override {
        SetHelpOpener(m_help);
        Wizard::Unload();
        frmSelect::Unload();
    }

    void Load(const QString& extraSql = {}) {
        FixtureDriver::Build(app.Path(), {QStringLiteral("variant_calibration")}, extraSql);
        G.LanguageName = QStringLiteral("English");
        G.DeviceName = FixtureDriver::DeviceName;
        frmSelect* select = frmSelect::Instance(); // its load makes the collections new
        NewDriverCollections();
        DriverLoader::Load(FixtureDriver::DriverName);
        select->cmbDrivers->clear();
        select->cmbDrivers->addItem(FixtureDriver::DriverName);
    }
    static void SetValue(const QString& id, double value) {
        for (clsRecipe& item : *Drivers().CurrentRecipe)
            if (item.BaseParameterID == id) item.Value = value;
    }

    void Run(const std::function<void(Wizard&)>& user) {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            Wizard* w = Wizard::Instance();
            user(*w);
            ran = true;
            if (w->isVisible()) QTest::mouseClick(w->cmdOK, Qt::LeftButton);
        });
        Wizard::OpenWizard();
        EXPECT_TRUE(ran);
        EXPECT_FALSE(Wizard::IsLoaded());
    }
    static QStringList Entries(const QListWidget* list) {
        QStringList e;
        for (int i = 0; i < list->count(); ++i) e << list->item(i)->text();
        return e;
    }
    static QStringList Selected(const QListWidget* list) {
        QStringList e;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->isSelected()) e << list->item(i)->text();
        return e;
    }
    static void Select(QListWidget* list, const QStringList& names) {
        list->clearSelection();
        for (int i = 0; i < list->count(); ++i)
            if (names.contains(list->item(i)->text())) list->item(i)->setSelected(true);
    }
    static QByteArray Write(uint16_t reg, uint16_t value) { return Request(1, 6, reg, value); }
    // The read of the first slot's register before a send's first write: a line that shows no echo.
    static QByteArray Check(uint16_t reg) { return Request(1, 3, reg, 1); }
    // The loop-back; while an answer is owed it carries data of its own (1, 2, ... in a test).
    static QByteArray Echo(uint16_t tag = 0) { return Request(1, 8, 0, tag); }
    static QString Log() { return DiagnosticsLog()->toPlainText(); }

    QStringList helpTopics;

private:
    HelpOpener m_help;
};

TEST_F(OperatorDisplay, OpensWithTheDevicesChoiceGapsClosed) {
    Load();
    Run([&](Wizard& w) {
        EXPECT_EQ(w.windowTitle(), "[HEAD9]");
        EXPECT_EQ(Entries(w.lstRight), QStringList({"Operator A", "Operator C"}));
        EXPECT_EQ(w.RightBaseParameter, QStringList({"Op_A", "Op_C"}));
        EXPECT_EQ(Entries(w.LstLeft), QStringList({"Setpoint 1", "Operator B"}));
        EXPECT_EQ(w.LeftBaseParameter, QStringList({"Setpoint_1", "Op_B"}));
        EXPECT_FALSE(w.lblMessage->isVisible());
        QTest::keyClick(w.LstLeft, Qt::Key_F1);
        QTest::mouseClick(w.cmdHelp, Qt::LeftButton);
    });
    EXPECT_EQ(helpTopics, QStringList({"OperatorDisplay.html", "OperatorDisplay.html"}));
}

TEST_F(OperatorDisplay, AChoiceLargerThanTheSlotsLeavesTheRestSelected) {
    Load("DELETE FROM \"Dev100_OPD_BaseParameter\" WHERE \"Address\" = 502;");
    SetValue("Operator_mode_parameter_2", 2); // Setpoint_1
    Run([&](Wizard& w) {
        EXPECT_EQ(Entries(w.lstRight), QStringList({"Operator A", "Setpoint 1"}));
        EXPECT_EQ(Selected(w.LstLeft), QStringList({"Operator C"}));
        EXPECT_TRUE(w.lblMessage->isVisible());
        EXPECT_EQ(w.lblMessage->text(), "[OPD4]");
    });
}

TEST_F(OperatorDisplay, AddAndRemoveKeepToTheSlots) {
    Load();
    Run([&](Wizard& w) {
        Select(w.LstLeft, {"Setpoint 1", "Operator B"});
        QTest::mouseClick(w.CmdMove, Qt::LeftButton);
        EXPECT_EQ(Entries(w.lstRight), QStringList({"Operator A", "Operator C", "Setpoint 1"}));
        EXPECT_EQ(w.RightBaseParameter, QStringList({"Op_A", "Op_C", "Setpoint_1"}));
        EXPECT_EQ(Entries(w.LstLeft), QStringList({"Operator B"}));
        EXPECT_EQ(w.lblMessage->text(), "[OPD4]");
        EXPECT_TRUE(w.lblMessage->isVisible());

        Select(w.lstRight, {"Operator A"});
        QTest::mouseClick(w.cmdBack, Qt::LeftButton);
        EXPECT_EQ(w.lblMessage->text(), "");                                      // three slots, two chosen
        EXPECT_EQ(Entries(w.LstLeft), QStringList({"Operator B", "Operator A"})); // back at the end
        EXPECT_EQ(w.LeftBaseParameter, QStringList({"Op_B", "Op_A"}));
        EXPECT_EQ(w.RightBaseParameter, QStringList({"Op_C", "Setpoint_1"}));
    });
}

TEST_F(OperatorDisplay, SendWritesEachSlotItsParameterOrZero) {
    Load();
    Run([&](Wizard& w) { QTest::mouseClick(w.cmdSend, Qt::LeftButton); });
    EXPECT_EQ(device.Frames(),
              std::vector<QByteArray>({Echo(), Check(500), Write(500, 600), Write(501, 602), Write(502, 0)}));
    const QString log = Log();
    EXPECT_TRUE(log.contains(" Operator Display Parameter send Operation STARTED  "));
    EXPECT_TRUE(log.contains("Sending Parameter Op_A"));
    EXPECT_TRUE(log.contains("Sending Parameter Op_C"));
    EXPECT_EQ(log.count("Supressing this Display Parameter"), 1);
    EXPECT_TRUE(log.contains(" Operator Display Parameter send Operation ENDED  "));
    EXPECT_EQ(StatusPanel(2), "Comms: [SBAR21]");
    EXPECT_EQ(responder.MsgBoxPrompts(), QStringList({"[OPD3]"}));
    EXPECT_TRUE(RedLines().empty());
}

TEST_F(OperatorDisplay, AnOldCommunicationErrorDoesNotStopASend) {
    Load();
    G.CommErrorFlag = true;
    Run([&](Wizard& w) { QTest::mouseClick(w.cmdSend, Qt::LeftButton); });
    EXPECT_EQ(device.Frames().size(), 5u);
    EXPECT_FALSE(G.CommErrorFlag);
    EXPECT_EQ(responder.MsgBoxPrompts(), QStringList({"[OPD3]"}));
}

TEST_F(OperatorDisplay, ASilentSlotIsNamedAndCountedAndTheWindowStaysAlive) {
    Load();
    device.SetFault(6, 501, TestDevice::Fault::Of(TestDevice::FaultKind::Silence));
    Run([&](Wizard& w) {
        QTest::mouseClick(w.cmdSend, Qt::LeftButton);
        // The send ended inside its handler: the window answers and sends again.
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(w.cmdSend->isEnabled());
        device.ClearFaults();
        QTest::mouseClick(w.cmdSend, Qt::LeftButton);
    });
    // The second send is careful (an answer may still be owed): its read is confirmed by a loop-back
    // with data of its own (the driver lists none of the display's registers, so no read of another
    // is made) and the same read again.
    EXPECT_EQ(device.Frames(),
              std::vector<QByteArray>({Echo(), Check(500), Write(500, 600), Write(501, 602), Write(501, 602),
                                       Write(502, 0), Echo(1), Check(500), Echo(2), Check(500),
                                       Write(500, 600), Write(501, 602), Write(502, 0)}));
    ASSERT_EQ(RedLines().size(), 1u);
    EXPECT_TRUE(RedLines().front().Text.contains("position 2 (register 501)"));
    EXPECT_EQ(responder.MsgBoxPrompts(),
              QStringList({"1 display position(s) were not confirmed by the device. Check the connection and "
                           "send again.",
                           "[OPD3]"}));
}

TEST_F(OperatorDisplay, ARefusedSlotWriteEndsTheSendWithTheFailureText) {
    Load();
    device.SetFault(6, 500, TestDevice::Fault::Exception(2));
    Run([&](Wizard& w) { QTest::mouseClick(w.cmdSend, Qt::LeftButton); });
    // The refused slot is named and counted; the panel does not say "sent".
    EXPECT_EQ(StatusPanel(2), "[SBAR14]");
    ASSERT_FALSE(responder.MsgBoxPrompts().isEmpty());
    EXPECT_TRUE(responder.MsgBoxPrompts().last().startsWith("1 display position(s)"));
    int named = 0;
    for (const LogLine& line : RedLines()) named += line.Text.contains("position 1 (register 500)") ? 1 : 0;
    EXPECT_EQ(named, 1);
}

// The device goes away after the first slot's write (its adapter pulled out): the send stops, and
// its box counts the slots left unconfirmed and names the cause.
TEST_F(OperatorDisplay, ADeviceThatWentAwayEndsTheSendWithTheCauseInItsBox) {
    AddKeyTexts({"PV421", "PV424"});
    Load();
    const ExchangeListener previous = SetExchangeListener([&](const QString&, const QString&) {
        // The loop-back, the register read before the first write, and the first slot's write.
        if (device.Frames().size() == 3) device.Unplug();
    });
    Run([&](Wizard& w) { QTest::mouseClick(w.cmdSend, Qt::LeftButton); });
    SetExchangeListener(previous);

    EXPECT_EQ(device.Frames(), std::vector<QByteArray>({Echo(), Check(500), Write(500, 600)}));
    EXPECT_EQ(responder.MsgBoxPrompts(),
              QStringList({"2 display position(s) were not confirmed by the device. Check the connection and "
                           "send again.\r\n\r\n[PV424]"}));
}

// The port does not open for the third slot's write (settings the line refuses): after the port's
// own box, the send's box counts the slot left unconfirmed, and the panel does not say "sent".
TEST_F(OperatorDisplay, APortThatDoesNotOpenMidSendEndsItWithItsBox) {
    Load();
    const ExchangeListener previous = SetExchangeListener([&](const QString&, const QString&) {
        // Before the second slot's write: the exchange after it opens with the new settings.
        if (device.Frames().size() == 3) Control()->SetSettings(QStringLiteral("12345,N,8,1"));
    });
    Run([&](Wizard& w) { QTest::mouseClick(w.cmdSend, Qt::LeftButton); });
    SetExchangeListener(previous);

    EXPECT_EQ(device.Frames(),
              std::vector<QByteArray>({Echo(), Check(500), Write(500, 600), Write(501, 602)}));
    EXPECT_EQ(responder.MsgBoxPrompts(),
              QStringList({"Unable to set Comm DCB 12345,N,8,1 Error: 22",
                           "1 display position(s) were not confirmed by the device. Check the connection and "
                           "send again."}));
    EXPECT_EQ(StatusPanel(2), "[SBAR14]");
}

// The close box or Esc while the first slot waits on the device: the window closes at once, and
// the send finishes from its copy without the box.
TEST_F(OperatorDisplay, ClosingDuringASendFinishesFromItsCopyWithoutTheBox) {
    Load();
    struct Case {
        const char* Name;
        std::function<void(Wizard&)> Close;
    };
    const Case cases[] = {
        {"CloseBox", [](Wizard& w) { w.close(); }},
        {"Esc", [](Wizard& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        device.ClearFrames();
        DiagnosticsLog()->clear();
        responder.Clear();
        device.SetFault(6, 500, TestDevice::Fault::Late(400));
        Run([&](Wizard& w) {
            OnceReady(
                &w, [&] { return device.Frames().size() >= 3; },
                [&] {
                    // The choice changes and the window closes while the first slot waits.
                    Select(w.lstRight, {"Operator C"});
                    QTest::mouseClick(w.cmdBack, Qt::LeftButton);
                    EXPECT_FALSE(w.cmdSend->isEnabled());
                    c.Close(w);
                    EXPECT_FALSE(w.isVisible());
                });
            QTest::mouseClick(w.cmdSend, Qt::LeftButton);
            EXPECT_FALSE(w.isVisible());
        });
        EXPECT_EQ(device.Frames(), std::vector<QByteArray>({Echo(), Check(500), Write(500, 600),
                                                            Write(501, 602), Write(502, 0)}));
        EXPECT_TRUE(Log().contains(" Operator Display Parameter send Operation ENDED  "));
        EXPECT_TRUE(responder.MsgBoxPrompts().isEmpty());
    }
}

// Operator C chosen for removal, then Send, then Remove (and Add) pressed while the first slot
// waits on the device: the lists, Add and Remove are locked while the send runs, so the presses
// do nothing and the "sent" box stands over the choice that was written. Afterwards they work.
TEST_F(OperatorDisplay, TheChoiceIsLockedWhileItIsSent) {
    Load();
    device.SetFault(6, 500, TestDevice::Fault::Late(400));
    Run([&](Wizard& w) {
        Select(w.lstRight, {"Operator C"});
        Select(w.LstLeft, {"Operator B"});
        bool locked = false;
        QStringList shownDuringSend;
        OnceReady(
            &w, [&] { return device.Frames().size() >= 3; },
            [&] {
                locked = !w.LstLeft->isEnabled() && !w.lstRight->isEnabled() && !w.CmdMove->isEnabled() &&
                         !w.cmdBack->isEnabled();
                QTest::mouseClick(w.cmdBack, Qt::LeftButton);
                QTest::mouseClick(w.CmdMove, Qt::LeftButton);
                shownDuringSend = Entries(w.lstRight);
            });
        QTest::mouseClick(w.cmdSend, Qt::LeftButton);
        EXPECT_TRUE(locked);
        EXPECT_EQ(shownDuringSend, QStringList({"Operator A", "Operator C"}));
        EXPECT_EQ(responder.MsgBoxPrompts(), QStringList({"[OPD3]"}));
        EXPECT_EQ(Entries(w.lstRight), QStringList({"Operator A", "Operator C"}));
        EXPECT_EQ(w.RightBaseParameter, QStringList({"Op_A", "Op_C"}));
        EXPECT_EQ(Entries(w.LstLeft), QStringList({"Setpoint 1", "Operator B"}));
        EXPECT_EQ(w.LeftBaseParameter, QStringList({"Setpoint_1", "Op_B"}));

        // Free again once the send has ended.
        EXPECT_TRUE(w.LstLeft->isEnabled() && w.lstRight->isEnabled() && w.CmdMove->isEnabled() &&
                    w.cmdBack->isEnabled());
        QTest::mouseClick(w.cmdBack, Qt::LeftButton);
        EXPECT_EQ(Entries(w.lstRight), QStringList({"Operator A"}));
    });
    EXPECT_EQ(device.Frames(),
              std::vector<QByteArray>({Echo(), Check(500), Write(500, 600), Write(501, 602), Write(502, 0)}));
}

// The properties button is off while a send runs (a dialog opened inside the send's waits could
// not apply its OK before it had closed); pressed while another transfer holds the device, it
// opens the dialog once that transfer has ended, once however often it was pressed, and the
// message line says that it waits meanwhile.
TEST_F(OperatorDisplay, ThePropertiesDialogNeverOpensInsideATransfer) {
    Load();
    AddKeyTexts({"BUSY2"});
    int opened = 0;
    bool freeWhenOpened = true;
    const Wizard::PropertiesOpener kept = Wizard::SetPropertiesOpener([&] {
        ++opened;
        freeWhenOpened = freeWhenOpened && !TransferRunning();
    });
    device.SetFault(6, 500, TestDevice::Fault::Late(400));
    Run([&](Wizard& w) {
        bool offDuringSend = false;
        OnceReady(
            &w, [&] { return device.Frames().size() >= 3; },
            [&] {
                offDuringSend = !w.cmdCommSettings->isEnabled();
                QTest::mouseClick(w.cmdCommSettings, Qt::LeftButton);
            });
        QTest::mouseClick(w.cmdSend, Qt::LeftButton);
        EXPECT_TRUE(offDuringSend);
        EXPECT_EQ(opened, 0);
        EXPECT_TRUE(w.cmdCommSettings->isEnabled());

        std::optional<DeviceTransfer> transfer(std::in_place);
        QTest::mouseClick(w.cmdCommSettings, Qt::LeftButton);
        QTest::mouseClick(w.cmdCommSettings, Qt::LeftButton);
        EXPECT_EQ(opened, 0);
        EXPECT_TRUE(w.lblMessage->isVisible());
        EXPECT_EQ(w.lblMessage->text(), "[BUSY2]");
        transfer.reset();
        EXPECT_TRUE(QTest::qWaitFor([&] { return opened > 0 && DeviceFree(); }, TestDeadline::MsLeft()));
        EXPECT_EQ(opened, 1);
        EXPECT_TRUE(freeWhenOpened);
        EXPECT_EQ(w.lblMessage->text(), "");
    });
    Wizard::SetPropertiesOpener(kept);
    EXPECT_EQ(device.Frames(),
              std::vector<QByteArray>({Echo(), Check(500), Write(500, 600), Write(501, 602), Write(502, 0)}));
}

TEST_F(OperatorDisplay, WithoutSlotRowsAddRefusesAndSendWritesNothing) {
    Load("DELETE FROM \"Dev100_OPD_BaseParameter\";");
    Run([&](Wizard& w) {
        EXPECT_TRUE(Entries(w.lstRight).isEmpty());
        EXPECT_EQ(w.lblMessage->text(), "[OPD4]");
        QTest::mouseClick(w.cmdSend, Qt::LeftButton);
    });
    EXPECT_EQ(device.Frames(), std::vector<QByteArray>({Echo()}));
    EXPECT_EQ(responder.MsgBoxPrompts(), QStringList({"[OPD3]"}));
}

TEST_F(OperatorDisplay, ATableThatDoesNotLoadShowsErrorInOp) {
    Load("DROP TABLE \"Dev100_OPD_BaseParameter\";");
    Run([&](Wizard& w) {
        EXPECT_EQ(w.windowTitle(), "Operator Display Screen");
        EXPECT_EQ(w.cmdSend->text(), "[COMM8]");
        EXPECT_EQ(w.LstLeft->count(), 0);
    });
    EXPECT_EQ(responder.MsgBoxPrompts(), QStringList({"Error In Op"}));
    ASSERT_EQ(RedLines().size(), 1u);
    EXPECT_TRUE(RedLines().front().Text.contains("Dev100_OPD_BaseParameter"));
}

// ---- On the sample driver ------------------------------------------------------------------------

// The sample driver in English at the test device, which holds its defaults: the display lines
// (registers 60 to 62) show the process value and the working setpoint, the third none.
class OperatorDisplayOnSampleDriver : public CommsLine {
protected:
    OperatorDisplayOnSampleDriver() {
        EXPECT_TRUE(LoadSampleDriver(app.Path()));
        SampleDriver::AnswerDefaults(device);
        m_help = SetHelpOpener([](const QString&, const QString&) {});
    }
    ~OperatorDisplayOnSampleDriver() override {
        SetHelpOpener(m_help);
        Wizard::Unload();
        frmSelect::Unload();
    }
    static QStringList Entries(const QListWidget* list) {
        QStringList e;
        for (int i = 0; i < list->count(); ++i) e << list->item(i)->text();
        return e;
    }
    // Selects the entry alone and presses the button, as a user moves it.
    static void Move(QListWidget* from, const QString& entry, QPushButton* button) {
        from->clearSelection();
        const QList<QListWidgetItem*> found = from->findItems(entry, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << entry.toStdString();
        found.front()->setSelected(true);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    static QString T(const char* key) { return G.LanguageTexts.Item(QLatin1String(key)); }

private:
    HelpOpener m_help;
};

// Send pressed while another transfer holds the device, with Setpoint 1 added to the third line;
// then Setpoint 1 moved back and the device freed: nothing is written, then or later (a kept press
// would write the choice as it stood when the device came free), and the message line says so.
// A press once the device is free writes the choice shown then.
TEST_F(OperatorDisplayOnSampleDriver, APressWhileTheDeviceIsInUseSendsNothing) {
    bool ran = false;
    const auto user = [&](Wizard* w) {
        ASSERT_EQ(Entries(w->lstRight), QStringList({"Process Value", "Working Setpoint"}));
        Move(w->LstLeft, "Setpoint 1", w->CmdMove);
        ASSERT_EQ(w->RightBaseParameter, QStringList({"Process_Value", "Working_Setpoint", "Setpoint1"}));

        std::optional<DeviceTransfer> transfer(std::in_place);
        QTest::mouseClick(w->cmdSend, Qt::LeftButton);
        EXPECT_TRUE(w->lblMessage->isVisible());
        EXPECT_EQ(w->lblMessage->text(), T("BUSY3"));
        EXPECT_TRUE(w->cmdSend->isEnabled());

        Move(w->lstRight, "Setpoint 1", w->cmdBack);
        EXPECT_EQ(w->RightBaseParameter, QStringList({"Process_Value", "Working_Setpoint"}));
        transfer.reset();
        EXPECT_TRUE(DeviceFree()); // nothing kept for later
        QTest::qWait(200);
        EXPECT_TRUE(device.Frames().empty());
        EXPECT_TRUE(responder.MsgBoxPrompts().isEmpty());
        EXPECT_FALSE(w->Sending());
        EXPECT_EQ(w->lblMessage->text(), T("BUSY3"));
        EXPECT_TRUE(w->cmdSend->isEnabled());

        QTest::mouseClick(w->cmdSend, Qt::LeftButton);
        EXPECT_EQ(w->lblMessage->text(), "");
        ran = true;
    };
    QTimer::singleShot(0, [&] {
        Wizard* w = Wizard::Instance();
        user(w);
        if (w->isVisible()) QTest::mouseClick(w->cmdOK, Qt::LeftButton);
    });
    Wizard::OpenWizard();

    ASSERT_TRUE(ran);
    EXPECT_EQ(device.Frames(),
              std::vector<QByteArray>({Request(1, 8, 0, 0), Request(1, 3, 60, 1), Request(1, 6, 60, 200),
                                       Request(1, 6, 61, 201), Request(1, 6, 62, 0)}));
    EXPECT_EQ(responder.MsgBoxPrompts(), QStringList({T("OPD3")}));
    EXPECT_EQ(StatusPanel(2), T("SBAR1") + ": " + T("SBAR21"));
    EXPECT_TRUE(DeviceFree());
}

// OK pressed while the send waits on a device that takes 300 ms to answer: the window stays, the
// message line says that it closes when the send has ended, every slot is written, the box tells
// the outcome over the window, and then the window closes.
TEST_F(OperatorDisplayOnSampleDriver, OKDuringASendClosesTheWindowOnceTheSendHasShownItsOutcome) {
    device.SetPacing(true);
    device.SetAnswerTimes({300});
    bool ran = false;
    bool openAtOK = false;
    QString noteAtOK;
    size_t framesAtOK = 0;
    std::optional<bool> openAtBox;
    size_t framesAtBox = 0;
    const MsgBoxWatch kept = SetMsgBoxWatch([&](const DialogRecord&) {
        if (openAtBox) return;
        openAtBox = Wizard::IsLoaded() && Wizard::Instance()->isVisible();
        framesAtBox = device.Frames().size();
    });
    QTimer::singleShot(0, [&] {
        Wizard* w = Wizard::Instance();
        OnceReady(
            w, [&] { return device.Frames().size() >= 3; },
            [&] {
                framesAtOK = device.Frames().size();
                QTest::mouseClick(w->cmdOK, Qt::LeftButton);
                openAtOK = w->isVisible();
                noteAtOK = w->lblMessage->isVisible() ? w->lblMessage->text() : QString();
            });
        QTest::mouseClick(w->cmdSend, Qt::LeftButton);
        ran = true;
        EXPECT_FALSE(w->isVisible());
    });
    Wizard::OpenWizard();
    SetMsgBoxWatch(kept);

    ASSERT_TRUE(ran);
    EXPECT_LT(framesAtOK, 5u); // before the last write
    EXPECT_TRUE(openAtOK);
    EXPECT_EQ(noteAtOK, T("OPD5"));
    const std::vector<QByteArray> frames = {Request(1, 8, 0, 0), Request(1, 3, 60, 1), Request(1, 6, 60, 200),
                                            Request(1, 6, 61, 201), Request(1, 6, 62, 0)};
    EXPECT_EQ(device.Frames(), frames);
    ASSERT_TRUE(openAtBox.has_value());
    EXPECT_TRUE(*openAtBox);
    EXPECT_EQ(framesAtBox, frames.size());
    EXPECT_EQ(responder.MsgBoxPrompts(), QStringList({T("OPD3")}));
    EXPECT_EQ(StatusPanel(2), T("SBAR1") + ": " + T("SBAR21"));
    EXPECT_FALSE(Wizard::IsLoaded());
    EXPECT_TRUE(DeviceFree());
}

} // namespace
