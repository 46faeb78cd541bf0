// Transfers never run into each other: a recipe send while the watch grid's Auto Update runs (a
// character-protocol device and a Modbus device), a Send Recipe pressed during a grid update, and
// Send Recipe pressed again right after Cancel. Commands kept while another transfer holds the
// device act on what the user pressed, or not at all: they go with the main window on File > New,
// a kept close asks its question only once a kept send wizard has closed, and OK in the
// communication properties during a grid update applies from the next transfer. Every check looks
// at the frames the device got, in order, and at what the wizard, the status bar and the log say.
#include "WatchRows.h"
#include "app/frmSelect.h"
#include "comms/DeviceTransfer.h"
#include "comms/modFile.h"
#include "comms/modReadRecipe.h"
#include "commsui/frmProperties.h"
#include "commsui/frmReadRecipe.h"
#include "commsui/frmSendRecipe.h"
#include "mainwindow/ExpertView.h"
#include "mainwindow/WatchGrid.h"
#include "mainwindow/frmMain.h"
#include "platform/MsgBoxWatch.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "support/CommsLine.h"
#include "support/LanguageTable.h"
#include "support/LoggedAttempts.h"
#include "support/ModalWatcher.h"
#include "support/OnceReady.h"
#include "support/RulesFixture.h"
#include "support/TestDeadline.h"
#include "support/WaitSteps.h"
#include "widgets/ButtonBar.h"
#include "widgets/CellGrid.h"
#include "widgets/DeviceQueue.h"
#include "widgets/StatusBar.h"
#include "widgets/TabControl.h"
#include "wizards/frmConfigureWizard.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>

namespace {

// What is left of the test's time, less a margin in which a test that waited in vain still
// closes what it left open and fails with its reason.
using WaitSteps::Patience;

const QByteArray kProbe("L1??*");

// Calls seen each time a window of that name shows, before anything runs inside it.
class ShowWatch : public QObject {
public:
    ShowWatch(QString name, std::function<void()> seen) : m_name(std::move(name)), m_seen(std::move(seen)) {
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow() && watched->objectName() == m_name)
            m_seen();
        return false;
    }

private:
    QString m_name;
    std::function<void()> m_seen;
};

class TransferOrder : public CommsLine {
protected:
    TransferOrder() {
        UseLanguage(QStringLiteral("English"));
        G.CommParity = QStringLiteral("N");
        G.ProtocolName = G.LanguageTexts.Item(QStringLiteral("COMM11"));
        G.LoopBackBeforeTransfer = true;
        device.SetPacing(true);
        // The wizard list offers the calibration wizard, then the operator display.
        Drivers().WIZ_MenuRows->Add(QStringLiteral("1"), QStringLiteral("WIZCalibration"),
                                    QStringLiteral("Calibrate"), 3, -1);
        main = frmMain::Instance();
        main->Wizards->RefillWizardList();
        main->show();
        // On the watch tab, where Auto Update's ticks read.
        main->SSTabMain->SetTab(frmMain::PageExpert);
        main->SSTabExpertView->SetTab(1);
        main->mnuClear_Click();
    }
    ~TransferOrder() override {
        m_guard.Stop();
        if (frmMain::IsLoaded()) main->tmrUpdate->stop();
        frmSendRecipe::Unload();
        frmMain::Release();
        QCoreApplication::processEvents();
    }

    clsRecipe& Item(const char* id, int32_t address, double value) {
        clsRecipe& item = d.Parameter(QString::fromLatin1(id), value);
        item.ParameterAddress = address;
        device.SetRegister(uint16_t(address), 0);
        return item;
    }
    void Watch(const clsRecipe& item) { AddWatchRow(main->flxDeviceStatus, item); }
    // Auto Update started with the period "Continuous" (the list's second entry).
    void AutoUpdateContinuous() {
        QTest::mouseClick(main->cmdAutoUpdate, Qt::LeftButton);
        main->cboTimePeriod->setCurrentIndex(1);
        QTest::mouseClick(main->cmdAutoUpdate, Qt::LeftButton);
        ASSERT_EQ(main->AutoUpdateState, frmMain::AutoUpdate::Running);
        ASSERT_EQ(main->tmrUpdate->interval(), 100);
    }
    void SendRecipeCommand() { main->tbarMenu->ButtonMenu(3, "keySendRecipe")->trigger(); }
    QString StatusBarText() const { return main->sbarMain->Panels(1).Text(); }

    // Runs action once, in the first event the program handles when ready() holds. The timer goes
    // with the test, whether or not it ran.
    void When(std::function<bool()> ready, std::function<void()> action) {
        OnceReady(&m_polls, std::move(ready), std::move(action), 2);
    }
    // Runs script once inside the next send wizard that shows, at a time when no transfer holds the
    // device (a grid update may run inside the wizard), then finishes or cancels it.
    void InTheNextWizard(std::function<void(frmSendRecipe*)> script) {
        When(
            [] {
                return frmSendRecipe::IsLoaded() && frmSendRecipe::Instance()->isVisible() &&
                       !TransferRunning();
            },
            [script = std::move(script)] {
                frmSendRecipe* w = frmSendRecipe::Instance();
                script(w);
                if (frmSendRecipe::IsLoaded() && !w->IsClosed()) w->cmdCancel_Click();
            });
    }
    // Runs action once, in the first wait after the device has received that many frames.
    void InTheWaitAfter(size_t frames, std::function<void()> action) {
        When([this, frames] { return device.Frames().size() >= frames; }, std::move(action));
    }
    // Runs action once, in a wait of a grid update once the device's latest frame is that one: the
    // update waits for its reply, and reads its next rows after it.
    void InAnUpdateAfter(const QByteArray& frame, std::function<void()> action) {
        When(
            [this, frame] {
                if (!frmMain::IsLoaded() || !main->DeviceBusy) return false;
                const std::vector<QByteArray> got = device.Frames();
                return !got.empty() && got.back() == frame;
            },
            std::move(action));
    }
    static void Click(QPushButton* button) {
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The attempts among the frames of dev from from to to (its end by default).
    std::vector<QByteArray> Attempts(const TestDevice& dev, size_t from = 0, size_t to = SIZE_MAX) const {
        const std::vector<QByteArray> frames = dev.Frames();
        const std::vector<bool> checks = dev.StepCheckFrames();
        to = std::min(to, frames.size());
        from = std::min(from, to);
        return LoggedAttempts({frames.begin() + ptrdiff_t(from), frames.begin() + ptrdiff_t(to)}, missed,
                              {checks.begin() + ptrdiff_t(std::min(from, checks.size())),
                               checks.begin() + ptrdiff_t(std::min(to, checks.size()))});
    }
    // Where the frames begin in what the device got (as attempts); -1 when they are not there one
    // after another.
    ptrdiff_t Run(const std::vector<QByteArray>& frames) const {
        const std::vector<QByteArray> got = Attempts(device);
        const auto at = std::search(got.begin(), got.end(), frames.begin(), frames.end());
        return at == got.end() ? -1 : at - got.begin();
    }
    static bool LogHas(const QString& text) { return DiagnosticsLog()->toPlainText().contains(text); }
    static QString Text(const char* key) { return G.LanguageTexts.Item(QLatin1String(key)); }
    // The frames other than the watch grid's loop-back tests and reads of the registers.
    static std::vector<QByteArray> NotTheGrids(const std::vector<QByteArray>& frames,
                                               std::initializer_list<uint16_t> registers) {
        std::vector<QByteArray> others;
        for (const QByteArray& frame : frames)
            if (frame != Request(1, 8, 0, 0) &&
                std::none_of(registers.begin(), registers.end(),
                             [&](uint16_t r) { return frame == Request(1, 3, r, 1); }))
                others.push_back(frame);
        return others;
    }

    RulesFixture d;
    frmMain* main = nullptr;
    MissedReplies missed;

private:
    QObject m_polls;
    WaitSteps::ModalGuard m_guard;
};

// The send of a character-protocol device while Continuous ticks come every 100 ms: from the
// probe to the closing probe no tick's frame goes out, so the device's answers reach the send;
// the grid reads again afterwards.
TEST_F(TransferOrder, ASendWhileAutoUpdateRunsKeepsEveryFrameOfACharacterProtocolDeviceInOrder) {
    CharacterProtocolDevice(1, 9600);
    clsRecipe& setpoint = Item("Setpoint", 200, 55);
    Item("Hysteresis", 201, 3);
    Item("Protocol", 132, 22337);
    Watch(setpoint);
    AutoUpdateContinuous();
    QString status;
    InTheNextWizard([&](frmSendRecipe* w) {
        Click(w->cmdNext);
        status = w->lblReadStatus->text();
        Click(w->cmdNext); // Finish
    });
    SendRecipeCommand();

    EXPECT_EQ(status, "Parameters Sent : 3   Failed : 0");
    EXPECT_FALSE(LogHas(G.LanguageTexts.Item("SR3")));
    EXPECT_GE(Run({kProbe, "L1b#78810*", "L1bI*", Request(1, 8, 0, 0), Request(1, 3, 200, 1),
                   Request(1, 6, 200, 55), Request(1, 6, 201, 3), Request(1, 6, 132, 22337), kProbe}),
              0);
    EXPECT_EQ(device.Register(200), 55);
    EXPECT_EQ(device.Register(201), 3);
    EXPECT_EQ(device.CurrentProtocol(), TestDevice::Protocol::Ascii);
    // The grid goes on.
    const size_t after = device.Frames().size();
    EXPECT_TRUE(QTest::qWaitFor([&] { return device.Frames().size() > after; }, Patience()));
}

// A read of a character-protocol device while Continuous ticks come every 100 ms: the read's
// frames follow one another from the probe to the closing probe, its count line is true, and the
// recipe holds the device's values, not a tick's.
TEST_F(TransferOrder, AReadWhileAutoUpdateRunsKeepsEveryFrameOfACharacterProtocolDeviceInOrder) {
    CharacterProtocolDevice(1, 9600);
    clsRecipe& setpoint = Item("Setpoint", 200, 55);
    Item("Hysteresis", 201, 3);
    device.SetRegister(200, 77);
    device.SetRegister(201, 4);
    Watch(setpoint);
    AutoUpdateContinuous();
    device.ClearFrames();

    ReadDeviceRecipe(nullptr);

    EXPECT_TRUE(G.RecipeReadOK);
    EXPECT_TRUE(LogHas(QStringLiteral("Parameters Read : 2   Failed : 0")));
    EXPECT_GE(Run({kProbe, "L1b#78810*", "L1bI*", Request(1, 8, 0, 0), Request(1, 3, 200, 1),
                   Request(1, 3, 201, 1), Request(1, 6, 132, 22337), kProbe}),
              0);
    EXPECT_EQ(Drivers().CurrentRecipe->Item(1).Value, 77);
    EXPECT_EQ(Drivers().CurrentRecipe->Item(2).Value, 4);
    EXPECT_EQ(device.CurrentProtocol(), TestDevice::Protocol::Ascii);
    // The grid goes on.
    const size_t after = device.Frames().size();
    EXPECT_TRUE(QTest::qWaitFor([&] { return device.Frames().size() > after; }, Patience()));
}

// Send Recipe pressed while an update waits for its first row on a Modbus device: the status bar
// says the command waits, the update reads its second row and logs its end before the wizard
// opens, and the status bar says again what it said before; the send's frames follow one
// another and the recipe keeps the values sent.
TEST_F(TransferOrder, SendRecipeDuringAGridUpdateOpensTheWizardWhenTheUpdateHasEnded) {
    clsRecipe& setpoint = Item("Setpoint", 200, 55);
    clsRecipe& hysteresis = Item("Hysteresis", 201, 3);
    Item("Protocol", 132, 7881);
    device.SetRegister(200, 55);
    device.SetRegister(201, 3);
    Watch(setpoint);
    Watch(hysteresis);
    AutoUpdateContinuous();
    const QString statusBefore = StatusBarText();
    QString statusWhileKept;
    size_t framesAtPress = 0;
    std::optional<size_t> framesAtShow;
    bool updateEndedFirst = false;
    bool updateRunning = true;
    ShowWatch shown(QStringLiteral("frmSendRecipe"), [&] {
        if (framesAtShow) return;
        framesAtShow = device.Frames().size();
        updateEndedFirst = LogHas(QStringLiteral("Device Status View Update  ENDED"));
        updateRunning = main->DeviceBusy;
    });
    QString statusInWizard;
    QString status;
    InTheNextWizard([&](frmSendRecipe* w) {
        statusInWizard = StatusBarText();
        Click(w->cmdNext);
        status = w->lblReadStatus->text();
        Click(w->cmdNext);
    });
    InAnUpdateAfter(Request(1, 3, 200, 1), [&] {
        DiagnosticsLog()->clear();
        framesAtPress = device.Frames().size();
        SendRecipeCommand();
        statusWhileKept = StatusBarText();
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return status.size() > 0; }, Patience()));

    EXPECT_EQ(statusWhileKept.toStdString(), G.LanguageTexts.Item(QStringLiteral("BUSY2")).toStdString());
    ASSERT_TRUE(framesAtShow.has_value());
    const std::vector<QByteArray> frames = device.Frames();
    EXPECT_EQ(Attempts(device, framesAtPress, *framesAtShow), std::vector<QByteArray>{Request(1, 3, 201, 1)});
    EXPECT_TRUE(updateEndedFirst);
    EXPECT_FALSE(updateRunning);
    EXPECT_EQ(statusInWizard.toStdString(), statusBefore.toStdString());
    EXPECT_EQ(status, "Parameters Sent : 3   Failed : 0");
    EXPECT_GE(Run({Request(1, 8, 0, 0), Request(1, 3, 200, 1), Request(1, 6, 200, 55), Request(1, 6, 201, 3),
                   Request(1, 6, 132, 7881)}),
              0);
    EXPECT_EQ(device.Register(201), 3);
    const size_t after = device.Frames().size(); // a tick after the send reads the setpoint back
    EXPECT_TRUE(QTest::qWaitFor([&] { return device.Frames().size() > after + 1; }, Patience()));
    EXPECT_EQ(Drivers().CurrentRecipe->Item(1).Value, 55);
    EXPECT_EQ(main->flxDeviceStatus->TextMatrix(2, 2), "55");
}

// Cancel during a send, then Send Recipe at once: the first send ends (its log lines, the
// protocol register) before the second wizard opens, and from then on the device gets only the
// second send's frames; each count line tells its own send.
TEST_F(TransferOrder, SendRecipeRightAfterCancelWaitsForTheCancelledSendToEnd) {
    Item("Setpoint", 200, 55);
    Item("Hysteresis", 201, 3);
    Item("Protocol", 132, 7881);
    size_t framesAtSecond = 0;
    bool firstEndedBeforeSecond = false;
    QString secondStatus;
    InTheNextWizard([&](frmSendRecipe* first) {
        InTheWaitAfter(2, [&, first] {
            QTest::keyClick(first, Qt::Key_Escape); // Cancel while the first write waits
            SendRecipeCommand();
            InTheNextWizard([&](frmSendRecipe* second) {
                framesAtSecond = device.Frames().size();
                firstEndedBeforeSecond = LogHas(QStringLiteral("Send Recipe Operation ENDED"));
                device.SetRegister(201, 0);
                Click(second->cmdNext);
                secondStatus = second->lblReadStatus->text();
                Click(second->cmdNext);
            });
        });
        Click(first->cmdNext);
    });
    SendRecipeCommand();
    EXPECT_TRUE(QTest::qWaitFor([&] { return secondStatus.size() > 0; }, Patience()));

    EXPECT_TRUE(firstEndedBeforeSecond);
    const std::vector<QByteArray> frames = device.Frames();
    ASSERT_GE(framesAtSecond, 3u);
    ASSERT_LE(framesAtSecond, frames.size());
    // The first send: its loop-back test, the write under way, then the protocol register.
    EXPECT_EQ(Attempts(device, 0, framesAtSecond),
              std::vector<QByteArray>({Request(1, 8, 0, 0), Request(1, 3, 200, 1), Request(1, 6, 200, 55),
                                       Request(1, 6, 132, 7881)}));
    // The second send alone after it.
    EXPECT_EQ(Attempts(device, framesAtSecond),
              std::vector<QByteArray>({Request(1, 8, 0, 0), Request(1, 3, 200, 1), Request(1, 6, 200, 55),
                                       Request(1, 6, 201, 3), Request(1, 6, 132, 7881)}));
    EXPECT_EQ(secondStatus, "Parameters Sent : 3   Failed : 0");
    EXPECT_EQ(device.Register(201), 3);
}

// Send Recipe and then the close box pressed while a cancelled send still ends: the send wizard
// opens first, and the close asks its question only once that wizard has closed (No keeps the
// window); the device gets the second send whole.
TEST_F(TransferOrder, AKeptCloseAsksItsQuestionOnlyOnceTheKeptSendWizardHasClosed) {
    Item("Setpoint", 200, 55);
    Item("Hysteresis", 201, 3);
    Item("Protocol", 132, 7881);
    const QString exitQuestion = G.LanguageTexts.Item(QStringLiteral("EXIT1"));
    QStringList boxesWhileWizardOpen{QStringLiteral("the second wizard did not open")};
    QString secondStatus;
    InTheNextWizard([&](frmSendRecipe* first) {
        InTheWaitAfter(2, [&, first] {
            QTest::keyClick(first, Qt::Key_Escape);
            SendRecipeCommand();
            main->close();
            InTheNextWizard([&](frmSendRecipe* second) {
                // Until every command that goes before one started now has run.
                EXPECT_TRUE(QTest::qWaitFor([] { return DeviceFree(); }, Patience()));
                device.SetRegister(201, 0);
                Click(second->cmdNext);
                secondStatus = second->lblReadStatus->text();
                boxesWhileWizardOpen = responder.MsgBoxPrompts();
                Click(second->cmdNext);
            });
        });
        Click(first->cmdNext);
    });
    responder.AnswerMsgBox(vbNo);
    SendRecipeCommand();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !responder.MsgBoxPrompts().isEmpty(); }, Patience()));

    EXPECT_EQ(boxesWhileWizardOpen.join(" | ").toStdString(), "");
    EXPECT_EQ(responder.MsgBoxPrompts().join(" | ").toStdString(), exitQuestion.toStdString());
    EXPECT_TRUE(frmMain::IsLoaded() && main->isVisible());
    EXPECT_EQ(programEnds, 0);
    EXPECT_EQ(secondStatus.toStdString(), "Parameters Sent : 3   Failed : 0");
    EXPECT_GE(Run({Request(1, 8, 0, 0), Request(1, 3, 200, 1), Request(1, 6, 200, 55), Request(1, 6, 201, 3),
                   Request(1, 6, 132, 7881)}),
              0);
    EXPECT_EQ(device.Register(201), 3);
}

// A command that opens a window once the device is free, pressed as the user presses it on the
// page that offers it.
struct KeptOpening {
    const char* Window;
    QAction* frmMain::*Page;
    void (*Press)(frmMain* main);
};

void DoubleClickWizard(frmMain* main, int row) {
    QListWidget* list = main->lstWizards;
    QListWidgetItem* item = list->item(row < 0 ? list->count() + row : row);
    const QPoint at = list->viewport()->mapTo(main, list->visualItemRect(item).center());
    QTest::mouseDClick(main->windowHandle(), Qt::LeftButton, {}, at);
}

class KeptOpeningThenFileNew : public TransferOrder, public ::testing::WithParamInterface<KeptOpening> {};

// The command pressed while a grid update waits for its first row, then File > New: the update
// ends, the kept command runs first (its window opens, and is closed), and then File > New shows
// the selection dialog and releases the main window: nothing goes to the device before that
// window opens but the update's own reads, and no main window is made again around the emptied
// recipe.
TEST_P(KeptOpeningThenFileNew, RunsBeforeFileNewPressedAfterIt) {
    frmSelect::Instance(); // loaded, as the program starts with it
    clsRecipe& setpoint = Item("Setpoint", 200, 55);
    clsRecipe& hysteresis = Item("Hysteresis", 201, 3);
    Watch(setpoint);
    Watch(hysteresis);
    AutoUpdateContinuous();
    ModalWatcher windows;
    size_t framesAtWindow = 0;
    for (const char* name : {"frmSendRecipe", "frmProperties", "frmTestConnection", "frmCalibrationWizard",
                             "frmOperatorDisplay"})
        windows.On(QLatin1String(name), [&](QWidget* w) {
            if (framesAtWindow == 0) framesAtWindow = device.Frames().size();
            w->close();
        });
    size_t framesAtPress = 0;
    QString statusWhileKept;
    // The user leaves the watch for the page that offers the command while an update waits.
    InAnUpdateAfter(Request(1, 3, 200, 1), [&] {
        framesAtPress = device.Frames().size();
        (main->*GetParam().Page)->trigger();
        QCoreApplication::processEvents();
        GetParam().Press(main);
        statusWhileKept = StatusBarText();
        main->mnuNew->trigger();
    });
    // Once nothing waits for the device any more, nothing kept can run later.
    EXPECT_TRUE(QTest::qWaitFor(
        [] {
            return !frmMain::IsLoaded() && frmSelect::IsLoaded() && frmSelect::Instance()->isVisible() &&
                   DeviceFree();
        },
        Patience()));

    EXPECT_EQ(statusWhileKept.toStdString(), G.LanguageTexts.Item(QStringLiteral("BUSY2")).toStdString());
    ASSERT_FALSE(windows.Seen.isEmpty());
    EXPECT_FALSE(frmMain::IsLoaded());
    EXPECT_FALSE(frmSendRecipe::IsLoaded());
    EXPECT_EQ(Drivers().CurrentRecipe->Count(), 0);
    // The update reads its last row while the watch stays in front; once the user has gone to
    // another page it reads no further row.
    const bool leftTheWatch = GetParam().Page != &frmMain::mnuExpertView;
    const std::vector<QByteArray> frames = device.Frames();
    ASSERT_LE(framesAtPress, framesAtWindow);
    ASSERT_LE(framesAtWindow, frames.size());
    EXPECT_EQ(Attempts(device, framesAtPress, framesAtWindow),
              leftTheWatch ? std::vector<QByteArray>{} : std::vector<QByteArray>{Request(1, 3, 201, 1)});
}

INSTANTIATE_TEST_SUITE_P(
    TransferOrder, KeptOpeningThenFileNew,
    ::testing::Values(
        KeptOpening{"frmSendRecipe", &frmMain::mnuExpertView,
                    [](frmMain* main) { main->tbarMenu->ButtonMenu(3, "keySendRecipe")->trigger(); }},
        KeptOpening{"frmProperties", &frmMain::mnuExpertView,
                    [](frmMain* main) { main->mnuCommsProperties->trigger(); }},
        KeptOpening{"frmTestConnection", &frmMain::mnuDiagnostics,
                    [](frmMain* main) { QTest::mouseClick(main->cmdTestDiagnostics, Qt::LeftButton); }},
        KeptOpening{"frmCalibrationWizard", &frmMain::mnuConWizard,
                    [](frmMain* main) { DoubleClickWizard(main, 0); }},
        KeptOpening{"frmOperatorDisplay", &frmMain::mnuConWizard,
                    [](frmMain* main) { DoubleClickWizard(main, -1); }}),
    [](const ::testing::TestParamInfo<KeptOpening>& info) { return std::string(info.param.Window); });

// Two configuration wizards double-clicked while a grid update waits, and the first once more:
// each double-click waits with the wizard it was made on, the status bar saying so, and once the
// update has ended the wizards open one after the other in the order pressed; the repeat of the
// first opens it no second time.
TEST_F(TransferOrder, TwoWizardsDoubleClickedInOneWaitOpenOneAfterTheOther) {
    Drivers().WIZ_MenuRows->Add(QStringLiteral("2"), QStringLiteral("WIZInput"), QStringLiteral("Input"), 1,
                                -1);
    Drivers().WIZ_MenuRows->Add(QStringLiteral("3"), QStringLiteral("WIZAlarms"), QStringLiteral("Alarms"), 1,
                                -1);
    main->Wizards->RefillWizardList();
    const auto rowOf = [this](const char* name) {
        const QList<QListWidgetItem*> found =
            main->lstWizards->findItems(QLatin1String(name), Qt::MatchExactly);
        return found.isEmpty() ? -1000 : main->lstWizards->row(found.first());
    };
    ASSERT_GE(rowOf("Input"), 0);
    ASSERT_GE(rowOf("Alarms"), 0);
    clsRecipe& setpoint = Item("Setpoint", 200, 55);
    clsRecipe& hysteresis = Item("Hysteresis", 201, 3);
    Watch(setpoint);
    Watch(hysteresis);
    AutoUpdateContinuous();
    QStringList opened; // the wizard each window opened with, and whether the device was free then
    ModalWatcher windows;
    windows.On(QStringLiteral("frmConfigureWizard"), [&](QWidget* w) {
        opened << static_cast<frmConfigureWizard*>(w)->PresentWizard +
                      (TransferRunning() ? QStringLiteral(" (in a transfer)") : QString());
        w->close();
    });
    QStringList statusAtPresses;
    InAnUpdateAfter(Request(1, 3, 200, 1), [&] {
        main->mnuConWizard->trigger();
        QCoreApplication::processEvents();
        for (const char* name : {"Input", "Alarms", "Input"}) {
            DoubleClickWizard(main, rowOf(name));
            statusAtPresses << StatusBarText();
        }
        opened << QStringLiteral("pressed");
    });
    EXPECT_TRUE(WaitSteps::WaitForKeptCommands([&] { return statusAtPresses.size() == 3; },
                                               [&] { return opened.size() >= 3 && DeviceFree(); }));
    // Time for a third opening, were one kept.
    for (int i = 0; i < 20; ++i) QTest::qWait(10);
    main->tmrUpdate->stop();

    EXPECT_EQ(statusAtPresses, QStringList(3, Text("BUSY2")));
    EXPECT_EQ(opened.join(" | ").toStdString(), "pressed | Input | Alarms");
}

// OK in the communication properties while another transfer holds the device (no grid update
// runs under the dialog: the watch reads only while it is in front): the dialog stays with its
// choices locked and the settings as they were, nothing goes to the device, and once the transfer
// has ended the dialog closes; the grid goes on at the new port and address.
TEST_F(TransferOrder, PropertiesOKDuringATransferAppliesFromTheNextTransfer) {
    TestDevice second(2);
    second.LinkAsPort(2);
    second.SetPacing(true);
    clsRecipe& setpoint = Item("Setpoint", 200, 55);
    clsRecipe& hysteresis = Item("Hysteresis", 201, 3);
    device.SetRegister(200, 55);
    device.SetRegister(201, 3);
    second.SetRegister(200, 66);
    second.SetRegister(201, 4);
    Watch(setpoint);
    Watch(hysteresis);
    AutoUpdateContinuous();
    const int portBefore = G.CommPortNumber;
    size_t framesAtOK = 0;
    size_t framesAtEnd = 0;
    bool shownAfterOK = false;
    bool okEnabledAfterOK = true;
    QString waitingBeforeOK = QStringLiteral("not seen");
    QString waitingAfterOK;
    int addressAfterOK = 0;
    int portAfterOK = 0;
    std::optional<DeviceTransfer> held;
    When(
        [] {
            return frmProperties::IsLoaded() && frmProperties::Instance()->isVisible() && !TransferRunning();
        },
        [&] {
            QPointer<frmProperties> w = frmProperties::Instance();
            held.emplace();
            w->cboPort->setCurrentIndex(w->cboPort->findText(QStringLiteral("Com2")));
            w->cboAddress->setCurrentIndex(w->cboAddress->findText(QStringLiteral("2")));
            framesAtOK = device.Frames().size();
            waitingBeforeOK = w->lblWaiting->text();
            Click(w->cmdOK);
            shownAfterOK = w && w->isVisible();
            okEnabledAfterOK = w && w->cmdOK->isEnabled();
            if (w) waitingAfterOK = w->lblWaiting->text();
            addressAfterOK = G.DeviceAddress;
            portAfterOK = G.CommPortNumber;
            for (int i = 0; i < 30; ++i) QTest::qWait(10); // ticks fall due meanwhile
            framesAtEnd = device.Frames().size();
            held.reset();
        });
    main->mnuCommsProperties->trigger(); // runs the dialog

    EXPECT_FALSE(frmProperties::IsLoaded());
    EXPECT_TRUE(QTest::qWaitFor([&] { return main->flxDeviceStatus->TextMatrix(3, 2) == "4"; }, Patience()));
    EXPECT_TRUE(shownAfterOK);
    EXPECT_FALSE(okEnabledAfterOK);
    EXPECT_EQ(waitingBeforeOK.toStdString(), "");
    EXPECT_EQ(waitingAfterOK.toStdString(), Text("BUSY4").toStdString());
    EXPECT_EQ(addressAfterOK, 1);
    EXPECT_EQ(portAfterOK, portBefore);
    EXPECT_EQ(framesAtEnd, framesAtOK);
    EXPECT_EQ(device.Frames().size(), framesAtOK);
    const std::vector<QByteArray> next = Attempts(second);
    ASSERT_GE(next.size(), 3u);
    EXPECT_EQ(std::vector<QByteArray>(next.begin(), next.begin() + 3),
              std::vector<QByteArray>({Request(2, 8, 0, 0), Request(2, 3, 200, 1), Request(2, 3, 201, 1)}));
    EXPECT_EQ(main->flxDeviceStatus->TextMatrix(2, 2), "66");
    EXPECT_EQ(G.DeviceAddress, 2);
    EXPECT_EQ(G.CommPortNumber, 2);
    EXPECT_EQ(responder.MsgBoxPrompts().join(" | ").toStdString(), "");
}

// Sees each message box before the responder answers it, while it lives.
class BoxWatch {
public:
    explicit BoxWatch(MsgBoxWatch watch) : m_before(SetMsgBoxWatch(std::move(watch))) {}
    ~BoxWatch() { SetMsgBoxWatch(m_before); }
    BoxWatch(const BoxWatch&) = delete;
    BoxWatch& operator=(const BoxWatch&) = delete;

private:
    MsgBoxWatch m_before;
};

// A road that closes the main window, and the question it asks.
struct CloseRoad {
    const char* Name;
    void (*Press)(frmMain* main);
    const char* Question;
    int Answer; // keeps the window
};

class KeptCloseStatus : public TransferOrder, public ::testing::WithParamInterface<CloseRoad> {};

// Send Recipe, then a close pressed while a grid update waits for its first row: the status bar
// says that both wait; when the update has ended the kept send wizard opens first and is
// cancelled, and then the close asks its question with the status bar saying again what it said
// before, not that a transfer runs. The answer keeps the window. Nothing is written.
TEST_P(KeptCloseStatus, TheWaitingTextGoesWhenTheCloseAsks) {
    clsRecipe& setpoint = Item("Setpoint", 200, 55);
    clsRecipe& hysteresis = Item("Hysteresis", 201, 3);
    Watch(setpoint);
    Watch(hysteresis);
    AutoUpdateContinuous();
    const QString statusBefore = StatusBarText();
    QString statusWhileKept;
    QString statusAtQuestion = QStringLiteral("no question");
    bool updateRunningAtQuestion = true;
    bool wizardOpened = false;
    bool wizardOpenedBeforeTheQuestion = false;
    size_t framesAtPress = 0;
    const BoxWatch watch([&](const DialogRecord&) {
        statusAtQuestion = StatusBarText();
        updateRunningAtQuestion = main->DeviceBusy || TransferRunning();
        wizardOpenedBeforeTheQuestion = wizardOpened && !frmSendRecipe::IsLoaded();
    });
    responder.AnswerMsgBox(GetParam().Answer);
    InTheNextWizard([&](frmSendRecipe*) { wizardOpened = true; });
    InAnUpdateAfter(Request(1, 3, 200, 1), [&] {
        framesAtPress = device.Frames().size();
        SendRecipeCommand();
        GetParam().Press(main);
        statusWhileKept = StatusBarText();
    });
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return wizardOpened && !frmSendRecipe::IsLoaded() && !responder.Records().empty() && DeviceFree();
        },
        Patience()));
    main->tmrUpdate->stop();

    EXPECT_TRUE(wizardOpenedBeforeTheQuestion);
    EXPECT_EQ(statusWhileKept.toStdString(), Text("BUSY2").toStdString());
    EXPECT_EQ(responder.MsgBoxPrompts().join(" | ").toStdString(), Text(GetParam().Question).toStdString());
    EXPECT_FALSE(updateRunningAtQuestion);
    EXPECT_EQ(statusAtQuestion.toStdString(), statusBefore.toStdString());
    EXPECT_EQ(StatusBarText().toStdString(), statusBefore.toStdString());
    EXPECT_TRUE(frmMain::IsLoaded() && main->isVisible());
    EXPECT_EQ(programEnds, 0);
    const std::vector<QByteArray> frames = device.Frames();
    ASSERT_LE(framesAtPress, frames.size());
    EXPECT_EQ(NotTheGrids({frames.begin() + ptrdiff_t(framesAtPress), frames.end()}, {200, 201}),
              std::vector<QByteArray>{});
    EXPECT_EQ(device.Register(200), 0);
    EXPECT_EQ(device.Register(201), 0);
}

INSTANTIATE_TEST_SUITE_P(
    TransferOrder, KeptCloseStatus,
    ::testing::Values(CloseRoad{"CloseBox", [](frmMain* main) { main->close(); }, "EXIT1", vbNo},
                      CloseRoad{"FileNewWithTheRecipeModified",
                                [](frmMain* main) {
                                    G.RecipeModified = true;
                                    main->mnuNew->trigger();
                                },
                                "MA5", vbCancel}),
    [](const ::testing::TestParamInfo<CloseRoad>& info) { return std::string(info.param.Name); });

// A read or send wizard, opened as the program opens it.
struct WizardRoad {
    const char* Name;
    RecipeWizard* (*Instance)();
    bool (*Loaded)();
    const char* CountLine;
    std::vector<QByteArray> Frames; // of the transfer, after the loop-back test
};

class WizardNextDuringATransfer : public TransferOrder, public ::testing::WithParamInterface<WizardRoad> {};

// Next pressed on screen 1 while another transfer holds the device (the test's own: no grid update
// runs under a wizard, the watch reads only while it is in front): the description says that the
// wizard waits for the device, and the status line says nothing; once the device is free the
// transfer runs whole. Once it has ended, the description says what ended (the count line), not
// that the wizard reads or sends.
TEST_P(WizardNextDuringATransfer, SaysThatItWaitsAndThenWhatEnded) {
    clsRecipe& setpoint = Item("Setpoint", 200, 55);
    clsRecipe& hysteresis = Item("Hysteresis", 201, 3);
    device.SetRegister(200, 55);
    device.SetRegister(201, 3);
    Watch(setpoint);
    Watch(hysteresis);
    AutoUpdateContinuous();
    const WizardRoad& road = GetParam();
    size_t framesAtPress = 0;
    QString descriptionWhileWaiting = QStringLiteral("Next not pressed");
    QString statusWhileWaiting;
    bool engineWaited = false;
    QString descriptionAtEnd = QStringLiteral("did not end");
    QString statusAtEnd;
    When([&] { return road.Loaded() && road.Instance()->isVisible() && !TransferRunning(); },
         [&] {
             RecipeWizard* w = road.Instance();
             const DeviceTransfer held;
             framesAtPress = device.Frames().size();
             Click(w->cmdNext);
             engineWaited = !w->TransferEnded();
             descriptionWhileWaiting = w->lblReadRecipeDescription->text();
             statusWhileWaiting = w->lblReadStatus->text();
         });
    When([&] { return road.Loaded() && road.Instance()->TransferEnded(); },
         [&] {
             RecipeWizard* w = road.Instance();
             descriptionAtEnd = w->lblReadRecipeDescription->text();
             statusAtEnd = w->lblReadStatus->text();
             Click(w->cmdNext); // Finish
         });
    road.Instance()->exec();
    main->tmrUpdate->stop();

    EXPECT_TRUE(engineWaited);
    EXPECT_EQ(descriptionWhileWaiting.toStdString(), Text("BUSY2").toStdString());
    EXPECT_EQ(statusWhileWaiting.toStdString(), "");
    EXPECT_EQ(descriptionAtEnd.toStdString(), road.CountLine);
    EXPECT_EQ(statusAtEnd.toStdString(), road.CountLine);
    const std::vector<QByteArray> frames = device.Frames();
    ASSERT_LE(framesAtPress, frames.size());
    std::vector<QByteArray> expected{Request(1, 8, 0, 0)};
    expected.insert(expected.end(), road.Frames.begin(), road.Frames.end());
    const std::vector<QByteArray> got = Attempts(device, framesAtPress);
    ASSERT_GE(got.size(), expected.size());
    EXPECT_EQ(std::vector<QByteArray>(got.begin(), got.begin() + ptrdiff_t(expected.size())), expected);
    // The grid's later reads only.
    EXPECT_EQ(NotTheGrids({got.begin() + ptrdiff_t(expected.size()), got.end()}, {200, 201}),
              std::vector<QByteArray>{});
    EXPECT_EQ(device.Register(200), 55);
    EXPECT_EQ(device.Register(201), 3);
    EXPECT_EQ(Drivers().CurrentRecipe->Item(1).Value, 55);
    EXPECT_EQ(Drivers().CurrentRecipe->Item(2).Value, 3);
}

INSTANTIATE_TEST_SUITE_P(
    TransferOrder, WizardNextDuringATransfer,
    ::testing::Values(WizardRoad{"frmReadRecipe",
                                 [] { return static_cast<RecipeWizard*>(frmReadRecipe::Instance()); },
                                 [] { return frmReadRecipe::IsLoaded(); }, "Parameters Read : 2   Failed : 0",
                                 std::vector<QByteArray>{Request(1, 3, 200, 1), Request(1, 3, 201, 1)}},
                      WizardRoad{"frmSendRecipe",
                                 [] { return static_cast<RecipeWizard*>(frmSendRecipe::Instance()); },
                                 [] { return frmSendRecipe::IsLoaded(); }, "Parameters Sent : 2   Failed : 0",
                                 std::vector<QByteArray>{Request(1, 3, 200, 1), Request(1, 6, 200, 55),
                                                         Request(1, 6, 201, 3)}}),
    [](const ::testing::TestParamInfo<WizardRoad>& info) { return std::string(info.param.Name); });

// Modbus chosen again while the device is free, then the character protocol and address 2 while
// another transfer holds the device (the test's own), then Cancel: the dialog said that the
// settings wait for the device; nothing goes out meanwhile, and the choice applies once that
// transfer has ended, although the dialog was cancelled: the next update goes to address 2.
TEST_F(TransferOrder, AProtocolChosenDuringATransferAppliesWhenItHasEndedEvenAfterCancel) {
    clsRecipe& setpoint = Item("Setpoint", 200, 55);
    clsRecipe& hysteresis = Item("Hysteresis", 201, 3);
    Watch(setpoint);
    Watch(hysteresis);
    AutoUpdateContinuous();
    const QString modbus = Text("COMM11");
    const QString characterProtocol = Text("COMM12");
    size_t framesAtCancel = 0;
    size_t framesWhileHeld = 0;
    QString waitingBetweenUpdates = QStringLiteral("not seen");
    QString waitingAfterChoice;
    QString protocolAtCancel;
    int addressAtCancel = 0;
    When(
        [] {
            return frmProperties::IsLoaded() && frmProperties::Instance()->isVisible() && !TransferRunning();
        },
        [&] {
            QPointer<frmProperties> w = frmProperties::Instance();
            // Modbus chosen again while the device is free: it applies at once, nothing waits.
            emit w->cboProtocol->activated(w->cboProtocol->currentIndex());
            waitingBetweenUpdates = w->lblWaiting->text();
            const DeviceTransfer held;
            w->cboAddress->setCurrentIndex(w->cboAddress->findText(QStringLiteral("2")));
            const int ascii = w->cboProtocol->findText(characterProtocol);
            w->cboProtocol->setCurrentIndex(ascii);
            emit w->cboProtocol->activated(ascii);
            waitingAfterChoice = w->lblWaiting->text();
            framesAtCancel = device.Frames().size();
            Click(w->cmdCancel);
            protocolAtCancel = G.ProtocolName;
            addressAtCancel = G.DeviceAddress;
            for (int i = 0; i < 30; ++i) QTest::qWait(10); // ticks fall due meanwhile
            framesWhileHeld = device.Frames().size() - framesAtCancel;
        });
    main->mnuCommsProperties->trigger(); // runs the dialog
    EXPECT_FALSE(frmProperties::IsLoaded());
    // Until the next update has begun.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const std::vector<QByteArray> got = device.Frames();
            return framesAtCancel <= got.size() && !Attempts(device, framesAtCancel).empty();
        },
        Patience()));
    main->tmrUpdate->stop();

    EXPECT_EQ(waitingBetweenUpdates.toStdString(), "");
    EXPECT_EQ(waitingAfterChoice.toStdString(), Text("BUSY4").toStdString());
    EXPECT_EQ(protocolAtCancel.toStdString(), modbus.toStdString());
    EXPECT_EQ(addressAtCancel, 1);
    EXPECT_EQ(G.ProtocolName.toStdString(), characterProtocol.toStdString());
    EXPECT_EQ(G.DeviceAddress, 2);
    EXPECT_EQ(framesWhileHeld, 0u);
    const std::vector<QByteArray> frames = device.Frames();
    ASSERT_LE(framesAtCancel, frames.size());
    const std::vector<QByteArray> after = Attempts(device, framesAtCancel);
    ASSERT_GE(after.size(), 1u);
    EXPECT_EQ(after[0], Request(2, 8, 0, 0));
    EXPECT_EQ(responder.MsgBoxPrompts().join(" | ").toStdString(), "");
}

// Auto Detect pressed twice on screen 2 of the read wizard while another transfer holds the device
// (the test's own): the wizard says that the detection waits and the button is off, so the second
// press is not kept again; Cancel then closes the wizard, which is released, and nothing is
// detected: the grid goes on alone.
TEST_F(TransferOrder, AutoDetectPressedTwiceDuringATransferIsKeptOnceAndGoesWithCancel) {
    clsRecipe& setpoint = Item("Setpoint", 200, 55);
    clsRecipe& hysteresis = Item("Hysteresis", 201, 3);
    Watch(setpoint);
    Watch(hysteresis);
    AutoUpdateContinuous();
    size_t framesAtPress = 0;
    QString settingsWhileWaiting = QStringLiteral("Auto Detect not pressed");
    bool enabledWhileWaiting = true;
    When(
        [] {
            return frmReadRecipe::IsLoaded() && frmReadRecipe::Instance()->isVisible() && !TransferRunning();
        },
        [&] {
            QPointer<frmReadRecipe> w = frmReadRecipe::Instance();
            QTest::mouseClick(w->cheUsePrevious, Qt::LeftButton, {},
                              QPoint(5, w->cheUsePrevious->height() / 2));
            ASSERT_FALSE(w->cheUsePrevious->isChecked());
            Click(w->cmdNext); // screen 2
            const DeviceTransfer held;
            framesAtPress = device.Frames().size();
            QTest::mouseClick(w->cmdAutoDetect, Qt::LeftButton);
            QTest::mouseClick(w->cmdAutoDetect, Qt::LeftButton);
            settingsWhileWaiting = w->lblCommsSettings->text();
            enabledWhileWaiting = w->cmdAutoDetect->isEnabled();
            Click(w->cmdCancel);
        });
    frmReadRecipe::Instance()->exec();
    EXPECT_FALSE(frmReadRecipe::IsLoaded());
    // Two updates after the press.
    EXPECT_TRUE(QTest::qWaitFor([&] { return device.Frames().size() >= framesAtPress + 6; }, Patience()));
    main->tmrUpdate->stop();

    EXPECT_EQ(settingsWhileWaiting.toStdString(), Text("BUSY2").toStdString());
    EXPECT_FALSE(enabledWhileWaiting);
    const std::vector<QByteArray> frames = device.Frames();
    EXPECT_EQ(NotTheGrids({frames.begin() + ptrdiff_t(framesAtPress), frames.end()}, {200, 201}),
              std::vector<QByteArray>{});
    EXPECT_EQ(responder.MsgBoxPrompts().join(" | ").toStdString(), "");
}

} // namespace
