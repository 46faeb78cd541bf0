// Commands kept while the device is held: each runs once the one before it has returned (a modal
// window's run included), the commands of a running one go before those kept before it, and a
// kept command goes with the window it came from. No box, dialog or modal window opens inside a
// wait on the device.
#include "widgets/DeviceQueue.h"

#include "comms/Delay.h"
#include "comms/DeviceTransfer.h"
#include "comms/modStatusPanel.h"
#include "platform/MsgBox.h"
#include "state/Globals.h"
#include "support/LanguageTable.h"
#include "support/TestDeadline.h"
#include "widgets/CommonDialog.h"

#include <QDialog>
#include <QMessageBox>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(DeviceQueue, AKeptCommandRunsWhenTheOneBeforeItHasReturnedAndWhatThatOneStartsGoesFirst) {
    QWidget first, second, closed;
    for (QWidget* w : {&first, &second, &closed}) w->show();
    QStringList ran;
    bool innerAtOnce = false;
    QStringList ranInsideFirst;
    auto transfer = std::make_unique<DeviceTransfer>();
    EXPECT_FALSE(RunWhenDeviceFree(&first, [&] {
        ran << "first";
        // As the run of a modal window: a command of its own starts at once, and one it keeps
        // during a transfer of its own goes before the commands kept before it.
        innerAtOnce = RunWhenDeviceFree(&first, [&] { ran << "inner"; });
        {
            DeviceTransfer own;
            RunWhenDeviceFree(&first, [&] { ran << "kept inside"; });
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return ran.contains("kept inside") && DeviceFree(); },
                                    TestDeadline::MsLeft()));
        ranInsideFirst = ran;
    }));
    EXPECT_FALSE(RunWhenDeviceFree(&closed, [&] { ran << "closed"; }));
    EXPECT_FALSE(RunWhenDeviceFree(&second, [&] { ran << "second"; }));
    closed.hide(); // its window closed: its command goes with it
    EXPECT_FALSE(DeviceFree());
    transfer.reset();

    EXPECT_TRUE(QTest::qWaitFor([&] { return ran.contains("second"); }, TestDeadline::MsLeft()));
    EXPECT_TRUE(innerAtOnce);
    EXPECT_EQ(ranInsideFirst.join(", ").toStdString(), "first, inner, kept inside");
    EXPECT_EQ(ran.join(", ").toStdString(), "first, inner, kept inside, second");
    EXPECT_TRUE(DeviceFree());
}

// The application object's gate: a modal window that shows from an event handled inside a wait of
// the transfer is closed as cancelled before it reaches the screen and reported; one that the
// transfer itself opens between its exchanges (a question of its own) opens, as does one opened
// while no transfer holds the device.
TEST(DeviceQueue, AModalWindowShownInsideAWaitOnTheDeviceIsClosedAsCancelledAndReported) {
    UseLanguage(QStringLiteral("English"));
    QStringList seen;
    const ModalInWaitWatch before = SetModalInWaitWatch([&](const QString& what) { seen << what; });
    QStringList results;
    bool onScreen = false;
    // Accepted once it has shown, unless it was closed before.
    const auto runModal = [&](const char* name) {
        QDialog dialog;
        dialog.setObjectName(QLatin1String(name));
        QTimer::singleShot(0, &dialog, [&] {
            onScreen = onScreen || !dialog.testAttribute(Qt::WA_DontShowOnScreen);
            dialog.accept();
        });
        results << QStringLiteral("%1 %2").arg(QLatin1String(name), dialog.exec() == QDialog::Accepted
                                                                        ? QStringLiteral("accepted")
                                                                        : QStringLiteral("cancelled"));
    };
    runModal("beforeTheTransfer");
    QString status;
    {
        const DeviceTransfer transfer;
        runModal("theTransfersOwnQuestion");
        QTimer::singleShot(0, [&] {
            onScreen = false;
            runModal("openedInsideTheWait");
            status = StatusPanel(1);
        });
        Delay(50);
        runModal("anotherQuestionAfterTheWait");
    }
    SetModalInWaitWatch(before);
    EXPECT_EQ(seen, QStringList{QStringLiteral("QDialog openedInsideTheWait")});
    EXPECT_EQ(results.join(", ").toStdString(),
              "beforeTheTransfer accepted, theTransfersOwnQuestion accepted, openedInsideTheWait cancelled, "
              "anotherQuestionAfterTheWait accepted");
    EXPECT_EQ(status, G.LanguageTexts.Item(QStringLiteral("BUSY6")));
}

// Boxes and dialogs asked inside a wait: one that only informs waits for the device and shows once
// it is free, its caller going on at once as after OK; every other one does not open, answers as
// cancelled, and is reported.
TEST(DeviceQueue, InsideAWaitAnInformingBoxWaitsForTheDeviceAndAnyOtherBoxOrDialogIsRefused) {
    UseLanguage(QStringLiteral("English"));
    DialogResponder responder;
    for (int i = 0; i < 4; ++i) responder.AnswerMsgBox(vbYes);
    responder.AnswerInput(QStringLiteral("typed"));
    responder.AnswerFile(QStringLiteral("/tmp/chosen.xml"));
    QStringList refused;
    const ModalInWaitWatch before = SetModalInWaitWatch([&](const QString& what) { refused << what; });
    QStringList answers;
    size_t recordsInTheWait = 99;
    size_t recordsAfterTheWait = 99;
    {
        const DeviceTransfer transfer;
        QTimer::singleShot(0, [&] {
            answers << QString::number(MsgBox(QStringLiteral("told"), vbExclamation))
                    << QString::number(MsgBox(QStringLiteral("delete?"), vbYesNo))
                    << QString::number(MsgBox(QStringLiteral("save?"), vbYesNoCancel))
                    << QString::number(MsgBox(QStringLiteral("again?"), vbRetryCancel))
                    << InputBox(QStringLiteral("name?"), {}, QStringLiteral("preset"));
            CommonDialog dialog;
            dialog.DialogTitle = QStringLiteral("Save the recipe");
            dialog.FileName = QStringLiteral("preset.xml");
            answers << (dialog.ShowSave() ? dialog.FileName : QStringLiteral("no file"));
            dialog.DialogTitle = QStringLiteral("Print");
            answers << (dialog.ShowPrinter() ? QStringLiteral("print") : QStringLiteral("no print"));
            recordsInTheWait = responder.Records().size();
        });
        Delay(50);
        recordsAfterTheWait = responder.Records().size();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !responder.Records().empty() && DeviceFree(); },
                                TestDeadline::MsLeft()));
    SetModalInWaitWatch(before);
    EXPECT_EQ(answers.join(", ").toStdString(), QStringLiteral("%1, %2, %3, %4, , no file, no print")
                                                    .arg(vbOK)
                                                    .arg(vbNo)
                                                    .arg(vbCancel)
                                                    .arg(vbCancel)
                                                    .toStdString());
    EXPECT_EQ(recordsInTheWait, 0u);
    EXPECT_EQ(recordsAfterTheWait, 0u);
    EXPECT_EQ(responder.MsgBoxPrompts(), QStringList{QStringLiteral("told")});
    EXPECT_EQ(refused.join(" | ").toStdString(),
              "MsgBox: delete? | MsgBox: save? | MsgBox: again? | InputBox: name? | Save: Save the recipe | "
              "Print: Print");
    EXPECT_EQ(StatusPanel(1), G.LanguageTexts.Item(QStringLiteral("BUSY6")));
}

// The transfer's own question inside a wait: only the box with its prompt opens, as a box asked
// through the gate and as the message box the program shows for it; any other question, also one
// asked while the own question is open, is refused as without it.
TEST(DeviceQueue, InsideAWaitOnlyTheTransfersOwnQuestionOpens) {
    UseLanguage(QStringLiteral("English"));
    DialogResponder responder;
    for (int i = 0; i < 3; ++i) responder.AnswerMsgBox(vbYes);
    QStringList refused;
    const ModalInWaitWatch before = SetModalInWaitWatch([&](const QString& what) { refused << what; });
    QStringList answers;
    // Whether a modal message box with the text reached the screen.
    const auto shown = [&](const QString& text) {
        QMessageBox box;
        box.setText(text);
        bool onScreen = false;
        QTimer::singleShot(0, &box, [&] {
            onScreen = !box.testAttribute(Qt::WA_DontShowOnScreen);
            box.done(QDialog::Accepted);
        });
        box.exec();
        return QStringLiteral("%1 %2").arg(text,
                                           onScreen ? QStringLiteral("shown") : QStringLiteral("closed"));
    };
    {
        const DeviceTransfer transfer;
        QTimer::singleShot(0, [&] {
            const TransferOwnQuestion own(QStringLiteral("cancel the run?"));
            answers << QString::number(MsgBox(QStringLiteral("cancel the run?"), vbYesNo))
                    << QString::number(MsgBox(QStringLiteral("delete?"), vbYesNo))
                    << shown(QStringLiteral("cancel the run?")) << shown(QStringLiteral("another question"));
        });
        Delay(50);
    }
    SetModalInWaitWatch(before);
    EXPECT_EQ(answers.join(", ").toStdString(),
              QStringLiteral("%1, %2, cancel the run? shown, another question closed")
                  .arg(vbYes)
                  .arg(vbNo)
                  .toStdString());
    EXPECT_EQ(responder.MsgBoxPrompts(), QStringList{QStringLiteral("cancel the run?")});
    EXPECT_EQ(refused.join(" | ").toStdString(), "MsgBox: delete? | QMessageBox ");
}

} // namespace
