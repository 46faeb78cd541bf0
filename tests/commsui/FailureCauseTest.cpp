// The read and send wizards name why their transfer failed, in the user's language, where the
// program knows it: an adapter that sends back what the program sends, a device that went away in
// the middle. Whichever exchange meets the adapter's echo first (the loop-back before the transfer,
// or the transfer's own first exchange), the wizard that ends names it under its bar.
#include "comms/DeviceTransfer.h"
#include "comms/modFile.h"
#include "comms/modStatusPanel.h"
#include "comms/modTportio.h"
#include "comms/modsendModBusStringn.h"
#include "commsui/frmReadRecipe.h"
#include "commsui/frmSendRecipe.h"
#include "mainwindow/frmMain.h"
#include "platform/CommControl.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "support/CommsLine.h"
#include "support/LanguageTable.h"
#include "support/NoisyLine.h"
#include "support/OnceReady.h"
#include "support/RulesFixture.h"
#include "support/TestDeadline.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The text of a key in a language's column of the program's text table.
QString TableText(const char* language, const char* key) {
    for (const auto& [k, text] : TextTableColumn(QLatin1String(language)))
        if (k == QLatin1String(key)) return text;
    ADD_FAILURE() << "the text table has no key " << key;
    return {};
}

// What a wizard showed once its transfer had ended.
struct Ended {
    QString Status;
    QString Cause;
    bool CauseShown = false;
};

class FailureCause : public CommsLine {
protected:
    FailureCause() {
        Item("Setpoint", 200, 55);
        Item("Hysteresis", 201, 3);
        Item("Protocol", 132, 7881);
        frmMain::Instance()->show();
    }
    ~FailureCause() override {
        frmReadRecipe::Unload();
        frmSendRecipe::Unload();
        frmMain::Release();
    }

    // The program in a language, with every text from the text table.
    void UseOnly(const char* language) {
        G.LanguageTexts = {};
        UseLanguage(QLatin1String(language));
        G.ProtocolName = G.LanguageTexts.Item(QStringLiteral("COMM11"));
        G.CommParity = QStringLiteral("N");
    }

    clsRecipe& Item(const char* id, int32_t address, double value) {
        clsRecipe& item = d.Parameter(QString::fromLatin1(id), value);
        item.ParameterAddress = address;
        device.SetRegister(uint16_t(address), 0);
        return item;
    }

    // Opens the read or the send wizard as the program does, presses Next (the present settings are
    // kept, so the transfer runs at once), and says what the wizard showed once it had ended.
    Ended Transfer(bool read) {
        Ended ended;
        QTimer::singleShot(0, [&] {
            RecipeWizard* w = read ? static_cast<RecipeWizard*>(frmReadRecipe::Instance())
                                   : static_cast<RecipeWizard*>(frmSendRecipe::Instance());
            EXPECT_FALSE(w->lblFailureCause->isVisible());
            QTest::mouseClick(w->cmdNext, Qt::LeftButton);
            EXPECT_TRUE(w->TransferEnded());
            ended = {w->lblReadStatus->text(), w->lblFailureCause->text(), w->lblFailureCause->isVisible()};
            if (!shot.isEmpty()) {
                QTest::qWait(300);
                w->grab().save(qEnvironmentVariable("SHOT_DIR", QStringLiteral("/tmp")) + QLatin1Char('/') +
                               shot);
            }
            w->cmdCancel_Click();
        });
        if (read)
            frmReadRecipe::Instance()->exec();
        else
            frmSendRecipe::Open();
        return ended;
    }

    RulesFixture d;
    QString shot; // when set, the ended wizard is saved as this picture in SHOT_DIR (default /tmp)
};

struct EchoCase {
    const char* Name;
    const char* Language;
    bool Read;     // the read wizard, else the send wizard
    bool LoopBack; // the loop-back test before the transfer
};

class EchoingAdapter : public FailureCause, public ::testing::WithParamInterface<EchoCase> {};

INSTANTIATE_TEST_SUITE_P(Wizards, EchoingAdapter,
                         ::testing::Values(EchoCase{"ReadWithLoopBackEnglish", "English", true, true},
                                           EchoCase{"ReadItalian", "Italian", true, false},
                                           EchoCase{"SendWithLoopBackItalian", "Italian", false, true},
                                           EchoCase{"SendEnglish", "English", false, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A device answers behind an adapter that sends back every request at 300 baud, its echo well
// within the request's own 267 ms on the line. The wizard ends with its own words (the loop-back
// failed, or nothing was read or sent) and, under them, the adapter's echo as the cause: the
// technician is not sent to the cable or the device. Nothing the echo brought is stored, and no
// write goes out. The echo is told by its bytes (a read's answer never repeats
// its request), however late the machine runs.
TEST_P(EchoingAdapter, TheWizardNamesTheAdaptersEchoAsTheCause) {
    const EchoCase& c = GetParam();
    UseOnly(c.Language);
    Control()->SetSettings(QStringLiteral("300,N,8,1"));
    G.CommBaudRate = 300;
    G.LoopBackBeforeTransfer = c.LoopBack;
    device.SetAdapterEcho(true);

    const Ended ended = Transfer(c.Read);
    EXPECT_TRUE(QTest::qWaitFor([&] { return device.Settled(QString()); }, TestDeadline::MsLeft()));

    EXPECT_TRUE(ended.CauseShown);
    EXPECT_EQ(ended.Cause.toStdString(), TableText(c.Language, "PV423").toStdString());
    const QString loopBackFailed = TableText(c.Language, c.Read ? "RR17" : "SR3");
    const QString nothingDone = TableText(c.Language, c.Read ? "PV301" : "PV302") + QStringLiteral(" 0   ") +
                                TableText(c.Language, "PV303") + QStringLiteral(" 3");
    EXPECT_TRUE(ended.Status == loopBackFailed || ended.Status == nothingDone) << ended.Status.toStdString();
    // Nothing stored from the echo.
    EXPECT_EQ(Drivers().CurrentRecipe->Item(1).Value, 55);
    EXPECT_EQ(Drivers().CurrentRecipe->Item(2).Value, 3);
    // Every frame the device got: the loop-back and reads; no write, as a send reads the register
    // before its first write, and that read meets the echo.
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(device.Register(200), 0);
    EXPECT_EQ(device.Register(201), 0);
    EXPECT_EQ(device.Register(132), 0);
}

// The device goes away after the send's first write (its adapter pulled out): the count line says
// what was sent, and under it the wizard says that the device went away. The next send, to a device
// back at the port, shows no cause.
TEST_F(FailureCause, TheSendWizardNamesADeviceThatWentAwayAndTheNextSendNone) {
    UseOnly("English");
    G.LoopBackBeforeTransfer = false;
    const QString node = device.SlavePath();
    std::unique_ptr<TestDevice> back;
    const ExchangeListener previous = SetExchangeListener([&](const QString&, const QString&) {
        if (Writes().size() == 1 && !back) {
            device.UnplugAndFreeNode();
            back = std::make_unique<TestDevice>(1, TestDevice::Protocol::Modbus, node);
            for (const uint16_t r : {200, 201, 132}) back->SetRegister(r, 0);
        }
    });
    const Ended gone = Transfer(false);
    SetExchangeListener(previous);

    EXPECT_EQ(device.Frames(), (std::vector<QByteArray>{Request(1, 3, 200, 1), Request(1, 6, 200, 55)}));
    EXPECT_EQ(gone.Status.toStdString(), "Parameters Sent : 1   Failed : 2");
    EXPECT_TRUE(gone.CauseShown);
    EXPECT_EQ(gone.Cause.toStdString(), TableText("English", "PV424").toStdString());
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->Frames().empty());

    const Ended next = Transfer(false);
    EXPECT_EQ(back->Frames(), (std::vector<QByteArray>{Request(1, 3, 200, 1), Request(1, 6, 200, 55),
                                                       Request(1, 6, 201, 3), Request(1, 6, 132, 7881)}));
    EXPECT_EQ(next.Status.toStdString(), "Parameters Sent : 3   Failed : 0");
    EXPECT_FALSE(next.CauseShown);
    EXPECT_EQ(next.Cause.toStdString(), "");
}

// The read wizard on a line that never falls silent (another sender, a byte every 2 ms at 1200
// baud): nothing goes out, and the wizard ends with its own words and, under them, the noise as the
// cause, in the user's language.
TEST_F(FailureCause, TheReadWizardNamesALineThatNeverFallsSilent) {
    UseOnly("Italian");
    Control()->SetSettings(QStringLiteral("1200,N,8,1"));
    G.CommBaudRate = 1200;
    G.LoopBackBeforeTransfer = false;
    Ended ended;
    {
        NoisyLine noise(device, std::chrono::microseconds(2000));
        ended = Transfer(true);
    }
    EXPECT_TRUE(device.Frames().empty());
    EXPECT_EQ(ended.Status, TableText("Italian", "PV301") + QStringLiteral(" 0   ") +
                                TableText("Italian", "PV303") + QStringLiteral(" 3"));
    EXPECT_TRUE(ended.CauseShown);
    EXPECT_EQ(ended.Cause, TableText("Italian", "PV429"));
}

struct BusyLineCase {
    const char* Name;
    const char* Language;
    bool Read;     // the read wizard, else the send wizard
    bool LoopBack; // the loop-back test before the transfer
    int Baud;
    const char* Status; // the status line's key, where it is a key alone
};

class BusyLine : public FailureCause, public ::testing::WithParamInterface<BusyLineCase> {};

INSTANTIATE_TEST_SUITE_P(
    Wizards, BusyLine,
    ::testing::Values(BusyLineCase{"SendWithLoopBackItalian", "Italian", false, true, 1200, "PV445"},
                      BusyLineCase{"SendWithLoopBackFrench", "French", false, true, 1200, "PV445"},
                      BusyLineCase{"ReadWithLoopBackFrench", "French", true, true, 1200, "PV446"},
                      BusyLineCase{"SendAt2400Italian", "Italian", false, false, 2400, nullptr}),
    [](const auto& info) { return std::string(info.param.Name); });

// A line that never falls silent before the first frame (another sender, a byte every 2 ms): no
// frame goes out, the loop-back test's included, so the wizard does not say that the test failed:
// while it waits out the line its status line says that it waits for the line, then that nothing
// was sent (or read) because the line is busy, and under it the noise is named. Status panel 2
// names the busy line once the transfer has ended, not an exchange still under way.
TEST_P(BusyLine, TheWizardSaysNothingWentOutAndNamesTheNoise) {
    const BusyLineCase& c = GetParam();
    UseOnly(c.Language);
    Control()->SetSettings(QStringLiteral("%1,N,8,1").arg(c.Baud));
    G.CommBaudRate = c.Baud;
    G.LoopBackBeforeTransfer = c.LoopBack;
    Ended ended;
    // The status line when the window's events first run inside the transfer: the engine is
    // waiting for the line then, and has written nothing yet.
    QString waiting;
    QObject watch;
    OnceReady(
        &watch, [] { return TransferRunning(); },
        [&] {
            RecipeWizard* w = c.Read ? static_cast<RecipeWizard*>(frmReadRecipe::Instance())
                                     : static_cast<RecipeWizard*>(frmSendRecipe::Instance());
            waiting = w->lblReadStatus->text();
        });
    {
        NoisyLine noise(device, std::chrono::microseconds(2000));
        ended = Transfer(c.Read);
    }
    EXPECT_EQ(waiting.toStdString(), TableText(c.Language, "PV448").toStdString());
    EXPECT_TRUE(device.Frames().empty());
    if (c.Status) {
        EXPECT_EQ(ended.Status, TableText(c.Language, c.Status));
    } else {
        EXPECT_EQ(ended.Status, TableText(c.Language, "PV302") + QStringLiteral(" 0   ") +
                                    TableText(c.Language, "PV303") + QStringLiteral(" 3"));
    }
    for (const char* loopBackFailed : {"RR17", "SR3"})
        EXPECT_NE(ended.Status, TableText(c.Language, loopBackFailed));
    EXPECT_TRUE(ended.CauseShown);
    EXPECT_EQ(ended.Cause, TableText(c.Language, "PV429"));
    EXPECT_EQ(StatusPanel(2), TableText(c.Language, "PV430"));
    // The log says, in its own form (the time, ": ", the words), that nothing went out, and speaks
    // of no loop-back test, which never went out.
    const QString log = DiagnosticsLog()->toPlainText();
    EXPECT_FALSE(log.contains(QStringLiteral("Loop Back Failed"))) << log.toStdString();
    if (c.LoopBack) {
        const QString nothing = TableText(c.Language, c.Read ? "PV446" : "PV445");
        const std::vector<LogLine> red = RedLines();
        EXPECT_NE(
            std::find(red.begin(), red.end(), LogLine{QStringLiteral("<time>: ") + nothing, LogColour::Red}),
            red.end())
            << log.toStdString();
    }
}

// For a look under a real display (Xvfb): the send and read wizards ended on a busy line before
// their loop-back test, in Italian and French, saved as pictures in SHOT_DIR (default /tmp).
//   DISPLAY=:67 QT_QPA_PLATFORM=xcb parvane_tests --gtest_also_run_disabled_tests
//       --gtest_filter='*DISABLED_ShowNothingWentOut*'
TEST_F(FailureCause, DISABLED_ShowNothingWentOutOnABusyLine) {
    Control()->SetSettings(QStringLiteral("1200,N,8,1"));
    G.CommBaudRate = 1200;
    G.LoopBackBeforeTransfer = true;
    for (const char* language : {"Italian", "French"})
        for (const bool read : {false, true}) {
            UseOnly(language);
            shot = QStringLiteral("busy-line-%1-%2.png").arg(QLatin1String(language), read ? "read" : "send");
            NoisyLine noise(device, std::chrono::microseconds(2000));
            EXPECT_TRUE(Transfer(read).CauseShown);
        }
}

// A read whose last exchange got no good reply (the device refuses its last register with an
// exception) leaves status panel 2 saying so once it has ended, not that an exchange is under way.
TEST_F(FailureCause, StatusPanelTwoSaysTheTransferEndedWithoutAGoodReply) {
    UseOnly("French");
    G.LoopBackBeforeTransfer = false;
    device.SetFault(3, 132, TestDevice::Fault::Exception(2));
    Transfer(true);
    EXPECT_EQ(StatusPanel(2), TableText("French", "SBAR32"));
}

// The read wizard's status line names each parameter as it reads it, after one blank.
TEST_F(FailureCause, TheReadsStatusLineNamesTheParameterAfterOneBlank) {
    UseOnly("Italian");
    G.LoopBackBeforeTransfer = false;
    QStringList seen;
    const ExchangeListener previous = SetExchangeListener([&](const QString&, const QString&) {
        if (frmReadRecipe::IsLoaded()) seen << frmReadRecipe::Instance()->lblReadStatus->text();
    });
    Transfer(true);
    SetExchangeListener(previous);
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.front(), TableText("Italian", "RR18") + QStringLiteral(" Setpoint"));
    EXPECT_TRUE(seen.contains(TableText("Italian", "RR18") + QStringLiteral(" Hysteresis")));
}

// For a look under a real display (Xvfb): the read wizard ended by a line that never falls silent,
// in each of the five languages, saved as pictures in SHOT_DIR (default /tmp).
//   DISPLAY=:67 QT_QPA_PLATFORM=xcb parvane_tests --gtest_also_run_disabled_tests
//       --gtest_filter='*DISABLED_ShowTheNoiseNamed*'
TEST_F(FailureCause, DISABLED_ShowTheNoiseNamedInEachLanguage) {
    Control()->SetSettings(QStringLiteral("1200,N,8,1"));
    G.CommBaudRate = 1200;
    G.LoopBackBeforeTransfer = false;
    for (const char* language : {"English", "French", "German", "Italian", "Spanish"}) {
        UseOnly(language);
        shot = QStringLiteral("noise-named-%1.png").arg(QLatin1String(language));
        NoisyLine noise(device, std::chrono::microseconds(2000));
        EXPECT_TRUE(Transfer(true).CauseShown);
    }
}

} // namespace
