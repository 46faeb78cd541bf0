// The protocol test form, opened from the port window's Test Strings button, against the
// simulated device: its lists and help texts, Frame String, Send and CRC, the message sequence,
// the address search and closing the form while a search runs.
#include "comms/Delay.h"
#include "commsui/frmTarkel.h"
#include "commsui/frmTest.h"
#include "platform/CommControl.h"
#include "support/CommsLine.h"
#include "support/KeyTexts.h"
#include "support/OnceReady.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Fixture that loads the port window, closes the port and clears what was received, then opens the
// test form through the Test Strings button, so every test starts with the form open on a closed
// port.
class ProtocolForm : public CommsLine {
protected:
    ProtocolForm() {
        AddKeyTexts({"HEAD2", "RR20"});
        frmTarkel::Instance();
        Control()->SetPortOpen(false);
        ClearReceived();
        form = Open();
    }
    ~ProtocolForm() override {
        // form is a QPointer, so a form that a test has already closed and deleted is null here
        // and skipped.
        if (form) form->close();
        // Runs the pending deleteLater calls, so a closed form is actually destroyed before the
        // next test starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Control()->SetPortOpen(false);
    }

    // The port window's Test Strings button.
    static frmTest* Open() {
        QTest::mouseClick(frmTarkel::Instance()->Command2, Qt::LeftButton);
        // Null when the click did not leave the form loaded.
        return frmTest::IsLoaded() ? frmTest::Instance() : nullptr;
    }
    // Setting the index does not raise activated, which the form's handlers listen on, so it is
    // emitted by hand.
    static void Choose(QComboBox* list, int index) {
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
    // Fills the slave box and the four two-digit hex fields that Frame String reads.
    void Fields(const char* slave, const char* hiOne, const char* loOne, const char* hiTwo,
                const char* loTwo) {
        form->cmbModBusSlave->setEditText(QString::fromLatin1(slave));
        form->txtHIOne->setText(QString::fromLatin1(hiOne));
        form->txtLOOne->setText(QString::fromLatin1(loOne));
        form->txtHITwo->setText(QString::fromLatin1(hiTwo));
        form->txtLOTwo->setText(QString::fromLatin1(loTwo));
    }
    // Writes each byte in uppercase hex without a leading zero, each followed by a comma; for
    // example, the bytes 0x0D and 0x0A become "D,A,".
    static QString Codes(const QByteArray& bytes) {
        QString codes;
        for (const char c : bytes) codes += QString::number(uint8_t(c), 16).toUpper() + QLatin1Char(',');
        return codes;
    }
    void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Guarded pointer, so tests can tell whether the form has been deleted.
    QPointer<frmTest> form;
};

// Checks that the form opens on port 1 and each list's count, first and last entries; the slave
// list counts 0 to FF in hex, so entry 0x1A reads "1A".
TEST_F(ProtocolForm, TestStringsOpensTheFormModelessWithItsListsFilled) {
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isModal());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("[HEAD2]"));
    EXPECT_EQ(Control()->CommPort(), 1);
    const struct {
        QComboBox* list;
        int count;
        QString first, last;
    } lists[] = {
        {form->cmbModBus, 6, "01-Read Coil Status (01/02)", "10-Preset Multiple Registers (10)"},
        {form->cmbModBusSlave, 256, "0", "FF"},
        {form->cmbTarkelASCII, 5, "Type 1: {S}{N}??*", "Type 5: {S} {N} \\ P S S ? *"},
        {form->cmbTarkelNumber, 100, "00", "99"},
        {form->cmbTarkelParameter, 29, "M - Process Variable", "]"},
        {form->cmbTarkelCommand, 3, "+ (HEX 2B)", "? (HEX 3F)"},
        {form->cmbTarkelSegment, 17, "00", "16"},
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(l.list->objectName().toStdString());
        ASSERT_EQ(l.list->count(), l.count);
        EXPECT_EQ(l.list->itemText(0), l.first);
        EXPECT_EQ(l.list->itemText(l.count - 1), l.last);
    }
    EXPECT_EQ(form->cmbModBusSlave->itemText(0x1A), QStringLiteral("1A"));
    EXPECT_EQ(form->cmbTarkelParameter->itemText(9), QStringLiteral("H"));
    EXPECT_EQ(form->cmbTarkelParameter->itemText(25), QStringLiteral("\\"));
    // The protocol list is left empty.
    EXPECT_EQ(form->cmbProtocol->count(), 0);
}

// The form is closed and deleted first, so that Test Strings makes a new one with COM2 already
// open on the control.
TEST_F(ProtocolForm, APortOpenOnAnotherNumberKeepsItAndTheFormStillLoads) {
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TestDevice second;
    second.LinkAsPort(2);
    Control()->SetCommPort(2);
    Control()->SetPortOpen(true);
    form = Open();
    ASSERT_TRUE(form);
    EXPECT_EQ(Control()->CommPort(), 2);
    EXPECT_EQ(form->cmbModBus->count(), 6);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("[HEAD2]"));

    // Send sets port 1 first: refused while COM2 is open, it ends before anything goes out.
    Click(form->cmdModBusSend);
    EXPECT_TRUE(responder.Records().empty());
    EXPECT_TRUE(form->cmdModBusSend->isEnabled());
    // Waits 50 ms, so a late send would have had time to reach the second device.
    Delay(50);
    EXPECT_TRUE(second.Frames().empty());
    // Restores port 1 closed, the state that the destructor and later tests expect.
    Control()->SetPortOpen(false);
    Control()->SetCommPort(1);
}

// For each function, the fields, the frame text, the help and a queued input answer all start
// filled, so the test can see what choosing the function clears, presets or replaces.
TEST_F(ProtocolForm, FunctionHelpSetsTheCaptionsPresetsTheFieldsAndExplainsTheExamples) {
    const struct {
        int index;
        QString one, two;
        QString hiOne, loOne, hiTwo, loTwo;
        QString firstLine, example;
    } cases[] = {
        {0, "Address of 1st Bit", "Number of Bits", "", "", "", "",
         "This is a function to read the required no of bits from the device", "eg1. 01,1F,00,08,31,D8"},
        {1, "Address of 1st Word", "Number of Word", "", "", "", "",
         "This is a function to read the required no of words from the device", "eg1. 03,ED,16,01,5F,F5"},
        {2, "Address of Bit ", "State To Write", "", "", "FF", "00",
         "This is a function to write to a single bit in the device memory.", "eg1. 05,11,00,FF,00,AC,CC"},
        {3, "Address of Word ", "Value To Write", "", "", "", "",
         "This is a function to write a single word in the device memory.", "eg1. 06,EC,01,00,03,89,51"},
        {4, "Diagnostic Code ", "Value", "00", "00", "", "",
         "This is a function for checking communication...", "eg1. 08,00,00,xx,xx,xx,xx"},
        {5, "1st Word Address", "Number Of Words", "", "", "", "",
         "This is a function to write a multiple words in the device memory.",
         "eg1. 10,11,60,04,00,00,00,00,00,04,00,04,84,BD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        Fields("12", "34", "56", "78", "9A");
        form->txtModbusDataFrame->setText(QStringLiteral("x"));
        responder.Clear();
        // The queued answer serves any input box that opens; only function 10 opens one.
        responder.AnswerInput(QStringLiteral("1234"));
        form->rtbModBus->setPlainText(QStringLiteral("old"));
        Choose(form->cmbModBus, c.index);
        EXPECT_EQ(form->lblOne->text(), c.one);
        EXPECT_EQ(form->lblTwo->text(), c.two);
        EXPECT_EQ(form->cmbModBusSlave->currentText(), QString());
        EXPECT_EQ(form->txtHIOne->text(), c.hiOne);
        EXPECT_EQ(form->txtLOOne->text(), c.loOne);
        EXPECT_EQ(form->txtHITwo->text(), c.hiTwo);
        EXPECT_EQ(form->txtLOTwo->text(), c.loTwo);
        EXPECT_EQ(form->txtModbusDataFrame->text(), QString());
        const QStringList help = form->rtbModBus->toPlainText().split(QLatin1Char('\n'));
        EXPECT_EQ(help.value(0), c.firstLine);
        EXPECT_TRUE(help.contains(c.example)) << help.join(QLatin1Char('|')).toStdString();
        // Each help text has exactly one second example.
        EXPECT_TRUE(help.filter(QStringLiteral("eg2. ")).size() == 1);
        // Only function 10 asks, before its help shows; the answer goes nowhere.
        const auto& records = responder.Records();
        if (c.index == 5) {
            ASSERT_EQ(records.size(), 1u);
            EXPECT_EQ(records[0].Prompt, QStringLiteral("Enter The First Value To Write(In Hex).."));
            EXPECT_EQ(records[0].Title, QStringLiteral("First Value"));
            for (const QLineEdit* e : form->findChildren<QLineEdit*>())
                EXPECT_NE(e->text(), QStringLiteral("1234"));
        } else {
            EXPECT_TRUE(records.empty());
        }
    }
    // The loop-back function's help keeps the device's password out of it.
    Choose(form->cmbModBus, 4);
    const QString help = form->rtbModBus->toPlainText();
    EXPECT_TRUE(help.contains(QStringLiteral("If check is for any slave...")));
    EXPECT_TRUE(help.contains(QStringLiteral("eg2. 08,10,00,xx,xx,xx,xx")));
}

// These cases show that a slave of three characters or of none fails while " 1 " passes, and each
// hex field must have two characters, so "9", "600" and " 0 " fail; every failure adds its line to
// a single message, and the opening line comes only with the slave line.
TEST_F(ProtocolForm, FrameStringChecksItsFieldsBeforeSendingAnything) {
    Choose(form->cmbModBus, 1);
    const QString heading =
        QStringLiteral("Please Check The Following\r\n\r\n-->Check for Slave Address\r\n");
    const struct {
        const char* slave;
        const char* fields[4];
        QString message;
    } cases[] = {
        {"123", {"09", "60", "00", "01"}, heading},
        {"", {"09", "60", "00", "01"}, heading},
        {"1", {"9", "60", "00", "01"}, "-->Check for HI Value In Part One\r\n"},
        {" 1 ",
         {"09", "600", " 0 ", "01"},
         "-->Check for LO Value In Part One\r\n-->Check for HI Value In Part Two\r\n"},
        {"",
         {"", "", "", ""},
         heading + "-->Check for HI Value In Part One\r\n-->Check for LO Value In Part One\r\n"
                   "-->Check for HI Value In Part Two\r\n-->Check for LO Value In Part Two\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slave);
        Fields(c.slave, c.fields[0], c.fields[1], c.fields[2], c.fields[3]);
        responder.Clear();
        Click(form->cmdModBusFrame);
        EXPECT_EQ(responder.MsgBoxPrompts(), QStringList{c.message});
    }
    // A field that is no hex number ends it silently, before anything goes out.
    Fields("1", "0G", "60", "00", "01");
    responder.Clear();
    Click(form->cmdModBusFrame);
    EXPECT_TRUE(responder.Records().empty());
    // Waits 100 ms before checking that nothing reached the device.
    Delay(100);
    EXPECT_TRUE(device.Frames().empty());
    EXPECT_EQ(form->rtbModbusCommunication->toPlainText(), QString());
    // The button is usable again after the silent stop.
    EXPECT_TRUE(form->cmdModBusFrame->isEnabled());
}

TEST_F(ProtocolForm, FrameStringSendsAtItsOwnSettingsAndListsTheReplyByteForByte) {
    // The control is set to other settings to show that Frame String sends at 4800,N,8,1 and
    // leaves the control there.
    Control()->SetSettings(QStringLiteral("19200,E,7,1"));
    // These two registers answer the read of two words starting at 0x0960.
    device.SetRegister(0x0960, 0x000D);
    device.SetRegister(0x0961, 0x0AA0);
    Choose(form->cmbModBus, 1);
    Fields("1", "09", "60", "00", "02");
    Click(form->cmdModBusFrame);

    // Slave 1, function 03 from entry 1, then the four fields, with the CRC appended.
    const QByteArray request = WithCrc(QByteArray::fromHex("010309600002"));
    ASSERT_EQ(device.Frames(), std::vector<QByteArray>{request});
    EXPECT_EQ(device.FrameLines()[0], (LineSettings{4800, 'N', 8, 10}));
    EXPECT_EQ(Control()->Settings(), QStringLiteral("4800,N,8,1"));
    EXPECT_TRUE(Control()->PortOpen());
    // The frame text keeps the slave as typed, "1" rather than "01".
    const QString sent = QStringLiteral("1,03,09,60,00,02,") + FramePieces(request.right(2));
    EXPECT_EQ(form->txtModbusDataFrame->text(), sent);
    const QByteArray reply = WithCrc(QByteArray::fromHex("010304000D0AA0"));
    // The log counts the 9 reply bytes: slave, function, byte count, four data bytes and two CRC
    // bytes.
    EXPECT_EQ(form->rtbModbusCommunication->toPlainText(), QStringLiteral("Sent: ") + sent +
                                                               QStringLiteral("\nReceived: 9: ") +
                                                               Codes(reply) + QLatin1Char('\n'));
    // The form takes in the whole reply, leaving nothing in the fixture's received bytes.
    EXPECT_EQ(ReceivedBytes(), QByteArray());

    // The documented example, and a device that stays silent.
    device.SetFaultForAll(TestDevice::Fault::Of(TestDevice::FaultKind::Silence));
    // Silence now applies to every frame, so the next request goes unanswered and is logged with 0
    // bytes.
    device.ClearFrames();
    form->rtbModbusCommunication->clear();
    Choose(form->cmbModBus, 1);
    Fields("1", "09", "60", "00", "01");
    Click(form->cmdModBusFrame);
    EXPECT_EQ(device.Frames(), std::vector<QByteArray>{QByteArray::fromHex("0103096000018788")});
    EXPECT_EQ(form->txtModbusDataFrame->text(), QStringLiteral("1,03,09,60,00,01,87,88"));
    EXPECT_EQ(form->rtbModbusCommunication->toPlainText(),
              QStringLiteral("Sent: 1,03,09,60,00,01,87,88\nReceived: 0: \n"));
    // A silent device raises no prompt.
    EXPECT_TRUE(responder.Records().empty());
}

TEST_F(ProtocolForm, SendPutsTheFixedLoopBackFrameOnPortOneAndTheCrcButtonChecksTheRoutine) {
    // Send ignores the fields and sends a fixed loop-back frame at 4800 baud.
    Click(form->cmdModBusSend);
    ASSERT_EQ(device.Frames(), std::vector<QByteArray>{QByteArray::fromHex("010800000000E00B")});
    EXPECT_EQ(device.FrameLines()[0].BaudRate, 4800);
    EXPECT_EQ(form->FrameText(), QByteArray::fromHex("010800000000E00B"));

    device.SetFaultForAll(TestDevice::Fault::Of(TestDevice::FaultKind::Silence));
    // A second Send against a silent device leaves the last reply empty, and the frames are then
    // cleared so that any traffic from CRC would show.
    Click(form->cmdModBusSend);
    device.ClearFrames();
    // CRC shows the last frame sent and its reply as counted byte lists, then a computed value; it
    // also replaces the form's frame text but sends nothing.
    Click(form->cmdCRC);
    EXPECT_EQ(responder.MsgBoxPrompts(), (QStringList{"8: 1,8,0,0,0,0,E0,B,\r\n", "0: \r\n", "4508"}));
    EXPECT_EQ(form->FrameText(), QByteArray::fromHex("01060008012C0845"));
    Delay(50);
    EXPECT_TRUE(device.Frames().empty());
}

TEST_F(ProtocolForm, MimicDosPlaysTheSequenceAtTheCharacterProtocolsLine) {
    device.SetProtocol(TestDevice::Protocol::Ascii);
    // Each frame is echoed with A before its final *, except the change to Modbus, which gets no
    // answer.
    device.SetAsciiHandler([](const QByteArray& frame) -> std::optional<QByteArray> {
        if (frame == "R01b#7881*") return std::nullopt; // no answer to the change
        return QByteArray(frame).replace("*", "A*");
    });
    Click(form->cmdDOS);

    // The expected log is exact, including its spellings and where blank lines fall.
    const QStringList lines{"Testing Message of Type 1",
                            "Sent :R01??*",
                            "Recived :R01??A*",
                            "",
                            "Testing Message of Type 2",
                            "Sent :R01]?*",
                            "Recived :R01]?A*",
                            "",
                            "Testing Message of Type 2",
                            "Sent :R01M?*",
                            "Recived :R01M?A*",
                            "",
                            "Testing Message of Type 2",
                            "Sent :R01M-*",
                            "Recived :R01M-A*",
                            "",
                            "Testing Message of Type 2",
                            "Sent :R01]?*",
                            "Recived :R01]?A*",
                            "",
                            "Testing Message of Type 2",
                            "Sent :L01]?*",
                            "Recived :L01]?A*",
                            "",
                            "Testing Message of Type 3",
                            "Sent :L01M#10005*",
                            "Recived :L01M#10005A*",
                            "Testing Message of Type 4",
                            "Sent :R01MI*",
                            "Recived :R01MIA*",
                            "Testing Message of Type 5",
                            "Sent :R01\\M01*",
                            "Recived :R01\\M01A*",
                            "Testing Message of Type 3(Changing to ModBus)",
                            "Sent :R01b#7881*",
                            "Recived :",
                            ""};
    EXPECT_EQ(form->rtbTarkelASCIICommunication->toPlainText(), lines.join(QLatin1Char('\n')));
    // Ten messages go out, all at the character protocol's 4800,E,7,1, which is also left on the
    // control.
    ASSERT_EQ(device.Frames().size(), 10u);
    EXPECT_EQ(device.FrameLines()[0], (LineSettings{4800, 'E', 7, 10}));
    EXPECT_EQ(Control()->Settings(), QStringLiteral("4800,E,7,1"));
}

// Types 1 to 4 each show a help text with a set number of "eg. " lines; type 5 shows only a
// placeholder line.
TEST_F(ProtocolForm, MessageTypeHelpExplainsTypesOneToFourAndLeavesTypeFiveOpen) {
    const struct {
        int index;
        QString firstLine;
        int examples;
    } cases[] = {
        {0, "This is a function to test communication with one of the slaves", 1},
        {1, "This is a function to read parameter value or modify it", 2},
        {2, "This is a function to request change of a parameter value", 1},
        {3,
         "This message is sent only after a positive response to the type 3 message, to command the change "
         "of "
         "the parameter value",
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        Choose(form->cmbTarkelASCII, c.index);
        const QStringList help = form->rtbTarkelASCII->toPlainText().split(QLatin1Char('\n'));
        EXPECT_EQ(help.value(0), c.firstLine);
        EXPECT_EQ(help.filter(QRegularExpression(QStringLiteral("^eg\\. "))).size(), c.examples);
    }
    Choose(form->cmbTarkelASCII, 4);
    EXPECT_EQ(form->rtbTarkelASCII->toPlainText(), QStringLiteral("To be written after understanding"));
}

TEST_F(ProtocolForm, TheSearchFindsACharacterProtocolDeviceEarlyInItsFirstPass) {
    device.SetProtocol(TestDevice::Protocol::Ascii);
    // Only the character probe at address 2 gets a reply; every other frame gets an empty one.
    device.SetAsciiHandler([](const QByteArray& frame) -> std::optional<QByteArray> {
        if (frame == "R2??*") return QByteArray("R2?A*");
        return QByteArray();
    });
    // The expectations that follow need the search to have finished by the time the click returns.
    Click(form->cmdAutoDetect);
    // The label joins the RR20 text, the address found and the line settings it was found at.
    EXPECT_EQ(form->lblAutoDetect->text(), QStringLiteral("[RR20]2 Settings: 4800,E,7,1"));
    const std::vector<QByteArray> frames = device.Frames();
    // Address 1: a Modbus probe on entry 1, the character probe, the Modbus probes on entries
    // 2 to 21; address 2: entry 1, then the character probe that finds it.
    ASSERT_EQ(frames.size(), 24u);
    EXPECT_EQ(frames[0], WithCrc(QByteArray::fromHex("010800000001")));
    EXPECT_EQ(frames[1], QByteArray("R1??*"));
    EXPECT_EQ(frames[22], WithCrc(QByteArray::fromHex("020800000001")));
    EXPECT_EQ(frames[23], QByteArray("R2??*"));
    const std::vector<LineSettings> lines = device.FrameLines();
    EXPECT_EQ(lines[2], (LineSettings{4800, 'N', 8, 10}));  // entry 2
    EXPECT_EQ(lines[8], (LineSettings{4800, 'E', 8, 10}));  // entry 8
    EXPECT_EQ(lines[15], (LineSettings{4800, 'O', 8, 10})); // entry 15
    // Nothing of the probes' replies is left in the fixture's received bytes, and no prompt was
    // raised.
    EXPECT_EQ(ReceivedBytes(), QByteArray());
    EXPECT_TRUE(responder.Records().empty());
    EXPECT_TRUE(form->cmdDOS->isEnabled());
}

TEST_F(ProtocolForm, ClosingTheFormStopsASearchAndReleasesItOnceTheSearchHasReturned) {
    // A silent device keeps the search waiting on each probe, so the close lands while the search
    // is still running.
    device.SetFaultForAll(TestDevice::Fault::Of(TestDevice::FaultKind::Silence));
    bool serialButtonsOff = false, crcOn = false;
    // Closed while the search waits for the answer to its first probe.
    OnceReady(
        form, [&] { return !device.Frames().empty(); },
        [&] {
            // While the search runs, the buttons that use the port are disabled and CRC stays
            // enabled.
            serialButtonsOff = !form->cmdDOS->isEnabled() && !form->cmdModBusFrame->isEnabled() &&
                               !form->cmdModBusSend->isEnabled() && !form->Command1->isEnabled();
            crcOn = form->cmdCRC->isEnabled();
            form->close();
        });
    Click(form->cmdAutoDetect);
    EXPECT_TRUE(serialButtonsOff);
    EXPECT_TRUE(crcOn);
    // The close unloads the form at once, but the object is deleted only when the deferred deletes
    // run.
    EXPECT_FALSE(frmTest::IsLoaded());
    const size_t probes = device.Frames().size();
    // At most six probes went out before the search saw the close.
    EXPECT_LE(probes, 6u);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
    // After another 300 ms no further probe has gone out, so the search really stopped.
    Delay(300);
    EXPECT_EQ(device.Frames().size(), probes);

    // The next Test Strings makes a new form.
    form = Open();
    // The new form loads its lists in full.
    ASSERT_TRUE(form);
    EXPECT_EQ(form->cmbModBus->count(), 6);
}

} // namespace
