// The communication properties dialog against the port window's control: what loading selects
// (also when a current setting is not among the choices), the protocol's locks, OK applying
// everything or nothing, a refused port, the same port kept open, and Cancel keeping the protocol.
#include "app/frmSelect.h"
#include "comms/PortOwner.h"
#include "commsui/frmProperties.h"
#include "commsui/frmReadRecipe.h"
#include "platform/CommControl.h"
#include "platform/SerialDevice.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "support/CommsLine.h"
#include "support/FixtureDriver.h"
#include "support/KeyTexts.h"
#include "support/TestDeadline.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Collects every item text in list order, so a whole list can be checked in one comparison.
QStringList Entries(const QComboBox* list) {
    QStringList entries;
    for (int i = 0; i < list->count(); ++i) entries << list->itemText(i);
    return entries;
}

// Fixture on the simulated comms line: it builds the fixture driver and its collections, links a
// second device as Com2, and sets the globals each test starts from: Com1, 9600, Even, 8 data
// bits, 1 stop bit, address 5, Modbus RTU.
class PropertiesDialog : public CommsLine {
protected:
    PropertiesDialog() {
        // Registers the keys the dialog looks up; the tests expect each such text to read as its
        // key in brackets, such as "[PRO1]".
        AddKeyTexts({"PRO1", "PRO2", "PRO3", "PRO4", "PRO5", "PRO6", "PRO7", "PRO8", "PRO9", "PRO10", "PRO11",
                     "PRO12", "PRO13", "COMM1", "COMM2", "COMM15"});
        G.LanguageName = QStringLiteral("English");
        G.DeviceName = FixtureDriver::DeviceName;
        FixtureDriver::Build(app.Path());
        NewDriverCollections();
        // frmSelect is used only to fill the driver collections for the single fixture driver, and
        // it is unloaded again before any test runs.
        frmSelect* select = frmSelect::Instance();
        select->cmbDrivers->clear();
        select->cmbDrivers->addItem(FixtureDriver::DriverName);
        select->FillCollections();
        frmSelect::Unload();
        // Gives the dialog a second port, so the port list holds Com1 and Com2.
        second.LinkAsPort(2);
        G.CommPortNumber = 1;
        G.CommBaudRate = 9600;
        G.CommParity = QStringLiteral("Even");
        G.CommDataBits = 8;
        G.CommStopBits = 1;
        G.DeviceAddress = 5;
        G.ProtocolName = Modbus();
    }
    // Unloads both forms, so the next test starts with neither loaded.
    ~PropertiesDialog() override {
        frmProperties::Unload();
        frmReadRecipe::Unload();
    }

    static QString Modbus() { return QStringLiteral("Modbus RTU"); }
    static QString Ascii() { return QStringLiteral("Tarkel ASCII"); }

    // Chooses the entry as the user does (raising the list's click handler).
    static void Choose(QComboBox* list, const QString& text) {
        const int index = list->findText(text);
        // An ASSERT in a void helper only returns from the helper, so for a missing entry the list
        // is left unchanged and the caller carries on.
        ASSERT_GE(index, 0) << text.toStdString();
        list->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which only a user's choice raises, so it is
        // emitted here by hand.
        emit list->activated(index);
    }

    // Opens the dialog modally and runs script inside it; a script that leaves it open has it
    // cancelled.
    void Run(const std::function<void(frmProperties*)>& script) {
        // The script is queued for the event loop, so it runs once Show's modal loop is running;
        // the reference captures hold because Show returns only after the dialog has closed.
        QTimer::singleShot(0, [&] {
            script(frmProperties::Instance());
            // A script that stopped on a failed ASSERT, or that never closed the dialog, still has
            // it cancelled here, so Show can return.
            if (frmProperties::IsLoaded() && frmProperties::Instance()->isVisible())
                frmProperties::Instance()->cmdCancel_Click();
        });
        frmProperties::Show();
        // However the dialog was closed, it must end up unloaded, not just hidden.
        EXPECT_FALSE(frmProperties::IsLoaded());
    }

    // Kept as a member so that Com2 stays linked for the whole test.
    TestDevice second{9};
};

// Checks the lists offered and that each control shows the fixture's globals; under Modbus the
// data bits and stop bits are locked while parity stays free.
TEST_F(PropertiesDialog, LoadsTheCurrentSettingsAndTheProtocolsLocks) {
    Run([](frmProperties* d) {
        EXPECT_EQ(d->windowTitle(), "[PRO1]");
        EXPECT_EQ(d->lblAutoDetect->text(), "[PRO13]");
        EXPECT_EQ(d->Frame2->title(), "[PRO8]");
        EXPECT_EQ(Entries(d->cboProtocol), (QStringList{Modbus(), Ascii()}));
        EXPECT_EQ(Entries(d->cboPort), (QStringList{"Com1", "Com2"}));
        EXPECT_EQ(d->cboPort->itemData(1, Qt::ToolTipRole).toString(), ComPortPath(2));
        EXPECT_EQ(Entries(d->cboSpeed), (QStringList{"9600", "19200"}));
        EXPECT_EQ(Entries(d->cboParity), (QStringList{"Even", "Odd", "None"}));
        EXPECT_EQ(d->cboAddress->count(), 255);
        EXPECT_EQ(d->cboProtocol->currentText(), Modbus());
        EXPECT_EQ(d->cboPort->currentText(), "Com1");
        EXPECT_EQ(d->cboSpeed->currentText(), "9600");
        EXPECT_EQ(d->cboParity->currentText(), "Even");
        EXPECT_TRUE(d->cboParity->isEnabled());
        EXPECT_EQ(d->cboDataBits->currentText(), "8");
        EXPECT_FALSE(d->cboDataBits->isEnabled());
        EXPECT_EQ(d->cboStopBits->currentText(), "1");
        EXPECT_FALSE(d->cboStopBits->isEnabled());
        EXPECT_EQ(d->cboAddress->currentText(), "5");
    });
}

// Every setting here is off the lists: 38400 is added to the speeds and chosen, while port 7 and
// address 120 leave their lists unselected, since the character protocol offers 99 addresses.
TEST_F(PropertiesDialog, LoadingCompletesWhenASettingIsNotAmongTheChoices) {
    G.CommBaudRate = 38400;
    G.CommPortNumber = 7;
    G.ProtocolName = Ascii();
    G.DeviceAddress = 120;
    Run([](frmProperties* d) {
        EXPECT_EQ(d->windowTitle(), "[PRO1]"); // loading went to its end
        EXPECT_EQ(Entries(d->cboSpeed), (QStringList{"9600", "19200", "38400"}));
        EXPECT_EQ(d->cboSpeed->currentText(), "38400");
        EXPECT_EQ(d->cboPort->currentIndex(), -1);
        EXPECT_EQ(d->cboAddress->count(), 99);
        EXPECT_EQ(d->cboAddress->currentIndex(), -1);
        // The character protocol forces 7 data bits and locks parity at Even, whatever the globals
        // held.
        EXPECT_EQ(d->cboDataBits->currentText(), "7");
        EXPECT_EQ(d->cboParity->currentText(), "Even");
        EXPECT_FALSE(d->cboParity->isEnabled());
    });
}

// Loading replaces the empty protocol and writes it to the globals, so Cancel does not bring the
// empty value back.
TEST_F(PropertiesDialog, AnEmptyProtocolBecomesModbusEvenWhenCancelled) {
    G.ProtocolName.clear();
    Run([](frmProperties* d) { EXPECT_EQ(d->cboProtocol->currentText(), Modbus()); });
    EXPECT_EQ(G.ProtocolName, Modbus());
}

// Each protocol switch is written to the globals at once, before any OK, and the address carries
// over because 5 and 42 lie in both the 99-entry and the 255-entry lists.
TEST_F(PropertiesDialog, SwitchingProtocolsLocksDataBitsAndParityAndKeepsTheAddress) {
    Run([](frmProperties* d) {
        Choose(d->cboProtocol, Ascii());
        EXPECT_EQ(d->cboDataBits->currentText(), "7");
        EXPECT_EQ(d->cboParity->currentText(), "Even");
        EXPECT_FALSE(d->cboParity->isEnabled());
        EXPECT_EQ(d->cboAddress->count(), 99);
        EXPECT_EQ(d->cboAddress->currentText(), "5");
        EXPECT_EQ(G.ProtocolName, Ascii());
        Choose(d->cboAddress, QStringLiteral("42"));
        Choose(d->cboProtocol, Modbus());
        EXPECT_EQ(d->cboDataBits->currentText(), "8");
        // Back on Modbus, parity becomes None rather than returning to the Even held in the
        // globals.
        EXPECT_EQ(d->cboParity->currentText(), "None");
        EXPECT_TRUE(d->cboParity->isEnabled());
        EXPECT_EQ(d->cboAddress->count(), 255);
        EXPECT_EQ(d->cboAddress->currentText(), "42");
        EXPECT_EQ(G.DeviceAddress, 42);
        EXPECT_EQ(G.ProtocolName, Modbus());
    });
}

// The protocol chosen, and the address it carried over, stay when the dialog is then closed
// without OK; the port and speed chosen do not apply.
TEST_F(PropertiesDialog, CancelEscAndTheCloseBoxKeepTheProtocolChosen) {
    // Each way of closing without OK runs in turn with the protocol and address reset, and
    // SCOPED_TRACE names the way in any failure.
    const std::vector<std::pair<const char*, std::function<void(frmProperties*)>>> ways = {
        {"Cancel", [](frmProperties* d) { QTest::mouseClick(d->cmdCancel, Qt::LeftButton); }},
        {"Esc", [](frmProperties* d) { QTest::keyClick(d, Qt::Key_Escape); }},
        {"close box", [](frmProperties* d) { d->close(); }},
    };
    for (const auto& [name, close] : ways) {
        SCOPED_TRACE(name);
        G.ProtocolName = Modbus();
        G.DeviceAddress = 5;
        Run([&](frmProperties* d) {
            Choose(d->cboAddress, QStringLiteral("42"));
            Choose(d->cboProtocol, Ascii());
            EXPECT_EQ(G.ProtocolName, Ascii());
            EXPECT_EQ(G.DeviceAddress, 42);
            // Port and speed are chosen only to show that they are dropped when the dialog is
            // closed.
            Choose(d->cboPort, QStringLiteral("Com2"));
            Choose(d->cboSpeed, QStringLiteral("19200"));
            close(d);
        });
        EXPECT_EQ(G.ProtocolName, Ascii());
        EXPECT_EQ(G.DeviceAddress, 42);
        EXPECT_EQ(G.CommPortNumber, 1);
        EXPECT_EQ(G.CommBaudRate, 9600);
        // The control itself also stays on Com1.
        EXPECT_EQ(Control()->CommPort(), 1);
    }
}

TEST_F(PropertiesDialog, OKAppliesEveryChoiceToTheControlTheGlobalsAndAnOpenWizard) {
    // Keys needed by the read-recipe wizard, which is loaded here so the test can see OK refresh
    // it.
    AddKeyTexts({"RR1", "RR2", "RR4", "RR5", "RR6", "RR7", "RR8", "RR9", "RR10", "RR13", "RR19", "ME21",
                 "COMM5", "COMM9", "COMM10", "HEAD5", "PV301", "PV303", "PV448"});
    frmReadRecipe* wizard = frmReadRecipe::Instance();
    // Handshaking starts at 2, so reading 0 afterwards shows that OK reset it.
    Control()->SetHandshaking(2);
    Run([](frmProperties* d) {
        Choose(d->cboPort, QStringLiteral("Com2"));
        Choose(d->cboSpeed, QStringLiteral("19200"));
        Choose(d->cboParity, QStringLiteral("Odd"));
        Choose(d->cboAddress, QStringLiteral("17"));
        QTest::mouseClick(d->cmdOK, Qt::LeftButton);
    });
    // The responder recorded nothing, so OK raised no prompt.
    EXPECT_TRUE(responder.Records().empty());
    EXPECT_EQ(Control()->CommPort(), 2);
    // The port was closed before OK and stays closed; only its number and its settings change.
    EXPECT_FALSE(Control()->PortOpen());
    // The settings string is speed, parity letter, data bits and stop bits, here built from 19200,
    // Odd, 8 and 1.
    EXPECT_EQ(Control()->Settings(), QStringLiteral("19200,O,8,1"));
    EXPECT_EQ(Control()->Handshaking(), 0);
    EXPECT_EQ(G.CommPortNumber, 2);
    EXPECT_EQ(G.CommBaudRate, 19200);
    EXPECT_EQ(G.CommParity, QStringLiteral("Odd"));
    EXPECT_EQ(G.CommDataBits, 8);
    EXPECT_EQ(G.CommStopBits, 1);
    EXPECT_EQ(G.DeviceAddress, 17);
    EXPECT_EQ(G.ProtocolName, Modbus());
    // The wizard, loaded before the dialog opened, now shows the applied values.
    EXPECT_EQ(wizard->lblCommPortValue->text(), "2");
    EXPECT_EQ(wizard->lblBaudRateValue->text(), "19200");
    EXPECT_EQ(wizard->lblParityValue->text(), "Odd");
    EXPECT_EQ(wizard->lblAddressValue->text(), "17");
    EXPECT_EQ(wizard->lblProtocolValue->text(), Modbus());
}

// 38400 does not fit a signed 16-bit value, yet it reaches both the globals and the control's
// settings unchanged.
TEST_F(PropertiesDialog, ASpeedAbove32767IsApplied) {
    G.CommBaudRate = 38400;
    Run([](frmProperties* d) { QTest::mouseClick(d->cmdOK, Qt::LeftButton); });
    EXPECT_TRUE(responder.Records().empty());
    EXPECT_EQ(G.CommBaudRate, 38400);
    EXPECT_EQ(Control()->Settings(), QStringLiteral("38400,E,8,1"));
}

TEST_F(PropertiesDialog, OKWithAChoiceMissingAsksForItAndChangesNothing) {
    // Port 7 leaves the port list unselected, so the first OK lacks a port.
    G.CommPortNumber = 7; // not among the ports
    Run([&](frmProperties* d) {
        Choose(d->cboSpeed, QStringLiteral("19200"));
        QTest::mouseClick(d->cmdOK, Qt::LeftButton);
        EXPECT_TRUE(d->isVisible());
        // The missing choice is asked for with COMM15, and the dialog stays open.
        EXPECT_EQ(responder.MsgBoxPrompts(), QStringList{"[COMM15]"});
        Choose(d->cboPort, QStringLiteral("Com1"));
        QTest::mouseClick(d->cmdOK, Qt::LeftButton);
    });
    // There is still one prompt only, since the second OK found nothing missing and applied both
    // the port and the earlier speed.
    EXPECT_EQ(responder.MsgBoxPrompts(), QStringList{"[COMM15]"});
    EXPECT_EQ(G.CommPortNumber, 1);
    EXPECT_EQ(G.CommBaudRate, 19200);
}

TEST_F(PropertiesDialog, AnAddressAbove99UnderTheCharacterProtocolMustBeChosenAgain) {
    // 150 is beyond the character protocol's 99 addresses, so after the switch no address is
    // selected and OK asks for one.
    G.DeviceAddress = 150;
    Run([&](frmProperties* d) {
        Choose(d->cboProtocol, Ascii());
        EXPECT_EQ(d->cboAddress->currentIndex(), -1);
        QTest::mouseClick(d->cmdOK, Qt::LeftButton);
        EXPECT_EQ(responder.MsgBoxPrompts(), QStringList{"[COMM15]"});
        // The refused OK has not touched the control's settings yet.
        EXPECT_EQ(Control()->Settings(), QStringLiteral("19200,N,8,1"));
        Choose(d->cboAddress, QStringLiteral("12"));
        QTest::mouseClick(d->cmdOK, Qt::LeftButton);
    });
    EXPECT_EQ(G.DeviceAddress, 12);
    EXPECT_EQ(G.ProtocolName, Ascii());
    // 7 data bits and Even parity come from the character protocol's locks, not from the globals.
    EXPECT_EQ(Control()->Settings(), QStringLiteral("9600,E,7,1"));
}

// The chosen port is named with the reason it did not open.
TEST_F(PropertiesDialog, APortHeldElsewhereIsRefusedAndTheControlStaysOpenOnItsOwn) {
    AddKeyTexts({"PV170"});
    // The control is open on Com1 before the dialog runs.
    Control()->SetPortOpen(true);
    // Keeping COM2 open from outside makes the control's move to it fail.
    auto holder = SerialDevice::Open(ComPortPath(2));
    ASSERT_TRUE(holder);
    Run([&](frmProperties* d) {
        Choose(d->cboPort, QStringLiteral("Com2"));
        Choose(d->cboSpeed, QStringLiteral("19200"));
        QTest::mouseClick(d->cmdOK, Qt::LeftButton);
        // The prompt joins the PV170 text, a CRLF and the port's own error naming COM2.
        EXPECT_EQ(responder.MsgBoxPrompts(), QStringList{"[PV170]\r\nCOM2: Port already open"});
        EXPECT_TRUE(d->isVisible());
    });
    // After the refusal the control is still open on Com1 and the globals are unchanged.
    EXPECT_EQ(Control()->CommPort(), 1);
    EXPECT_TRUE(Control()->PortOpen());
    EXPECT_EQ(Control()->Settings(), QStringLiteral("19200,N,8,1"));
    EXPECT_EQ(G.CommPortNumber, 1);
    EXPECT_EQ(G.CommBaudRate, 9600);
}

TEST_F(PropertiesDialog, TheSamePortIsNeitherClosedNorReopened) {
    Control()->SetRThreshold(0); // what arrives stays in the control's buffer
    Control()->SetPortOpen(true);
    device.Send(QByteArray("xyz"));
    // Runs events until the three bytes reach the control's input buffer or the test deadline
    // passes.
    for (const QDeadlineTimer deadline = TestDeadline::Deadline();
         Control()->InBufferCount() < 3 && !deadline.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(Control()->InBufferCount(), 3);
    // OK with nothing changed keeps the same port number open.
    Run([&](frmProperties* d) { QTest::mouseClick(d->cmdOK, Qt::LeftButton); });
    EXPECT_TRUE(Control()->PortOpen());
    EXPECT_EQ(Control()->InBufferCount(), 3); // a reopened port starts empty
    EXPECT_EQ(Control()->Settings(), QStringLiteral("9600,E,8,1"));
}

} // namespace
