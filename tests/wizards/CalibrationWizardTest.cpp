// The calibration wizard against the test device: a run's frames and log, its end by pass, fail
// or time-out, the screen held by a run, Cancel and closing at its checkpoints, and the screen
// rules.
#include "app/frmSelect.h"
#include "comms/CommsState.h"
#include "comms/Delay.h"
#include "comms/DeviceTransfer.h"
#include "comms/modFile.h"
#include "comms/modTportio.h"
#include "model/DriverCollections.h"
#include "platform/CommControl.h"
#include "platform/MsgBoxWatch.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "state/modDriverLoader.h"
#include "support/CommsLine.h"
#include "support/FixtureDriver.h"
#include "support/FramesSeen.h"
#include "support/KeyTexts.h"
#include "support/LanguageTable.h"
#include "support/NoisyLine.h"
#include "support/OnceReady.h"
#include "support/ReplyTiming.h"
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
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <string>

namespace {

using Wizard = frmCalibrationWizard;

class CalibrationWizard : public CommsLine {
protected:
    CalibrationWizard() {
        AddTableTexts({"PV335", "PV336", "PV337", "PV338", "PV455", "PV339", "PV340", "PV341", "PV342",
                       "PV349", "PV350", "PV351", "PV365", "PV366"});
        AddKeyTexts({"COMM2", "COMM5", "COMM9", "COMM10", "COMM13", "CW3", "CW4", "CW5", "CW6", "CW7", "CW8",
                     "CW9", "CW10", "CW11", "CW12", "CW13", "HEAD13"});
        FixtureDriver::Build(app.Path(), {QStringLiteral("variant_calibration")});
        G.LanguageName = QStringLiteral("English");
        G.DeviceName = FixtureDriver::DeviceName;
        SelectDriver(QStringLiteral(" Dev100_r01 ")); // the dialog's load makes the collections new
        NewDriverCollections();
        DriverLoader::Load(FixtureDriver::DriverName);
        for (uint16_t r : {300, 301, 302}) device.SetRegister(r, 0);
        m_help = SetHelpOpener([this](const QString&, const QString& topic) { helpTopics << topic; });
    }
    ~CalibrationWizard() override {
        SetHelpOpener(m_help);
        Wizard::Unload();
        frmSelect::Unload();
    }

    static void SelectDriver(const QString& entry) {
        frmSelect* select = frmSelect::Instance();
        select->cmbDrivers->clear();
        select->cmbDrivers->addItem(entry);
    }

    // Opens the wizard; `user` acts while it is open; a wizard still open afterwards gets Esc.
    void Run(const std::function<void(Wizard&)>& user) {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            Wizard* w = Wizard::Instance();
            w->tmrCalibration->setInterval(20);
            user(*w);
            ran = true;
            if (w->isVisible()) QTest::keyClick(w, Qt::Key_Escape);
        });
        Wizard::OpenWizard();
        EXPECT_TRUE(ran);
        EXPECT_FALSE(Wizard::IsLoaded());
    }
    static void GoTo(Wizard& w, int screen) {
        w.lstCalibration->setCurrentRow(screen - 1);
        ASSERT_EQ(w.PresentScreen, screen);
    }
    // Runs events until done holds, as long as the test has.
    static bool WaitUntil(const std::function<bool()>& done) {
        const QDeadlineTimer deadline = TestDeadline::Deadline();
        while (!done()) {
            if (deadline.hasExpired()) return false;
            QTest::qWait(10);
        }
        return true;
    }
    // Presses Calibrate and waits for the run to end (its button enabled again).
    static void Calibrate(Wizard& w) {
        QTest::mouseClick(w.cmdCalibrate, Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return !w.RunInProgress(); })) << "the run did not end";
    }
    // Whether the device answered every request it got in time for the program to take the
    // answer: the reply began within the documented read from the program's write. A busy
    // machine may hold the device's thread up past that; the program then rightly counts no
    // reply, asks again or ends the run failed, and what depends on that cannot be checked: a
    // note says so. Waits first until the device has taken in all that the program wrote.
    bool RepliesInTime() const {
        EXPECT_TRUE(WaitUntil([&] { return device.Settled(QString()); })) << "the device never settled";
        const std::vector<QByteArray> frames = device.Frames();
        const std::vector<std::chrono::steady_clock::time_point> written = device.FrameWriteTimes();
        for (size_t i = 0; i < frames.size() && i < written.size(); ++i) {
            const std::optional<TestDevice::ReplyOut> reply = ReplyTiming::ReplyTo(device, i);
            const auto late =
                reply ? std::chrono::duration_cast<std::chrono::milliseconds>(reply->Began - written[i])
                      : std::chrono::milliseconds::max();
            if (late >= std::chrono::milliseconds(kDocumentedReadMs)) {
                std::cout
                    << "note: " << ::testing::UnitTest::GetInstance()->current_test_info()->name()
                    << ": the frames and the outcome not checked, the machine ran late: the reply to frame "
                    << i
                    << (reply ? " began " + std::to_string(late.count()) + " ms after its request"
                              : std::string(" never went out"))
                    << std::endl;
                return false;
            }
        }
        return true;
    }
    static QString Log() { return DiagnosticsLog()->toPlainText(); }
    static QByteArray Write(uint16_t reg, uint16_t value) { return Request(1, 6, reg, value); }
    static QByteArray StatusRead() { return Request(1, 3, 302, 1); }
    static QByteArray Echo() { return Request(1, 8, 0, 0); }
    // The read of the range register before a run's first write: a line that shows no echo.
    static QByteArray Check() { return Request(1, 3, 300, 1); }
    std::vector<QByteArray> Frames() const { return device.Frames(); }
    static std::vector<QByteArray> Reads(int n) { return std::vector<QByteArray>(size_t(n), StatusRead()); }
    static std::vector<QByteArray> Join(std::initializer_list<std::vector<QByteArray>> parts) {
        std::vector<QByteArray> all;
        for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    }

    QStringList helpTopics;

private:
    HelpOpener m_help;
};

TEST_F(CalibrationWizard, AFullRunWritesTheRangeCountsDownUnlocksAndPollsToAPass) {
    device.ScriptCalibration(301, 302, {3, 1});
    QStringList statusTexts;
    Run([&](Wizard& w) {
        GoTo(w, 2); // CAL_ZERO: range 1, settling 2 s
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            const QString t = w.lblCalibrationStatus->text();
            if (statusTexts.isEmpty() || statusTexts.last() != t) statusTexts << t;
        });
        sampler.start(5);
        Calibrate(w);
        EXPECT_EQ(w.lblCalibrationStatus->text(), "[CW8]");
        EXPECT_TRUE(w.cmdCalibrate->isEnabled());
    });
    EXPECT_EQ(Frames(), Join({{Echo(), Check(), Write(300, 1), Write(301, 0xA5A5)}, Reads(2)}));
    EXPECT_TRUE(statusTexts.contains("[CW9]"));
    const qsizetype one = statusTexts.indexOf("[CW10] : 1");
    const qsizetype zero = statusTexts.indexOf("[CW10] : 0");
    EXPECT_GE(one, 0);
    EXPECT_GT(zero, one);
    EXPECT_GT(statusTexts.indexOf("[CW7](0)"), zero);
    const QString log = Log();
    EXPECT_TRUE(log.contains("Calibration of CAL_ZERO STARTED "));
    EXPECT_TRUE(log.contains("Selecting the Range for Calibration "));
    EXPECT_TRUE(log.contains("Waiting for Settling Time..... "));
    EXPECT_TRUE(log.contains("Initiating Calibration "));
    EXPECT_EQ(log.count("Reading Status of Calibration....."), 2);
    EXPECT_TRUE(log.trimmed().endsWith("Calibration Complete"));
    const std::vector<LogLine> lines = LogLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().Colour, LogColour::Green);
    // The unlock code stays off the log and the frame tables.
    EXPECT_FALSE(log.contains("A5,A5"));
    EXPECT_FALSE(log.contains("A5A5"));
    for (const QString& piece : Comm.SentFrameHex) EXPECT_NE(piece, "A5");
}

// Next, Previous and the step list are off from Calibrate to the run's end: clicks on them during
// the settling time change nothing, and the run's outcome shows on the screen of its step. The
// clicks come once the countdown has begun (not once the device has seen a frame, which a busy
// machine may hold up past the run's end); the outcome and the frames are checked when the
// device's answers came in time for the program to take them.
TEST_F(CalibrationWizard, TheScreenStaysTheRunsUntilItEnds) {
    device.ScriptCalibration(301, 302, {1});
    bool clicked = false;
    bool statusShown = false;
    QString status;
    Run([&](Wizard& w) {
        GoTo(w, 2); // CAL_ZERO: settling 2 s
        bool runningAtClicks = false;
        bool offDuringRun = false;
        int screenDuringRun = 0;
        OnceReady(
            &w, [] { return Log().contains("Waiting for Settling Time"); },
            [&] {
                runningAtClicks = w.RunInProgress();
                offDuringRun =
                    !w.cmdNext->isEnabled() && !w.cmdPrevious->isEnabled() && !w.lstCalibration->isEnabled();
                QTest::mouseClick(w.cmdNext, Qt::LeftButton);
                QTest::mouseClick(w.cmdPrevious, Qt::LeftButton);
                QListWidget* list = w.lstCalibration;
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  list->visualItemRect(list->item(2)).center());
                screenDuringRun = w.PresentScreen;
                clicked = true;
            });
        Calibrate(w);
        if (clicked) {
            EXPECT_TRUE(runningAtClicks);
            EXPECT_TRUE(offDuringRun);
            EXPECT_EQ(screenDuringRun, 2);
        }
        // Whatever the outcome, the run's screen is still the one shown, and its end frees the
        // navigation.
        EXPECT_EQ(w.PresentScreen, 2);
        EXPECT_EQ(w.PresentCalibrationID, "CAL_ZERO");
        EXPECT_TRUE(w.cmdNext->isEnabled());
        EXPECT_TRUE(w.cmdPrevious->isEnabled());
        EXPECT_TRUE(w.lstCalibration->isEnabled());
        statusShown = w.lblCalibrationStatus->isVisible();
        status = w.lblCalibrationStatus->text();
        QTest::mouseClick(w.cmdNext, Qt::LeftButton);
        EXPECT_EQ(w.PresentScreen, 3);
    });
    if (RepliesInTime()) {
        EXPECT_TRUE(clicked); // the countdown came
        EXPECT_TRUE(statusShown);
        EXPECT_EQ(status, "[CW8]");
        EXPECT_EQ(Frames(), Join({{Echo(), Check(), Write(300, 1), Write(301, 0xA5A5)}, Reads(1)}));
    }
}

TEST_F(CalibrationWizard, AnEightDigitUnlockCodeSendsItsLastFourDigits) {
    device.ScriptCalibration(301, 302, {1});
    Run([&](Wizard& w) {
        GoTo(w, 3); // CAL_SPAN: unlock code DEADA5A5
        Calibrate(w);
        EXPECT_EQ(w.lblCalibrationStatus->text(), "[CW8]");
    });
    // The unlock request byte for byte: slave 1, function 6, register 301, A5 A5, CRC.
    const std::vector<QByteArray> frames = Frames();
    ASSERT_GE(frames.size(), 4u);
    EXPECT_EQ(frames[3], QByteArray::fromHex("0106012DA5A5") + frames[3].right(2));
    EXPECT_EQ(frames[3], Write(301, 0xA5A5));
    EXPECT_FALSE(Log().contains("Parameter Not Sent"));
}

TEST_F(CalibrationWizard, AWriteWithoutAGoodReplyEndsTheRunAsFailed) {
    struct Case {
        const char* what;
        uint16_t reg; // the write that fails
        TestDevice::Fault fault;
        std::vector<QByteArray> frames;
    };
    const TestDevice::Fault silence = TestDevice::Fault::Of(TestDevice::FaultKind::Silence);
    const Case cases[] = {
        {"the range write is refused",
         300,
         TestDevice::Fault::Exception(3),
         {Echo(), Check(), Write(300, 2)}},
        {"the range write gets no reply", 300, silence, {Echo(), Check(), Write(300, 2), Write(300, 2)}},
        {"the unlock write is refused",
         301,
         TestDevice::Fault::Exception(3),
         {Echo(), Check(), Write(300, 2), Write(301, 0xA5A5)}},
        {"the unlock write gets no reply",
         301,
         silence,
         {Echo(), Check(), Write(300, 2), Write(301, 0xA5A5), Write(301, 0xA5A5)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        device.ScriptCalibration(301, 302, {1});
        device.ClearFaults();
        device.ClearFrames();
        DiagnosticsLog()->clear();
        ResetPortLayer(); // no answer owed from the case before
        device.SetFault(6, c.reg, c.fault);
        Run([&](Wizard& w) {
            GoTo(w, 3);
            Calibrate(w);
            EXPECT_EQ(w.lblCalibrationStatus->text(), "Calibration Failed");
            EXPECT_TRUE(w.cmdCalibrate->isEnabled());
        });
        EXPECT_EQ(Frames(), c.frames); // no status poll follows
        const QString log = Log();
        EXPECT_FALSE(log.contains("Calibration Complete"));
        EXPECT_FALSE(log.contains("Reading Status of Calibration"));
        const std::vector<LogLine> red = RedLines();
        ASSERT_GE(red.size(), 2u);
        EXPECT_TRUE(red[red.size() - 2].Text.contains("Calibration of CAL_SPAN stopped"))
            << red[red.size() - 2].Text.toStdString();
        EXPECT_EQ(red.back().Text, "[CW5]");
        EXPECT_EQ(LogLines().back().Text, "[CW5]");
    }
}

TEST_F(CalibrationWizard, TheDevicesStatusEndsTheRun) {
    struct Case {
        const char* what;
        int screen;
        std::vector<uint16_t> status;
        int reads;
        const char* label;
        const char* lastLine;
        uint32_t colour;
    };
    const Case cases[] = {
        {"fail", 3, {2}, 1, "Calibration Failed", "[CW5]", LogColour::Red},
        {"in progress, then pass", 3, {3, 3, 1}, 3, "[CW8]", "Calibration Complete", LogColour::Green},
        {"8000 hex counts on, FFFF hex fails",
         4,
         {0x8000, 0xFFFF},
         2,
         "Calibration Failed",
         "[CW5]",
         LogColour::Red},
        {"A5 hex passes where 'A' is the pass text only as A",
         4,
         {0xA5, 0xA},
         2,
         "[CW8]",
         "Calibration Complete",
         LogColour::Green},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        device.ScriptCalibration(301, 302, c.status);
        device.ClearFrames();
        DiagnosticsLog()->clear();
        Run([&](Wizard& w) {
            GoTo(w, c.screen);
            Calibrate(w);
            EXPECT_EQ(w.lblCalibrationStatus->text(), c.label);
        });
        EXPECT_EQ(device.CalibrationStatusReads(), size_t(c.reads));
        const std::vector<LogLine> lines = LogLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().Text, c.lastLine);
        EXPECT_EQ(lines.back().Colour, c.colour);
    }
}

// The run holds the device from Calibrate to its last poll. The device goes away at the first
// status poll, and another comes back under its name, at once (before that poll opens the port)
// or only once the poll has been refused: either way the run fails at that poll, with the step as
// the wizard lists it and the cause in its box, shown once the device is free again, and nothing
// goes to the device that came back, whose status would pass. The log names the calibration by
// its identifier.
class DeviceGoneAtAPoll : public CalibrationWizard, public ::testing::WithParamInterface<bool> {};

TEST_P(DeviceGoneAtAPoll, FailsTheRunAlsoWhenAnotherDeviceComesBack) {
    const bool backAtOnce = GetParam();
    AddTableTexts({"PV441", "PV444"});
    AddKeyTexts({"PV421", "PV424", "PV443"});
    const QString node = device.SlavePath();
    std::unique_ptr<TestDevice> back;
    const auto comeBack = [&] {
        back = std::make_unique<TestDevice>(1, TestDevice::Protocol::Modbus, node);
        for (uint16_t r : {300, 301}) back->SetRegister(r, 0);
        back->SetRegister(302, 1); // the pass value
    };
    bool gone = false;
    const ExchangeListener previous = SetExchangeListener([&](const QString&, const QString&) {
        // The first status poll: the unlock write was the device's fourth frame.
        if (device.Frames().size() == 4 && !gone) {
            gone = true;
            device.UnplugAndFreeNode();
            if (backAtOnce) comeBack();
        }
    });
    bool freeAtTheBox = false;
    const MsgBoxWatch watch = SetMsgBoxWatch([&](const DialogRecord&) { freeAtTheBox = DeviceFree(); });
    QString label;
    Run([&](Wizard& w) {
        GoTo(w, 3); // CAL_SPAN, listed as "Span"
        if (!backAtOnce)
            OnceReady(
                &w, [] { return Log().contains("[PV421]"); }, comeBack);
        Calibrate(w);
        label = w.lblCalibrationStatus->text();
        // Time for a further poll, were one made.
        for (int i = 0; i < 10; ++i) QTest::qWait(10);
    });
    SetMsgBoxWatch(watch);
    SetExchangeListener(previous);

    EXPECT_TRUE(gone);
    EXPECT_EQ(label, "Calibration Failed");
    EXPECT_EQ(Frames(), std::vector<QByteArray>({Echo(), Check(), Write(300, 2), Write(301, 0xA5A5)}));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->Frames().empty());
    const QString failed = G.LanguageTexts.Item(QStringLiteral("PV349"))
                               .arg(QStringLiteral("Span"), G.LanguageTexts.Item(QStringLiteral("PV444")),
                                    G.LanguageTexts.Item(QStringLiteral("PV441")));
    EXPECT_EQ(responder.MsgBoxPrompts(), QStringList{failed + QStringLiteral("\r\n\r\n[PV424]")});
    EXPECT_TRUE(freeAtTheBox);
    const QString log = Log();
    EXPECT_FALSE(log.contains("Calibration Complete"));
    EXPECT_EQ(log.count("Reading Status of Calibration....."), 1);
    const std::vector<LogLine> red = RedLines();
    ASSERT_GE(red.size(), 2u);
    EXPECT_TRUE(red[red.size() - 2].Text.contains("Calibration of CAL_SPAN stopped"))
        << red[red.size() - 2].Text.toStdString();
    EXPECT_EQ(red.back().Text, "[CW5]");
    EXPECT_TRUE(DeviceFree());
}

INSTANTIATE_TEST_SUITE_P(CalibrationWizard, DeviceGoneAtAPoll, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "BackBeforeThePollOpensThePort"
                                                           : "BackOnceThePollWasRefused");
                         });

// The wizard with the program's own texts, on a line at 1200 baud (the frame gap 29 ms, so that a
// byte every 2 ms from another sender keeps it from falling silent).
class CalibrationOnABusyLine : public CalibrationWizard {
protected:
    CalibrationOnABusyLine() {
        G.LanguageTexts = {};
        UseLanguage(QStringLiteral("English"));
        Control()->SetSettings(QStringLiteral("1200,N,8,1"));
        G.CommBaudRate = 1200;
    }
    static QString T(const char* key) { return G.LanguageTexts.Item(QLatin1String(key)); }
};

// Noise begins between the first status poll and its reply (the device never answers it): the next
// frame's wait finds the line never silent. The run fails, and its box names the step as the list
// shows it and the noise as the cause, as for a device gone; the log line says how the poll ended.
// Nothing goes into the noise, and no further poll is made.
TEST_F(CalibrationOnABusyLine, NoiseAfterAPollFailsTheRunNamingTheStepAndTheCause) {
    device.SetFault(3, 302, TestDevice::Fault::Of(TestDevice::FaultKind::Silence));
    std::unique_ptr<NoisyLine> noise;
    // The first status poll: the unlock write was the device's fourth frame.
    WhenFramesSeen(device, 5,
                   [&] { noise = std::make_unique<NoisyLine>(device, std::chrono::microseconds(2000)); });
    QString label;
    Run([&](Wizard& w) {
        GoTo(w, 3); // CAL_SPAN, listed as "Span"
        Calibrate(w);
        label = w.lblCalibrationStatus->text();
        for (int i = 0; i < 10; ++i) QTest::qWait(10);
    });
    noise.reset();

    EXPECT_EQ(label, "Calibration Failed");
    EXPECT_EQ(Frames(),
              std::vector<QByteArray>({Echo(), Check(), Write(300, 2), Write(301, 0xA5A5), StatusRead()}));
    // The exchange's own failure box may come first; the run's box is the last.
    ASSERT_FALSE(responder.MsgBoxPrompts().isEmpty());
    const QString box = responder.MsgBoxPrompts().back();
    EXPECT_EQ(box.toStdString(), (T("PV349").arg(QStringLiteral("Span"), T("PV444"), T("PV428")) +
                                  QStringLiteral("\r\n\r\n") + T("PV429"))
                                     .toStdString());
    EXPECT_TRUE(Log().contains(T("PV349").arg(QStringLiteral("CAL_SPAN"), T("PV444"), T("PV428"))));
    EXPECT_EQ(Log().count("Reading Status of Calibration....."), 1);
    EXPECT_TRUE(DeviceFree());
}

// The line never falls silent before the loop-back test: it never went out, so the question says
// that nothing was sent and names the noise, and does not say that the test failed.
TEST_F(CalibrationOnABusyLine, ALoopBackThatNeverWentOutIsNotCalledFailed) {
    responder.AnswerMsgBox(vbYes);
    {
        NoisyLine noise(device, std::chrono::microseconds(2000));
        Run([&](Wizard& w) {
            GoTo(w, 3);
            Calibrate(w);
            EXPECT_TRUE(w.isVisible()); // Yes
        });
    }
    EXPECT_TRUE(Frames().empty());
    EXPECT_EQ(responder.MsgBoxPrompts(), QStringList{T("PV447") + QStringLiteral("\r\n\r\n") + T("PV429")});
}

// Cancel once a run has failed: no run is under way, so nothing is asked about stopping one, and
// the wizard closes as with Esc. During a run Cancel still asks.
TEST_F(CalibrationOnABusyLine, CancelAfterAFailedRunClosesWithoutAskingAboutTheRun) {
    Control()->SetSettings(QStringLiteral("19200,N,8,1"));
    G.CommBaudRate = 19200;
    device.SetFault(6, 300, TestDevice::Fault::Exception(3)); // the range write refused
    bool closed = false;
    Run([&](Wizard& w) {
        GoTo(w, 3);
        Calibrate(w);
        ASSERT_EQ(w.lblCalibrationStatus->text(), "Calibration Failed");
        QTest::mouseClick(w.cmdCancel, Qt::LeftButton);
        closed = !w.isVisible();
    });
    EXPECT_TRUE(closed);
    EXPECT_FALSE(responder.MsgBoxPrompts().contains(T("CW12")));
    EXPECT_TRUE(responder.MsgBoxPrompts().isEmpty()) << responder.MsgBoxPrompts().join(" | ").toStdString();
}

TEST_F(CalibrationWizard, PollsWithoutAGoodReplyTimeTheRunOut) {
    // The status register answers with an exception every time, while the recipe's status
    // parameter already holds the pass value: no poll has a result.
    device.ScriptCalibration(301, 302, {1});
    device.SetFault(3, 302, TestDevice::Fault::Exception(2));
    for (clsRecipe& item : *Drivers().CurrentRecipe)
        if (item.BaseParameterID == "Cal_Status") item.Value = 1;
    Run([&](Wizard& w) {
        GoTo(w, 3);
        Calibrate(w);
        EXPECT_FALSE(w.lblCalibrationStatus->isVisible());
        EXPECT_EQ(w.lblCalibrationStatus->text(), "[CW6]");
    });
    EXPECT_EQ(Frames().size(), 4u + 61u);
    EXPECT_TRUE(Log().contains("Calibration of CAL_SPAN ENDED "));
    EXPECT_FALSE(Log().contains("Calibration Complete"));
}

TEST_F(CalibrationWizard, ASilentPollHasNoResultAndTheNextOneCounts) {
    device.ScriptCalibration(301, 302, {1});
    TestDevice::Fault silence = TestDevice::Fault::Of(TestDevice::FaultKind::Silence);
    silence.Times = 2; // both attempts of the first poll
    device.SetFault(3, 302, silence);
    for (clsRecipe& item : *Drivers().CurrentRecipe)
        if (item.BaseParameterID == "Cal_Status") item.Value = 2; // the fail value, stale
    Run([&](Wizard& w) {
        GoTo(w, 3);
        Calibrate(w);
        EXPECT_EQ(w.lblCalibrationStatus->text(), "[CW8]");
        EXPECT_EQ(w.StatusPollCount, 1);
    });
}

TEST_F(CalibrationWizard, TwoRunsEachPollFromTheStart) {
    device.ScriptCalibration(301, 302, {3, 1});
    QString first;
    QString second;
    int polls = -1;
    Run([&](Wizard& w) {
        GoTo(w, 3);
        Calibrate(w);
        first = w.lblCalibrationStatus->text();
        Calibrate(w); // the device's script starts again at the unlock write
        second = w.lblCalibrationStatus->text();
        polls = w.StatusPollCount;
    });
    if (RepliesInTime()) {
        EXPECT_EQ(first, "[CW8]");
        EXPECT_EQ(second, "[CW8]");
        EXPECT_EQ(polls, 1);
        const std::vector<QByteArray> run =
            Join({{Echo(), Check(), Write(300, 2), Write(301, 0xA5A5)}, Reads(2)});
        EXPECT_EQ(Frames(), Join({run, run}));
    }
}

TEST_F(CalibrationWizard, CancelEndsTheRunAtItsNextCheckpoint) {
    struct Case {
        const char* what;
        int screen;
        uint16_t lateRegister; // the write that is still waiting when Cancel is pressed
        std::vector<QByteArray> frames;
    };
    const Case cases[] = {
        {"during the range write", 3, 300, {Echo(), Check(), Write(300, 2)}},
        {"during the settling time", 2, 0, {Echo(), Check(), Write(300, 1)}},
        {"during the unlock write", 3, 301, {Echo(), Check(), Write(300, 2), Write(301, 0xA5A5)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        device.ScriptCalibration(301, 302, {1});
        device.ClearFaults();
        device.ClearFrames();
        DiagnosticsLog()->clear();
        if (c.lateRegister) device.SetFault(6, c.lateRegister, TestDevice::Fault::Late(600));
        responder.AnswerMsgBox(vbYes);
        Run([&](Wizard& w) {
            GoTo(w, c.screen);
            OnceReady(
                &w, [&] { return device.Frames().size() >= c.frames.size(); },
                [&] { QTest::mouseClick(w.cmdCancel, Qt::LeftButton); });
            QTest::mouseClick(w.cmdCalibrate, Qt::LeftButton);
            EXPECT_FALSE(w.isVisible());
        });
        // Every frame the program wrote taken in and answered: the late reply, if any, goes out
        // before the next case opens the line, however late the device's thread runs.
        ASSERT_TRUE(WaitUntil([&] {
            return device.Settled(QString()) && device.RepliesOut().size() >= device.Frames().size();
        }));
        EXPECT_EQ(Frames(), c.frames);
        ASSERT_FALSE(responder.MsgBoxPrompts().isEmpty());
        EXPECT_EQ(responder.MsgBoxPrompts().last(), "[CW12]");
        EXPECT_EQ(responder.Records().back().Title, "[CW13]");
    }
}

TEST_F(CalibrationWizard, CancelDuringThePollingStopsItAndCancelNoGoesOn) {
    device.ScriptCalibration(301, 302, {3, 3, 3, 3, 3, 1});
    responder.AnswerMsgBox(vbNo);
    Run([&](Wizard& w) {
        GoTo(w, 3);
        QTest::mouseClick(w.cmdCalibrate, Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return device.CalibrationStatusReads() >= 1; }));
        QTest::mouseClick(w.cmdCancel, Qt::LeftButton); // No
        EXPECT_TRUE(w.isVisible());
        ASSERT_TRUE(WaitUntil([&] { return !w.RunInProgress(); }));
        EXPECT_EQ(w.lblCalibrationStatus->text(), "[CW8]");
    });
    EXPECT_EQ(device.CalibrationStatusReads(), 6u);

    device.ScriptCalibration(301, 302, {3});
    responder.AnswerMsgBox(vbYes);
    size_t readsAtClose = 0;
    Run([&](Wizard& w) {
        GoTo(w, 3);
        QTest::mouseClick(w.cmdCalibrate, Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return device.CalibrationStatusReads() >= 2; }));
        QTest::mouseClick(w.cmdCancel, Qt::LeftButton); // Yes
        EXPECT_FALSE(w.isVisible());
        readsAtClose = device.CalibrationStatusReads();
    });
    // Every frame the program wrote taken in: at most the poll under way at the close was still
    // on its way to the device.
    ASSERT_TRUE(WaitUntil([&] { return device.Settled(QString()); }));
    EXPECT_LE(device.CalibrationStatusReads(), readsAtClose + 1);
}

TEST_F(CalibrationWizard, EscDuringTheSettlingTimeWritesNoUnlockCode) {
    device.ScriptCalibration(301, 302, {1});
    Run([&](Wizard& w) {
        GoTo(w, 2); // settling 2 s, after the range write
        OnceReady(
            &w, [&] { return device.Frames().size() >= 3; },
            [&] { QTest::keyClick(w.lstCalibration, Qt::Key_Escape); });
        QTest::mouseClick(w.cmdCalibrate, Qt::LeftButton);
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_EQ(Frames(), std::vector<QByteArray>({Echo(), Check(), Write(300, 1)}));
    EXPECT_FALSE(Log().contains("Initiating Calibration"));
}

// The window closed during the settling countdown (2 s), in its first second, by the close box,
// Esc or Cancel with Yes: the run ends at once, so the device is free again without the rest of
// the countdown being waited out, and no unlock code goes out.
TEST_F(CalibrationWizard, ACloseDuringTheSettlingTimeFreesTheDeviceAtOnce) {
    struct Case {
        const char* Name;
        std::function<void(Wizard&)> Close;
    };
    const Case cases[] = {
        {"CloseBox", [](Wizard& w) { w.close(); }},
        {"Esc", [](Wizard& w) { QTest::keyClick(w.lstCalibration, Qt::Key_Escape); }},
        {"CancelYes", [](Wizard& w) { QTest::mouseClick(w.cmdCancel, Qt::LeftButton); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        device.ScriptCalibration(301, 302, {1});
        device.ClearFrames();
        DiagnosticsLog()->clear();
        if (c.Name == std::string("CancelYes")) responder.AnswerMsgBox(vbYes);
        bool closed = false;
        bool inCountdown = false;
        double waitedAfterClose = 0; // the time asked by the waits that ended after the close
        const DelayWatch kept = SetDelayWatch([&](float ms, int64_t) {
            if (closed) waitedAfterClose += double(ms);
        });
        bool freeAtReturn = false;
        Run([&](Wizard& w) {
            GoTo(w, 2); // CAL_ZERO: settling 2 s
            OnceReady(
                &w, [] { return Log().contains("Waiting for Settling Time"); },
                [&] {
                    inCountdown = TransferRunning();
                    c.Close(w);
                    closed = true;
                });
            QTest::mouseClick(w.cmdCalibrate, Qt::LeftButton);
            freeAtReturn = DeviceFree();
            EXPECT_FALSE(w.isVisible());
        });
        SetDelayWatch(kept);

        EXPECT_TRUE(inCountdown);
        ASSERT_TRUE(closed);
        EXPECT_TRUE(freeAtReturn);
        EXPECT_LT(waitedAfterClose, 1000.0);
        EXPECT_EQ(Frames(), std::vector<QByteArray>({Echo(), Check(), Write(300, 1)}));
        EXPECT_FALSE(Log().contains("Initiating Calibration"));
    }
}

TEST_F(CalibrationWizard, ALoopBackFailureAsksWhetherToStay) {
    device.SetFault(8, 0, TestDevice::Fault::Exception(1));
    responder.AnswerMsgBox(vbYes);
    responder.AnswerMsgBox(vbNo);
    Run([&](Wizard& w) {
        GoTo(w, 3);
        Calibrate(w);
        EXPECT_TRUE(w.isVisible()); // Yes
        EXPECT_EQ(w.PresentScreen, 3);
        QTest::mouseClick(w.cmdCalibrate, Qt::LeftButton); // No closes the wizard
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_EQ(responder.MsgBoxPrompts(), QStringList({"[CW11]", "[CW11]"}));
    ASSERT_EQ(RedLines().size(), 2u);
    EXPECT_TRUE(RedLines().front().Text.endsWith(": Device Not Responding... : SEND LOOPBACK FAILED"));
    EXPECT_EQ(Frames().size(), 2u); // the two echo requests
}

// The device goes away while the loop-back waits for its echo (the adapter pulled out): the question
// whether to stay names the cause, and nothing more goes out.
TEST_F(CalibrationWizard, ALoopBackFailureForADeviceThatWentAwayNamesTheCause) {
    AddKeyTexts({"PV424"});
    device.SetFault(8, 0, TestDevice::Fault::Of(TestDevice::FaultKind::Silence));
    WhenFramesSeen(device, 1, [&] { device.Unplug(); });
    responder.AnswerMsgBox(vbNo);
    Run([&](Wizard& w) {
        GoTo(w, 3);
        Calibrate(w);
        EXPECT_FALSE(w.isVisible()); // No closes the wizard
    });
    EXPECT_EQ(responder.MsgBoxPrompts(), QStringList({"[CW11]\r\n\r\n[PV424]"}));
    EXPECT_EQ(Frames().size(), 1u); // the echo request
}

TEST_F(CalibrationWizard, RowsThatCannotRunWriteNothing) {
    Run([&](Wizard& w) {
        GoTo(w, 6); // CAL_NONE: no row
        Calibrate(w);
        GoTo(w, 5); // CAL_BAD: the unlock code is no hexadecimal number
        Calibrate(w);
    });
    EXPECT_EQ(Frames(), std::vector<QByteArray>({Echo(), Echo(), Check(), Write(300, 4)}));
    const QString log = Log();
    EXPECT_TRUE(log.contains("Calibration of CAL_NONE STARTED "));
    EXPECT_EQ(log.count("Initiating Calibration "), 2);
    ASSERT_EQ(RedLines().size(), 1u);
    EXPECT_TRUE(RedLines().front().Text.contains("CAL_BAD"));
}

TEST_F(CalibrationWizard, ATableThatDoesNotLoadIsNamedInTheLog) {
    SelectDriver(QStringLiteral("../Dev100_r01"));
    Run([&](Wizard&) { EXPECT_EQ(G.CALB_ParametersRows->Count(), 0); });
    ASSERT_EQ(RedLines().size(), 1u);
    EXPECT_TRUE(RedLines().front().Text.contains("Dev100_CALB_Parameters"));
    EXPECT_EQ(G.CALB_ParametersRows, nullptr); // released with the window
}

TEST_F(CalibrationWizard, TheScreenRules) {
    Run([&](Wizard& w) {
        EXPECT_EQ(w.windowTitle(), "[HEAD13]");
        EXPECT_EQ(w.ScreenCount, 7); // the row " WIZCalibration " counts too
        EXPECT_EQ(w.lstCalibration->item(2)->text(), "Span");
        EXPECT_EQ(w.lblHeading->text(), "Calibrate the device");
        EXPECT_FALSE(w.cmdPrevious->isEnabled());
        EXPECT_FALSE(w.cmdCalibrate->isVisible());
        EXPECT_EQ(w.cmdCalibrate->text(), "[CW3]");
        GoTo(w, 7); // straight to the last page
        EXPECT_EQ(w.cmdNext->text(), "[COMM13]");
        EXPECT_FALSE(w.cmdPrevious->isEnabled());
        EXPECT_FALSE(w.cmdCalibrate->isVisible());
        QTest::mouseClick(w.cmdPrevious, Qt::LeftButton); // disabled: nothing happens
        GoTo(w, 3);
        EXPECT_EQ(w.PresentCalibrationID, "CAL_SPAN");
        EXPECT_TRUE(w.cmdCalibrate->isVisible());
        EXPECT_TRUE(w.cmdPrevious->isEnabled());
        EXPECT_EQ(w.lblDescription->text(), "Apply span to the input.");
        EXPECT_EQ(w.lblDescText->text(), "Span");
        QTest::mouseClick(w.cmdNext, Qt::LeftButton);
        EXPECT_EQ(w.PresentScreen, 4);
        QTest::keyClick(w.cmdNext, Qt::Key_F1);
        GoTo(w, 7);
        QTest::mouseClick(w.cmdPrevious, Qt::LeftButton);
        EXPECT_EQ(w.cmdNext->text(), "[COMM10]");
        EXPECT_EQ(w.PresentScreen, 6);
        GoTo(w, 7);
        QTest::mouseClick(w.cmdNext, Qt::LeftButton); // finish
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_EQ(helpTopics, QStringList({"WizardPage.html"}));
    EXPECT_TRUE(Frames().empty());
}

} // namespace
