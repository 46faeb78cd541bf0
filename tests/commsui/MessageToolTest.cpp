// The hidden message tool: its two states, Open Port, Close Port and Transmit.
#include "comms/modTportio.h"
#include "commsui/frmMT.h"
#include "support/CommsLine.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

// A fresh message tool for each test. Its port is closed afterwards, so the next test can open
// Com1 again.
class MessageTool : public CommsLine {
protected:
    MessageTool() {
        // Unloading ends the program, which the line counts, so the count is reset after a
        // possible unload.
        if (frmMT::IsLoaded()) frmMT::Unload(); // a fresh window: its end is caught
        programEnds = 0;
        tool = frmMT::Instance();
    }
    ~MessageTool() override { ClosePort(); }

    // The enabled state of every control that changes with the port state.
    std::vector<bool> States() const {
        // Order: port box, settings box, Open, Close, Transmit.
        return {tool->txt[0]->isEnabled(), tool->txt[1]->isEnabled(), tool->cmdOpenCom->isEnabled(),
                tool->cmdCloseCom->isEnabled(), tool->cmdTransmit->isEnabled()};
    }
    frmMT* tool = nullptr;
};

} // namespace

TEST_F(MessageTool, OpenTransmitCloseAndBackToTheLoadedState) {
    // Loaded and closed: both boxes and Open are enabled, Close and Transmit are not.
    const std::vector<bool> loaded{true, true, true, false, false};
    EXPECT_EQ(States(), loaded);
    EXPECT_EQ(tool->stsBarPanel1->text(), QStringLiteral("Port closed"));
    EXPECT_EQ(tool->windowTitle(), QStringLiteral("Message Tool"));

    tool->txt[1]->setText(QStringLiteral("19200,N,8,1"));
    tool->cmdOpenCom->click();
    // Opening the port reverses every one of the five states.
    EXPECT_EQ(States(), (std::vector<bool>{false, false, false, true, true}));
    EXPECT_EQ(tool->stsBarPanel1->text(), QStringLiteral("Port open"));

    device.SetRegister(200, 0x1234);
    // Only address, function, register and count are given; the tool appends the CRC, as the frame
    // check below shows.
    tool->txtTX->setText(QStringLiteral("010300C80001"));
    tool->cmdTransmit->click();
    ASSERT_TRUE(device.WaitForFrames(1));
    EXPECT_EQ(device.Frames()[0], WithCrc(QByteArray::fromHex("010300C80001")));
    // With the device silent, the second transmit gets no reply. Its box reads a bare "READ",
    // while the first reads "READ" followed by the reply.
    device.SetFaultForAll(TestDevice::Fault::Of(TestDevice::FaultKind::Silence));
    tool->cmdTransmit->click();
    // The reply is the uppercase hex of 01 03 02 12 34 plus its CRC, with 0x1234 being register
    // 200's value.
    const QString reply = QString::fromLatin1(WithCrc(QByteArray::fromHex("0103021234")).toHex().toUpper());
    EXPECT_EQ(responder.MsgBoxPrompts(),
              (QStringList{QStringLiteral("READ") + reply, QStringLiteral("READ")}));

    tool->cmdCloseCom->click();
    EXPECT_EQ(States(), loaded);
    EXPECT_EQ(tool->stsBarPanel1->text(), QStringLiteral("Port closed"));
    // Opening Com1 again succeeds only if Close Port released it.
    EXPECT_TRUE(OpenPort(QStringLiteral("Com1:"), QStringLiteral("19200,N,8,1"))); // given back
}

TEST_F(MessageTool, PortThatDoesNotOpenIsReportedAndChangesNothing) {
    tool->txt[0]->setText(QStringLiteral("Com9:"));
    NoPortAt(9);
    tool->cmdOpenCom->click();
    ASSERT_EQ(responder.Records().size(), 1u);
    EXPECT_EQ(responder.Records()[0].Prompt, QStringLiteral("Cannot open Com9:"));
    // The failure box uses the exclamation style; the boxes in the next test use OK only.
    EXPECT_EQ(responder.Records()[0].Buttons, vbExclamation);
    EXPECT_EQ(States(), (std::vector<bool>{true, true, true, false, false}));
}

TEST_F(MessageTool, WhatCannotBeOpenedOrSentIsToldInABox) {
    // Settings that name no line: why, then that the port did not open.
    tool->txt[1]->setText(QStringLiteral("19200,X,8,1"));
    tool->cmdOpenCom->click();
    EXPECT_EQ(responder.MsgBoxPrompts(),
              (QStringList{QStringLiteral("Unable to build Comm DCB 19200,X,8,1 Error: 22"),
                           QStringLiteral("Cannot open Com1:")}));
    EXPECT_EQ(States(), (std::vector<bool>{true, true, true, false, false}));

    // An empty message and one too long for a frame: told, nothing on the line, then the read.
    responder.Clear();
    tool->txt[1]->setText(QStringLiteral("19200,N,8,1"));
    tool->cmdOpenCom->click();
    device.SetFaultForAll(TestDevice::Fault::Of(TestDevice::FaultKind::Silence));
    tool->txtTX->clear();
    tool->cmdTransmit->click();
    // 256 digits is one more than the 255 the frame allows.
    tool->txtTX->setText(QString(256, u'0'));
    tool->cmdTransmit->click();
    // Each refused send is still followed by a "READ" box, since the read runs after the refusal.
    EXPECT_EQ(
        responder.MsgBoxPrompts(),
        (QStringList{QStringLiteral("Nothing to send"), QStringLiteral("READ"),
                     QStringLiteral("The frame is too long to send: 256 hexadecimal digits, at most 255 "
                                    "fit in one frame."),
                     QStringLiteral("READ")}));
    ASSERT_FALSE(responder.Records().empty());
    EXPECT_EQ(responder.Records()[0].Buttons, vbOKOnly);
    // Neither refused message put a frame on the line.
    EXPECT_TRUE(device.Frames().empty());
}

TEST_F(MessageTool, ExitClosesThePortAndEndsTheProgram) {
    tool->txt[1]->setText(QStringLiteral("19200,N,8,1"));
    tool->cmdOpenCom->click();
    tool->cmdExit->click();
    // Exit ends the program exactly once, and the port is released as well.
    EXPECT_EQ(programEnds, 1);
    EXPECT_TRUE(OpenPort(QStringLiteral("Com1:"), QStringLiteral("19200,N,8,1")));
}
