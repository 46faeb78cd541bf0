// The main window's commands pressed while a transfer waits on a slow device, as a table of the
// transfers that leave the main window free (a watch-grid update, a send whose wizard was
// cancelled and which still ends) by the commands that open a window or ask (About, Options,
// Recipe > New, Save, Save As, Exit, File > New): nothing opens inside the wait, the status bar
// says that the command waits, the transfer ends as it would have without the press (every frame
// on the line is its own, the grid's values the device's), and then the command runs as pressed.
#include "WatchRows.h"
#include "comms/DeviceTransfer.h"
#include "comms/modFile.h"
#include "commsui/frmSendRecipe.h"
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

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

using WaitSteps::Patience;

QString Text(const char* key) {
    return G.LanguageTexts.Item(QLatin1String(key));
}

// A command of the main window that opens a window or asks, as the user presses it, and how to
// see that it ran: the modal window it opens, or the first box or dialog it asks with.
struct Act {
    const char* Name;
    void (*Press)(frmMain* main);
    const char* Window;  // the modal window it opens, or nullptr
    const char* BoxKind; // the responder's record of its first box or dialog ("MsgBox", "Save")
    int Answer;          // the answer to that box (one that keeps the main window and the recipe)
};

// A transfer that leaves the main window free while it waits.
enum class Transfer { GridUpdate, CancelledSend };

struct Cell {
    Transfer Under;
    Act Pressed;
};

class WaitActs : public CommsLine, public ::testing::WithParamInterface<Cell> {
protected:
    WaitActs() {
        UseLanguage(QStringLiteral("English"));
        G.CommParity = QStringLiteral("N");
        G.ProtocolName = G.LanguageTexts.Item(QStringLiteral("COMM11"));
        G.LoopBackBeforeTransfer = true;
        device.SetPacing(true);
        main = frmMain::Instance();
        main->show();
        main->SSTabMain->SetTab(frmMain::PageExpert);
        main->SSTabExpertView->SetTab(1);
        main->mnuClear_Click();
        boxRan = false; // a box of the set-up is none of the command's
    }
    ~WaitActs() override {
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
    void When(std::function<bool()> ready, std::function<void()> action) {
        OnceReady(&m_polls, std::move(ready), std::move(action), 2);
    }
    QString StatusBarText() const { return main->sbarMain->Panels(1).Text(); }
    static bool LogHas(const QString& text) { return DiagnosticsLog()->toPlainText().contains(text); }

    RulesFixture d;
    frmMain* main = nullptr;
    MissedReplies missed;
    bool boxRan = false; // a box or question asked while no transfer held the device
    WaitSteps::OpenedInAWait inAWait{[this](const DialogRecord&) {
        if (!boxRan) boxRan = !TransferRunning();
    }};

private:
    QObject m_polls;
    WaitSteps::ModalGuard m_guard;
};

TEST_P(WaitActs, NothingOpensInsideTheWaitAndTheCommandRunsOnceTheTransferHasEnded) {
    const Cell& cell = GetParam();
    const Act& act = cell.Pressed;
    clsRecipe& setpoint = Item("Setpoint", 200, 55);
    clsRecipe& hysteresis = Item("Hysteresis", 201, 3);
    Item("Protocol", 132, 7881);
    device.SetRegister(200, 55);
    device.SetRegister(201, 3);
    ModalWatcher windows;
    windows.On(QStringLiteral("frmSendRecipe"), [](QWidget*) {}); // the send's own wizard
    bool windowRan = false;
    if (act.Window)
        windows.On(QLatin1String(act.Window), [&](QWidget* w) {
            windowRan = !TransferRunning();
            static_cast<QDialog*>(w)->reject();
        });
    for (int i = 0; i < 3; ++i) responder.AnswerMsgBox(act.Answer);
    responder.AnswerFile(QString()); // a save dialog cancelled
    QString statusAtPress = QStringLiteral("not pressed");
    QStringList seenAtPress;
    size_t recordsAtPress = 0;
    size_t recordsAfterPress = 0;
    size_t framesAtPress = 0;
    bool transferEndedBeforeTheCommand = false;
    const auto press = [&] {
        framesAtPress = device.Frames().size();
        recordsAtPress = responder.Records().size();
        act.Press(main);
        statusAtPress = StatusBarText();
        seenAtPress = windows.Seen;
        seenAtPress.removeAll(QStringLiteral("frmSendRecipe"));
        recordsAfterPress = responder.Records().size();
    };
    bool sendEnded = false;
    if (cell.Under == Transfer::GridUpdate) {
        AddWatchRow(main->flxDeviceStatus, setpoint);
        AddWatchRow(main->flxDeviceStatus, hysteresis);
        QTest::mouseClick(main->cmdAutoUpdate, Qt::LeftButton);
        main->cboTimePeriod->setCurrentIndex(1);
        QTest::mouseClick(main->cmdAutoUpdate, Qt::LeftButton);
        ASSERT_EQ(main->AutoUpdateState, frmMain::AutoUpdate::Running);
        // In the update's wait for the setpoint's reply.
        When(
            [this] {
                const std::vector<QByteArray> got = device.Frames();
                return frmMain::IsLoaded() && main->DeviceBusy && !got.empty() &&
                       got.back() == Request(1, 3, 200, 1);
            },
            press);
    } else {
        // Next in the send wizard, Esc in the wait for the first write's reply (after the loop-back
        // and the register read before the first write), then the command while the send still
        // ends (its protocol register and closing lines).
        When(
            [] {
                return frmSendRecipe::IsLoaded() && frmSendRecipe::Instance()->isVisible() &&
                       !TransferRunning();
            },
            [&] {
                frmSendRecipe* w = frmSendRecipe::Instance();
                When([this] { return device.Frames().size() >= 3; },
                     [&, w] {
                         QTest::keyClick(w, Qt::Key_Escape);
                         press();
                     });
                QTest::mouseClick(w->cmdNext, Qt::LeftButton);
                sendEnded = true;
            });
        main->tbarMenu->ButtonMenu(3, "keySendRecipe")->trigger();
    }
    // Until the command has run.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const bool windowSeen = act.Window && !windows.Seen.filter(QLatin1String(act.Window)).isEmpty();
            if (!(windowSeen || responder.Records().size() > recordsAtPress)) return false;
            transferEndedBeforeTheCommand = transferEndedBeforeTheCommand || LogHas(QStringLiteral("ENDED"));
            return true;
        },
        Patience()));
    if (frmMain::IsLoaded()) main->tmrUpdate->stop();
    EXPECT_TRUE(QTest::qWaitFor([] { return DeviceFree(); }, Patience()));

    EXPECT_EQ(inAWait.Seen.join(", ").toStdString(), "");
    EXPECT_EQ(statusAtPress.toStdString(), Text("BUSY2").toStdString());
    EXPECT_EQ(seenAtPress.join(", ").toStdString(), "");
    EXPECT_EQ(recordsAfterPress, recordsAtPress);
    if (act.Window) {
        EXPECT_EQ(windows.Seen.filter(QLatin1String(act.Window)).join(", ").toStdString(), act.Window);
        EXPECT_TRUE(windowRan);
    } else {
        ASSERT_GT(responder.Records().size(), recordsAtPress);
        EXPECT_EQ(responder.Records()[recordsAtPress].Kind.toStdString(), act.BoxKind);
        if (std::string(act.BoxKind) == "MsgBox") {
            EXPECT_TRUE(boxRan);
        }
    }
    EXPECT_TRUE(transferEndedBeforeTheCommand);
    EXPECT_TRUE(frmMain::IsLoaded() && main->isVisible());
    EXPECT_EQ(programEnds, 0);
    const std::vector<QByteArray> frames = device.Frames();
    ASSERT_LE(framesAtPress, frames.size());
    const std::vector<QByteArray> after =
        LoggedAttempts({frames.begin() + ptrdiff_t(framesAtPress), frames.end()}, missed);
    if (cell.Under == Transfer::GridUpdate) {
        // The update's own last read and later updates' reads only; the grid shows the device's values.
        for (const QByteArray& frame : after)
            EXPECT_TRUE(frame == Request(1, 8, 0, 0) || frame == Request(1, 3, 200, 1) ||
                        frame == Request(1, 3, 201, 1))
                << FramePieces(frame).toStdString();
        EXPECT_EQ(main->flxDeviceStatus->TextMatrix(2, 2), "55");
        EXPECT_EQ(main->flxDeviceStatus->TextMatrix(3, 2), "3");
    } else {
        // The cancelled send's write under way and its protocol register, nothing else.
        EXPECT_TRUE(sendEnded);
        EXPECT_EQ(after, (std::vector<QByteArray>{Request(1, 6, 132, 7881)}));
    }
    EXPECT_EQ(Drivers().CurrentRecipe->Count(), 3);
}

const Act kAbout{"About", [](frmMain* m) { m->mnuAbout->trigger(); }, "frmAbout", nullptr, 0};
const Act kOptions{"Options", [](frmMain* m) { m->mnuOptions->trigger(); }, "frmOptionScreen", nullptr, 0};
const Act kRecipeNew{"RecipeNew", [](frmMain* m) { m->mnuRecipeNew->trigger(); }, nullptr, "MsgBox",
                     vbCancel};
const Act kSave{"Save", [](frmMain* m) { m->mnuSave->trigger(); }, nullptr, "Save", 0};
const Act kSaveAs{"SaveAs", [](frmMain* m) { m->mnuSaveAs->trigger(); }, nullptr, "Save", 0};
const Act kExit{"Exit",
                [](frmMain* m) {
                    G.RecipeModified = false;
                    m->mnuExit->trigger();
                },
                nullptr, "MsgBox", vbNo};
const Act kFileNew{"FileNew",
                   [](frmMain* m) {
                       G.RecipeModified = true;
                       m->mnuNew->trigger();
                   },
                   nullptr, "MsgBox", vbCancel};

std::vector<Cell> Table() {
    std::vector<Cell> cells;
    for (const Transfer t : {Transfer::GridUpdate, Transfer::CancelledSend})
        for (const Act& a : {kAbout, kOptions, kRecipeNew, kSave, kSaveAs, kExit, kFileNew})
            cells.push_back({t, a});
    return cells;
}

INSTANTIATE_TEST_SUITE_P(WaitActs, WaitActs, ::testing::ValuesIn(Table()),
                         [](const ::testing::TestParamInfo<Cell>& info) {
                             return std::string(info.param.Under == Transfer::GridUpdate ? "GridUpdate_"
                                                                                         : "CancelledSend_") +
                                    info.param.Pressed.Name;
                         });

} // namespace
