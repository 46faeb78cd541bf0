// The driver loader as Go runs it: the fixture driver Dev100 built into a temporary application
// folder, the collections made new, the entry chosen in the driver list, FillCollections.
#include "app/frmSelect.h"
#include "comms/modFile.h"
#include "model/DriverCollections.h"
#include "model/modBitWiseRows.h"
#include "platform/Database.h"
#include "platform/MsgBox.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "state/modDriverLoader.h"
#include "support/FixtureDriver.h"
#include "support/TempAppFolder.h"
#include <QTextDocument>

#include <QComboBox>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Gathers the Key of each row in the collection's own order, so a whole collection can be compared
// with a list such as {"1", "2", "3"} in one check.
template <class C> QStringList Keys(const C& rows) {
    QStringList keys;
    for (const auto& r : rows) keys << r.Key;
    return keys;
}

// The keys of the 14 driver collections and the recipe, in load order (the recipe beside the
// parameter definitions).
std::vector<QStringList> AllKeys() {
    // The order here fixes the positions used by Counts and by every expected count vector below:
    // position 7 is KNK_ACTION, 8 KNK_BaseParameter, 9 KNK_KnockIF, 10 the parameter definitions
    // and 11 the recipe.
    return {Keys(*Drivers().PAR_ExpertCategoryRows), Keys(*Drivers().DAT_BaseParameterRows),
            Keys(*Drivers().DAT_BitWiseRows),        Keys(*Drivers().DAT_LinkedRelationsRows),
            Keys(*Drivers().DAT_ProtocolsRows),      Keys(*Drivers().DAT_ValueEquationsRows),
            Keys(*Drivers().GEN_GeneralRows),        Keys(*Drivers().KNK_ACTIONRows),
            Keys(*Drivers().KNK_BaseParameterRows),  Keys(*Drivers().KNK_KnockIFRows),
            Keys(*Drivers().PAR_BaseParameterRows),  Keys(*Drivers().CurrentRecipe),
            Keys(*Drivers().PRO_ProtocolsRows),      Keys(*Drivers().WIZ_MenuRows),
            Keys(*Drivers().WIZ_ScreensRows)};
}

// One size per list of AllKeys, in the same order; the failure cases compare this with their
// expected vector to show how far a load got before it stopped.
std::vector<int> Counts() {
    std::vector<int> counts;
    for (const QStringList& k : AllKeys()) counts.push_back(int(k.size()));
    return counts;
}

// A column of a record as a QVariant (texts as QString, numbers and flags as int).
template <class Rec> QVariant Field(const Rec& r, const char* column) {
    // Looks the column up by its name and then reads it by position, so a misspelt column name
    // fails in ColumnIndex rather than reading a neighbour.
    return r.ColumnValue(Rec::ColumnIndex(QString::fromLatin1(column)));
}

// The value goes into the statement as written, so text values must carry their own quotes, as in
// "'TRUE'". Example: Update("PRO_Protocols", "StopBits", "1.5") gives UPDATE
// "Dev100_PRO_Protocols" SET "StopBits" = 1.5 WHERE rowid = 1; the second arg call fills %4 with
// the row.
QString Update(const char* table, const char* column, const QString& value, int rowid = 1) {
    return QStringLiteral("UPDATE \"Dev100_%1\" SET \"%2\" = %3 WHERE rowid = %4;")
        .arg(QLatin1String(table), QLatin1String(column), value)
        .arg(rowid);
}

// Each test builds the fixture driver into its own temporary folder and then runs the loader
// through the selection form, with message boxes captured by boxes instead of shown.
class FillCollections : public ::testing::Test {
protected:
    // The loader builds table and folder names from these globals; the refused-name test
    // overwrites them case by case.
    void SetUp() override {
        G.LanguageName = QStringLiteral("English");
        G.DeviceName = FixtureDriver::DeviceName;
    }
    // Drops the selection form, so the next test starts from a new instance with a fresh
    // DriverLoaded and driver list.
    void TearDown() override { frmSelect::Unload(); }

    // Rebuilding within one test replaces the driver, which lets a test load two fixture variants
    // in turn.
    void Build(const QStringList& patches = {}, const QString& sql = {}) {
        FixtureDriver::Build(app.Path(), patches, sql);
    }

    // What Go does around the loader: new collections, then the load of the chosen entry.
    bool Load(const QString& entry = FixtureDriver::DriverName) {
        // Fresh collections before each load, so the counts of a failed case show only what that
        // load added and not rows left by the case before it.
        NewDriverCollections();
        frmSelect* form = frmSelect::Instance();
        form->cmbDrivers->clear();
        // With a single entry in an empty combo box, that entry becomes the current one, so it is
        // the driver FillCollections loads.
        form->cmbDrivers->addItem(entry);
        // Cleared here so that Records holds only the boxes raised by this load.
        boxes.Clear();
        form->FillCollections();
        // The flag FillCollections leaves behind; the failure cases set it to true beforehand to
        // see it turned off.
        return form->DriverLoaded;
    }

    TempAppFolder app;
    DialogResponder boxes;
};

// The keys of the three rows each fixture table holds unless a patch changes that.
const QStringList kOneToThree{"1", "2", "3"};

TEST_F(FillCollections, LoadsEveryTableOfTheDriver) {
    Build();
    // The padded entry still loads, so the loader trims the chosen entry before it names the
    // folder.
    ASSERT_TRUE(Load(QStringLiteral("  Dev100_r01  "))); // the folder of the trimmed entry
    EXPECT_TRUE(boxes.Records().empty());
    // The loader has closed every connection it opened by the time it returns.
    EXPECT_EQ(Db::OpenConnectionCount(), 0);
    for (const QStringList& keys : AllKeys()) EXPECT_EQ(keys, kOneToThree);

    // Parameter definitions: every column of every row, through the conversions of its kind.
    const std::vector<QVariantList> parameters = {
        {"Input_Range",
         100,
         "Input Range",
         -1,
         0,
         1,
         "Type K",
         0,
         "",
         0,
         "IR",
         "Setup",
         "Configuration Setup",
         -1,
         0,
         20,
         0,
         "input_range",
         "Select the input type",
         "COMBO"},
        {"Setpoint_1",
         2,
         "Setpoint 1",
         -1,
         0,
         250,
         "25.0",
         -1,
         "°C",
         -1,
         "SP1",
         "  Inputs  ",
         "Operator FixedDecimal",
         -1,
         -1,
         9999,
         -1999,
         "setpoint",
         " Target value ",
         "TEXT"},
        {"Alarm_Enable", 40,       "Alarm Enable", 0,  0, 2, "On", 0,       "", 0,
         "AE",           "Alarms", "Setup",        -1, 0, 1, 0,    "alarm", "", "CHECK"},
    };
    // Each of the 20 columns of each row is checked against the table above and against the recipe
    // item of the same row.
    for (int row = 1; row <= 3; ++row) {
        SCOPED_TRACE(row);
        const cls_PAR_Baseparameter& p = Drivers().PAR_BaseParameterRows->Item(row);
        const clsRecipe& r = Drivers().CurrentRecipe->Item(row);
        // Column 5 is the default value, which the recipe keeps as an integer Value, hence the
        // special case in the recipe check.
        for (int i = 0; i < 20; ++i) {
            EXPECT_EQ(p.ColumnValue(i), parameters[size_t(row - 1)][i]) << p.Columns[size_t(i)].Name;
            // The recipe item of the same row holds the same values, the default as its Value.
            EXPECT_EQ(i == 5 ? QVariant(int(r.Value)) : r.ColumnValue(i), p.ColumnValue(i));
        }
        // Both the definitions and the recipe start with Relavence at -1 after a load.
        EXPECT_EQ(p.Relavence, -1);
        EXPECT_EQ(r.Relavence, -1);
    }

    // Categories: the two names trimmed, the parent kept as stored.
    const cls_PAR_ExpertCategory& inputs = Drivers().PAR_ExpertCategoryRows->Item(2);
    EXPECT_EQ(inputs.CategoryName, QStringLiteral("Inputs"));
    EXPECT_EQ(inputs.DisplayText, QStringLiteral("Input Settings"));
    EXPECT_EQ(inputs.HierarchyLevel, 1);
    EXPECT_EQ(Drivers().PAR_ExpertCategoryRows->Item(3).ParentCategory, QStringLiteral(" Setup "));

    // A value of each other table's column kinds.
    EXPECT_EQ(Drivers().DAT_BaseParameterRows->Item(3).DecimalPoint, -1); // a yes/no column, taken as it is
    // Row 1 stores 0 in this yes/no column and it stays 0, while row 3's value comes out as -1.
    EXPECT_EQ(Drivers().DAT_BaseParameterRows->Item(1).DecimalPoint, 0);
    const cls_DAT_BitWise& bits = Drivers().DAT_BitWiseRows->Item(2); // words of the five languages
    std::vector<int> flags;
    // Bits are numbered 1 to 16; each flag reads as -1 when set and 0 when clear.
    for (int n = 1; n <= 16; ++n) flags.push_back(BitFlag(bits, n));
    EXPECT_EQ(flags, (std::vector<int>{-1, 0, 0, -1, -1, 0, -1, 0, -1, 0, -1, 0, -1, 0, -1, 0}));
    EXPECT_EQ(bits.Bit3Description, QStringLiteral("Setpoint_1"));
    // 70000 needs more than 16 bits, so this column is held as a 32-bit value.
    EXPECT_EQ(Drivers().DAT_LinkedRelationsRows->Item(3).LinkedValue, 70000);
    EXPECT_EQ(Drivers().DAT_ValueEquationsRows->Item(3).BaseParameterOrConstant6, QStringLiteral("-6"));
    // General texts keep their surrounding spaces, unlike the category names trimmed above.
    EXPECT_EQ(Drivers().GEN_GeneralRows->Item(3).ItemValue, QStringLiteral("  Second warning text  "));
    EXPECT_EQ(Drivers().KNK_ACTIONRows->Item(2).KnockAction, QStringLiteral("READONLY"));
    // An empty target stays an empty string rather than failing the load.
    EXPECT_EQ(Drivers().KNK_BaseParameterRows->Item(1).TargetDefault, QString());
    EXPECT_EQ(Drivers().KNK_BaseParameterRows->Item(2).TargetMax, QStringLiteral("EQU2"));
    EXPECT_EQ(Drivers().KNK_BaseParameterRows->Item(3).KnockIFID, 40000);
    EXPECT_EQ(Drivers().KNK_KnockIFRows->Item(2).NumberOfIF, 2);
    EXPECT_EQ(Drivers().KNK_KnockIFRows->Item(2).AfftectedParameterID, QStringLiteral("Alarm_Enable"));
    EXPECT_EQ(Drivers().KNK_KnockIFRows->Item(2).AffectedValue, QStringLiteral("EQU3"));
    const cls_PRO_Protocols& modbus = Drivers().PRO_ProtocolsRows->Item(1);
    EXPECT_EQ(modbus.BaudRate, 38400);
    EXPECT_EQ(modbus.Echo, -1); // a yes/no column through the word conversion
    EXPECT_EQ(modbus.FlowControl, QStringLiteral("0"));
    EXPECT_EQ(Drivers().WIZ_MenuRows->Item(3).WizardID, QStringLiteral("WIZCalibration"));
    EXPECT_EQ(Drivers().WIZ_ScreensRows->Item(2).NoOfItems, 2);
    EXPECT_EQ(Drivers().WIZ_ScreensRows->Item(2).ItemTwoText, QStringLiteral("Setpoint"));
    // A hint left empty in the table reads as an empty string.
    EXPECT_EQ(Drivers().WIZ_ScreensRows->Item(2).ItemSevenHint, QString());

    // Option detect: three rows into slots 0 to 2.
    EXPECT_EQ(G.OptionDetectIDs[0], QStringLiteral("Input_Range"));
    EXPECT_EQ(G.OptionDetectIDs[2], QStringLiteral("Setpoint_1"));
    EXPECT_EQ(G.OptionDetectValues[2], 250);
    // The fixture has three option rows, so slot 3 is left empty.
    EXPECT_EQ(G.OptionDetectIDs[3], QString());
}

TEST_F(FillCollections, OneRowPerTableAndAnEmptyTable) {
    Build({FixturePatch::OneRow});
    ASSERT_TRUE(Load());
    for (const QStringList& keys : AllKeys()) EXPECT_EQ(keys, QStringList{"1"});
    EXPECT_EQ(G.OptionDetectIDs[0], QStringLiteral("Input_Range"));
    // With one option row, only slot 0 is filled.
    EXPECT_EQ(G.OptionDetectIDs[1], QString());

    // An empty table leaves its collection empty and the load goes on.
    Build({FixturePatch::EmptyKnockIF});
    ASSERT_TRUE(Load());
    // Position 9 is KNK_KnockIF, the emptied table; every collection before and after it is still
    // filled.
    EXPECT_EQ(Counts(), (std::vector<int>{3, 3, 3, 3, 3, 3, 3, 3, 3, 0, 3, 3, 3, 3, 3}));
}

TEST_F(FillCollections, BrokenDriversShowTheErrorBoxAndKeepWhatWasLoaded) {
    struct Case {
        QString patch;
        bool databaseError;  // raised by the database layer, else by the conversions
        QString description; // a part of the description
        std::vector<int> counts;
        QString entry = FixtureDriver::DriverName;
    };
    // Each counts vector shows where the load stopped. A missing KNK_ACTION table leaves position
    // 7 and everything after it at 0. A bad value in row 2 keeps the row before it, as the 1 at
    // position 8 shows. A bad parameter row keeps row 1 in both the definitions and the recipe
    // (positions 10 and 11). The 12-row option table fails only after every collection is full.
    const std::vector<Case> cases = {
        // No such driver folder: the connection fails and nothing is added.
        {{}, true, "Could not find file", std::vector<int>(15, 0), QStringLiteral("Dev100_r02")},
        {FixturePatch::MissingTable,
         true,
         "Dev100_KNK_ACTION",
         {3, 3, 3, 3, 3, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0}},
        {FixturePatch::MissingColumn, true, "has no column 5", {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {FixturePatch::NullInReadColumn,
         false,
         "Invalid use of Null: column 9 (TargetDefault) of row 2 of table 'Dev100_KNK_BaseParameter'",
         {3, 3, 3, 3, 3, 3, 3, 3, 1, 0, 0, 0, 0, 0, 0}},
        {FixturePatch::NumberOutOfRange,
         false,
         "Overflow: column 1 (ParameterAddress) of row 2 of table 'Dev100_PAR_BaseParameter' holds \"70000\"",
         {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 1, 1, 0, 0, 0}},
        {FixturePatch::FlagNoFlag,
         false,
         "Type mismatch: column 3 (Word) of row 2 of table 'Dev100_PAR_BaseParameter' holds \"yes\"",
         {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 1, 1, 0, 0, 0}},
        {FixturePatch::OptionDetect12Rows, false, "table 'Dev100_OPT_OptionDetect' holds more than 11 rows",
         std::vector<int>(15, 3)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.patch.toStdString() + " " + k.entry.toStdString());
        Build(k.patch.isEmpty() ? QStringList() : QStringList{k.patch});
        // Set beforehand so the check that the failed load clears it means something.
        frmSelect::Instance()->DriverLoaded = true; // as a load before it left it
        EXPECT_FALSE(Load(k.entry));
        // A failed load still closes its connection.
        EXPECT_EQ(Db::OpenConnectionCount(), 0);
        ASSERT_EQ(boxes.Records().size(), 1u);
        const DialogRecord& box = boxes.Records()[0];
        EXPECT_EQ(box.Title, QStringLiteral("Error"));
        EXPECT_EQ(box.Buttons, vbOKOnly);
        // Database errors are prefixed with the database layer's source, conversion errors with
        // the application title; either is followed by "-->".
        const QString source = k.databaseError ? Db::ErrorSource : AppTitle();
        EXPECT_TRUE(box.Prompt.startsWith(source + QStringLiteral("-->"))) << box.Prompt.toStdString();
        EXPECT_TRUE(box.Prompt.contains(k.description)) << box.Prompt.toStdString();
        EXPECT_EQ(Counts(), k.counts);
    }
    // The twelfth option-detect row fails after the first eleven filled every slot.
    EXPECT_EQ(G.OptionDetectIDs[10], QStringLiteral("Option_11"));
    EXPECT_EQ(G.OptionDetectValues[10], 11);
}

TEST_F(FillCollections, DebugBoxFollowsTheErrorBoxWhenSwitchedOn) {
    // With this switch on, a failed load adds a second box naming the handler after the error box.
    G.ShowErrorBoxes = 1;
    // No Build in this test, so the connection fails as it does for a missing folder.
    EXPECT_FALSE(Load()); // no driver built
    ASSERT_EQ(boxes.Records().size(), 2u);
    EXPECT_EQ(boxes.Records()[0].Title, QStringLiteral("Error"));
    EXPECT_EQ(boxes.Records()[1].Prompt, QStringLiteral("Error In ErrSelectcmdGoClickHandler"));
    EXPECT_EQ(boxes.Records()[1].Title, AppTitle());
}

TEST_F(FillCollections, FlagColumns) {
    // Word (position 3) goes through ParseBoolean; ScreenNoEdit (position 14, a yes/no column) and
    // DecimalPoint of the option table are taken as values.
    struct Case {
        const char* table;
        const char* column;
        QString sql;
        std::optional<int> flag; // none: the load fails
    };
    // Word accepts true and false words in several languages and numeric texts: '2' counts as set,
    // while '0.4' counts as clear. Yes/no columns take numbers as values, where any nonzero number
    // is set. 'yes', empty text and NULL make the load fail.
    const std::vector<Case> cases = {
        {"PAR_BaseParameter", "Word", "'TRUE'", -1},
        {"PAR_BaseParameter", "Word", "'Wahr'", -1},
        {"PAR_BaseParameter", "Word", "'vrai'", -1},
        {"PAR_BaseParameter", "Word", "'-1'", -1},
        {"PAR_BaseParameter", "Word", "'2'", -1},
        {"PAR_BaseParameter", "Word", "'falsch'", 0},
        {"PAR_BaseParameter", "Word", "'0'", 0},
        {"PAR_BaseParameter", "Word", "'0.4'", 0},
        {"PAR_BaseParameter", "Word", "'yes'", std::nullopt},
        {"PAR_BaseParameter", "Word", "''", std::nullopt},
        {"PAR_BaseParameter", "ScreenNoEdit", "7", -1},
        {"PAR_BaseParameter", "ScreenNoEdit", "0", 0},
        {"PAR_BaseParameter", "ScreenNoEdit", "70000", -1},
        {"PAR_BaseParameter", "ScreenNoEdit", "'True'", -1},
        {"PAR_BaseParameter", "ScreenNoEdit", "'falsch'", 0},
        {"PAR_BaseParameter", "ScreenNoEdit", "'yes'", std::nullopt},
        {"PAR_BaseParameter", "ScreenNoEdit", "NULL", std::nullopt},
        {"DAT_BaseParameter", "DecimalPoint", "0.4", -1},
        {"DAT_BitWise", "Bit3", "'FALSCH'", 0},
        {"DAT_BitWise", "Bit3", "''", std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.column) + " = " + k.sql.toStdString());
        // Only row 1 is changed; the other fixture rows stay valid, so any failure comes from this
        // value.
        Build({}, Update(k.table, k.column, k.sql));
        // The load must succeed exactly when a flag is expected; on a mismatch the captured
        // prompts are printed to show why it failed.
        ASSERT_EQ(Load(), k.flag.has_value()) << boxes.MsgBoxPrompts().join(' ').toStdString();
        if (!k.flag) continue;
        const QString table = QLatin1String(k.table);
        // Picks the record type by table name, since Field needs the concrete record class to find
        // the column.
        const QVariant got = table == QLatin1String("DAT_BaseParameter")
                                 ? Field(Drivers().DAT_BaseParameterRows->Item(1), k.column)
                             : table == QLatin1String("DAT_BitWise")
                                 ? Field(Drivers().DAT_BitWiseRows->Item(1), k.column)
                                 : Field(Drivers().PAR_BaseParameterRows->Item(1), k.column);
        EXPECT_EQ(got.toInt(), *k.flag);
        if (table == QLatin1String("PAR_BaseParameter")) {
            // Parameter columns are mirrored into the recipe item of the same row.
            EXPECT_EQ(Field(Drivers().CurrentRecipe->Item(1), k.column), got);
        }
    }
}

TEST_F(FillCollections, NumberColumns) {
    struct Case {
        QString sql;
        std::function<QVariant()> field;
        std::optional<double> value; // none: the load fails
    };
    // Returns a reader for one column of row 1. The column pointer is a string literal, so it
    // stays valid when the reader runs later.
    const auto parameter = [](const char* column) {
        return [column] { return Field(Drivers().PAR_BaseParameterRows->Item(1), column); };
    };
    // Half values round to the even neighbour: 2.5 gives 2, 3.5 gives 4 and 1.5 gives 2.
    // DAT_BaseParameter's Value refuses 70000, while the 32-bit columns accept 70000 and 115200.
    // An address of -1 is outside the Modbus range and fails the load.
    const std::vector<Case> cases = {
        // Whole numbers round half to even.
        {Update("PAR_BaseParameter", "DefaultValue", "2.5"), parameter("DefaultValue"), 2},
        {Update("PAR_BaseParameter", "DefaultValue", "3.5"),
         [] { return QVariant(Drivers().CurrentRecipe->Item(1).Value); }, 4},
        {Update("PRO_Protocols", "StopBits", "1.5"),
         [] { return QVariant(Drivers().PRO_ProtocolsRows->Item(1).StopBits); }, 2},
        // 32-bit columns take what 16-bit ones refuse.
        {Update("PAR_BaseParameter", "DefaultValue", "40000"),
         [] { return QVariant(Drivers().CurrentRecipe->Item(1).Value); }, 40000},
        {Update("PRO_Protocols", "BaudRate", "115200"),
         [] { return QVariant(Drivers().PRO_ProtocolsRows->Item(1).BaudRate); }, 115200},
        {Update("DAT_LinkedRelations", "Value", "70000"),
         [] { return QVariant(Drivers().DAT_LinkedRelationsRows->Item(1).Value); }, 70000},
        {Update("DAT_BaseParameter", "Value", "70000"), {}, std::nullopt},
        // Parameter addresses are Modbus registers and bits: 0 to 65535.
        {Update("PAR_BaseParameter", "ParameterAddress", "40000"), parameter("ParameterAddress"), 40000},
        {Update("PAR_BaseParameter", "ParameterAddress", "65535"),
         [] { return QVariant(Drivers().CurrentRecipe->Item(1).ParameterAddress); }, 65535},
        {Update("PAR_BaseParameter", "ParameterAddress", "-1"), {}, std::nullopt},
        // A text that is no number.
        {Update("KNK_BaseParameter", "CompareBaseValue", "'abc'"), {}, std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.sql.toStdString());
        Build({}, k.sql);
        // The reader is called only when the load should succeed, which is why the failing cases
        // can leave it empty.
        EXPECT_EQ(Load(), k.value.has_value());
        if (k.value) {
            EXPECT_EQ(k.field().toDouble(), *k.value);
        }
    }
}

TEST_F(FillCollections, OptionDetectSlotsHoldOnlyTheLoadedDriversRows) {
    // Five option rows fill slots 0 to 4.
    Build({FixturePatch::OptionDetect5Rows});
    ASSERT_TRUE(Load());
    EXPECT_EQ(G.OptionDetectIDs[4], QStringLiteral("Option_5"));
    EXPECT_EQ(G.OptionDetectValues[4], 5);

    // Loading the three-row driver next must clear slots 3 and 4 rather than keep them from the
    // five-row load.
    Build(); // three rows
    ASSERT_TRUE(Load());
    EXPECT_EQ(G.OptionDetectIDs[2], QStringLiteral("Setpoint_1"));
    for (size_t slot : {3u, 4u}) {
        EXPECT_EQ(G.OptionDetectIDs[slot], QString());
        EXPECT_EQ(G.OptionDetectValues[slot], 0);
    }

    // Eleven rows fill every slot, up to index 10.
    Build({FixturePatch::OptionDetect11Rows});
    ASSERT_TRUE(Load());
    EXPECT_EQ(G.OptionDetectIDs[10], QStringLiteral("Option_11"));
}

TEST_F(FillCollections, RefusesNamesThatLeaveTheFolderOrCannotNameATable) {
    Build();
    struct Case {
        QString entry;
        QString device;
        QString language;
    };
    const QString driver = FixtureDriver::DriverName, device = FixtureDriver::DeviceName,
                  english = QStringLiteral("English");
    // The entry, device name or language each in turn holds a path separator, "..", a character a
    // table name cannot hold, or nothing, while the other two stay usable.
    const std::vector<Case> cases = {
        {QStringLiteral("../__Dev100_r01_Database/Dev100_r01"), device, english},
        {QStringLiteral("Dev100_r01\\x"), device, english},
        {driver, QStringLiteral("../Dev100"), english},
        {driver, QStringLiteral("Dev100/x"), english},
        {driver, QStringLiteral("Dev.100"), english},
        {driver, QStringLiteral("Dev[100]"), english},
        {driver, QStringLiteral("Dev\"100"), english},
        {driver, QStringLiteral("Dev\t100"), english},
        {driver, QString(), english},
        {driver, device, QStringLiteral("..")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE((k.entry + " | " + k.device + " | " + k.language).toStdString());
        G.DeviceName = k.device;
        G.LanguageName = k.language;
        EXPECT_FALSE(Load(k.entry));
        ASSERT_EQ(boxes.Records().size(), 1u);
        // A refused name is reported with the application title before "-->", and nothing is
        // loaded.
        EXPECT_TRUE(boxes.Records()[0].Prompt.startsWith(AppTitle() + QStringLiteral("-->The ")));
        EXPECT_TRUE(boxes.Records()[0].Prompt.contains(QStringLiteral("is refused")));
        EXPECT_EQ(Counts(), std::vector<int>(15, 0));
    }
    // Spaces and hyphens are accepted in a name.
    EXPECT_TRUE(DriverLoader::IsUsableName(QStringLiteral("Dev 100_r01-A")));
}

TEST_F(FillCollections, WarnsOfBitWiseRowsNumberedOutOfPosition) {
    Build();
    ASSERT_TRUE(Load());
    // An unchanged fixture logs no warning.
    EXPECT_FALSE(DiagnosticsLog()->toPlainText().contains(QStringLiteral("Warning")));

    // Gives the row stored second the ID 7, so its ID no longer matches its position; the warning
    // reports the pair {2, 7}.
    Build({}, Update("DAT_BitWise", "BitWiseID", "7", 2));
    ASSERT_TRUE(Load());
    const QString log = DiagnosticsLog()->toPlainText();
    EXPECT_TRUE(log.contains(BitWiseMismatchWarning({2, 7}))) << log.toStdString();
    // Only the renumbered row is reported, and the load still succeeds.
    EXPECT_EQ(log.count(QStringLiteral("Warning")), 1);
}

} // namespace
