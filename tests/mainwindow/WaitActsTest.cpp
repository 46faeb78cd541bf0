// The main window's commands pressed while a transfer waits on a slow device, as a table of the
// transfers that leave the main window free (a watch-grid update, a send whose wizard was
// cancelled and which still ends) by the commands that open a window or ask (About, Options,
// Recipe > New, Save, Save As, Exit, File > New, Find with a text the log lacks, Auto Update with
// no watched row, Print in the summary window): nothing opens inside the wait, the status bar
// says that the command waits, the transfer ends as it would have without the press (every frame
// on the line is its own, the grid's values the device's), and then the command runs as pressed.
// Two commands pressed in one wait run in the order pressed; Delete Driver deletes the driver
// selected at its press.
#include "WatchRows.h"
#include "app/frmSelect.h"
#include "comms/DeviceTransfer.h"
#include "comms/modFile.h"
#include "commsui/frmSendRecipe.h"
#include "mainwindow/frmMain.h"
#include "platform/MsgBoxWatch.h"
#include "printing/frmRecipePrint.h"
#include "printing/frmSearch.h"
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
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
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
    const char* Window;      // the modal window it opens, or nullptr
    const char* BoxKind;     // the responder's record of its first box or dialog ("MsgBox", "Save")
    int Answer;              // the answer to that box (one that keeps the main window and the recipe)
    bool UnderUpdate = true; // pressed during the grid's update too (it leaves the watched rows)
};

// A transfer that leaves the main window free while it waits.
enum class Transfer { GridUpdate, CancelledSend };

struct Cell {
    Transfer Under;
    Act Pressed;
};

class WaitActsFixture : public CommsLine {
protected:
    WaitActsFixture() {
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
    ~WaitActsFixture() override {
        m_guard.Stop();
        if (frmMain::IsLoaded()) frmMain::Instance()->tmrUpdate->stop();
        frmSendRecipe::Unload();
        frmRecipePrint::Unload();
        frmSearch::Unload();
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
    // Starts the transfer, and calls press in its wait: the update's wait for the setpoint's reply,
    // or the wait for the reply to a send's first write after Esc cancelled it. sendEnded is set
    // once the send wizard's run has returned.
    void StartAndPressInTheWait(Transfer under, std::function<void()> press, bool& sendEnded) {
        if (under == Transfer::GridUpdate) {
            clsRecipe& setpoint = Drivers().CurrentRecipe->Item(1);
            clsRecipe& hysteresis = Drivers().CurrentRecipe->Item(2);
            AddWatchRow(main->flxDeviceStatus, setpoint);
            AddWatchRow(main->flxDeviceStatus, hysteresis);
            QTest::mouseClick(main->cmdAutoUpdate, Qt::LeftButton);
            main->cboTimePeriod->setCurrentIndex(1);
            QTest::mouseClick(main->cmdAutoUpdate, Qt::LeftButton);
            ASSERT_EQ(main->AutoUpdateState, frmMain::AutoUpdate::Running);
            When(
                [this] {
                    const std::vector<QByteArray> got = device.Frames();
                    return frmMain::IsLoaded() && main->DeviceBusy && !got.empty() &&
                           got.back() == Request(1, 3, 200, 1);
                },
                std::move(press));
            return;
        }
        When(
            [] {
                return frmSendRecipe::IsLoaded() && frmSendRecipe::Instance()->isVisible() &&
                       !TransferRunning();
            },
            [this, press = std::move(press), &sendEnded] {
                // Esc in the wait for the first write's reply (after the loop-back and the
                // register read before the first write).
                frmSendRecipe* w = frmSendRecipe::Instance();
                When([this] { return device.Frames().size() >= 3; },
                     [w, press] {
                         QTest::keyClick(w, Qt::Key_Escape);
                         press();
                     });
                QTest::mouseClick(w->cmdNext, Qt::LeftButton);
                sendEnded = true;
            });
        main->tbarMenu->ButtonMenu(3, "keySendRecipe")->trigger();
    }
    // The recipe of the table: Setpoint (200) and Hysteresis (201) as the device holds them, and
    // the protocol register a send ends with.
    void TableRecipe() {
        Item("Setpoint", 200, 55);
        Item("Hysteresis", 201, 3);
        Item("Protocol", 132, 7881);
        device.SetRegister(200, 55);
        device.SetRegister(201, 3);
    }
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

class WaitActs : public WaitActsFixture, public ::testing::WithParamInterface<Cell> {};

TEST_P(WaitActs, NothingOpensInsideTheWaitAndTheCommandRunsOnceTheTransferHasEnded) {
    const Cell& cell = GetParam();
    const Act& act = cell.Pressed;
    TableRecipe();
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
    ASSERT_NO_FATAL_FAILURE(StartAndPressInTheWait(cell.Under, press, sendEnded));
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
    const std::vector<bool> checks = device.StepCheckFrames();
    ASSERT_LE(framesAtPress, frames.size());
    ASSERT_LE(framesAtPress, checks.size());
    const std::vector<QByteArray> after =
        LoggedAttempts({frames.begin() + ptrdiff_t(framesAtPress), frames.end()}, missed,
                       {checks.begin() + ptrdiff_t(framesAtPress), checks.end()});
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

// Find (the window is not modal) with a text the log lacks: its box.
const Act kFind{"FindATextNotInTheLog",
                [](frmMain* m) {
                    m->mnuFind_Click();
                    frmSearch* f = frmSearch::Instance();
                    f->txtSearch->setText(QStringLiteral("no such text"));
                    QTest::mouseClick(f->cmdOK, Qt::LeftButton);
                },
                nullptr, "MsgBox", vbOK};
// Auto Update with no watched row: its box (the update's own rows are watched).
const Act kAutoUpdateNoRow{"AutoUpdateWithNoWatchedRow",
                           [](frmMain* m) { QTest::mouseClick(m->cmdAutoUpdate, Qt::LeftButton); },
                           nullptr,
                           "MsgBox",
                           vbOK,
                           false};
// Print in the summary window (not modal): the print dialog, cancelled.
const Act kPrintSummary{"PrintTheSummary",
                        [](frmMain*) {
                            frmRecipePrint* p = frmRecipePrint::Instance();
                            p->show();
                            QTest::mouseClick(p->cmdPrint, Qt::LeftButton);
                        },
                        nullptr, "Print", vbCancel};

std::vector<Cell> Table() {
    std::vector<Cell> cells;
    for (const Transfer t : {Transfer::GridUpdate, Transfer::CancelledSend})
        for (const Act& a : {kAbout, kOptions, kRecipeNew, kSave, kSaveAs, kExit, kFileNew, kFind,
                             kAutoUpdateNoRow, kPrintSummary})
            if (t != Transfer::GridUpdate || a.UnderUpdate) cells.push_back({t, a});
    return cells;
}

INSTANTIATE_TEST_SUITE_P(WaitActs, WaitActs, ::testing::ValuesIn(Table()),
                         [](const ::testing::TestParamInfo<Cell>& info) {
                             return std::string(info.param.Under == Transfer::GridUpdate ? "GridUpdate_"
                                                                                         : "CancelledSend_") +
                                    info.param.Pressed.Name;
                         });

// Two commands pressed in one wait, each one that opens a window or asks: once the transfer has
// ended they run in the order pressed, the second once the first has ended (its window closed).
struct Pair {
    const char* Name;
    void (*First)(frmMain* main);
    void (*Second)(frmMain* main);
    int Answer;                      // to every question
    std::vector<const char*> Shows;  // what opens, in order: a window's name, "Save", a box's key
    bool EndsInTheSelection = false; // the second is File New with nothing to ask: the window goes
};

struct PairCell {
    Transfer Under;
    Pair Pressed;
};

class WaitActsInOrder : public WaitActsFixture, public ::testing::WithParamInterface<PairCell> {};

TEST_P(WaitActsInOrder, TwoCommandsPressedInOneWaitRunInTheOrderPressed) {
    const PairCell& cell = GetParam();
    TableRecipe();
    // The windows that opened, each with the number of boxes and dialogs asked before it.
    std::vector<std::pair<size_t, QString>> windowsAt;
    ModalWatcher windows;
    windows.On(QStringLiteral("frmSendRecipe"), [](QWidget*) {});
    for (const char* name : {"frmOptionScreen", "frmAbout"})
        windows.On(QLatin1String(name), [&](QWidget* w) {
            windowsAt.push_back({responder.Records().size(), w->objectName()});
            static_cast<QDialog*>(w)->reject();
        });
    for (int i = 0; i < 4; ++i) responder.AnswerMsgBox(cell.Pressed.Answer);
    responder.AnswerFile(QString()); // a save dialog cancelled
    const auto opened = [&] {
        QStringList out;
        const std::vector<DialogRecord>& records = responder.Records();
        size_t w = 0;
        for (size_t i = 0; i <= records.size(); ++i) {
            for (; w < windowsAt.size() && windowsAt[w].first == i; ++w) out << windowsAt[w].second;
            if (i < records.size())
                out << (records[i].Kind == QLatin1String("MsgBox") ? records[i].Prompt : records[i].Kind);
        }
        return out;
    };
    QStringList expected;
    for (const char* shows : cell.Pressed.Shows) {
        const QString name = QLatin1String(shows);
        expected << (name.startsWith(QLatin1String("frm")) || name == QLatin1String("Save") ? name
                                                                                            : Text(shows));
    }
    const QPointer<frmMain> pressedIn(main);
    QString statusAtPress;
    QStringList openedAtPress = {QStringLiteral("not pressed")};
    bool sendEnded = false;
    ASSERT_NO_FATAL_FAILURE(StartAndPressInTheWait(
        cell.Under,
        [&] {
            cell.Pressed.First(main);
            cell.Pressed.Second(main);
            statusAtPress = StatusBarText();
            openedAtPress = opened();
        },
        sendEnded));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const bool ran = cell.Pressed.EndsInTheSelection ? !pressedIn || !pressedIn->isVisible()
                                                             : opened().size() >= expected.size();

            return ran && DeviceFree();
        },
        Patience()));
    if (pressedIn) pressedIn->tmrUpdate->stop();

    EXPECT_EQ(inAWait.Seen.join(", ").toStdString(), "");
    EXPECT_EQ(openedAtPress.join(", ").toStdString(), "");
    EXPECT_EQ(statusAtPress.toStdString(), Text("BUSY2").toStdString());
    EXPECT_EQ(opened().join(" | ").toStdString(), expected.join(" | ").toStdString());
    if (cell.Pressed.EndsInTheSelection) {
        EXPECT_TRUE(!pressedIn || !pressedIn->isVisible());
        EXPECT_TRUE(frmSelect::IsLoaded() && frmSelect::Instance()->isVisible());
    } else {
        EXPECT_TRUE(pressedIn && pressedIn->isVisible());
    }
    EXPECT_EQ(programEnds, 0);
}

// Save As, then File New on a changed recipe (its question cancelled).
const Pair kSaveAsThenFileNew{"SaveAsThenFileNew",
                              [](frmMain* m) { m->mnuSaveAs->trigger(); },
                              [](frmMain* m) {
                                  G.RecipeModified = true;
                                  m->mnuNew->trigger();
                              },
                              vbCancel,
                              {"Save", "MA5"}};
// Options, then the close box (its question answered No).
const Pair kOptionsThenCloseBox{"OptionsThenTheCloseBox",
                                [](frmMain* m) { m->mnuOptions->trigger(); },
                                [](frmMain* m) {
                                    G.RecipeModified = false;
                                    m->close();
                                },
                                vbNo,
                                {"frmOptionScreen", "EXIT1"}};
// Exit (its question answered No), then File New, which has nothing to ask and goes back to the
// selection dialog.
const Pair kExitThenFileNew{"ExitThenFileNew",
                            [](frmMain* m) {
                                G.RecipeModified = false;
                                m->mnuExit->trigger();
                            },
                            [](frmMain* m) { m->mnuNew->trigger(); },
                            vbNo,
                            {"EXIT1"},
                            true};

std::vector<PairCell> PairTable() {
    std::vector<PairCell> cells;
    for (const Transfer t : {Transfer::GridUpdate, Transfer::CancelledSend})
        for (const Pair& p : {kSaveAsThenFileNew, kOptionsThenCloseBox, kExitThenFileNew})
            cells.push_back({t, p});
    return cells;
}

INSTANTIATE_TEST_SUITE_P(WaitActs, WaitActsInOrder, ::testing::ValuesIn(PairTable()),
                         [](const ::testing::TestParamInfo<PairCell>& info) {
                             return std::string(info.param.Under == Transfer::GridUpdate ? "GridUpdate_"
                                                                                         : "CancelledSend_") +
                                    info.param.Pressed.Name;
                         });

// About, then Save As, pressed in one wait on the device: while About is open no transfer runs, so
// the status bar says that Save As waits for the open window to close, not for another transfer;
// once Save As has run it says again what it said before.
class WaitActsBehindAWindow : public WaitActsFixture {};

TEST_F(WaitActsBehindAWindow, ACommandKeptBehindAnOpenWindowSaysItWaitsForThatWindow) {
    TableRecipe();
    QString statusWithAboutOpen;
    bool transferWithAboutOpen = true;
    ModalWatcher windows;
    windows.On(QStringLiteral("frmAbout"), [&](QWidget* w) {
        statusWithAboutOpen = StatusBarText();
        transferWithAboutOpen = TransferRunning();
        // For a look under a real display: SHOT_DIR names the folder of the main window's picture.
        if (qEnvironmentVariableIsSet("SHOT_DIR"))
            main->grab().save(qEnvironmentVariable("SHOT_DIR") +
                              QStringLiteral("/waiting-behind-a-window.png"));
        static_cast<QDialog*>(w)->reject();
    });
    responder.AnswerFile(QString()); // Save As cancelled
    QString statusAtPress;
    QString statusBefore;
    bool sendEnded = false;
    ASSERT_NO_FATAL_FAILURE(StartAndPressInTheWait(
        Transfer::GridUpdate,
        [&] {
            statusBefore = StatusBarText();
            main->mnuAbout->trigger();
            main->mnuSaveAs->trigger();
            statusAtPress = StatusBarText();
        },
        sendEnded));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            for (const DialogRecord& r : responder.Records())
                if (r.Kind == QLatin1String("Save")) return DeviceFree();
            return false;
        },
        Patience()));
    main->tmrUpdate->stop();

    EXPECT_EQ(statusAtPress.toStdString(), Text("BUSY2").toStdString());
    EXPECT_FALSE(transferWithAboutOpen);
    EXPECT_EQ(statusWithAboutOpen.toStdString(), Text("BUSY7").toStdString());
    EXPECT_NE(StatusBarText(), Text("BUSY2"));
    EXPECT_NE(StatusBarText(), Text("BUSY7"));
}

// Delete Driver pressed on one driver during the wait, and another driver's row clicked before
// the device is free: the question names the driver of the press, and Yes deletes that one.
class DeleteDriverInAWait : public WaitActsFixture, public ::testing::WithParamInterface<Transfer> {
protected:
    // The drivers page's row of a driver, -1 when it has none.
    int RowOf(const char* name) const {
        CellGrid* grid = main->flxDrivers;
        for (int r = 1; r < grid->Rows(); ++r)
            if (grid->TextMatrix(r, 0) == QLatin1String(name)) return r;
        return -1;
    }
    void ClickRow(const char* name) const {
        CellGrid* grid = main->flxDrivers;
        grid->Sync();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(RowOf(name), 0).center());
    }
};

TEST_P(DeleteDriverInAWait, TheQuestionNamesTheDriverSelectedAtThePress) {
    TableRecipe();
    const QString german = app.File(QStringLiteral("Device_Database/German/__GE100_X_1_Database"));
    const QString italian = app.File(QStringLiteral("Device_Database/Italian/__IT100_R01_DATABASE"));
    ASSERT_TRUE(QDir().mkpath(german) && QDir().mkpath(italian));
    main->LoadViewDriverManagement();
    ASSERT_GT(RowOf("GE100_X"), 0);
    ASSERT_GT(RowOf("IT100"), 0);
    ModalWatcher windows;
    windows.On(QStringLiteral("frmSendRecipe"), [](QWidget*) {});
    responder.AnswerMsgBox(vbYes);
    bool asked = false;
    bool sendEnded = false;
    size_t recordsAtPress = 0;
    ASSERT_NO_FATAL_FAILURE(StartAndPressInTheWait(
        GetParam(),
        [&] {
            main->mnuDeviceDrivers_Click();
            ClickRow("GE100_X");
            recordsAtPress = responder.Records().size();
            QTest::mouseClick(main->cmdDelete, Qt::LeftButton);
            ClickRow("IT100");
            asked = responder.Records().size() > recordsAtPress;
        },
        sendEnded));
    EXPECT_TRUE(QTest::qWaitFor([&] { return responder.Records().size() > recordsAtPress && DeviceFree(); },
                                Patience()));
    if (frmMain::IsLoaded()) main->tmrUpdate->stop();

    EXPECT_FALSE(asked);
    EXPECT_EQ(inAWait.Seen.join(", ").toStdString(), "");
    // The question, and then (this folder has no settings database) the box saying that the
    // settings' list of drivers could not be rewritten.
    ASSERT_EQ(responder.Records().size(), recordsAtPress + 2);
    const QString question = responder.Records()[recordsAtPress].Prompt;
    EXPECT_TRUE(responder.Records()[recordsAtPress + 1].Prompt.startsWith(Text("PV181")));
    EXPECT_TRUE(question.contains(QStringLiteral("GE100_X (German)"))) << question.toStdString();
    EXPECT_FALSE(QFileInfo::exists(german));
    EXPECT_TRUE(QFileInfo::exists(italian));
    EXPECT_EQ(RowOf("GE100_X"), -1);
    EXPECT_GT(RowOf("IT100"), 0);
}

// Delete pressed on one driver, then on another, then on the second again, all in one wait: each
// of the two presses waits with its own driver (the status bar saying so at each), and once the
// transfer has ended the question about the first comes, then the one about the second; Yes to
// both deletes both. The repeat on the same driver asks no third time.
TEST_P(DeleteDriverInAWait, DeletePressedOnTwoDriversAsksAboutEachInTurn) {
    TableRecipe();
    const QString german = app.File(QStringLiteral("Device_Database/German/__GE100_X_1_Database"));
    const QString italian = app.File(QStringLiteral("Device_Database/Italian/__IT100_R01_DATABASE"));
    // A third driver stays, so that neither deletion is of the last one.
    const QString french = app.File(QStringLiteral("Device_Database/French/__FR100_V10_Database"));
    ASSERT_TRUE(QDir().mkpath(german) && QDir().mkpath(italian) && QDir().mkpath(french));
    main->LoadViewDriverManagement();
    ModalWatcher windows;
    windows.On(QStringLiteral("frmSendRecipe"), [](QWidget*) {});
    for (int i = 0; i < 4; ++i) responder.AnswerMsgBox(vbYes);
    bool sendEnded = false;
    size_t recordsAtPress = 0;
    QStringList statusAtPresses;
    ASSERT_NO_FATAL_FAILURE(StartAndPressInTheWait(
        GetParam(),
        [&] {
            main->mnuDeviceDrivers_Click();
            recordsAtPress = responder.Records().size();
            for (const char* name : {"GE100_X", "IT100", "IT100"}) {
                ClickRow(name);
                QTest::mouseClick(main->cmdDelete, Qt::LeftButton);
                statusAtPresses << StatusBarText();
            }
        },
        sendEnded));
    // The two questions, each followed by the box saying that the settings' list of drivers could not
    // be rewritten (this folder has no settings database).
    EXPECT_TRUE(WaitSteps::WaitForKeptCommands(
        [&] { return statusAtPresses.size() == 3; },
        [&] { return responder.Records().size() >= recordsAtPress + 4 && DeviceFree(); }));
    for (int i = 0; i < 20; ++i) QTest::qWait(10); // time for a third question, were one kept
    if (frmMain::IsLoaded()) main->tmrUpdate->stop();

    EXPECT_EQ(inAWait.Seen.join(", ").toStdString(), "");
    EXPECT_EQ(statusAtPresses, QStringList(3, Text("BUSY2")));
    QStringList asked;
    for (size_t i = recordsAtPress; i < responder.Records().size(); ++i)
        if (!responder.Records()[i].Prompt.startsWith(Text("PV181"))) asked << responder.Records()[i].Prompt;
    ASSERT_EQ(asked.size(), 2) << asked.join(" | ").toStdString();
    EXPECT_TRUE(asked[0].contains(QStringLiteral("GE100_X (German)"))) << asked[0].toStdString();
    EXPECT_TRUE(asked[1].contains(QStringLiteral("IT100 (Italian)"))) << asked[1].toStdString();
    EXPECT_FALSE(QFileInfo::exists(german));
    EXPECT_FALSE(QFileInfo::exists(italian));
    EXPECT_EQ(RowOf("GE100_X"), -1);
    EXPECT_EQ(RowOf("IT100"), -1);
    EXPECT_GT(RowOf("FR100"), 0);
}

INSTANTIATE_TEST_SUITE_P(WaitActs, DeleteDriverInAWait,
                         ::testing::Values(Transfer::GridUpdate, Transfer::CancelledSend),
                         [](const ::testing::TestParamInfo<Transfer>& info) {
                             return std::string(info.param == Transfer::GridUpdate ? "GridUpdate"
                                                                                   : "CancelledSend");
                         });

} // namespace
