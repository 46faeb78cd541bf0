// Commands kept while the device is held: each runs once the one before it has returned (a modal
// window's run included), the commands of a running one go before those kept before it, and a
// kept command goes with the window it came from.
#include "widgets/DeviceQueue.h"

#include "comms/Delay.h"
#include "comms/DeviceTransfer.h"
#include "support/TestDeadline.h"

#include <QDialog>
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

// The application object's watch: a modal window that opens from an event handled inside a wait of
// the transfer is reported, one that the transfer itself opens between its exchanges (a question of
// its own) is not, nor one opened while no transfer holds the device.
TEST(DeviceQueue, AModalWindowOpenedInsideAWaitOnTheDeviceIsReported) {
    QStringList seen;
    const ModalInWaitWatch before = SetModalInWaitWatch([&](const QWidget* w) { seen << w->objectName(); });
    const auto runModal = [](const char* name) {
        QDialog dialog;
        dialog.setObjectName(QLatin1String(name));
        QTimer::singleShot(0, &dialog, &QDialog::reject);
        dialog.exec();
    };
    runModal("beforeTheTransfer");
    {
        const DeviceTransfer transfer;
        runModal("theTransfersOwnQuestion");
        QTimer::singleShot(0, [&] { runModal("openedInsideTheWait"); });
        Delay(50);
        runModal("anotherQuestionAfterTheWait");
    }
    SetModalInWaitWatch(before);
    EXPECT_EQ(seen, QStringList{QStringLiteral("openedInsideTheWait")});
}

} // namespace
