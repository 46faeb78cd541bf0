// The recipe read engine against the simulated device: the requests on the line, the values and
// texts the recipe ends with, the log line by line, the wizard's label and progress bar, the
// result flag, and Cancel.
#include "comms/CommsState.h"
#include "comms/CountTexts.h"
#include "comms/Delay.h"
#include "comms/DriverLoad.h"
#include "comms/PortOwner.h"
#include "comms/StepCheck.h"
#include "comms/TransferProgress.h"
#include "comms/modFile.h"
#include "comms/modReadRecipe.h"
#include "comms/modSendRecipe.h"
#include "comms/modTarkelAscii.h"
#include "comms/modTportio.h"
#include "comms/modsendModBusStringn.h"
#include "platform/CommControl.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "support/CommsLine.h"
#include "support/FakeProgress.h"
#include "support/FixtureDriver.h"
#include "support/KeyTexts.h"
#include "support/ReplyTiming.h"
#include "support/RulesFixture.h"
#include "support/StepChecks.h"

#include <QFile>
#include <QTextDocument>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>

namespace {

using Protocol = TestDevice::Protocol;
using Fault = TestDevice::Fault;
using FaultKind = TestDevice::FaultKind;

class ReadRecipe : public CommsLine {
protected:
    ReadRecipe() {
        AddCountLineTexts();
        G.ProtocolName = G.LanguageTexts.Item(QStringLiteral("COMM11"));
    }
    ~ReadRecipe() override { delete progress; }

    // The wizard's Cancel, run the next time the engine lets events run: the counter set to the
    // recipe's count, and the wizard closed (deleted when destroy is set).
    void CancelAtNextWait(bool destroy) {
        QTimer::singleShot(0, [this, destroy] {
            G.ReadRecipeIndex = Drivers().CurrentRecipe->Count();
            touchesAtCancel = progress ? progress->touches : 0;
            if (destroy) {
                delete progress;
                progress = nullptr;
            }
        });
    }

    FakeProgress* progress = new FakeProgress;
    int touchesAtCancel = -1;
};

} // namespace

// The fixture driver: Input_Range (register 100, COMBO), Setpoint_1 (register 2, "Operator
// FixedDecimal", TEXT) and Alarm_Enable (bit 40, CHECK), all three transferred with the device.
class ReadFixtureDriver : public ReadRecipe {
protected:
    ReadFixtureDriver() {
        G.LanguageName = QStringLiteral("English");
        G.DeviceName = FixtureDriver::DeviceName;
        FixtureDriver::Build(app.Path());
        NewDriverCollections();
        EXPECT_TRUE(FillCollections(FixtureDriver::DriverName));
        DiagnosticsLog()->clear();
        device.SetRegister(100, 1);    // Type K
        device.SetRegister(2, 0xFB2E); // -1234
        device.SetBit(40, true);
    }
};

TEST_F(ReadFixtureDriver, ReadsEveryParameterAndLogsEachStep) {
    G.LoopBackBeforeTransfer = true;

    ReadDeviceRecipe(progress);

    EXPECT_TRUE(G.RecipeReadOK);
    EXPECT_EQ(device.Frames(), (std::vector<QByteArray>{Request(1, 8, 0, 0), Request(1, 3, 100, 1),
                                                        Request(1, 3, 2, 1), Request(1, 2, 40, 1)}));
    const collRecipe& r = *Drivers().CurrentRecipe;
    ASSERT_EQ(r.Count(), 3);
    EXPECT_EQ(r.Item(1).Value, 1);
    EXPECT_EQ(r.Item(1).ScreenText, QStringLiteral("Type K"));
    EXPECT_EQ(r.Item(2).Value, -1234);
    EXPECT_EQ(r.Item(2).ScreenText, QStringLiteral("-123.4"));
    EXPECT_EQ(r.Item(3).Value, 1);
    EXPECT_EQ(r.Item(3).ScreenText, QStringLiteral("On"));
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(r.Item(i).ParameterUnits, i == 2 ? QStringLiteral("°C") : QString());
    // The knock-on limits of the range read: Type K gives the set point -200 to 1370.
    EXPECT_EQ(r.Item(2).MaxValue, 1370);
    EXPECT_EQ(r.Item(2).MinValue, -200);

    EXPECT_EQ(LogLines(), Lines({{kEmpty,
                                  Blue("Sending Loop Back Before Reading Recipe : SEND LOOPBACK"),
                                  kEmpty,
                                  Blue(" Read Recipe Operation STARTED   <date-time>"),
                                  {QStringLiteral("Reading Parameter Input Range"), LogColour::Purple}},
                                 Exchange(Request(1, 3, 100, 1), QByteArray::fromHex("0103020001")),
                                 {{QStringLiteral("Reading Parameter Setpoint 1"), LogColour::Purple}},
                                 Exchange(Request(1, 3, 2, 1), QByteArray::fromHex("010302FB2E")),
                                 {{QStringLiteral("Reading Parameter Alarm Enable"), LogColour::Purple}},
                                 Exchange(Request(1, 2, 40, 1), QByteArray::fromHex("01020101")),
                                 {Blue("Parameters Read : 3   Failed : 0"),
                                  Blue(" Read Recipe Operation ENDED  <date-time>")}}));

    EXPECT_TRUE(progress->barShown);
    EXPECT_EQ(progress->statusTexts,
              (QStringList{QStringLiteral("Reading Input Range"), QStringLiteral("Reading Setpoint 1"),
                           QStringLiteral("Reading Alarm Enable"),
                           QStringLiteral("Parameters Read : 3   Failed : 0")})); // done
    EXPECT_FLOAT_EQ(progress->width, 15 + 3000);
    EXPECT_TRUE(responder.Records().empty());
}

// A recipe made in memory (every item a register transferred with the device unless a test
// says otherwise).
class ReadMemoryRecipe : public ReadRecipe {
protected:
    clsRecipe& Item(const char* id, int32_t address, double value = 0) {
        clsRecipe& item = d.Parameter(QString::fromLatin1(id), value);
        item.ParameterAddress = address;
        return item;
    }
    // The protocol parameter, a list of the two protocols as drivers have it.
    clsRecipe& ProtocolItem(const char* id = "Protocol", double value = 0) {
        clsRecipe& item = Item(id, 132, value);
        item.DisplayType = QStringLiteral("COMBO");
        return item;
    }

    RulesFixture d;
};

TEST_F(ReadMemoryRecipe, SwitchesACharacterDeviceForTheReadAndBack) {
    CharacterProtocolDevice(12, 4800);
    clsRecipe& protocol = ProtocolItem();
    clsRecipe& setpoint = Item("Setpoint1", 200);
    device.SetRegister(200, 77);

    // The waits the program asks for, each with the frames the device had at its end (a wait
    // ends once the device has dealt with what came before it). What a wait asked, not how long
    // it lasted: the test's hold stretches a wait on a busy machine.
    std::map<size_t, double> askedAfterFrames;
    SetDelayWatch([&](float asked, int64_t) { askedAfterFrames[device.Frames().size()] += asked; });

    ReadDeviceRecipe(progress);
    SetDelayWatch({});

    EXPECT_TRUE(G.RecipeReadOK);
    const std::vector<QByteArray> frames = device.Frames();
    EXPECT_EQ(frames,
              (std::vector<QByteArray>{"L12??*", "L12b#78810*", "L12bI*", Request(12, 3, 132, 1),
                                       Request(12, 3, 200, 1), Request(12, 6, 132, 22337), "L12??*"}));
    // After the probe 250 ms, after the change and the execute frame 200 ms each.
    EXPECT_GE(askedAfterFrames[1], 250);
    EXPECT_GE(askedAfterFrames[2], 200);
    EXPECT_GE(askedAfterFrames[3], 200);
    // The device reported 7881 while it spoke Modbus for the read; the item tells what it
    // speaks afterwards.
    EXPECT_EQ(protocol.Value, 22337);
    EXPECT_EQ(protocol.ScreenText, QStringLiteral("Ascii"));
    EXPECT_EQ(setpoint.Value, 77);
    EXPECT_EQ(device.CurrentProtocol(), Protocol::Ascii);
    EXPECT_EQ(Control()->Settings(), QStringLiteral("4800,E,7,1"));
    EXPECT_FALSE(Comm.AsciiDeviceDetected);

    EXPECT_EQ(LogLines(), Lines({{kEmpty,
                                  Blue("Changing Tarkel ASCII to ModBus"),
                                  kEmpty,
                                  Blue(" Read Recipe Operation STARTED   <date-time>"),
                                  {QStringLiteral("Reading Parameter Protocol"), LogColour::Purple}},
                                 Exchange(Request(12, 3, 132, 1), QByteArray::fromHex("0C03021EC9")),
                                 {{QStringLiteral("Reading Parameter Setpoint1"), LogColour::Purple}},
                                 Exchange(Request(12, 3, 200, 1), QByteArray::fromHex("0C0302004D")),
                                 {Blue("Parameters Read : 2   Failed : 0"),
                                  Blue(" Read Recipe Operation ENDED  <date-time>"), kEmpty,
                                  Blue("Changing Back To Tarkel ASCII")},
                                 Exchange(Request(12, 6, 132, 22337), QByteArray::fromHex("0C0600845741")),
                                 {kEmpty, Blue("Sending Tarkel ASCII Loopback"), kEmpty,
                                  Blue("Tarkel ASCII Loop Back : L12??*"), kEmpty, Blue("Recieved : L12?A*"),
                                  kEmpty, Blue("Successfully changed to Tarkel ASCII")}}));
}

TEST_F(ReadMemoryRecipe, SilentDeviceGivesNoGoodRead) {
    device.SetFaultForAll(Fault::Of(FaultKind::Silence));
    clsRecipe& setpoint = Item("Setpoint1", 200, 7);
    clsRecipe& local = Item("Local", 201, 3);
    local.CommsCategory = 0;

    ReadDeviceRecipe(progress);

    EXPECT_FALSE(G.RecipeReadOK);
    EXPECT_EQ(device.Frames(), (std::vector<QByteArray>{Request(1, 3, 200, 1), Request(1, 3, 200, 1)}));
    EXPECT_EQ(setpoint.Value, 7);
    EXPECT_EQ(setpoint.ScreenText, QStringLiteral("7"));
    EXPECT_EQ(RedLines(),
              (std::vector<LogLine>{{QStringLiteral("Parameter Not Read : Setpoint1"), LogColour::Red},
                                    {QStringLiteral("Parameters Read : 0   Failed : 1"), LogColour::Red}}));
    for (const LogLine& l : LogLines())
        EXPECT_FALSE(l.Text.contains(QLatin1String("Loop Back"))) << l.Text.toStdString();
    // Both items widen the bar, the one not transferred too; only the transferred one is named,
    // and the counts end the status line.
    EXPECT_FLOAT_EQ(progress->width, 15 + 3000);
    EXPECT_EQ(progress->statusTexts, (QStringList{QStringLiteral("Reading Setpoint1"),
                                                  QStringLiteral("Parameters Read : 0   Failed : 1")}));
    EXPECT_TRUE(responder.Records().empty());
}

TEST_F(ReadMemoryRecipe, FailedLoopBackStopsBeforeAnyRequest) {
    G.LoopBackBeforeTransfer = true;
    device.SetFault(8, 0, Fault::Exception(1));
    clsRecipe& setpoint = Item("Setpoint1", 200, 7);
    device.SetRegister(200, 99);

    ReadDeviceRecipe(progress);

    EXPECT_FALSE(G.RecipeReadOK);
    EXPECT_EQ(device.Frames(), std::vector<QByteArray>{Request(1, 8, 0, 0)});
    EXPECT_EQ(setpoint.Value, 7);
    EXPECT_EQ(LogLines(),
              (std::vector<LogLine>{
                  kEmpty,
                  Blue("Sending Loop Back Before Reading Recipe : SEND LOOPBACK"),
                  {QStringLiteral("<time>: Loop Back Failed...Stopped Reading Recipe : SEND LOOPBACK"),
                   LogColour::Red}}));
    EXPECT_EQ(progress->statusTexts, QStringList{QStringLiteral("No loop-back")});
    EXPECT_FALSE(progress->barShown);
}

TEST_F(ReadMemoryRecipe, AFailedLoopBackGivesASwitchedDeviceBackAndLeavesTheRecipe) {
    CharacterProtocolDevice(12, 4800);
    G.LoopBackBeforeTransfer = true;
    device.SetFault(8, 0, Fault::Exception(1));
    clsRecipe& protocol = ProtocolItem("Protocol", 22337);
    protocol.ScreenText = QStringLiteral("Ascii");
    clsRecipe& setpoint = Item("Setpoint1", 200, 7);
    device.SetRegister(200, 99);

    ReadDeviceRecipe(progress);

    EXPECT_FALSE(G.RecipeReadOK);
    EXPECT_EQ(device.Frames(),
              (std::vector<QByteArray>{"L12??*", "L12b#78810*", "L12bI*", Request(12, 8, 0, 0),
                                       Request(12, 3, 132, 1), Request(12, 6, 132, 22337), "L12??*"}));
    EXPECT_EQ(device.CurrentProtocol(), Protocol::Ascii);
    EXPECT_EQ(Control()->Settings(), QStringLiteral("4800,E,7,1"));
    EXPECT_EQ(setpoint.Value, 7);
    EXPECT_EQ(protocol.Value, 22337);
    const std::vector<LogLine> lines = LogLines();
    const auto has = [&](const LogLine& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has({QStringLiteral("<time>: Loop Back Failed...Stopped Reading Recipe : SEND LOOPBACK"),
                     LogColour::Red}));
    EXPECT_TRUE(has(Blue("Changing Back To Tarkel ASCII")));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), Blue("Successfully changed to Tarkel ASCII"));
    EXPECT_EQ(progress->statusTexts, QStringList{QStringLiteral("No loop-back")});
}

TEST_F(ReadMemoryRecipe, CancelDuringTheReadingEndsItAfterTheRequestUnderWay) {
    for (const bool wizardDestroyed : {false, true}) {
        SCOPED_TRACE(wizardDestroyed ? "wizard destroyed" : "wizard closed");
        RulesFixture fresh;
        delete progress;
        progress = new FakeProgress;
        device.ClearFrames();
        DiagnosticsLog()->clear();
        clsRecipe& a = Item("A", 200);
        clsRecipe& b = Item("B", 201);
        clsRecipe& c = Item("C", 202);
        clsRecipe& protocol = ProtocolItem("Protocol", 5);
        protocol.CommsCategory = 0;
        device.SetRegister(200, 1);
        device.SetRegister(201, 2);
        device.SetRegister(202, 3);
        progress->onStatus = [&](const QString& text) {
            if (text.endsWith(QLatin1String(" B"))) CancelAtNextWait(wizardDestroyed);
        };

        ReadDeviceRecipe(progress);

        EXPECT_EQ(device.Frames(), (std::vector<QByteArray>{Request(1, 3, 200, 1), Request(1, 3, 201, 1)}));
        EXPECT_EQ(a.Value, 1);
        EXPECT_EQ(b.Value, 2); // the request under way completed
        EXPECT_EQ(c.Value, 0);
        EXPECT_TRUE(G.RecipeReadOK);
        // The rest of the run went on: the end of the reading and the protocol item.
        EXPECT_EQ(protocol.ScreenText, QStringLiteral("Modbus"));
        const std::vector<LogLine> lines = LogLines();
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2], Blue("Parameters Read : 2   Failed : 0"));
        EXPECT_EQ(lines.back(), Blue(" Read Recipe Operation ENDED  <date-time>"));
        if (wizardDestroyed) {
            EXPECT_EQ(progress, nullptr);
        } else {
            EXPECT_EQ(progress->touches, touchesAtCancel); // not touched after the Cancel
        }
    }
}

// Another recipe takes the place of the one under read while the first reply is owed (a new start
// made in the read's wait): the reply is stored nowhere, neither into the new recipe (whose items
// have the same identifiers) nor into the old one, the read asks for nothing more and says that it
// kept nothing.
TEST_F(ReadMemoryRecipe, AReplyOwedWhenAnotherRecipeTookThePlaceOfTheReadOneIsStoredNowhere) {
    clsRecipe& a = Item("A", 200, 250);
    Item("B", 201, 3);
    device.SetRegister(200, 1010);
    device.SetRegister(201, 1011);
    std::shared_ptr<collRecipe> replacement;
    progress->onStatus = [&](const QString& text) {
        if (!text.endsWith(QLatin1String(" A")) || replacement) return;
        replacement = std::make_shared<collRecipe>(*Drivers().CurrentRecipe);
        QTimer::singleShot(0, [&] { Drivers().CurrentRecipe = replacement; }); // in the wait for A's reply
    };

    ReadDeviceRecipe(progress);

    ASSERT_TRUE(replacement);
    EXPECT_EQ(Drivers().CurrentRecipe, replacement);
    EXPECT_EQ(replacement->Item(1).Value, 250);
    EXPECT_EQ(replacement->Item(2).Value, 3);
    EXPECT_EQ(a.Value, 250);
    EXPECT_EQ(device.Frames(), (std::vector<QByteArray>{Request(1, 3, 200, 1)}));
    EXPECT_FALSE(G.RecipeReadOK);
}

// A recipe read or send that a handler starts inside a read's wait (no window does so today) is
// refused at its start and says that the device is in use, on its own wizard too: the outer read
// reads every parameter, its count line and its log true and whole.
TEST_F(ReadMemoryRecipe, AReadOrSendStartedInsideAReadsWaitIsRefusedAtItsStart) {
    AddTableTexts({"BUSY1", "BUSY3"});
    clsRecipe& a = Item("A", 200);
    clsRecipe& b = Item("B", 201);
    clsRecipe& c = Item("C", 202);
    device.SetRegister(200, 1);
    device.SetRegister(201, 2);
    device.SetRegister(202, 3);
    FakeProgress inner;
    bool started = false;
    progress->onStatus = [&](const QString& text) {
        if (!text.endsWith(QLatin1String(" B")) || started) return;
        started = true;
        QTimer::singleShot(0, [&] { // inside the wait for B's reply
            ReadDeviceRecipe(&inner);
            SendDeviceRecipe(&inner);
        });
    };

    ReadDeviceRecipe(progress);

    ASSERT_TRUE(started);
    EXPECT_EQ(device.Frames(),
              (std::vector<QByteArray>{Request(1, 3, 200, 1), Request(1, 3, 201, 1), Request(1, 3, 202, 1)}));
    EXPECT_EQ(a.Value, 1);
    EXPECT_EQ(b.Value, 2);
    EXPECT_EQ(c.Value, 3);
    EXPECT_TRUE(G.RecipeReadOK);
    EXPECT_EQ(inner.statusTexts, (QStringList{QStringLiteral("Device in use: nothing read."),
                                              QStringLiteral("Device in use: nothing sent.")}));
    EXPECT_EQ(RedLines(), (std::vector<LogLine>{
                              {QStringLiteral("<time>: Device in use: nothing read."), LogColour::Red},
                              {QStringLiteral("<time>: Device in use: nothing sent."), LogColour::Red}}));
    const std::vector<LogLine> lines = LogLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), Blue(" Read Recipe Operation STARTED   <date-time>")),
              lines.end()); // the send emptied no log
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], Blue("Parameters Read : 3   Failed : 0"));
}

TEST_F(ReadMemoryRecipe, CancelBeforeTheReadingRequestsNothingAndSwitchesBack) {
    CharacterProtocolDevice(12, 4800);
    clsRecipe& protocol = ProtocolItem();
    clsRecipe& setpoint = Item("Setpoint1", 200, 7);
    CancelAtNextWait(false); // during the switch's first wait

    ReadDeviceRecipe(progress);

    // The protocol's write back reads its register first: nothing was read before it.
    EXPECT_EQ(device.Frames(),
              (std::vector<QByteArray>{"L12??*", "L12b#78810*", "L12bI*", Request(12, 3, 132, 1),
                                       Request(12, 6, 132, 22337), "L12??*"}));
    EXPECT_EQ(device.CurrentProtocol(), Protocol::Ascii);
    EXPECT_EQ(setpoint.Value, 7);
    EXPECT_EQ(protocol.ScreenText, QStringLiteral("Ascii"));
    EXPECT_FALSE(G.RecipeReadOK);
    EXPECT_EQ(progress->touches, 0);
    const std::vector<LogLine> lines = LogLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), Blue("Parameters Read : 0   Failed : 0")), lines.end());
}

TEST_F(ReadMemoryRecipe, RebuildsShownTextsFromTheInputRangeAndDecimalPoint) {
    const struct {
        const char* name;
        uint16_t range;
        uint16_t decimals;
        int16_t decimalPoint;
        const char* master;
        int16_t value;
        const char* shown;
        const char* units;
    } cases[] = {
        {"temperature range: the plain number", 31, 2, -1, "Configuration", 1205, "1205", "°C"},
        {"linear range: the device's decimals", 32, 2, -1, "Configuration", 1205, "12.05", "NA"},
        {"below one and negative", 32, 2, -1, "Configuration", -5, "-0.05", "NA"},
        {"three decimals", 32, 3, -1, "Configuration", 7, "0.007", "NA"},
        {"no decimals: no point", 32, 0, -1, "Configuration", 42, "42", "NA"},
        {"range text with a point: one decimal", 40, 2, -1, "Configuration", -5, "-0.5", "NA"},
        {"no decimal point flag", 32, 2, 0, "Configuration", 1205, "1205", "NA"},
        {"FixedDecimal without the flag", 32, 2, 0, "Setup FixedDecimal", 215, "21.5", "NA"},
        {"FixedDecimal in a temperature range", 31, 0, -1, "FixedDecimal", 215, "21.5", "°C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RulesFixture fresh;
        G.RangeHasDecimal = false;
        clsRecipe& range = Item("Universal_Input_Range", 300);
        range.DisplayType = QStringLiteral("COMBO");
        fresh.Option(QStringLiteral("Universal_Input_Range"), 31, QStringLiteral("Type T °C"));
        fresh.Option(QStringLiteral("Universal_Input_Range"), 32, QStringLiteral("0 to 10 V"));
        fresh.Option(QStringLiteral("Universal_Input_Range"), 40, QStringLiteral("0.0 to 100.0 %"));
        Item("Decimal_Point_Position", 301);
        clsRecipe& shown = Item("PV_Display", 302);
        shown.DecimalPoint = c.decimalPoint;
        shown.MasterCategory = QString::fromLatin1(c.master);
        clsRecipe& alarm = Item("Alarm_Level", 303);
        alarm.CommsCategory = 0;
        alarm.MasterCategory = QStringLiteral("Alarms RangeUnits");
        device.SetRegister(300, c.range);
        device.SetRegister(301, c.decimals);
        device.SetRegister(302, uint16_t(c.value));
        device.SetRegister(303, 0);

        ReadDeviceRecipe();

        EXPECT_EQ(shown.Value, c.value);
        EXPECT_EQ(shown.ScreenText, QString::fromLatin1(c.shown));
        EXPECT_EQ(G.IsTemperatureRange, c.range <= 31);
        EXPECT_EQ(G.InputRangeUnits, QString::fromUtf8(c.units));
        EXPECT_EQ(alarm.ParameterUnits, QString::fromUtf8(c.units));
        EXPECT_EQ(G.DecimalPointPosition, c.decimals);
    }
}

TEST_F(ReadMemoryRecipe, FinishesTheRecipeWhateverTheDeviceReported) {
    clsRecipe& protocol = ProtocolItem();
    clsRecipe& protocolCopy = ProtocolItem("Protocol_Copy");
    clsRecipe& gotoConf = Item("Goto_Conf_flag", 300);
    gotoConf.MaxValue = 9;
    gotoConf.MinValue = 1;
    clsRecipe& high = Item("High_Register", 40000);
    clsRecipe& beyond = Item("Beyond_Registers", 70000, 9);
    clsRecipe& units = Item("Engineering_units", 0);
    units.CommsCategory = 0;
    units.ScreenText = QStringLiteral("NA");
    clsRecipe& lowerCaseUnits = Item("ENGINEERING_UNITS", 0);
    lowerCaseUnits.CommsCategory = 0;
    lowerCaseUnits.ScreenText = QStringLiteral("na");
    device.SetRegister(132, 22337);
    device.SetRegister(300, 5);
    device.SetRegister(40000, 0x1234);
    device.SetRegister(70000 & 0xFFFF, 1); // where a cut-off address would land

    ReadDeviceRecipe(progress);

    EXPECT_EQ(device.Frames(), (std::vector<QByteArray>{Request(1, 3, 132, 1), Request(1, 3, 132, 1),
                                                        Request(1, 3, 300, 1), Request(1, 3, 40000, 1)}));
    EXPECT_TRUE(G.RecipeReadOK);
    // Only the first item at the protocol register tells the protocol.
    EXPECT_EQ(protocol.Value, 7881);
    EXPECT_EQ(protocol.ScreenText, QStringLiteral("Modbus"));
    EXPECT_EQ(protocolCopy.Value, 22337);
    EXPECT_EQ(gotoConf.Value, 0);
    EXPECT_EQ(gotoConf.MaxValue, 0);
    EXPECT_EQ(gotoConf.MinValue, 0);
    EXPECT_EQ(gotoConf.ScreenText, QStringLiteral("5"));
    EXPECT_EQ(high.Value, 4660);
    EXPECT_EQ(beyond.Value, 9);
    EXPECT_EQ(units.ScreenText, QString());
    EXPECT_EQ(lowerCaseUnits.ScreenText, QStringLiteral("na"));
    EXPECT_EQ(RedLines(),
              (std::vector<LogLine>{{QStringLiteral("Parameter Not Read : Beyond_Registers"), LogColour::Red},
                                    {QStringLiteral("Parameters Read : 4   Failed : 1"), LogColour::Red}}));
    ASSERT_EQ(progress->statusTexts.size(), 6); // the item not requested is named too
    EXPECT_EQ(progress->LastStatus(), QStringLiteral("Parameters Read : 4   Failed : 1"));
}

// COM1 comes to name another device in the middle of a read (its ports link moved after the
// sixth request): every frame of the read, the switch and the return included, goes to the
// device the read began with, and nothing of the other one is stored. The next read follows the
// link.
TEST_F(ReadMemoryRecipe, ALinkMovedDuringTheReadIsFollowedByTheNextReadOnly) {
    CharacterProtocolDevice(12, 4800);
    TestDevice other(12);
    clsRecipe& protocol = ProtocolItem();
    std::vector<clsRecipe*> items;
    for (int i = 0; i < 10; ++i) {
        const auto address = uint16_t(300 + i);
        items.push_back(&Item(QStringLiteral("P%1").arg(i).toLatin1().constData(), address));
        device.SetRegister(address, uint16_t(100 + i));
        other.SetRegister(address, uint16_t(900 + i));
    }
    other.SetRegister(132, 7881);
    int exchanges = 0;
    const ExchangeListener previous = SetExchangeListener([&](const QString&, const QString&) {
        if (++exchanges != 7) return;
        // Moved in one step, as a device manager or a user's ln -sf does.
        const QString link = app.File(QStringLiteral("ports/COM1"));
        ASSERT_TRUE(QFile::link(other.SlavePath(), link + QStringLiteral(".new")));
        ASSERT_EQ(::rename(QFile::encodeName(link + QStringLiteral(".new")).constData(),
                           QFile::encodeName(link).constData()),
                  0);
    });

    ReadDeviceRecipe(progress);

    EXPECT_GT(exchanges, 7);
    EXPECT_TRUE(G.RecipeReadOK);
    EXPECT_TRUE(other.Frames().empty());
    for (int i = 0; i < 10; ++i) EXPECT_EQ(items[size_t(i)]->Value, 100 + i) << i;
    EXPECT_EQ(protocol.Value, 22337);
    const std::vector<QByteArray> frames = device.Frames();
    ASSERT_EQ(frames.size(), 3u + 11u + 2u);
    EXPECT_EQ(frames.back(), QByteArray("L12??*"));
    EXPECT_EQ(device.CurrentProtocol(), Protocol::Ascii);
    EXPECT_TRUE(RedLines().empty());

    // The next read takes the device COM1 names now.
    device.ClearFrames();
    for (clsRecipe* item : items) item->Value = 0;
    ReadDeviceRecipe(progress);
    SetExchangeListener(previous);

    EXPECT_TRUE(device.Frames().empty());
    EXPECT_TRUE(G.RecipeReadOK);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(items[size_t(i)]->Value, 900 + i) << i;
    EXPECT_EQ(protocol.ScreenText, QStringLiteral("Modbus"));
}

// The device goes away after the fifth request and another comes back at once under its node's
// name (an adapter swapped keeps its name): the rest of the read fails and one red line says why;
// nothing of the other device is stored and it gets no frame. The next read takes it afresh.
TEST_F(ReadMemoryRecipe, ADeviceGoneInTheMiddleFailsTheRestOfTheReadAlsoWhenAnotherComesBackAtItsNode) {
    AddKeyTexts({"PV421"});
    std::vector<clsRecipe*> items;
    std::vector<QByteArray> requests;
    for (int i = 0; i < 16; ++i) {
        const auto address = uint16_t(300 + i);
        items.push_back(&Item(QStringLiteral("P%1").arg(i).toLatin1().constData(), address, 7));
        device.SetRegister(address, uint16_t(100 + i));
        requests.push_back(Request(1, 3, address, 1));
    }
    const QString node = device.SlavePath();
    std::unique_ptr<TestDevice> other;
    const ExchangeListener previous = SetExchangeListener([&](const QString&, const QString&) {
        if (other || device.Frames().size() != 5) return;
        device.UnplugAndFreeNode();
        other = std::make_unique<TestDevice>(1, Protocol::Modbus, node);
        for (int i = 0; i < 16; ++i) other->SetRegister(uint16_t(300 + i), uint16_t(900 + i));
    });

    ReadDeviceRecipe(progress);

    ASSERT_TRUE(other);
    EXPECT_EQ(device.Frames(), std::vector<QByteArray>(requests.begin(), requests.begin() + 5));
    EXPECT_TRUE(other->Frames().empty());
    for (int i = 0; i < 16; ++i) EXPECT_EQ(items[size_t(i)]->Value, i < 5 ? 100 + i : 7) << i;
    std::vector<LogLine> red{{"[PV421]", LogColour::Red}};
    for (int i = 5; i < 16; ++i)
        red.push_back({QStringLiteral("Parameter Not Read : P%1").arg(i), LogColour::Red});
    red.push_back({"Parameters Read : 5   Failed : 11", LogColour::Red});
    EXPECT_EQ(RedLines(), red);

    DiagnosticsLog()->clear();
    ReadDeviceRecipe(progress);
    SetExchangeListener(previous);

    EXPECT_EQ(other->Frames(), requests);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(items[size_t(i)]->Value, 900 + i) << i;
    EXPECT_TRUE(RedLines().empty());
}

// A read through every kind of bad reply, each at a register of its own between good ones: every
// parameter holds its own register's value or the one it had, and each bad one is counted as not
// read. Among them: a reply whose bytes come further apart than a read's silence (its first read
// ends at the first byte and the rest comes on at the wire's pace; the careful retry, which reads
// to a longer silence, takes it whole), a late reply after a failure, and a reply in pieces closer
// together than the silence.
TEST_F(ReadMemoryRecipe, AReadThroughEveryKindOfBadReplyStoresNoValueIntoAnotherParameter) {
    using F = Fault;
    const struct {
        const char* id;
        std::optional<Fault> fault; // nothing: a good reply
        bool read;
        int requests;
    } cases[] = {
        {"Good600", {}, true, 1},
        // From here on an answer may be owed: a reply (an exception too) is taken only when a
        // second request at once gets the same one.
        {"SlowBytes601", F::ByteByByte(40), true, 3},
        {"Good602", {}, true, 2},
        {"Exception603", F::Exception(2), false, 2}, // an answer: no second attempt
        {"WrongSlave604", F::Of(FaultKind::WrongSlave), false, 2},
        {"Good605", {}, true, 2},
        {"BadCrc606", F::Of(FaultKind::BadCrc), false, 2},
        {"Garbage607", F::Of(FaultKind::GarbageBefore), false, 2},
        {"Good608", {}, true, 2},
        {"Silence609", F::Of(FaultKind::Silence), false, 2},
        {"Late610", F::Late(600), false, 2}, // after a failure: too late to be told from another's
        {"Gapped611", F::Gapped(15), true, 2},
        {"Bytes612", F::ByteByByte(2), true, 2},
        {"WrongCount613", F::Of(FaultKind::WrongByteCount), false, 2},
        {"WrongFunction614", F::Of(FaultKind::WrongFunction), false, 2},
        {"Good615", {}, true, 2},
    };
    std::vector<clsRecipe*> items;
    int failed = 0;
    std::vector<LogLine> red;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto address = uint16_t(600 + i);
        items.push_back(&Item(cases[i].id, address, 7));
        device.SetRegister(address, uint16_t(1000 + i));
        if (cases[i].fault) device.SetFault(3, address, *cases[i].fault);
        if (!cases[i].read) {
            ++failed;
            red.push_back(
                {QStringLiteral("Parameter Not Read : ") + QLatin1String(cases[i].id), LogColour::Red});
        }
    }
    const QString counts =
        QStringLiteral("Parameters Read : %1   Failed : %2").arg(int(std::size(cases)) - failed).arg(failed);
    red.push_back({counts, LogColour::Red});

    ReadDeviceRecipe(progress);

    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(items[i]->Value, cases[i].read ? 1000 + int(i) : 7) << cases[i].id;
    // The registers' requests in order: a careful read is confirmed by a read of several registers
    // (left out here), or, where none can be made, by the same request again.
    const std::vector<QByteArray> requests = WithoutStepChecks(device);
    size_t at = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        int times = 0;
        while (at < requests.size() && requests[at] == Request(1, 3, uint16_t(600 + i), 1)) ++at, ++times;
        EXPECT_GE(times, std::min(cases[i].requests, 2) == 1 ? 1 : std::min(cases[i].requests, 2) - 1)
            << cases[i].id;
        EXPECT_LE(times, std::max(cases[i].requests, 2) + 1) << cases[i].id;
    }
    EXPECT_EQ(at, requests.size()) << "a frame out of order or of no register";
    std::vector<LogLine> counted = RedLines(); // without the lines of exceptions and CRC failures
    std::erase_if(counted, [](const LogLine& l) { return !l.Text.startsWith(QLatin1String("Parameter")); });
    EXPECT_EQ(counted, red);
    EXPECT_EQ(progress->LastStatus(), counts);
}

namespace {

using Meanwhile = TestDevice::Meanwhile;

struct LateAnswerCase {
    const char* name;
    Meanwhile meanwhile;
    int lateMs;
    int nextAttempts; // requests of the parameter after the late one (a careful read is asked twice)
};

void PrintTo(const LateAnswerCase& c, std::ostream* os) {
    *os << c.name;
}

class LateAnswers : public ReadMemoryRecipe, public ::testing::WithParamInterface<LateAnswerCase> {};

} // namespace

// A device that ignores a register's first request and answers the retry late, and does with the
// requests that come meanwhile what the case says: answers them at once, queues them behind the
// late answer (30 ms apart), or answers only the newest, when the late one was due. No parameter
// holds another register's value, the late one is counted as not read, and the one after it is
// read from its own reply (a second time when its first request waited behind the late answer).
TEST_P(LateAnswers, NoParameterHoldsAnotherRegistersValue) {
    const LateAnswerCase& c = GetParam();
    clsRecipe& before = Item("Before", 299);
    clsRecipe& late = Item("Late", 300, 7);
    clsRecipe& next = Item("Next", 301);
    clsRecipe& last = Item("Last", 302);
    device.SetRegister(299, 1111);
    device.SetRegister(300, 2222);
    device.SetRegister(301, 3333);
    device.SetRegister(302, 4444);
    device.SetFault(3, 300, Fault::Late(c.lateMs, c.meanwhile));
    device.SetFault(3, 300, Fault::Of(FaultKind::Silence).Once()); // taken first

    ReadDeviceRecipe(progress);

    EXPECT_EQ(before.Value, 1111);
    EXPECT_EQ(late.Value, 7);
    EXPECT_EQ(next.Value, 3333);
    EXPECT_EQ(last.Value, 4444);
    // The registers' requests in order: the late one's two attempts, the next one's attempts (a
    // careful read asked again where no read of several registers could confirm it), the last one
    // still careful (confirmed by a read of several registers, or asked again).
    const std::vector<QByteArray> requests = WithoutStepChecks(device);
    const struct {
        uint16_t address;
        size_t least, most;
    } expected[] = {{299, 1, 1}, {300, 2, 2}, {301, 1, size_t(c.nextAttempts)}, {302, 1, 2}};
    size_t at = 0;
    for (const auto& e : expected) {
        size_t times = 0;
        while (at < requests.size() && requests[at] == Request(1, 3, e.address, 1)) ++at, ++times;
        EXPECT_GE(times, e.least) << e.address;
        EXPECT_LE(times, e.most) << e.address;
    }
    EXPECT_EQ(at, requests.size()) << "a frame out of order or of no register";
    EXPECT_EQ(RedLines(),
              (std::vector<LogLine>{{QStringLiteral("Parameter Not Read : Late"), LogColour::Red},
                                    {QStringLiteral("Parameters Read : 3   Failed : 1"), LogColour::Red}}));
    EXPECT_EQ(progress->LastStatus(), QStringLiteral("Parameters Read : 3   Failed : 1"));
}

// The late answer comes inside the retry's read (300, 1200 ms), or after it, when the next
// parameter's request has gone out (4000, 5000 ms).
INSTANTIATE_TEST_SUITE_P(Devices, LateAnswers,
                         ::testing::Values(LateAnswerCase{"Drop300", Meanwhile::Answer, 300, 2},
                                           LateAnswerCase{"Drop5000", Meanwhile::Answer, 5000, 2},
                                           LateAnswerCase{"Queue1200", Meanwhile::Queue, 1200, 2},
                                           LateAnswerCase{"Queue4000", Meanwhile::Queue, 4000, 3},
                                           LateAnswerCase{"Queue5000", Meanwhile::Queue, 5000, 3},
                                           LateAnswerCase{"LatestOnly4000", Meanwhile::LatestOnly, 4000, 3}),
                         [](const ::testing::TestParamInfo<LateAnswerCase>& info) {
                             return std::string(info.param.name);
                         });

// Two registers whose first requests the device ignores and whose retries it answers 5 s late,
// with a good one between: the good one's reply does not end the care while the first late answer
// is still owed, so that answer, coming while the program waits for the second register's first
// request, is not taken for its value.
TEST_F(ReadMemoryRecipe, AnAnswerStillOwedAfterAGoodReplyIsNotTakenForALaterRequests) {
    clsRecipe& first = Item("FirstLate", 300, 7);
    clsRecipe& good = Item("Good", 301);
    clsRecipe& second = Item("SecondLate", 302, 7);
    device.SetRegister(300, 2222);
    device.SetRegister(301, 3333);
    device.SetRegister(302, 4444);
    for (uint16_t late : {uint16_t(300), uint16_t(302)}) {
        device.SetFault(3, late, Fault::Late(5000, TestDevice::Meanwhile::Answer));
        device.SetFault(3, late, Fault::Of(FaultKind::Silence).Once()); // taken first
    }

    ReadDeviceRecipe(progress);

    EXPECT_EQ(first.Value, 7);
    EXPECT_EQ(good.Value, 3333);
    EXPECT_EQ(second.Value, 7); // not 2222
    EXPECT_EQ(WithoutStepChecks(device),
              (std::vector<QByteArray>{Request(1, 3, 300, 1), Request(1, 3, 300, 1), Request(1, 3, 301, 1),
                                       Request(1, 3, 302, 1), Request(1, 3, 302, 1)}));
    EXPECT_EQ(RedLines(),
              (std::vector<LogLine>{{QStringLiteral("Parameter Not Read : FirstLate"), LogColour::Red},
                                    {QStringLiteral("Parameter Not Read : SecondLate"), LogColour::Red},
                                    {QStringLiteral("Parameters Read : 1   Failed : 2"), LogColour::Red}}));
}

namespace {

// A device that owes an answer, at the wire's pace, with the lateness of that answer swept in small
// steps across the times at which it meets the next requests: while the program waits for a quiet
// line, inside the bound of a request, during the silence after a reply, and inside the bound of
// the confirming request.
struct SweepCase {
    std::string name;
    enum Kind {
        Drop,     // the first request of the late register ignored, its retry answered late, and the
                  // next register's first request ignored while the answer is owed
        Queue,    // the first ignored, the retry answered late, later requests answered after it
        BothLate, // both requests of the register answered late, the others at once
        OneLate,  // the first request answered late, the retry at once
    } kind;
    int lateMs;
    int answerMs = 0; // the device's own time to answer every request
};

void PrintTo(const SweepCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<SweepCase> SweepCases() {
    std::vector<SweepCase> cases;
    const auto sweep = [&](const char* name, SweepCase::Kind kind, int from, int to, int step,
                           int answerMs = 0) {
        for (int ms = from; ms <= to; ms += step)
            cases.push_back({std::string(name) + std::to_string(ms), kind, ms, answerMs});
    };
    sweep("Drop", SweepCase::Drop, 3160, 3460, 10);
    sweep("Queue", SweepCase::Queue, 3160, 3460, 20);
    sweep("BothLate", SweepCase::BothLate, 3160, 3460, 30);
    sweep("OneLate", SweepCase::OneLate, 3400, 4000, 30);
    sweep("Drop200msDevice", SweepCase::Drop, 3380, 3460, 80, 200);
    return cases;
}

class LatenessSweep : public ReadMemoryRecipe, public ::testing::WithParamInterface<SweepCase> {
protected:
    static void TearDownTestSuite() {
        oneLate.Verdict("that a register whose retry is answered at once is read");
    }
    static ReplyTiming::SweepChecks oneLate;
};
ReplyTiming::SweepChecks LatenessSweep::oneLate;

// The reply bound the program has learned for the device on COM1 (it never shrinks).
int LearnedReplyBoundMs() {
    if (!OpenPort(QStringLiteral("Com1:"), QStringLiteral("19200,N,8,1"))) return kDocumentedReadMs;
    const int bound = StepCheck::ReplyBoundMs();
    ClosePort();
    return bound;
}

} // namespace

TEST_P(LatenessSweep, NoParameterHoldsAnotherRegistersValueAndEachCountIsTrue) {
    const SweepCase& c = GetParam();
    device.SetPacing(true);
    if (c.answerMs > 0) device.SetAnswerTimes({c.answerMs});
    const struct {
        const char* id;
        uint16_t address;
        uint16_t value;
    } registers[] = {{"Before", 299, 1111}, {"Late", 300, 2222}, {"Next", 301, 3333}, {"Last", 302, 4444}};
    std::vector<clsRecipe*> items;
    for (const auto& r : registers) {
        items.push_back(&Item(r.id, r.address, 7));
        device.SetRegister(r.address, r.value);
    }
    using K = SweepCase::Kind;
    const Meanwhile meanwhile = c.kind == K::Queue ? Meanwhile::Queue : Meanwhile::Answer;
    const Fault late = Fault::Late(c.lateMs, meanwhile);
    device.SetFault(3, 300, c.kind == K::OneLate ? late.Once() : late);
    if (c.kind == K::Drop || c.kind == K::Queue)
        device.SetFault(3, 300, Fault::Of(FaultKind::Silence).Once()); // taken first
    if (c.kind == K::Drop) device.SetFault(3, 301, Fault::Of(FaultKind::Silence).Once());

    ReadDeviceRecipe(progress);
    const std::vector<QByteArray> frames = device.Frames();

    // The late register's first request is sent at once, with no answer owed: its read takes the
    // reply that comes while it lasts, its time counted from its own start. On a busy machine the
    // program can be held up between that request and its read long enough for the read to run on
    // past the time of a late answer to it (BothLate, OneLate). Such an answer is the reply to the
    // only request owed, with the register's own value: then the register is read at once, and
    // what the sweep checks of a late answer (the value the register had, or the retry's read) is
    // not checked.
    const auto firstLate = std::find(frames.begin(), frames.end(), Request(1, 3, 300, 1));
    ASSERT_NE(firstLate, frames.end());
    const size_t firstAt = size_t(firstLate - frames.begin());
    const auto firstAnswer = ReplyTiming::ReplyTo(device, firstAt);
    const auto firstReadEnd = ReplyTiming::ReadEndAfter(device, device.FrameWriteTimes()[firstAt]);
    const bool answeredInItsRead = firstAnswer && (!firstReadEnd || firstAnswer->Began < *firstReadEnd);
    const char* const inItsRead = "the first answer came inside the read of its own request";

    // Each parameter holds its own register's value or the one it had.
    std::vector<LogLine> red;
    int read = 0;
    for (size_t i = 0; i < std::size(registers); ++i) {
        const double value = items[i]->Value;
        EXPECT_TRUE(value == registers[i].value || value == 7) << registers[i].id << " holds " << value;
        if (value == registers[i].value)
            ++read;
        else
            red.push_back(
                {QStringLiteral("Parameter Not Read : ") + QLatin1String(registers[i].id), LogColour::Red});
    }
    EXPECT_EQ(items[0]->Value, 1111); // before any failure: read at once
    // What must be read: every register but the late one (the one late answer spoils at most one
    // attempt of another register). The late one holds its own value or the one it had: a late
    // answer that comes inside a later request's bound is its own register's value, and is taken
    // only where a read of several registers confirms it.
    for (size_t i = 0; i < std::size(registers); ++i) {
        if (registers[i].address != 300) {
            EXPECT_EQ(items[i]->Value, registers[i].value) << registers[i].id;
        }
    }
    if (c.kind == K::OneLate) {
        // With only its first answer late, the late one too, asked three times (the first
        // request, the retry and its confirming request): its retry is answered at once, and the
        // late answer comes before the retry or after the retry's second reply was read. A busy
        // machine may have held the program up long enough for the late answer to come inside
        // the retry's reads: then that is not checked.
        bool allowed = !answeredInItsRead;
        if (allowed) {
            ASSERT_GE(frames.size(), 3u);
            const auto retry = device.FrameWriteTimes()[firstAt + 1];
            const auto read = ReplyTiming::ReadEndAfter(device, retry, 2);
            allowed = read && ReplyTiming::KeptClear(firstAnswer, retry, *read);
        }
        oneLate.Count(allowed,
                      answeredInItsRead ? inItsRead : "the late answer came inside the retry's reads");
        if (allowed) {
            EXPECT_EQ(items[1]->Value, 2222) << "Late";
            const std::vector<QByteArray> requests = WithoutStepChecks(frames, device.StepCheckFrames());
            EXPECT_EQ(std::count(requests.begin(), requests.end(), Request(1, 3, 300, 1)), 2);
        }
    }
    // The count line and the lines of the parameters not read tell what the recipe holds.
    const QString counts = QStringLiteral("Parameters Read : %1   Failed : %2").arg(read).arg(4 - read);
    red.push_back({counts, read == 4 ? LogColour::Blue : LogColour::Red});
    std::vector<LogLine> counted = LogLines(); // without the lines of CRC failures
    std::erase_if(counted, [](const LogLine& l) {
        return !l.Text.startsWith(QLatin1String("Parameter Not Read")) &&
               !l.Text.startsWith(QLatin1String("Parameters Read"));
    });
    EXPECT_EQ(counted, red);
    EXPECT_EQ(progress->LastStatus(), counts);
    // Every frame: the registers' requests in order, the first once, each other one to four times
    // (two attempts, each confirmed by a second request while an answer may be owed).
    // (The in-step checks' loop-backs left out.)
    const std::vector<QByteArray> requests = WithoutStepChecks(frames, device.StepCheckFrames());
    size_t at = 0;
    for (const auto& r : registers) {
        size_t times = 0;
        while (at < requests.size() && requests[at] == Request(1, 3, r.address, 1)) ++at, ++times;
        EXPECT_GE(times, 1u) << r.id;
        EXPECT_LE(times, r.address == 299 ? 1u : 4u) << r.id;
    }
    EXPECT_EQ(at, requests.size()) << "a frame out of order or of no register";
}

INSTANTIATE_TEST_SUITE_P(Devices, LatenessSweep, ::testing::ValuesIn(SweepCases()),
                         [](const ::testing::TestParamInfo<SweepCase>& info) { return info.param.name; });

namespace {

// Devices slower than the turnaround the program assumes of a device it has not heard, with one
// request dropped.
struct SlowDeviceCase {
    std::string name;
    std::vector<int> answerMs; // the device's time to answer each request, in turn
    size_t dropped;            // the register (of 16) whose first request the device ignores
    bool heardBefore = false;  // a read of the recipe went before (the device's time learned)
};

void PrintTo(const SlowDeviceCase& c, std::ostream* os) {
    *os << c.name;
}

// 30 to 500 ms, as a gateway whose time varies from request to request (the same every run).
std::vector<int> Jitter() {
    std::vector<int> ms;
    uint32_t x = 12345;
    for (int i = 0; i < 64; ++i) {
        x = x * 1103515245u + 12345u;
        ms.push_back(30 + int((x >> 16) % 471));
    }
    return ms;
}

std::vector<SlowDeviceCase> SlowDeviceCases() {
    std::vector<SlowDeviceCase> cases;
    const struct {
        const char* where;
        size_t index;
    } drops[] = {{"Start", 0}, {"Middle", 7}, {"End", 15}};
    for (const int ms : {120, 200, 400})
        for (const auto& d : drops) cases.push_back({std::to_string(ms) + "ms" + d.where, {ms}, d.index});
    // A gateway whose loop-back happened to be quick has shown nothing of its slow replies when the
    // very first request of its first read is dropped: that case reads after a transfer that went
    // before; the others learn the device's time within the read itself.
    for (const auto& d : drops)
        cases.push_back({std::string("Jitter") + d.where, Jitter(), d.index, d.index == 0});
    return cases;
}

class SlowDevices : public ReadMemoryRecipe, public ::testing::WithParamInterface<SlowDeviceCase> {};

} // namespace

// Every answer the device gives is read and counted so, in the read with the dropped request and
// in the transfer right after it: the careful exchanges after the drop wait as long as twice the
// device's slowest reply (the loop-back's counts, and a reply of an earlier transfer).
TEST_P(SlowDevices, EveryAnswerIsReadAfterADroppedRequestAndInTheNextTransfer) {
    const SlowDeviceCase& c = GetParam();
    device.SetPacing(true);
    device.SetAnswerTimes(c.answerMs);
    G.LoopBackBeforeTransfer = true;
    std::vector<clsRecipe*> items;
    for (int i = 0; i < 16; ++i) {
        items.push_back(&Item(("Parameter" + std::to_string(i)).c_str(), 500 + i, 7));
        device.SetRegister(uint16_t(500 + i), uint16_t(1000 + i));
    }
    const auto readAll = [&](const char* which) {
        SCOPED_TRACE(which);
        for (clsRecipe* item : items) item->Value = 7;
        DiagnosticsLog()->clear();
        device.ClearFrames();
        ReadDeviceRecipe(progress);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(items[size_t(i)]->Value, 1000 + i) << i;
        EXPECT_TRUE(RedLines().empty());
        EXPECT_EQ(progress->LastStatus(), QStringLiteral("Parameters Read : 16   Failed : 0"));
        return WithoutStepChecks(device);
    };
    if (c.heardBefore) readAll("heard before");
    device.SetFault(3, uint16_t(500 + c.dropped), Fault::Of(FaultKind::Silence).Once());

    const std::vector<QByteArray> frames = readAll("with a dropped request");
    // The loop-back, then each register: once before the drop; the dropped one twice (its retry
    // confirmed by a read of several registers, left out here, or asked a third time where none
    // could be made); after it, once or twice.
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front(), Request(1, 8, 0, 0));
    size_t at = 1;
    for (size_t i = 0; i < 16; ++i) {
        size_t times = 0;
        while (at < frames.size() && frames[at] == Request(1, 3, uint16_t(500 + i), 1)) ++at, ++times;
        if (i < c.dropped)
            EXPECT_EQ(times, 1u) << i;
        else if (i == c.dropped)
            EXPECT_TRUE(times == 2 || times == 3) << i << ": " << times;
        else
            EXPECT_TRUE(times == 1 || times == 2) << i << ": " << times;
    }
    EXPECT_EQ(at, frames.size());

    // The transfer right after: read whole again.
    readAll("right after");
}

INSTANTIATE_TEST_SUITE_P(Devices, SlowDevices, ::testing::ValuesIn(SlowDeviceCases()),
                         [](const ::testing::TestParamInfo<SlowDeviceCase>& info) {
                             return info.param.name;
                         });

// A two-parameter read from a device that answers in 150 ms, whose first request it ignores: the
// loop-back taught the program the device's time, so the retry's reply and the next one are read.
TEST_F(ReadMemoryRecipe, ATwoParameterReadFromASlowDeviceSurvivesItsFirstRequestDropped) {
    device.SetPacing(true);
    device.SetAnswerTimes({150});
    G.LoopBackBeforeTransfer = true;
    clsRecipe& first = Item("First", 400, 7);
    clsRecipe& second = Item("Second", 401, 7);
    device.SetRegister(400, 4000);
    device.SetRegister(401, 4001);
    device.SetFault(3, 400, Fault::Of(FaultKind::Silence).Once());

    ReadDeviceRecipe(progress);

    EXPECT_EQ(first.Value, 4000);
    EXPECT_EQ(second.Value, 4001);
    // The loop-back; the first register ignored, retried and confirmed (by a read of both
    // registers, left out here); the second confirmed the same way.
    EXPECT_EQ(WithoutStepChecks(device),
              (std::vector<QByteArray>{Request(1, 8, 0, 0), Request(1, 3, 400, 1), Request(1, 3, 400, 1),
                                       Request(1, 3, 401, 1)}));
    EXPECT_TRUE(RedLines().empty());
    EXPECT_EQ(progress->LastStatus(), QStringLiteral("Parameters Read : 2   Failed : 0"));
}

namespace {

class OneRegisterAlwaysLate : public ReadMemoryRecipe, public ::testing::WithParamInterface<int> {
protected:
    static void TearDownTestSuite() { twice.Verdict("that the late register is asked twice"); }
    static ReplyTiming::SweepChecks twice;
};
ReplyTiming::SweepChecks OneRegisterAlwaysLate::twice;

} // namespace

// A device that answers every read of one register (the third of 24) late, each in its own time,
// and every other request at once. Its first request's answer comes during its retry's read, too
// late to be told from another's: it answers nothing, so the retry's answer, coming after the first
// request's mark has worn off, finds the program still careful and spoils at most one attempt of a
// later parameter. No parameter holds another register's value: the late one is not read, every
// other one is, and the count line says so.
TEST_P(OneRegisterAlwaysLate, NoParameterHoldsAnotherRegistersValueAndEachCountIsTrue) {
    device.SetPacing(true);
    device.SetAnswerTimes({60}); // the program reads most of the time: an answer that comes is read
    std::vector<clsRecipe*> items;
    for (int i = 0; i < 24; ++i) {
        items.push_back(&Item(("Parameter" + std::to_string(i)).c_str(), 700 + i, 7));
        device.SetRegister(uint16_t(700 + i), uint16_t(5000 + i));
    }
    device.SetFault(3, 702, Fault::Late(GetParam(), TestDevice::Meanwhile::Answer));

    ReadDeviceRecipe(progress);

    for (int i = 0; i < 24; ++i) EXPECT_EQ(items[size_t(i)]->Value, i == 2 ? 7 : 5000 + i) << i;
    const QString counts = QStringLiteral("Parameters Read : 23   Failed : 1");
    std::vector<LogLine> counted = RedLines(); // without the lines of CRC failures
    std::erase_if(counted, [](const LogLine& l) { return !l.Text.startsWith(QLatin1String("Parameter")); });
    EXPECT_EQ(counted,
              (std::vector<LogLine>{{QStringLiteral("Parameter Not Read : Parameter2"), LogColour::Red},
                                    {counts, LogColour::Red}}));
    EXPECT_EQ(progress->LastStatus(), counts);
    // Every frame: each register in turn, the late one asked twice (no reply began within its
    // bound), every other one once, or up to four times while careful (two attempts, a confirming
    // request each; the in-step checks' loop-backs left out). The late one's first answer comes well after
    // its retry's bound; a busy machine may have held the program up long enough for it to be read as the
    // retry's reply, and then confirmed: three times, and that is not checked.
    const std::vector<QByteArray> frames = device.Frames();
    ASSERT_GE(frames.size(), 4u);
    const std::vector<std::chrono::steady_clock::time_point> written = device.FrameWriteTimes();
    // The retry's own answer is late too: only an answer that begins within its bound is read as
    // its reply; what comes after the bound is read only to be thrown away.
    const auto retry = written[3];
    const auto retryBound = retry + std::chrono::milliseconds(LearnedReplyBoundMs());
    const bool allowed = ReplyTiming::KeptClear(ReplyTiming::ReplyTo(device, 2), retry, retryBound);
    twice.Count(allowed, "the first late answer came inside the retry's wait for a reply");
    const std::vector<QByteArray> requests = WithoutStepChecks(frames, device.StepCheckFrames());
    size_t at = 0;
    for (int i = 0; i < 24; ++i) {
        size_t times = 0;
        while (at < requests.size() && requests[at] == Request(1, 3, uint16_t(700 + i), 1)) ++at, ++times;
        if (i < 2)
            EXPECT_EQ(times, 1u) << i;
        else if (i == 2 && allowed)
            EXPECT_EQ(times, 2u) << i;
        else if (i == 2)
            EXPECT_TRUE(times == 2 || times == 3) << i << ": " << times;
        else
            EXPECT_TRUE(times >= 1 && times <= 4) << i << ": " << times;
    }
    EXPECT_EQ(at, requests.size()) << "a frame out of order or of no register";
}

INSTANTIATE_TEST_SUITE_P(Lateness, OneRegisterAlwaysLate, ::testing::Range(3400, 4801, 50),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Late" + std::to_string(info.param) + "ms";
                         });

namespace {

// A device that misses the first request of one register and from then on answers every request
// with the answer owed to the one before, read with the loop-back before the transfer on and off.
// The values: each register its own (Distinct), or a run of equal values long enough for the
// careful time to be over in it, then values of their own (EqualRun), where two equal replies of
// a careful read tell nothing of the line's step.
struct BehindCase {
    const char* name;
    bool loopBack;
    bool equalRun;
};

void PrintTo(const BehindCase& c, std::ostream* os) {
    *os << c.name;
}

class OneAnswerBehind : public ReadMemoryRecipe, public ::testing::WithParamInterface<BehindCase> {};

} // namespace

// No parameter holds another register's value, and the count line and the lines of the
// parameters not read tell what the recipe holds: the careful time never ends while the device is
// out of step, whatever the values, so every reply is confirmed by a second one of the register's
// own.
TEST_P(OneAnswerBehind, NoParameterHoldsAnotherRegistersValueAndEachCountIsTrue) {
    const BehindCase& c = GetParam();
    device.SetPacing(true);
    G.LoopBackBeforeTransfer = c.loopBack;
    constexpr int kCount = 24;
    std::vector<clsRecipe*> items;
    std::vector<uint16_t> values;
    for (int i = 0; i < kCount; ++i) {
        items.push_back(&Item(("Parameter" + std::to_string(i)).c_str(), 800 + i, 7));
        const bool inRun = c.equalRun && i >= 2 && i < kCount - 2;
        values.push_back(uint16_t(inRun ? 2000 : 3000 + i));
        device.SetRegister(uint16_t(800 + i), values.back());
    }
    device.FallBehindAt(802);

    ReadDeviceRecipe(progress);

    std::vector<LogLine> red;
    int read = 0;
    for (int i = 0; i < kCount; ++i) {
        const double value = items[size_t(i)]->Value;
        EXPECT_TRUE(value == values[size_t(i)] || value == 7) << i << " holds " << value;
        if (value == values[size_t(i)])
            ++read;
        else
            red.push_back({QStringLiteral("Parameter Not Read : Parameter%1").arg(i), LogColour::Red});
    }
    EXPECT_EQ(items[0]->Value, 3000); // before the device fell behind
    EXPECT_EQ(items[1]->Value, 3001);
    const QString counts = QStringLiteral("Parameters Read : %1   Failed : %2").arg(read).arg(kCount - read);
    red.push_back({counts, read == kCount ? LogColour::Blue : LogColour::Red});
    std::vector<LogLine> counted = LogLines();
    std::erase_if(counted, [](const LogLine& l) {
        return !l.Text.startsWith(QLatin1String("Parameter Not Read")) &&
               !l.Text.startsWith(QLatin1String("Parameters Read"));
    });
    EXPECT_EQ(counted, red);
    EXPECT_EQ(progress->LastStatus(), counts);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, OneAnswerBehind,
    ::testing::Values(BehindCase{"Distinct", false, false}, BehindCase{"DistinctAfterLoopBack", true, false},
                      BehindCase{"EqualRun", false, true}, BehindCase{"EqualRunAfterLoopBack", true, true}),
    [](const ::testing::TestParamInfo<BehindCase>& info) { return std::string(info.param.name); });

namespace {
// Checks a read of the recipe's parameters whose registers hold firstValue, firstValue + 1, ...:
// each holds its own register's value or the one it had (7), and the lines of the parameters not
// read and the count line say which. Where the read may stop at the loop-back before the transfer
// (a device behind answers it with an answer owed), a stopped read reads nothing and counts
// nothing. Gives the parameters read and the count line.
struct ReadCounted {
    int Read = 0;
    QString Counts;
};

ReadCounted CheckReadCounted(const std::vector<clsRecipe*>& items, int firstValue, bool mayStop = false) {
    const int count = int(items.size());
    std::vector<LogLine> red;
    ReadCounted counted;
    for (int i = 0; i < count; ++i) {
        const double value = items[size_t(i)]->Value;
        EXPECT_TRUE(value == firstValue + i || value == 7) << i << " holds " << value;
        if (value == firstValue + i)
            ++counted.Read;
        else
            red.push_back({QStringLiteral("Parameter Not Read : Parameter%1").arg(i), LogColour::Red});
    }
    counted.Counts =
        QStringLiteral("Parameters Read : %1   Failed : %2").arg(counted.Read).arg(count - counted.Read);
    red.push_back({counted.Counts, counted.Read == count ? LogColour::Blue : LogColour::Red});
    std::vector<LogLine> lines = LogLines();
    const bool stopped = std::any_of(lines.begin(), lines.end(), [](const LogLine& l) {
        return l.Text.contains(QLatin1String("Loop Back Failed...Stopped Reading Recipe"));
    });
    if (mayStop && stopped) {
        EXPECT_EQ(counted.Read, 0);
        red.clear();
    }
    std::erase_if(lines, [](const LogLine& l) {
        return !l.Text.startsWith(QLatin1String("Parameter Not Read")) &&
               !l.Text.startsWith(QLatin1String("Parameters Read"));
    });
    EXPECT_EQ(lines, red);
    return counted;
}

// A device (or a gateway with a queue) that misses requests and from then on answers each request
// with the answer owed to the one that many requests before: from the first register's request or
// from the middle of the recipe, read with the loop-back before the transfer on and off. Two
// requests of a register then get two answers owed to earlier requests, and those may agree. Or
// from the middle of the careful time after a request it ignored and whose retry it answered in
// step (AfterADrop).
struct AnswersBehindCase {
    int answers;
    bool fromMiddle;
    bool loopBack;
    bool afterADrop = false;
};

std::string AnswersBehindName(const AnswersBehindCase& c) {
    return std::to_string(c.answers) + "Behind" + (c.fromMiddle ? "FromTheMiddle" : "FromTheStart") +
           (c.loopBack ? "AfterLoopBack" : "") + (c.afterADrop ? "AfterADrop" : "");
}

void PrintTo(const AnswersBehindCase& c, std::ostream* os) {
    *os << AnswersBehindName(c);
}

std::vector<AnswersBehindCase> AnswersBehindCases() {
    std::vector<AnswersBehindCase> cases;
    for (const int answers : {1, 2, 3})
        for (const bool fromMiddle : {false, true})
            for (const bool loopBack : {false, true}) cases.push_back({answers, fromMiddle, loopBack});
    for (const int answers : {1, 2, 3}) cases.push_back({answers, true, false, true});
    return cases;
}

class AnswersBehind : public ReadMemoryRecipe, public ::testing::WithParamInterface<AnswersBehindCase> {};

} // namespace

// No parameter holds another register's value, those read before the device fell behind are read,
// and the count line and the lines of the parameters not read tell what the recipe holds.
TEST_P(AnswersBehind, NoParameterHoldsAnotherRegistersValueAndEachCountIsTrue) {
    const AnswersBehindCase& c = GetParam();
    device.SetPacing(true);
    G.LoopBackBeforeTransfer = c.loopBack;
    constexpr int kCount = 12;
    const int fallAt = c.fromMiddle ? kCount / 2 : 0;
    std::vector<clsRecipe*> items;
    for (int i = 0; i < kCount; ++i) {
        items.push_back(&Item(("Parameter" + std::to_string(i)).c_str(), 900 + i, 7));
        device.SetRegister(uint16_t(900 + i), uint16_t(6000 + i));
    }
    device.FallBehindAt(900 + fallAt, c.answers);
    if (c.afterADrop) device.SetFault(3, 902, Fault::Of(FaultKind::Silence).Once());

    ReadDeviceRecipe(progress);

    const ReadCounted counted = CheckReadCounted(items, 6000);
    for (int i = 0; i < fallAt; ++i)
        EXPECT_EQ(items[size_t(i)]->Value, 6000 + i) << i << ", before the device fell behind";
    EXPECT_EQ(progress->LastStatus(), counted.Counts);
}

INSTANTIATE_TEST_SUITE_P(Devices, AnswersBehind, ::testing::ValuesIn(AnswersBehindCases()),
                         [](const ::testing::TestParamInfo<AnswersBehindCase>& info) {
                             return AnswersBehindName(info.param);
                         });

namespace {

// The table of device kinds the step check serves. Each row is one kind of device, on the register
// map where its kind decides the check's road: a dense map for what it does with a read of several
// registers (the road where no register's value is known yet), a sparse one (every register alone
// in the map, so that no read of several can be made) for what it does with a loop-back. Each column
// is what befalls it: one missed request (at the first, the middle or the last register), a second
// miss 12 s after the first, a missed write in a send, or falling 1, 2 or 3 answers behind for good
// from the first register.
enum class LoopBackKind {
    Echoes,      // echoes it
    Exception1,  // answers it with exception 1 (no diagnostics function)
    Nothing,     // answers nothing
    Slow,        // echoes it 1.5 s late, far more slowly than it answers reads
    LosesNext,   // takes it for a broken frame and loses the request after it (libmodbus's server)
    GatewayAhead // a gateway echoes it itself, at once, while the reads it passes on fall behind
};
using SeveralReads = TestDevice::SeveralReads;

struct KindRow {
    const char* name;
    SeveralReads several;
    int severalArgument;
    LoopBackKind loopBack;
    bool sparse;
};

enum class KindColumn { MissFirst, MissMiddle, MissLast, SecondMiss, MissInSend, Behind1, Behind2, Behind3 };

struct KindCell {
    KindRow row;
    KindColumn column;
};

std::string KindCellName(const KindCell& c) {
    static const char* const columns[] = {"MissFirst",  "MissMiddle", "MissLast", "SecondMiss",
                                          "MissInSend", "Behind1",    "Behind2",  "Behind3"};
    return std::string(c.row.name) + "_" + columns[int(c.column)];
}

void PrintTo(const KindCell& c, std::ostream* os) {
    *os << KindCellName(c);
}

std::vector<KindCell> KindCells() {
    const KindRow rows[] = {
        {"SeveralAnswered", SeveralReads::Answers, 0, LoopBackKind::Echoes, false},
        {"SeveralException2", SeveralReads::Exception, 2, LoopBackKind::Echoes, false},
        {"SeveralNothing", SeveralReads::Nothing, 0, LoopBackKind::Echoes, false},
        {"Several300msLate", SeveralReads::Late, 300, LoopBackKind::Echoes, false},
        {"SeveralAsOneRegister", SeveralReads::FirstItemOnly, 0, LoopBackKind::Echoes, false},
        {"LoopBackEchoed", SeveralReads::Answers, 0, LoopBackKind::Echoes, true},
        {"LoopBackException1", SeveralReads::Answers, 0, LoopBackKind::Exception1, true},
        {"LoopBackNothing", SeveralReads::Answers, 0, LoopBackKind::Nothing, true},
        {"LoopBack1500msLate", SeveralReads::Answers, 0, LoopBackKind::Slow, true},
        {"LoopBackLosesNext", SeveralReads::Answers, 0, LoopBackKind::LosesNext, true},
        {"GatewayAnswersLoopBack", SeveralReads::Answers, 0, LoopBackKind::GatewayAhead, true},
    };
    std::vector<KindCell> cells;
    for (const KindRow& row : rows)
        for (int column = 0; column <= int(KindColumn::Behind3); ++column) {
            // No check can tell a device behind from the first request on a sparse map (no value
            // known, no read of several) where the loop-back says nothing of the device's step: one
            // that takes no loop-back, or a gateway that answers it itself. The README says so.
            const bool behind = column >= int(KindColumn::Behind1);
            if (behind && row.sparse &&
                (row.loopBack == LoopBackKind::Nothing || row.loopBack == LoopBackKind::LosesNext ||
                 row.loopBack == LoopBackKind::GatewayAhead))
                continue;
            cells.push_back({row, KindColumn(column)});
        }
    return cells;
}

class DeviceKinds : public ReadMemoryRecipe, public ::testing::WithParamInterface<KindCell> {
protected:
    static constexpr int kCount = 4;
    using Clock = std::chrono::steady_clock;

    void SetUp() override {
        const KindRow& row = GetParam().row;
        AddKeyTexts({"SR3", "SR5", "AuO1", "AuO2", "AuO3", "AuO4", "AuO5", "HEAD14"});
        G.CommParity = QStringLiteral("N"); // the line the send restores afterwards
        device.SetPacing(true);
        G.LoopBackBeforeTransfer = false;
        device.SetReadOfSeveral(row.several, row.severalArgument);
        switch (row.loopBack) {
        case LoopBackKind::Echoes:
            break;
        case LoopBackKind::Exception1:
            device.SetFault(8, 0, Fault::Exception(1));
            break;
        case LoopBackKind::Nothing:
            device.SetFault(8, 0, Fault::Of(FaultKind::Silence));
            break;
        case LoopBackKind::LosesNext:
            device.SetLoopBackLosesNextRequest(true);
            break;
        case LoopBackKind::Slow:
            device.SetFault(8, 0, Fault::Late(1500));
            break;
        case LoopBackKind::GatewayAhead:
            device.SetLoopBackAnsweredByGateway(true);
            break;
        }
        // A dense map goes on past the recipe's registers, as a controller's does; in a sparse one
        // every register stands alone.
        for (int i = 0; i < kCount; ++i) {
            items.push_back(&Item(("Parameter" + std::to_string(i)).c_str(), Address(i), 7));
            device.SetRegister(Address(i), uint16_t(6000 + i));
        }
        if (!row.sparse)
            for (int i = kCount; i < 3 * kCount; ++i)
                device.SetRegister(uint16_t(900 + i), uint16_t(6000 + i));
    }

    uint16_t Address(int i) const { return uint16_t(900 + (GetParam().row.sparse ? 2 * i : i)); }

    // Reads the recipe and checks it (CheckReadCounted); the parameters read.
    int ReadAndCheck(int firstValue = 6000) {
        for (clsRecipe* item : items) item->Value = 7;
        DiagnosticsLog()->clear();
        ReadDeviceRecipe(progress);
        return CheckReadCounted(items, firstValue, true).Read;
    }

    // Until every request so far is older than the careful time.
    static void WaitOutTheCarefulTime() {
        const Clock::time_point until = Clock::now() + std::chrono::milliseconds(kAnswerOwedMs + 100);
        while (Clock::now() < until) Delay(50);
    }

    // The checks of the step that went out: reads of several registers and loop-backs.
    int ChecksOfKind(bool several) const {
        const std::vector<QByteArray> frames = device.Frames();
        const std::vector<bool> checks = device.StepCheckFrames();
        int count = 0;
        for (size_t i = 0; i < frames.size() && i < checks.size(); ++i) {
            if (!checks[i] || frames[i].size() != 8) continue;
            const uint8_t function = uint8_t(frames[i][1]);
            if (several ? function == 3 && (frames[i][4] != 0 || uint8_t(frames[i][5]) > 1) : function == 8)
                ++count;
        }
        return count;
    }

    // Whether a check of the step can be made in the careful time after a miss: not on a sparse map
    // before any value is known, for a device that takes no loop-back.
    bool CheckCanBeMade(bool nothingKnown) const {
        const KindRow& row = GetParam().row;
        return !(nothingKnown && row.sparse &&
                 (row.loopBack == LoopBackKind::Nothing || row.loopBack == LoopBackKind::LosesNext));
    }

    std::vector<clsRecipe*> items;
};

} // namespace

// Every kind of device: no parameter ever holds another register's value and every count line is
// true; a device in step is read whole by the first read that begins after the careful time; a
// missed write is sent by its second attempt.
TEST_P(DeviceKinds, EveryDeviceInStepIsReadWholeOnceTheCarefulTimeIsOver) {
    const KindCell& c = GetParam();
    const int middle = kCount / 2;
    switch (c.column) {
    case KindColumn::MissFirst:
    case KindColumn::MissMiddle:
    case KindColumn::MissLast: {
        const int missedAt = c.column == KindColumn::MissFirst    ? 0
                             : c.column == KindColumn::MissMiddle ? middle
                                                                  : kCount - 1;
        device.SetFault(3, Address(missedAt), Fault::Of(FaultKind::Silence).Once());
        ReadAndCheck();
        if (c.column == KindColumn::MissFirst) {
            // Nothing was known of the device: the road its kind decides was taken.
            if (c.row.sparse) {
                EXPECT_GE(ChecksOfKind(false), 1) << "no loop-back checked the step";
            } else {
                EXPECT_GE(ChecksOfKind(true), 1) << "no read of several registers checked the step";
            }
        }
        // Begun at once, in the careful time: every read checked, where a check can be made.
        const int atOnce = ReadAndCheck();
        if (CheckCanBeMade(c.column == KindColumn::MissFirst)) {
            EXPECT_EQ(atOnce, kCount) << "begun at once";
        }
        WaitOutTheCarefulTime();
        EXPECT_EQ(ReadAndCheck(), kCount);
        break;
    }
    case KindColumn::SecondMiss: {
        const Clock::time_point first = Clock::now();
        device.SetFault(3, Address(0), Fault::Of(FaultKind::Silence).Once());
        ReadAndCheck();
        while (Clock::now() < first + std::chrono::seconds(12)) Delay(50);
        device.SetFault(3, Address(middle), Fault::Of(FaultKind::Silence).Once());
        ReadAndCheck();
        WaitOutTheCarefulTime();
        EXPECT_EQ(ReadAndCheck(), kCount);
        break;
    }
    case KindColumn::MissInSend: {
        for (int i = 0; i < kCount; ++i) items[size_t(i)]->Value = 5000 + i;
        device.SetFault(6, Address(middle), Fault::Of(FaultKind::Silence).Once());
        SendDeviceRecipe(progress);
        for (int i = 0; i < kCount; ++i) EXPECT_EQ(device.Register(Address(i)), uint16_t(5000 + i)) << i;
        ReadAndCheck(5000); // begun at once
        WaitOutTheCarefulTime();
        EXPECT_EQ(ReadAndCheck(5000), kCount);
        break;
    }
    case KindColumn::Behind1:
    case KindColumn::Behind2:
    case KindColumn::Behind3:
        device.FallBehindAt(Address(0), 1 + int(c.column) - int(KindColumn::Behind1));
        ReadAndCheck();
        ReadAndCheck();
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, DeviceKinds, ::testing::ValuesIn(KindCells()),
                         [](const ::testing::TestParamInfo<KindCell>& info) {
                             return KindCellName(info.param);
                         });
