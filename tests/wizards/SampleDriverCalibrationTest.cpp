// The calibration wizard with the sample driver, as a user runs it: its steps listed in the
// program's language, the zero step run against the test device to a pass, Calibrate pressed
// while another transfer holds the device (nothing calibrated, then or later), and a run whose
// device went away at a status poll, told in Spanish.
#include "app/frmSelect.h"
#include "comms/DeviceTransfer.h"
#include "comms/DriverLoad.h"
#include "comms/modFile.h"
#include "comms/modsendModBusStringn.h"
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
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

using Wizard = frmCalibrationWizard;

class SampleDriverCalibration : public CommsLine {
protected:
    explicit SampleDriverCalibration(const QString& language = QStringLiteral("English")) {
        EXPECT_TRUE(LoadSampleDriver(app.Path(), language));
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

namespace {

class SampleDriverCalibrationInSpanish : public SampleDriverCalibration {
protected:
    SampleDriverCalibrationInSpanish() : SampleDriverCalibration(QStringLiteral("Spanish")) {
        // Every text in Spanish, also those the test line set up in brackets or in English.
        G.LanguageTexts.Clear();
        UseLanguage(QStringLiteral("Spanish"));
    }

    // Runs the Zero step with the device gone at its first status poll and another one back under
    // its name at once; returns the run's status line.
    QString RunWithTheDeviceGoneAtThePoll(std::unique_ptr<TestDevice>& back) {
        device.ScriptCalibration(301, 302, {2}); // the device that went away would have passed
        const QString node = device.SlavePath();
        const ExchangeListener previous = SetExchangeListener([&](const QString&, const QString&) {
            if (device.Frames().size() == 4 && !back) {
                device.UnplugAndFreeNode();
                back = std::make_unique<TestDevice>(1, TestDevice::Protocol::Modbus, node);
                SampleDriver::AnswerDefaults(*back);
                back->SetRegister(302, 2); // passed
            }
        });
        QString status;
        QTimer::singleShot(0, [&] {
            Wizard* w = Wizard::Instance();
            w->tmrCalibration->setInterval(20);
            w->lstCalibration->setCurrentRow(1);
            QTest::mouseClick(w->cmdCalibrate, Qt::LeftButton);
            const QDeadlineTimer deadline = TestDeadline::Deadline();
            while (w->RunInProgress() && !deadline.hasExpired()) QTest::qWait(20);
            status = w->lblCalibrationStatus->text();
            if (!qEnvironmentVariableIsEmpty("SHOT_DIR")) {
                // The box as the program shows it, over the wizard.
                QMessageBox box(w);
                box.setIcon(QMessageBox::Warning);
                box.setWindowTitle(QStringLiteral("Vantor Parvane"));
                box.setText(responder.MsgBoxPrompts().value(0));
                box.show();
                QTest::qWait(500);
                QProcess::execute(
                    QStringLiteral("import"),
                    {QStringLiteral("-window"), QStringLiteral("root"),
                     qEnvironmentVariable("SHOT_DIR") + QStringLiteral("/calibration-gone.png")});
            }
            QTest::keyClick(w, Qt::Key_Escape);
        });
        Wizard::OpenWizard();
        SetExchangeListener(previous);
        return status;
    }
};

} // namespace

// The box names the step as the wizard lists it and the cause, in the user's language; the status
// line says that the calibration failed, and the device that came back got nothing.
TEST_F(SampleDriverCalibrationInSpanish, ARunWhoseDeviceWentAwayAtAPollFailsWithTheCause) {
    std::unique_ptr<TestDevice> back;
    const QString status = RunWithTheDeviceGoneAtThePoll(back);
    const auto text = [](const char* key) { return G.LanguageTexts.Item(QLatin1String(key)); };
    EXPECT_EQ(status, QStringLiteral("Calibration Failed"));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->Frames().empty());
    EXPECT_EQ(responder.MsgBoxPrompts(),
              QStringList{text("PV349").arg(QStringLiteral("Cero"), text("PV444"), text("PV441")) +
                          QStringLiteral("\r\n\r\n") + text("PV424")});
    EXPECT_TRUE(responder.MsgBoxPrompts().value(0).startsWith(QStringLiteral("Calibración de Cero detenida")))
        << responder.MsgBoxPrompts().value(0).toStdString();
    EXPECT_FALSE(DiagnosticsLog()->toPlainText().contains(QStringLiteral("Calibration Complete")));
}

// For a look under a real display (SHOT_DIR names the folder of the screenshot):
//   DISPLAY=:67 QT_QPA_PLATFORM=xcb SHOT_DIR=/tmp/shots parvane_tests --gtest_also_run_disabled_tests
//       --gtest_filter='*DISABLED_ShowADeviceGoneAtAPoll*'
TEST_F(SampleDriverCalibrationInSpanish, DISABLED_ShowADeviceGoneAtAPoll) {
    std::unique_ptr<TestDevice> back;
    RunWithTheDeviceGoneAtThePoll(back);
}
