/*
 * Exercises the record collections behind the driver tables: 1-based positions in insertion order,
 * unique text keys compared without case, and record addresses that stay put. It also covers
 * instance numbers drawn from one counter that runs on, and typed field access by column index.
 * NewDriverCollections is checked to replace every driver collection while the calibration rows
 * and option IDs in G stay untouched. ErrorNumberOf turns the AppError a body throws into its
 * number so failures compare inline.
 */
#include "model/DriverCollections.h"
#include "state/Drivers.h"
#include "state/Globals.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Gives 0 when the body throws no AppError; exceptions of any other type pass through to the test.
int32_t ErrorNumberOf(const std::function<void()>& body) {
    try {
        body();
    } catch (const AppError& e) {
        return e.Number;
    }
    return 0;
}

void AddProtocols(coll_DAT_Protocols& c, std::initializer_list<const char*> values) {
    // The key and the ID are both the next 1-based position, so every row added here sits at the
    // position equal to its ID.
    for (const char* v : values) c.Add(QString::number(c.Count() + 1), c.Count() + 1, "Bit_Rate", v, -1);
}

} // namespace

TEST(Collection, PositionsAreOneBasedInInsertionOrderAndOutOfRangeFails) {
    coll_DAT_Protocols c;
    EXPECT_EQ(c.Count(), 0);
    EXPECT_EQ(ErrorNumberOf([&] { c.Item(1); }), Err::SubscriptOutOfRange);

    AddProtocols(c, {"9600", "19200", "38400"});
    ASSERT_EQ(c.Count(), 3);
    EXPECT_EQ(c.Item(1).Value, "9600");
    EXPECT_EQ(c.Item(3).Value, "38400");
    QStringList walked;
    for (const cls_DAT_Protocols& row : c) walked << row.Value;
    EXPECT_EQ(walked, QStringList({"9600", "19200", "38400"}));
    const auto found =
        std::ranges::find_if(std::as_const(c), [](const auto& r) { return r.Value == "19200"; });
    EXPECT_EQ(&*found, &c.Item(2));

    // Zero and negative positions fail just as one past the count of 3 does.
    for (int32_t bad : {0, -1, 4})
        EXPECT_EQ(ErrorNumberOf([&] { c.Item(bad); }), Err::SubscriptOutOfRange) << bad;
    EXPECT_EQ(ErrorNumberOf([&] { c.Remove(4); }), Err::SubscriptOutOfRange);

    // A record stays where it is while others are added after it.
    cls_DAT_Protocols& first = c.Item(1);
    // Adding two more rows must not move the first record, so references taken before an Add stay
    // valid.
    AddProtocols(c, {"57600", "115200"});
    EXPECT_EQ(&first, &c.Item(1));

    // Removing position 2 closes the gap: the 38400 row moves from 3 to 2 and the count drops from
    // 5 to 4.
    c.Remove(2);
    EXPECT_EQ(c.Count(), 4);
    EXPECT_EQ(c.Item(2).Value, "38400");
}

TEST(Collection, LookupKeysIgnoreCaseAndMustBeUnique) {
    coll_DAT_Protocols c;
    c.Add("1", 1, "Bit_Rate", "9600", -1, "slow");
    c.Add("2", 2, "Bit_Rate", "19200", -1);
    EXPECT_EQ(c.Item("SLOW").Value, "9600");
    EXPECT_EQ(ErrorNumberOf([&] { c.Item("fast"); }), Err::InvalidProcedureCall);
    // "Slow" clashes with "slow" because keys ignore case. The refused Add raises 457 and leaves
    // the count at 2.
    EXPECT_EQ(ErrorNumberOf([&] { c.Add("3", 3, "Bit_Rate", "38400", -1, "Slow"); }), 457);
    EXPECT_EQ(c.Count(), 2);
    c.Remove("slow");
    EXPECT_EQ(c.Item(1).Value, "19200");
}

TEST(Collection, InstanceNumbersRunOnAcrossReplacedCollections) {
    // The test reads the counter first and expects the next counted record to take one more than
    // this value.
    const int32_t before = GetNextClassDebugID();
    const cls_DAT_Protocols& a = Drivers().DAT_ProtocolsRows->Add("1", 1, "Bit_Rate", "9600", -1);
    EXPECT_EQ(int32_t(a.ClassDebugID), before + 1);

    // Operator-display slots take no number.
    coll_OPD_BaseParameter displaySlots;
    displaySlots.Add("1", "Op1", "Setpoint", 1200);

    // Replacing the collections does not reset the counter, so the recipe record made after it
    // takes before + 2.
    NewDriverCollections();
    const clsRecipe& b = Drivers().CurrentRecipe->Add("1", "SP", 10, "Setpoint", -1, 0, 5, "5", 0, "C", 0, "",
                                                      "Main", "Operator", -1, 0, 100, 0, "", "", "TEXT", -1);
    EXPECT_EQ(int32_t(b.ClassDebugID), before + 2);

    // A copy is a new record with its own number; assignment keeps the target's number.
    clsRecipe copy = b;
    EXPECT_EQ(int32_t(copy.ClassDebugID), before + 3);
    copy = b;
    EXPECT_EQ(int32_t(copy.ClassDebugID), before + 3);
    EXPECT_EQ(copy.Value, 5.0);
}

TEST(Collection, FieldsByColumnNameConvertToTheFieldType) {
    collRecipe recipe;
    clsRecipe& item = recipe.Add("1", "SP", 40000, "Setpoint", -1, 0, 40000, "400.0", -1, "C", 0, "", "Main",
                                 "Configuration", -1, 0, 50000, -100, "", "", "TEXT", -1);
    EXPECT_EQ(item.ParameterAddress, 40000);
    EXPECT_EQ(item.Value, 40000.0);

    // Column names match exactly, letter case included. DefaultValue is not a column name of
    // clsRecipe and gives -1.
    EXPECT_EQ(clsRecipe::ColumnIndex(u"MaxValue"), 15);
    EXPECT_EQ(clsRecipe::ColumnIndex(u"maxvalue"), -1);
    EXPECT_EQ(clsRecipe::ColumnIndex(u"DefaultValue"), -1);

    // A nonzero 5 set into the ReadOnly flag is stored as -1, and the text "250" converts into the
    // integer MaxValue.
    item.SetColumnValue(clsRecipe::ColumnIndex(u"ReadOnly"), 5);
    EXPECT_EQ(item.ReadOnly, -1);
    item.SetColumnValue(clsRecipe::ColumnIndex(u"MaxValue"), QStringLiteral("250"));
    EXPECT_EQ(item.MaxValue, 250);
    item.SetColumnValue(clsRecipe::ColumnIndex(u"Value"), 2.5);
    EXPECT_EQ(item.Value, 2.5);
    item.SetColumnValue(clsRecipe::ColumnIndex(u"DisplayType"), QStringLiteral("COMBO"));
    EXPECT_EQ(item.DisplayType, "COMBO");
    EXPECT_EQ(item.ColumnValue(clsRecipe::ColumnIndex(u"MinValue")), QVariant(-100));

    // A value that does not convert fails and leaves the field as it was.
    EXPECT_EQ(ErrorNumberOf([&] { item.SetColumnValue(15, QStringLiteral("high")); }), Err::TypeMismatch);
    // 3e9 overflows MaxValue. Neither failed set changes the 250 stored before.
    EXPECT_EQ(ErrorNumberOf([&] { item.SetColumnValue(15, 3e9); }), Err::Overflow);
    EXPECT_EQ(item.MaxValue, 250);
    // Index 20 lies past the last column. -1, which ColumnIndex gives for an unknown name, is
    // refused as well.
    EXPECT_EQ(ErrorNumberOf([&] { item.ColumnValue(20); }), Err::SubscriptOutOfRange);
    EXPECT_EQ(ErrorNumberOf([&] { item.SetColumnValue(-1, 0); }), Err::SubscriptOutOfRange);
}

TEST(DriverCollections, NewCollectionsReleaseTheOldOnesAndLeaveTheWizardTablesAlone) {
    // Puts rows in one driver table and calibration and option state in G. Weak pointers to the
    // old driver collections then show whether NewDriverCollections frees them.
    Drivers().PAR_ExpertCategoryRows->Add("1", "Main", "Main", 0, "", -1);
    G.CALB_ParametersRows->Add("1", "CAL1", 100, 1, 5, "A5A5", 101, 102, "1", "2", "3");
    G.OptionDetectIDs[0] = "Option_Type";
    std::weak_ptr<coll_PAR_ExpertCategory> old = Drivers().PAR_ExpertCategoryRows;
    std::weak_ptr<collRecipe> oldRecipe = Drivers().CurrentRecipe;

    NewDriverCollections();
    // An expired weak pointer shows the old collection was freed, not merely emptied, because no
    // owner of it remained.
    EXPECT_TRUE(old.expired());
    EXPECT_TRUE(oldRecipe.expired());
    for (int32_t count : {Drivers().DAT_BaseParameterRows->Count(), Drivers().DAT_BitWiseRows->Count(),
                          Drivers().DAT_LinkedRelationsRows->Count(), Drivers().DAT_ProtocolsRows->Count(),
                          Drivers().DAT_ValueEquationsRows->Count(), Drivers().GEN_GeneralRows->Count(),
                          Drivers().KNK_ACTIONRows->Count(), Drivers().KNK_BaseParameterRows->Count(),
                          Drivers().KNK_KnockIFRows->Count(), Drivers().PAR_BaseParameterRows->Count(),
                          Drivers().PAR_ExpertCategoryRows->Count(), Drivers().PRO_ProtocolsRows->Count(),
                          Drivers().WIZ_MenuRows->Count(), Drivers().WIZ_ScreensRows->Count(),
                          Drivers().CurrentRecipe->Count()})
        EXPECT_EQ(count, 0);
    // Calibration rows and option IDs live in G, apart from the driver collections, and survive
    // the replacement.
    EXPECT_EQ(G.CALB_ParametersRows->Count(), 1);
    EXPECT_EQ(G.OptionDetectIDs[0], "Option_Type");
}
