// Every record type against its documented column table: field names, types and order, the
// argument order and types of its collection's Add, Key, the relevance flag and ClassDebugID.
#include "model/DriverCollections.h"

#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <utility>

namespace {

enum class Doc { Text, I16, I32, Flag, DefaultToValue };
struct DocColumn {
    std::string name;
    Doc type;
};
struct TypeDoc {
    const char* name;
    std::vector<DocColumn> columns;
    std::string relevance; // "Relavence", "Relevance" or "" for none
    bool forcedRelevance = false;
    bool hasClassDebugID = true;
};

// Maps a documented type to the ColumnType that the record's Columns table must report.
// DefaultToValue leaves the switch and gets Double, and so would any value the switch does not
// list.
ColumnType FieldType(Doc t) {
    switch (t) {
    case Doc::Text:
        return ColumnType::Text;
    case Doc::I16:
        return ColumnType::Int16;
    case Doc::I32:
        return ColumnType::Int32;
    case Doc::Flag:
        return ColumnType::Flag;
    case Doc::DefaultToValue:
        break;
    }
    return ColumnType::Double;
}

// A distinct argument for column i in the given pass, and what the record then holds.
QVariant ArgValue(Doc t, size_t i, int pass) {
    // Each value depends on both the column index and the pass, so neighbouring columns differ and
    // every column changes between the two records. For example, a Text column 2 in pass 1 gives
    // "c2p1", an I16 column 3 in pass 1 gives 103, and an I32 column 0 in pass 0 gives 70000.
    switch (t) {
    case Doc::Text:
        return QStringLiteral("c%1p%2").arg(i).arg(pass);
    case Doc::I16:
        return int(i) + 100 * pass;
    case Doc::I32:
    case Doc::DefaultToValue:
        return 70000 + int(i) + 1000 * pass; // beyond 16 bits: a narrower argument would cut it
    case Doc::Flag:
        // Column 1 gets 1 in pass 0 and 0 in pass 1, so every flag flips between the two records.
        return int((i + size_t(pass)) % 2); // 1 must be stored as -1
    }
    return {};
}
// The value ColumnValue must return for that argument. A nonzero Flag becomes -1 (1 gives -1), and
// a DefaultToValue column is compared as a double (70005 gives 70005.0). Every other type comes
// back unchanged.
QVariant StoredValue(Doc t, size_t i, int pass) {
    const QVariant arg = ArgValue(t, i, pass);
    if (t == Doc::Flag) return arg.toInt() != 0 ? -1 : 0;
    if (t == Doc::DefaultToValue) return arg.toDouble();
    return arg;
}

// The parameter types of a collection's Add.
template <class C, class R, class... A> std::tuple<std::decay_t<A>...> AddArgs(R& (C::*)(A...));

// Tells which C++ parameter type of Add can carry each documented type. Flags travel as int16_t
// and DefaultToValue as int32_t, and any parameter type not listed here fails.
template <class T> bool ArgTypeFits(Doc t) {
    if constexpr (std::is_same_v<T, QString>)
        return t == Doc::Text;
    else if constexpr (std::is_same_v<T, int16_t>)
        return t == Doc::I16 || t == Doc::Flag;
    else if constexpr (std::is_same_v<T, int32_t>)
        return t == Doc::I32 || t == Doc::DefaultToValue;
    else
        return false;
}
// Writes a QVariant into one tuple slot. Integers pass through toLongLong and then static_cast, so
// the value is narrowed to whatever integer type T the slot has.
template <class T> void Assign(T& slot, const QVariant& v) {
    if constexpr (std::is_same_v<T, QString>)
        slot = v.toString();
    else
        slot = static_cast<T>(v.toLongLong());
}

// Add's arguments are laid out as Key, then one argument per column in table order, then the
// relevance flag if there is one, then sKey. Argument i therefore belongs to column i-1. With 3
// columns and relevance there are 6 arguments: 0 is Key, 1 to 3 are the columns, 4 is relevance
// and 5 is sKey. The fold expression hands each index over as an integral_constant, so
// tuple_element_t receives a compile-time index.
template <class Args, size_t... I> void CheckArgTypes(const TypeDoc& doc, std::index_sequence<I...>) {
    auto check = [&](auto index) {
        constexpr size_t i = decltype(index)::value;
        using T = std::tuple_element_t<i, Args>;
        if (i == 0 || i == sizeof...(I) - 1) {
            EXPECT_TRUE((std::is_same_v<T, QString>)) << "Key and sKey are texts";
        } else if (i <= doc.columns.size()) {
            EXPECT_TRUE(ArgTypeFits<T>(doc.columns[i - 1].type)) << "argument of " << doc.columns[i - 1].name;
        } else {
            EXPECT_TRUE((std::is_same_v<T, int16_t>)) << "the relevance flag";
        }
    };
    (check(std::integral_constant<size_t, I>{}), ...);
}

// Fills the argument tuple with the same layout that CheckArgTypes checks. The Key is "K1" in pass
// 0 and "K2" in pass 1, relevance carries the pass number, and sKey is an empty QString.
template <class Args, size_t... I>
void FillArgs(Args& args, const TypeDoc& doc, int pass, std::index_sequence<I...>) {
    auto fill = [&](auto index) {
        constexpr size_t i = decltype(index)::value;
        QVariant v;
        if (i == 0)
            v = QStringLiteral("K%1").arg(pass + 1);
        else if (i <= doc.columns.size())
            v = ArgValue(doc.columns[i - 1].type, i - 1, pass);
        else if (i < sizeof...(I) - 1)
            v = pass; // relevance: false, then true as 1
        else
            v = QString(); // sKey
        // std::get needs i as a constant, which is why the lambda takes an integral_constant
        // rather than a plain size_t.
        Assign(std::get<i>(args), v);
    };
    (fill(std::integral_constant<size_t, I>{}), ...);
}

// Checks one record type in three stages. It compares the static Columns table with the documented
// table, then checks Add's signature and which members exist, and finally adds two records and
// reads every field back.
template <class Coll> void CheckRecordType(const TypeDoc& doc) {
    SCOPED_TRACE(doc.name);
    using Rec = typename Coll::RecordType;
    using Args = decltype(AddArgs(&Coll::Add));
    constexpr size_t argCount = std::tuple_size_v<Args>;
    const size_t columns = doc.columns.size();
    const bool hasRelevance = !doc.relevance.empty();

    // This is an ASSERT so the loop below never indexes Columns past its end when the sizes
    // differ.
    ASSERT_EQ(Rec::Columns.size(), columns);
    for (size_t i = 0; i < columns; ++i) {
        EXPECT_EQ(Rec::Columns[i].Name, doc.columns[i].name) << "column " << i;
        EXPECT_EQ(Rec::Columns[i].Type, FieldType(doc.columns[i].type)) << doc.columns[i].name;
        EXPECT_EQ(Rec::ColumnIndex(QString::fromStdString(doc.columns[i].name)), int(i));
    }
    // BaseParameter has 6 columns and relevance, so it expects 1 + 6 + 1 + 1 = 9 arguments.
    // OPD_BaseParameter has 3 columns and no relevance, so it expects 5.
    ASSERT_EQ(argCount, 1 + columns + (hasRelevance ? 1 : 0) + 1) << "Add's argument count";
    CheckArgTypes<Args>(doc, std::make_index_sequence<argCount>{});

    // The requires-expressions detect a member by name at compile time, so a record that lacks the
    // member still compiles. The relevance string decides which spelling must exist, and an empty
    // string means neither may.
    constexpr bool hasRelavenceMember = requires(Rec r) {
        r.Relavence;
    };
    constexpr bool hasRelevanceMember = requires(Rec r) {
        r.Relevance;
    };
    constexpr bool hasIDMember = requires(Rec r) {
        r.ClassDebugID;
    };
    EXPECT_EQ(hasRelavenceMember, doc.relevance == "Relavence");
    EXPECT_EQ(hasRelevanceMember, doc.relevance == "Relevance");
    EXPECT_EQ(hasIDMember, doc.hasClassDebugID);

    Coll coll;
    // The addresses are kept so the read-back can check that the first record's reference still
    // points to the same object after the second Add.
    const Rec* added[2] = {};
    for (int pass = 0; pass < 2; ++pass) {
        Args args;
        FillArgs(args, doc, pass, std::make_index_sequence<argCount>{});
        // std::apply spreads the tuple into Add's parameters, and the address of the reference Add
        // returns is stored.
        added[pass] = &std::apply([&](const auto&... a) -> Rec& { return coll.Add(a...); }, args);
    }
    ASSERT_EQ(coll.Count(), 2);
    for (int pass = 0; pass < 2; ++pass) {
        // Item is indexed from 1 in insertion order, so pass 0 must be item 1.
        const Rec& r = coll.Item(pass + 1);
        EXPECT_EQ(&r, added[pass]);
        EXPECT_EQ(r.Key, QStringLiteral("K%1").arg(pass + 1));
        for (size_t i = 0; i < columns; ++i)
            EXPECT_EQ(r.ColumnValue(int(i)), StoredValue(doc.columns[i].type, i, pass))
                << doc.columns[i].name;
        // This stays 0 when the record has neither member, and it is checked only when the type
        // documents relevance.
        int16_t relevance = 0;
        if constexpr (hasRelavenceMember) relevance = r.Relavence;
        if constexpr (hasRelevanceMember) relevance = r.Relevance;
        if (hasRelevance) {
            // Pass 0 passes relevance 0 and pass 1 passes 1. The stored value must be -1 in pass
            // 1, or in both passes when forcedRelevance is set.
            EXPECT_EQ(relevance, (doc.forcedRelevance || pass == 1) ? -1 : 0);
        }
    }
    if constexpr (hasIDMember) {
        // Two consecutive Adds must give consecutive ClassDebugIDs. Both are cast to int32_t so
        // the comparison holds whatever type the member has.
        EXPECT_EQ(int32_t(added[1]->ClassDebugID), int32_t(added[0]->ClassDebugID) + 1);
    }
}

// Turns a braced list into a vector, so the nested brace pairs below are deduced as DocColumn.
std::vector<DocColumn> Cols(std::initializer_list<DocColumn> c) {
    return c;
}

} // namespace

// Calls CheckRecordType once per record type. Each SCOPED_TRACE labels any failure with the type's
// name.
TEST(RecordColumns, EveryRecordTypeMatchesItsTableAndItsAddOrder) {
    using D = Doc;
    CheckRecordType<coll_DAT_BaseParameter>({"cls_DAT_BaseParameter",
                                             Cols({{"BaseParameterID", D::Text},
                                                   {"Value", D::I16},
                                                   {"ValueEquation", D::I32},
                                                   {"BitWiseID", D::I32},
                                                   {"ScreenText", D::Text},
                                                   {"DecimalPoint", D::Flag}}),
                                             "Relavence"});

    // Four fixed columns come first, then a flag and a description for each bit (Bit1,
    // Bit1Description, and so on to Bit16Description), giving 36 columns.
    std::vector<DocColumn> bitWise =
        Cols({{"BitWiseID", D::I32}, {"NumberOfBits", D::I16}, {"BitFirst", D::I16}, {"BitLast", D::I16}});
    for (int n = 1; n <= 16; ++n) {
        bitWise.push_back({"Bit" + std::to_string(n), D::Flag});
        bitWise.push_back({"Bit" + std::to_string(n) + "Description", D::Text});
    }
    CheckRecordType<coll_DAT_BitWise>({"cls_DAT_BitWise", bitWise, "Relavence"});

    CheckRecordType<coll_DAT_LinkedRelations>({"cls_DAT_LinkedRelations",
                                               Cols({{"LinkedRelationID", D::I32},
                                                     {"BaseParameterID", D::Text},
                                                     {"ConditionalBase", D::Text},
                                                     {"Value", D::I32},
                                                     {"LinkedParameterID", D::Text},
                                                     {"ConditionalLinked", D::Text},
                                                     {"LinkedValue", D::I32},
                                                     {"LinkType", D::Text}}),
                                               "Relavence"});

    CheckRecordType<coll_DAT_Protocols>(
        {"cls_DAT_Protocols", Cols({{"ProtocolID", D::I32}, {"Variable", D::Text}, {"Value", D::Text}}),
         "Relavence"});

    // Three fixed columns, then an operator and an operand for n from 2 to 6 (Operator12,
    // BaseParameterOrConstant2, and so on to Operator56, BaseParameterOrConstant6), giving 13
    // columns.
    std::vector<DocColumn> equation =
        Cols({{"EquationID", D::I32}, {"NoOfParameters", D::I32}, {"BaseParameterOrConstant1", D::Text}});
    for (int n = 2; n <= 6; ++n) {
        equation.push_back({"Operator" + std::to_string(n - 1) + std::to_string(n), D::Text});
        equation.push_back({"BaseParameterOrConstant" + std::to_string(n), D::Text});
    }
    // forcedRelevance is true here, so both records must hold -1 even though pass 0 passes 0.
    CheckRecordType<coll_DAT_ValueEquations>({"cls_DAT_ValueEquations", equation, "Relavence", true});

    // This type uses the Relevance spelling and also forces relevance to -1.
    CheckRecordType<coll_GEN_General>(
        {"cls_GEN_General", Cols({{"GeneralID", D::I32}, {"ItemName", D::Text}, {"ItemValue", D::Text}}),
         "Relevance", true});

    CheckRecordType<coll_KNK_ACTION>(
        {"cls_KNK_ACTION", Cols({{"KnockID", D::I32}, {"KnockAction", D::Text}}), "Relavence"});

    CheckRecordType<coll_KNK_BaseParameter>({"cls_KNK_BaseParameter",
                                             Cols({{"KnockID", D::I32},
                                                   {"BaseParameterID", D::Text},
                                                   {"ConditionalBase", D::Text},
                                                   {"CompareBaseValue", D::I32},
                                                   {"TargetParameter", D::Text},
                                                   {"ConditionalTarget", D::Text},
                                                   {"CompareTargetValue", D::I32},
                                                   {"TargetMax", D::Text},
                                                   {"TargetMin", D::Text},
                                                   {"TargetDefault", D::Text},
                                                   {"KnockAction", D::Text},
                                                   {"KnockIFID", D::I32}}),
                                             "Relavence"});

    // Each of the 5 conditions adds five columns such as TableName1, and Relation12 to Relation45
    // link them. Four Affected columns follow, giving 35 columns in all.
    std::vector<DocColumn> knockIF = Cols({{"KnockIFID", D::I32}, {"NumberOfIF", D::I16}});
    for (int n = 1; n <= 5; ++n) {
        const std::string s = std::to_string(n);
        for (const char* field : {"TableName", "BaseParameterID", "FieldName", "Condition", "Value"})
            knockIF.push_back({field + s, D::Text});
        if (n < 5) knockIF.push_back({"Relation" + s + std::to_string(n + 1), D::Text});
    }
    for (const char* field : {"AffectedTable", "AfftectedParameterID", "AffectedField", "AffectedValue"})
        knockIF.push_back({field, D::Text});
    CheckRecordType<coll_KNK_KnockIF>({"cls_KNK_KnockIF", knockIF, "Relavence"});

    // There is no relevance and no ClassDebugID here, so Add takes just Key, the three columns and
    // sKey.
    CheckRecordType<coll_OPD_BaseParameter>(
        {"cls_OPD_BaseParameter",
         Cols({{"OperatorParameter", D::Text}, {"ParameterName", D::Text}, {"Address", D::I16}}), "", false,
         false});

    // The parameter columns; ParameterAddress runs to 65535, so it is 32-bit in both types.
    auto parameterColumns = [](Doc defaultColumn, const char* defaultName) {
        // The 20 columns are shared by two types and differ only in the sixth. PAR_Baseparameter
        // has DefaultValue as a 32-bit integer, and clsRecipe has Value, which is passed as
        // int32_t and stored as a double.
        return Cols({{"BaseParameterID", D::Text}, {"ParameterAddress", D::I32},
                     {"ParameterName", D::Text},   {"Word", D::Flag},
                     {"ReadOnly", D::Flag},        {defaultName, defaultColumn},
                     {"ScreenText", D::Text},      {"DecimalPoint", D::Flag},
                     {"ParameterUnits", D::Text},  {"Volatile", D::Flag},
                     {"ASCIIIdent", D::Text},      {"ExpertCategory", D::Text},
                     {"MasterCategory", D::Text},  {"CommsCategory", D::Flag},
                     {"ScreenNoEdit", D::Flag},    {"MaxValue", D::I32},
                     {"MinValue", D::I32},         {"HelpIndex", D::Text},
                     {"ScreenHint", D::Text},      {"DisplayType", D::Text}});
    };
    CheckRecordType<coll_PAR_Baseparameter>(
        {"cls_PAR_Baseparameter", parameterColumns(D::I32, "DefaultValue"), "Relavence"});
    CheckRecordType<collRecipe>({"clsRecipe", parameterColumns(D::DefaultToValue, "Value"), "Relavence"});

    CheckRecordType<coll_PAR_ExpertCategory>({"cls_PAR_ExpertCategory",
                                              Cols({{"CategoryName", D::Text},
                                                    {"DisplayText", D::Text},
                                                    {"HierarchyLevel", D::I16},
                                                    {"ParentCategory", D::Text}}),
                                              "Relavence"});

    CheckRecordType<coll_PRO_Protocols>({"cls_PRO_Protocols",
                                         Cols({{"ProtocolID", D::I32},
                                               {"ProtocolName", D::Text},
                                               {"BaudRate", D::I32},
                                               {"DataBits", D::I16},
                                               {"Parity", D::Text},
                                               {"StopBits", D::I16},
                                               {"Echo", D::Flag},
                                               {"FlowControl", D::Text}}),
                                         "Relavence"});

    // The empty relevance string means Add has no relevance argument, so the 10 columns give 12
    // arguments.
    CheckRecordType<coll_WIZ_Calibration>({"cls_WIZ_Calibration",
                                           Cols({{"CalibrationID", D::Text},
                                                 {"RangeAddress", D::I16},
                                                 {"RangeValue", D::I32},
                                                 {"SettlingTime", D::I16},
                                                 {"Password", D::Text},
                                                 {"PasswordAddress", D::I16},
                                                 {"CalibrationStatusAddress", D::I16},
                                                 {"PassValue", D::Text},
                                                 {"FailValue", D::Text},
                                                 {"InProgressValue", D::Text}}),
                                           ""});

    CheckRecordType<coll_WIZ_Menu>(
        {"cls_WIZ_Menu", Cols({{"WizardID", D::Text}, {"WizardName", D::Text}, {"NumberOfScreens", D::I32}}),
         "Relavence"});

    // Seven fixed columns, then ParameterID, Text and Hint for each of items One to Seven
    // (ItemOneParameterID, and so on), giving 28 columns.
    std::vector<DocColumn> screens = Cols({{"WizardID", D::Text},
                                           {"ScreenID", D::Text},
                                           {"NoOfItems", D::I16},
                                           {"TopBarText", D::Text},
                                           {"HeadingText", D::Text},
                                           {"DescriptionText", D::Text},
                                           {"GraphicLogo", D::Text}});
    for (const char* item : {"One", "Two", "Three", "Four", "Five", "Six", "Seven"})
        for (const char* field : {"ParameterID", "Text", "Hint"})
            screens.push_back({std::string("Item") + item + field, D::Text});
    CheckRecordType<coll_WIZ_Screens>({"cls_WIZ_Screens", screens, "Relavence"});
}
