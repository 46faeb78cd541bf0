// Transfers never run into each other: a recipe send while the watch grid's Auto Update runs (a
// character-protocol device and a Modbus device), a Send Recipe pressed during a grid update, and
// Send Recipe pressed again right after Cancel. Every check looks at the frames the device got,
// in order, and at what the wizard and the log say.
#include "WatchRows.h"
#include "comms/modFile.h"
#include "comms/modReadRecipe.h"
#include "commsui/frmSendRecipe.h"
#include "mainwindow/ExpertView.h"
#include "mainwindow/WatchGrid.h"
#include "mainwindow/frmMain.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "support/CommsLine.h"
#include "support/FramesSeen.h"
#include "support/LanguageTable.h"
#include "support/RulesFixture.h"
#include "widgets/ButtonBar.h"
#include "widgets/CellGrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// As long as the test may take: waits here never count on the device being quick.
constexpr int kPatienceMs = 120000;

const QByteArray kProbe("L1??*");

class TransferOrder : public CommsLine {
protected:
    TransferOrder() {
        UseLanguage(QStringLiteral("English"));
        G.CommParity = QStringLiteral("N");
        G.ProtocolName = G.LanguageTexts.Item(QStringLiteral("COMM11"));
        G.LoopBackBeforeTransfer = true;
        device.SetPacing(true);
        main = frmMain::Instance();
        main->mnuClear_Click();
        main->show();
    }
    ~TransferOrder() override {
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

    // Runs script once inside the next send wizard that shows, then finishes or cancels it.
    void InTheNextWizard(std::function<void(frmSendRecipe*)> script) {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, script] {
            if (!frmSendRecipe::IsLoaded() || !frmSendRecipe::Instance()->isVisible()) return;
            poll->stop();
            poll->deleteLater();
            frmSendRecipe* w = frmSendRecipe::Instance();
            script(w);
            if (frmSendRecipe::IsLoaded() && !w->IsClosed()) w->cmdCancel_Click();
        });
        poll->start(5);
    }
    // Runs action once, in the first wait after the device has received that many frames.
    void InTheWaitAfter(size_t frames, std::function<void()> action) {
        WhenFramesSeen(device, frames, std::move(action), 2);
    }
    static void Click(QPushButton* button) {
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Where the frames begin in what the device got; -1 when they are not there one after another.
    ptrdiff_t Run(const std::vector<QByteArray>& frames) const {
        const std::vector<QByteArray> got = device.Frames();
        const auto at = std::search(got.begin(), got.end(), frames.begin(), frames.end());
        return at == got.end() ? -1 : at - got.begin();
    }
    static bool LogHas(const QString& text) { return DiagnosticsLog()->toPlainText().contains(text); }

    RulesFixture d;
    frmMain* main = nullptr;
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
    EXPECT_GE(Run({kProbe, "L1b#78810*", "L1bI*", Request(1, 8, 0, 0), Request(1, 6, 200, 55),
                   Request(1, 6, 201, 3), Request(1, 6, 132, 22337), kProbe}),
              0);
    EXPECT_EQ(device.Register(200), 55);
    EXPECT_EQ(device.Register(201), 3);
    EXPECT_EQ(device.CurrentProtocol(), TestDevice::Protocol::Ascii);
    // The grid goes on.
    const size_t after = device.Frames().size();
    EXPECT_TRUE(QTest::qWaitFor([&] { return device.Frames().size() > after; }, kPatienceMs));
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
    EXPECT_TRUE(QTest::qWaitFor([&] { return device.Frames().size() > after; }, kPatienceMs));
}

// Send Recipe pressed while an update waits on a Modbus device: the wizard opens once the update
// has read its rows and logged its end, and the send's frames follow one another; the recipe
// keeps the values sent.
TEST_F(TransferOrder, SendRecipeDuringAGridUpdateOpensTheWizardWhenTheUpdateHasEnded) {
    clsRecipe& setpoint = Item("Setpoint", 200, 55);
    Item("Hysteresis", 201, 3);
    Item("Protocol", 132, 7881);
    device.SetRegister(200, 55);
    Watch(setpoint);
    Watch(setpoint);
    AutoUpdateContinuous();
    bool updateEndedFirst = false;
    bool updateRunning = true;
    QString status;
    InTheNextWizard([&](frmSendRecipe* w) {
        updateEndedFirst = LogHas(QStringLiteral("Device Status View Update  ENDED"));
        updateRunning = main->DeviceBusy;
        Click(w->cmdNext);
        status = w->lblReadStatus->text();
        Click(w->cmdNext);
    });
    // In the wait of the update's first row: the loop-back test and one read have gone out.
    InTheWaitAfter(2, [&] { SendRecipeCommand(); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return status.size() > 0; }, kPatienceMs));

    EXPECT_TRUE(updateEndedFirst);
    EXPECT_FALSE(updateRunning);
    EXPECT_EQ(status, "Parameters Sent : 3   Failed : 0");
    EXPECT_GE(
        Run({Request(1, 8, 0, 0), Request(1, 6, 200, 55), Request(1, 6, 201, 3), Request(1, 6, 132, 7881)}),
        0);
    EXPECT_EQ(device.Register(201), 3);
    const size_t after = device.Frames().size(); // a tick after the send reads the setpoint back
    EXPECT_TRUE(QTest::qWaitFor([&] { return device.Frames().size() > after + 1; }, kPatienceMs));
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
    // A send that opened on top of the first would leave wizards open: past the patience each
    // modal window still open is closed, so the test fails instead of hanging.
    QElapsedTimer since;
    since.start();
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (since.elapsed() < kPatienceMs) return;
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    guard.start(500);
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
    EXPECT_TRUE(QTest::qWaitFor([&] { return secondStatus.size() > 0; }, kPatienceMs));

    EXPECT_TRUE(firstEndedBeforeSecond);
    const std::vector<QByteArray> frames = device.Frames();
    ASSERT_GE(framesAtSecond, 3u);
    // The first send: its loop-back test, the write under way, then the protocol register.
    EXPECT_EQ(
        std::vector<QByteArray>(frames.begin(), frames.begin() + ptrdiff_t(framesAtSecond)),
        std::vector<QByteArray>({Request(1, 8, 0, 0), Request(1, 6, 200, 55), Request(1, 6, 132, 7881)}));
    // The second send alone after it.
    EXPECT_EQ(std::vector<QByteArray>(frames.begin() + ptrdiff_t(framesAtSecond), frames.end()),
              std::vector<QByteArray>({Request(1, 8, 0, 0), Request(1, 6, 200, 55), Request(1, 6, 201, 3),
                                       Request(1, 6, 132, 7881)}));
    EXPECT_EQ(secondStatus, "Parameters Sent : 3   Failed : 0");
    EXPECT_EQ(device.Register(201), 3);
}

} // namespace
