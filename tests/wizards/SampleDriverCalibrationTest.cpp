// The calibration wizard with the sample driver, as a user runs it: its steps listed in the
// program's language, the zero step run against the test device to a pass, and Calibrate pressed
// while another transfer holds the device (nothing calibrated, then or later).
#include "app/frmSelect.h"
#include "comms/DeviceTransfer.h"
#include "comms/DriverLoad.h"
#include "comms/modFile.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "support/CommsLine.h"
#include "support/LanguageTable.h"
#include "support/SampleDriver.h"
#include "support/SampleDriverStart.h"
#include "support/TestDeadline.h"
#include "widgets/DeviceQueue.h"
#include "wizards/frmCalibrationWizard.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

namespace {

using Wizard = frmCalibrationWizard;

class SampleDriverCalibration : public CommsLine {
protected:
    SampleDriverCalibration() {
        EXPECT_TRUE(LoadSampleDriver(app.Path()));
        SampleDriver::AnswerDefaults(device);
        m_help = SetHelpOpener([](const QString&, const QString&) {});
    }
    ~SampleDriverCalibration() override {
        SetHelpOpener(m_help);
        Wizard::Unload();
        frmSelect::Unload();
    }

private:
    HelpOpener m_help;
};

} // namespace

TEST_F(SampleDriverCalibration, TheZeroStepRunsToAPass) {
    device.ScriptCalibration(301, 302, {1, 1, 2}); // running, running, passed
    QStringList steps;
    QString status;
    bool ran = false;
    QTimer::singleShot(0, [&] {
        Wizard* w = Wizard::Instance();
        w->tmrCalibration->setInterval(20);
        for (int i = 0; i < w->lstCalibration->count(); ++i) steps << w->lstCalibration->item(i)->text();
        w->lstCalibration->setCurrentRow(1);
        QTest::mouseClick(w->cmdCalibrate, Qt::LeftButton);
        const QDeadlineTimer deadline = TestDeadline::Deadline();
        while (w->RunInProgress() && !deadline.hasExpired()) QTest::qWait(20);
        status = w->lblCalibrationStatus->text();
        ran = true;
        QTest::keyClick(w, Qt::Key_Escape);
    });
    Wizard::OpenWizard();

    ASSERT_TRUE(ran);
    EXPECT_EQ(steps, (QStringList{"Introduction", "Zero", "Span", "Cold junction", "Finished"}));
    EXPECT_EQ(status, G.LanguageTexts.Item(QStringLiteral("CW8")));
    const std::vector<QByteArray> frames = device.Frames();
    // The loop-back test, the range's register read and its write, the unlock code, then the status
    // until it reads passed.
    ASSERT_EQ(frames.size(), 7u);
    EXPECT_EQ(frames[0], Request(1, 8, 0, 0));
    EXPECT_EQ(frames[1], Request(1, 3, 300, 1));
    EXPECT_EQ(frames[2], Request(1, 6, 300, 1));
    EXPECT_EQ(frames[3], Request(1, 6, 301, 0xA5A5));
    for (size_t i = 4; i < frames.size(); ++i) EXPECT_EQ(frames[i], Request(1, 3, 302, 1));
    EXPECT_TRUE(DiagnosticsLog()->toPlainText().trimmed().endsWith(QStringLiteral("Calibration Complete")));
}

// Calibrate pressed on the Zero screen while another transfer holds the device, then Next to the
// Span screen, then the device freed: nothing is written, then or later (a kept press would run
// the Span calibration, the screen shown when the device came free). The status line said so at
// the press. Back on Zero, a press once the device is free calibrates Zero.
TEST_F(SampleDriverCalibration, APressWhileTheDeviceIsInUseCalibratesNothing) {
    device.ScriptCalibration(301, 302, {2}); // passed at the first poll
    const QString busy = G.LanguageTexts.Item(QStringLiteral("BUSY3"));
    bool ran = false;
    const auto user = [&](Wizard* w) {
        w->tmrCalibration->setInterval(20);
        const QString zero = w->lstCalibration->item(1)->text();
        const QString span = w->lstCalibration->item(2)->text();
        w->lstCalibration->setCurrentRow(1);
        EXPECT_EQ(w->lblDescText->text(), zero);
        std::optional<DeviceTransfer> transfer(std::in_place);
        QTest::mouseClick(w->cmdCalibrate, Qt::LeftButton);
        EXPECT_TRUE(w->lblCalibrationStatus->isVisible());
        EXPECT_EQ(w->lblCalibrationStatus->text(), busy);

        EXPECT_TRUE(w->cmdCalibrate->isEnabled());
        EXPECT_FALSE(w->RunInProgress());
        QTest::mouseClick(w->cmdNext, Qt::LeftButton);
        EXPECT_EQ(w->lblDescText->text(), span);
        transfer.reset();
        EXPECT_TRUE(DeviceFree()); // nothing kept for later
        QTest::qWait(200);
        EXPECT_TRUE(device.Frames().empty());
        EXPECT_FALSE(w->RunInProgress());
        EXPECT_EQ(w->PresentScreen, 3);
        EXPECT_TRUE(w->cmdCalibrate->isEnabled());
        EXPECT_FALSE(DiagnosticsLog()->toPlainText().contains(QStringLiteral("STARTED")));

        QTest::mouseClick(w->cmdPrevious, Qt::LeftButton);
        EXPECT_EQ(w->lblDescText->text(), zero);
        QTest::mouseClick(w->cmdCalibrate, Qt::LeftButton);
        const QDeadlineTimer deadline = TestDeadline::Deadline();
        while (w->RunInProgress() && !deadline.hasExpired()) QTest::qWait(20);
        EXPECT_EQ(w->lblCalibrationStatus->text(), G.LanguageTexts.Item(QStringLiteral("CW8")));
        ran = true;
    };
    QTimer::singleShot(0, [&] {
        Wizard* w = Wizard::Instance();
        user(w);
        if (w->isVisible()) QTest::keyClick(w, Qt::Key_Escape);
    });
    Wizard::OpenWizard();

    ASSERT_TRUE(ran);
    // The loop-back test, Zero's range (its register read, then its write), the unlock code, the
    // status read that passed.
    EXPECT_EQ(device.Frames(),
              std::vector<QByteArray>({Request(1, 8, 0, 0), Request(1, 3, 300, 1), Request(1, 6, 300, 1),
                                       Request(1, 6, 301, 0xA5A5), Request(1, 3, 302, 1)}));
    EXPECT_EQ(device.Register(300), 1);
    EXPECT_TRUE(DeviceFree());
}
