// The port window's terminal against the simulated device: typed keys, Convert, Check Device,
// the port and setting menus, the handshake lines and Exit.
#include "comms/Delay.h"
#include "comms/DeviceTransfer.h"
#include "commsui/frmTarkel.h"
#include "core/modErrorHandling.h"
#include "platform/CommControl.h"
#include "support/CommsLine.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <gtest/gtest.h>

namespace {

class Terminal : public CommsLine {
protected:
    Terminal() {
        w = frmTarkel::Instance();
        Control()->SetPortOpen(false);
        ClearReceived();
        w->txtTerm->clear();
        w->show();
    }
    ~Terminal() override {
        w->hide();
        Control()->SetPortOpen(false);
    }

    // Everything the device received, in order, once count bytes have come (or after a while).
    QByteArray Wire(int count = 0) {
        QByteArray all;
        for (int waited = 0; waited <= 2000; waited += 20) {
            all.clear();
            for (const QByteArray& f : device.Frames()) all += f;
            if (count > 0 && all.size() >= count) break;
            if (count == 0 && waited >= 100) break;
            Delay(20);
        }
        return all;
    }
    QStringList Boxes() const { return responder.MsgBoxPrompts(); }

    frmTarkel* w = nullptr;
};

TEST_F(Terminal, TypedKeysGoOutOnlyWhileThePortIsOpenAndAlwaysEnterTheBox) {
    QTest::keyClicks(w->txtTerm, QStringLiteral("ab"));
    EXPECT_EQ(w->txtTerm->toPlainText(), QStringLiteral("ab"));
    EXPECT_EQ(Wire(), QByteArray());

    Control()->SetPortOpen(true);
    w->txtTerm->moveCursor(QTextCursor::Start);
    QTest::keyClicks(w->txtTerm, QStringLiteral("L1"));
    QTest::keyClick(w->txtTerm, Qt::Key_Return);
    QTest::keyClick(w->txtTerm, Qt::Key_Backspace);
    EXPECT_EQ(Wire(4), QByteArray("L1\r\b"));
    // Each key went to the end of the box: the Backspace took back the line break.
    EXPECT_EQ(w->txtTerm->toPlainText(), QStringLiteral("abL1"));
    EXPECT_TRUE(Boxes().isEmpty());
}

// A key typed while another transfer holds the device enters the box and is not sent, so no
// character lands between that transfer's frames; the next key, typed once it has ended, goes out.
TEST_F(Terminal, AKeyTypedWhileAnotherTransferHoldsTheDeviceIsNotSent) {
    Control()->SetPortOpen(true);
    {
        DeviceTransfer other;
        QTest::keyClicks(w->txtTerm, QStringLiteral("x"));
    }
    QTest::keyClicks(w->txtTerm, QStringLiteral("y"));
    EXPECT_EQ(Wire(1), QByteArray("y"));
    EXPECT_EQ(w->txtTerm->toPlainText(), QStringLiteral("xy"));
}

// Port Open pressed while another transfer holds the device neither opens nor closes the port.
TEST_F(Terminal, PortOpenWhileAnotherTransferHoldsTheDeviceIsPassedOver) {
    for (const bool open : {false, true}) {
        ASSERT_EQ(Control()->PortOpen(), open); // closed at first, then opened by the press before
        {
            DeviceTransfer other;
            w->mnuOpen->trigger();
            EXPECT_EQ(Control()->PortOpen(), open);
            EXPECT_EQ(w->mnuOpen->isChecked(), open);
        }
        w->mnuOpen->trigger(); // once it has ended, the press acts
        EXPECT_EQ(Control()->PortOpen(), !open);
    }
    EXPECT_TRUE(Boxes().isEmpty());
}

TEST_F(Terminal, ConvertTakesTheReceivedBytesApart) {
    QTest::mouseClick(w->cmdConvert, Qt::LeftButton);
    EXPECT_EQ(Boxes(), (QStringList{"0", "0", ""}));

    responder.Clear();
    Control()->SetPortOpen(true);
    device.Send(QByteArray("A\x00\r\n\xA0", 5));
    for (int i = 0; i < 50 && ReceivedBytes().size() < 5; ++i) Delay(20);
    QTest::mouseClick(w->cmdConvert, Qt::LeftButton);
    const QString joined = QStringLiteral(",A,") + QChar(0) + QStringLiteral(",\r,\n,") + QChar(0xA0);
    EXPECT_EQ(Boxes(), (QStringList{"5", "5", joined, "65", "0", "13", "10", "160"}));
}

TEST_F(Terminal, CheckDeviceTogglesThePortAndTypesTheModemCommandsWhileItIsOpen) {
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    EXPECT_TRUE(Control()->PortOpen());
    EXPECT_TRUE(w->mnuOpen->isChecked());
    EXPECT_EQ(w->sbrStatus->text(), QStringLiteral("Settings: 19200,N,8,1"));
    const QByteArray sequence("AT\r\rATZ\rATS15=131\rATX1\r");
    EXPECT_EQ(Wire(sequence.size()), sequence);
    EXPECT_EQ(w->txtTerm->toPlainText(), QString()); // none of them enters the box

    // On an open port it closes it first, so nothing goes out.
    device.ClearFrames();
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    EXPECT_FALSE(Control()->PortOpen());
    EXPECT_FALSE(w->mnuOpen->isChecked());
    EXPECT_EQ(w->sbrStatus->text(), QStringLiteral("Settings: "));
    EXPECT_EQ(Wire(), QByteArray());
    EXPECT_TRUE(Boxes().isEmpty());
}

TEST_F(Terminal, PortOpenTogglesThePortAndAReservedPortGivesAWarning) {
    w->mnuOpen->trigger();
    EXPECT_TRUE(Control()->PortOpen());
    EXPECT_TRUE(w->mnuOpen->isChecked());
    EXPECT_EQ(w->sbrStatus->text(), QStringLiteral("Settings: 19200,N,8,1"));
    w->mnuOpen->trigger();
    EXPECT_FALSE(Control()->PortOpen());
    EXPECT_EQ(w->sbrStatus->text(), QStringLiteral("Settings: "));
    EXPECT_TRUE(Boxes().isEmpty());

    NoPortAt(1);
    w->mnuOpen->trigger();
    EXPECT_FALSE(Control()->PortOpen());
    EXPECT_FALSE(w->mnuOpen->isChecked());
    EXPECT_EQ(w->sbrStatus->text(), QStringLiteral("Settings: "));
    ASSERT_EQ(responder.Records().size(), 1u);
    EXPECT_EQ(responder.Records()[0].Buttons, vbExclamation);
    EXPECT_FALSE(responder.Records()[0].Prompt.isEmpty());
}

TEST_F(Terminal, SettingPromptsTakeTheAnswersLeadingNumberRoundedHalfToEven) {
    struct Menu {
        QAction* item;
        QString prompt, title;
        int16_t (CommControl::*get)() const;
        void (CommControl::*set)(int16_t);
    };
    const Menu menus[] = {
        {w->mnuInputLen, "Enter New InputLen:", "InputLen", &CommControl::InputLen,
         &CommControl::SetInputLen},
        {w->mnuRThreshold, "Enter New RThreshold:", "RThreshold", &CommControl::RThreshold,
         &CommControl::SetRThreshold},
        {w->mnuSThreshold, "Enter New SThreshold Value", "SThreshold", &CommControl::SThreshold,
         &CommControl::SetSThreshold},
    };
    const struct {
        QString answer;
        int16_t value; // 7 (the value before): unchanged
        bool warned;
    } cases[] = {
        {"12abc", 12, false}, {"abc", 0, false}, {"2.5", 2, false},  {"3.5", 4, false},
        {" -3", -3, false},   {"", 7, false},    {"40000", 7, true}, {"-32769", 7, true},
    };
    for (const Menu& m : menus) {
        for (const auto& c : cases) {
            SCOPED_TRACE((m.title + " <- " + c.answer).toStdString());
            (Control()->*m.set)(7);
            responder.Clear();
            responder.AnswerInput(c.answer);
            m.item->trigger();
            EXPECT_EQ((Control()->*m.get)(), c.value);
            const auto& records = responder.Records();
            ASSERT_EQ(records.size(), c.warned ? 2u : 1u);
            EXPECT_EQ(records[0].Kind, QStringLiteral("InputBox"));
            EXPECT_EQ(records[0].Prompt, m.prompt);
            EXPECT_EQ(records[0].Title, m.title);
            EXPECT_EQ(records[0].Default, QStringLiteral(" 7"));
            if (c.warned) {
                EXPECT_EQ(records[1].Prompt, RuntimeErrorText(Err::Overflow));
                EXPECT_EQ(records[1].Buttons, vbExclamation);
            }
        }
    }
    // A negative value is shown with its sign in the default answer.
    Control()->SetInputLen(-2);
    responder.Clear();
    w->mnuInputLen->trigger();
    ASSERT_FALSE(responder.Records().empty());
    EXPECT_EQ(responder.Records()[0].Default, QStringLiteral("-2"));
    Control()->SetInputLen(0);
    Control()->SetRThreshold(1);
    Control()->SetSThreshold(0);
}

TEST_F(Terminal, DtrTogglesAndTheHandshakeMenusEndWithoutABoxOnALineWithoutModemSignals) {
    const bool before = Control()->DTREnable();
    w->mnuDTREnable->trigger();
    EXPECT_EQ(Control()->DTREnable(), !before);
    EXPECT_EQ(w->mnuDTREnable->isChecked(), !before);
    w->mnuDTREnable->trigger();
    EXPECT_EQ(Control()->DTREnable(), before);
    EXPECT_EQ(w->mnuDTREnable->isChecked(), before);

    for (bool open : {false, true}) {
        Control()->SetPortOpen(open);
        EXPECT_THROW(Control()->CTSHolding(), AppError);
        w->mnuHCTS->trigger();
        w->mnuHDSR->trigger();
        w->mnuHCD_Click();
        w->mnuHCD->trigger(); // no command
        w->mnuParRep->trigger();
    }
    EXPECT_TRUE(Boxes().isEmpty());
}

TEST_F(Terminal, ExitClosesThePortAndReachesTheProgramsEnd) {
    Control()->SetPortOpen(true);
    const int ends = programEnds;
    w->mnuFileExit->trigger();
    EXPECT_EQ(programEnds, ends + 1);
    EXPECT_FALSE(Control()->PortOpen());
}

} // namespace
