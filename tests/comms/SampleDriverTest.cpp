// The sample driver that the program ships: each language folder's copy loads and holds together
// (every name a rule, a wizard or a word uses is a parameter of it, every default shows its
// option's text, the texts are the language's), and a controller holding its registers is read,
// edited and sent to end to end over the test device.
#include "support/SampleDriver.h"
#include "comms/DriverLoad.h"
#include "comms/TransferProgress.h"
#include "comms/modFile.h"
#include "comms/modReadRecipe.h"
#include "comms/modSendRecipe.h"
#include "comms/modTarkelAscii.h"
#include "model/modBitWiseRows.h"
#include "platform/CommControl.h"
#include "rules/modKnockOn.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "support/CommsLine.h"
#include "support/FakeProgress.h"
#include "support/KeyTexts.h"
#include "support/PromptAnswers.h"

#include <QSet>
#include <QTextDocument>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>

namespace {

class SampleDriverLine : public CommsLine {
protected:
    SampleDriverLine() {
        AddKeyTexts({"SR3", "SR5", "AuO1", "AuO2", "AuO3", "AuO4", "AuO5", "HEAD14"});
        AddTableTexts({"PV301", "PV302", "PV303"});
        G.DeviceName = SampleDriver::DeviceName;
    }
    ~SampleDriverLine() override { delete progress; }

    // Installs the language folder's driver and loads it as Go does.
    bool Load(const QString& language) {
        SampleDriver::Install(app.Path(), language);
        G.LanguageName = language;
        NewDriverCollections();
        return FillCollections(SampleDriver::DriverName);
    }

    static clsRecipe& Item(const char* id) {
        for (clsRecipe& item : *Drivers().CurrentRecipe)
            if (item.BaseParameterID == QLatin1String(id)) return item;
        throw std::runtime_error(std::string("no parameter ") + id);
    }
    static QString OptionText(const char* id, int32_t value) {
        for (const cls_DAT_BaseParameter& row : *Drivers().DAT_BaseParameterRows)
            if (row.BaseParameterID == QLatin1String(id) && row.Value == value) return row.ScreenText;
        return {};
    }

    FakeProgress* progress = new FakeProgress;
    PromptAnswers answers;
};

} // namespace

TEST_F(SampleDriverLine, EachLanguageFolderLoadsAWholeDriverInItsOwnLanguage) {
    const std::map<QString, std::pair<QString, QString>> expected{
        {QStringLiteral("English"), {QStringLiteral("Input Range"), QStringLiteral("Input and Control")}},
        {QStringLiteral("French"), {QStringLiteral("Type d'entrée"), QStringLiteral("Entrée et régulation")}},
        {QStringLiteral("German"),
         {QStringLiteral("Eingangsbereich"), QStringLiteral("Eingang und Regelung")}},
        {QStringLiteral("Italian"),
         {QStringLiteral("Campo d'ingresso"), QStringLiteral("Ingresso e regolazione")}},
        {QStringLiteral("Spanish"),
         {QStringLiteral("Rango de entrada"), QStringLiteral("Entrada y control")}}};
    for (const auto& [language, texts] : expected) {
        SCOPED_TRACE(language.toStdString());
        ASSERT_TRUE(Load(language));
        EXPECT_TRUE(responder.Records().empty());
        const collRecipe& recipe = *Drivers().CurrentRecipe;
        EXPECT_EQ(recipe.Count(), 53);
        EXPECT_EQ(Item("Universal_Input_Range").ParameterName, texts.first);
        EXPECT_EQ(Drivers().WIZ_MenuRows->Item(1).WizardName, texts.second);

        QSet<QString> ids;
        for (const clsRecipe& item : recipe) ids.insert(item.BaseParameterID);
        QSet<QString> categories;
        for (const cls_PAR_ExpertCategory& c : *Drivers().PAR_ExpertCategoryRows)
            categories.insert(c.CategoryName);
        for (const clsRecipe& item : recipe) {
            SCOPED_TRACE(item.BaseParameterID.toStdString());
            EXPECT_TRUE(categories.contains(item.ExpertCategory));
            // A list or check box shows the text of its default's option.
            const QString kind = item.DisplayType.toUpper();
            if (kind == QLatin1String("COMBO") || kind == QLatin1String("CHECK")) {
                EXPECT_EQ(item.ScreenText,
                          OptionText(item.BaseParameterID.toLatin1().constData(), int32_t(item.Value)));
            }
        }
        for (const cls_DAT_BaseParameter& row : *Drivers().DAT_BaseParameterRows)
            EXPECT_TRUE(ids.contains(row.BaseParameterID)) << row.BaseParameterID.toStdString();
        for (const cls_DAT_LinkedRelations& r : *Drivers().DAT_LinkedRelationsRows) {
            EXPECT_TRUE(ids.contains(r.BaseParameterID)) << r.BaseParameterID.toStdString();
            EXPECT_TRUE(ids.contains(r.LinkedParameterID)) << r.LinkedParameterID.toStdString();
        }
        for (const cls_KNK_BaseParameter& r : *Drivers().KNK_BaseParameterRows) {
            EXPECT_TRUE(ids.contains(r.BaseParameterID)) << r.BaseParameterID.toStdString();
            EXPECT_TRUE(ids.contains(r.TargetParameter)) << r.TargetParameter.toStdString();
        }
        // The words are numbered by position, and each bit in use names an option row.
        for (int n = 1; n <= Drivers().DAT_BitWiseRows->Count(); ++n) {
            const cls_DAT_BitWise& word = Drivers().DAT_BitWiseRows->Item(n);
            EXPECT_EQ(word.BitWiseID, n);
            for (int bit = 1; bit <= word.BitLast; ++bit)
                EXPECT_FALSE(OptionText(BitDescription(word, bit).toLatin1().constData(), 0).isEmpty());
        }
        // Every item of a configuration screen is a parameter; the calibration's are its steps.
        for (const cls_WIZ_Screens& s : *Drivers().WIZ_ScreensRows) {
            if (s.WizardID == QLatin1String("WIZCalibration")) continue;
            for (const QString& id :
                 {s.ItemOneParameterID, s.ItemTwoParameterID, s.ItemThreeParameterID, s.ItemFourParameterID,
                  s.ItemFiveParameterID, s.ItemSixParameterID, s.ItemSevenParameterID})
                EXPECT_TRUE(id.isEmpty() || ids.contains(id)) << id.toStdString();
        }
    }
}

// A controller on a Pt100 range with its other registers at the driver's defaults is read,
// edited as in the expert view and sent back: every parameter read, every writable one written
// with the recipe's value, the read-only ones left alone, the protocol last.
TEST_F(SampleDriverLine, ReadEditAndSendWalkTheWholeDriverOverTheLine) {
    ASSERT_TRUE(Load(QStringLiteral("English")));
    G.CommParity = QStringLiteral("None");
    SampleDriver::AnswerDefaults(device);
    device.SetRegister(1, 3);        // Pt100, a range with one decimal
    device.SetRegister(10, 1234);    // setpoint 1: 123.4
    device.SetRegister(12, 8000);    // setpoint limits: the range's ends, 800.0
    device.SetRegister(13, 0xF831);  // ... and -199.9
    device.SetRegister(200, 0xFF9C); // process value: -10.0
    device.SetRegister(203, 0x0005); // status word: alarm 1 and sensor break
    device.SetBit(10, true);         // alarm 1 active

    ReadDeviceRecipe(progress);

    EXPECT_TRUE(G.RecipeReadOK);
    EXPECT_TRUE(RedLines().empty());
    EXPECT_TRUE(
        DiagnosticsLog()->toPlainText().contains(QStringLiteral("Parameters Read : 52   Failed : 0")));
    EXPECT_EQ(Item("Universal_Input_Range").ScreenText, QStringLiteral("Pt100 -199.9..800.0 °C"));
    EXPECT_EQ(Item("Setpoint1").ScreenText, QStringLiteral("123.4"));
    EXPECT_EQ(Item("Setpoint1").ParameterUnits, QStringLiteral("°C"));
    EXPECT_EQ(Item("Process_Value").ScreenText, QStringLiteral("-10.0"));
    EXPECT_EQ(Item("Status_Word").ScreenText, QStringLiteral("5"));
    EXPECT_EQ(Item("Alarm1_Active").ScreenText, QStringLiteral("Active"));
    EXPECT_EQ(Item("Comms_Baud").ScreenText, QStringLiteral("19200"));
    const cls_DAT_BitWise& word = Drivers().DAT_BitWiseRows->Item(2);
    EXPECT_EQ(word.Bit1, -1);
    EXPECT_EQ(word.Bit2, 0);
    EXPECT_EQ(word.Bit3, -1);
    // The setpoint limits bound the setpoints.
    EXPECT_EQ(Item("Setpoint1").MaxValue, 8000);
    EXPECT_EQ(Item("Setpoint1").MinValue, -1999);

    // Edits: a typed setpoint, and a deviation alarm, which takes the default 10 and the setpoint
    // span (8000 - -1999) as its upper limit.
    ApplyParameterChange(QStringLiteral("Setpoint1"), QStringLiteral("150.5"), QStringLiteral("TEXT"));
    ApplyParameterChange(QStringLiteral("Alarm1_Type"), OptionText("Alarm1_Type", 3),
                         QStringLiteral("COMBO"));
    EXPECT_EQ(Item("Setpoint1").Value, 1505);
    EXPECT_EQ(Item("Alarm1_Type").Value, 3);
    EXPECT_EQ(Item("Alarm1_Value").Value, 10);
    EXPECT_EQ(Item("Alarm1_Value").MaxValue, 9999);
    EXPECT_EQ(Item("Setpoint_Span").Value, 9999);

    device.ClearFrames();
    SendDeviceRecipe(progress);

    EXPECT_TRUE(RedLines().empty());
    EXPECT_TRUE(answers.Shown().empty());
    EXPECT_TRUE(
        DiagnosticsLog()->toPlainText().contains(QStringLiteral("Parameters Sent : 42   Failed : 0")));
    QSet<int> registersWritten;
    QSet<int> bitsWritten;
    QByteArray last;
    for (const QByteArray& f : device.Frames())
        if (f.size() == 8 && (f[1] == 5 || f[1] == 6)) {
            (f[1] == 6 ? registersWritten : bitsWritten).insert(uint8_t(f[2]) << 8 | uint8_t(f[3]));
            last = f;
        }
    EXPECT_EQ(last, Request(1, 6, 132, 7881));
    for (const clsRecipe& item : *Drivers().CurrentRecipe) {
        SCOPED_TRACE(item.BaseParameterID.toStdString());
        if (item.CommsCategory == 0) continue;
        const auto address = uint16_t(item.ParameterAddress);
        if (item.ReadOnly != 0) {
            EXPECT_FALSE((item.Word != 0 ? registersWritten : bitsWritten).contains(address));
            continue;
        }
        if (item.Word != 0) {
            EXPECT_EQ(int16_t(*device.Register(address)), int32_t(item.Value));
        } else {
            EXPECT_EQ(*device.Bit(address), item.Value == 1);
        }
    }
    EXPECT_EQ(*device.Register(10), 1505);
    EXPECT_EQ(*device.Register(41), 10);
}

// A controller that speaks the character protocol is read and sent back as it comes: the read
// leaves "Ascii" in the protocol item, which the driver lists before the address and the line
// settings; the send must still be heard whole, and the device end on the character protocol.
TEST_F(SampleDriverLine, ACharacterProtocolDeviceIsReadAndSentWithEveryWriteHeard) {
    ASSERT_TRUE(Load(QStringLiteral("English")));
    SampleDriver::AnswerDefaults(device);
    CharacterProtocolDevice(1, 19200);
    G.CommParity = QStringLiteral("E");
    Control()->SetSettings(AsciiLineSettings());

    ReadDeviceRecipe(progress);

    EXPECT_TRUE(G.RecipeReadOK);
    EXPECT_TRUE(RedLines().empty());
    EXPECT_EQ(Item("Comms_Protocol").Value, 22337);
    ASSERT_EQ(device.CurrentProtocol(), TestDevice::Protocol::Ascii);

    device.ClearFrames();
    SendDeviceRecipe(progress);

    EXPECT_TRUE(RedLines().empty());
    EXPECT_TRUE(
        DiagnosticsLog()->toPlainText().contains(QStringLiteral("Parameters Sent : 42   Failed : 0")));
    std::vector<QByteArray> writes;
    for (const QByteArray& f : device.Frames())
        if (f.size() == 8 && (f[1] == 5 || f[1] == 6)) writes.push_back(f);
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.back(), Request(1, 6, 132, 22337));
    EXPECT_EQ(std::count(writes.begin(), writes.end(), writes.back()), 1);
    EXPECT_EQ(device.CurrentProtocol(), TestDevice::Protocol::Ascii);
    EXPECT_TRUE(
        DiagnosticsLog()->toPlainText().contains(QStringLiteral("Successfully changed to Tarkel ASCII")));
}
