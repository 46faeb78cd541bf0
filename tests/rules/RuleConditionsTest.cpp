#include "rules/modKnockIF.h"
#include "state/Drivers.h"
#include "support/NumberFormats.h"
#include "support/RulesFixture.h"

#include <QVariant>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// The fields a condition may test, by table.
const QStringList DatBaseParameterFields{"Value", "ValueEquation", "BitWiseID", "ScreenText"};
const QStringList ParBaseParameterFields{"ParameterAddress", "MaxValue",   "MinValue",       "Word",
                                         "ReadOnly",         "Volatile",   "Value",          "ScreenText",
                                         "ParameterUnits",   "ASCIIIdent", "ExpertCategory", "MasterCategory",
                                         "HelpIndex",        "ScreenHint", "DisplayType"};
const QStringList DatBitWiseFields = [] {
    QStringList fields{"NumberOfBits", "BitFirst", "BitLast"};
    for (int n = 1; n <= 16; ++n)
        fields << QStringLiteral("Bit%1").arg(n) << QStringLiteral("Bit%1Description").arg(n);
    return fields;
}();
const QStringList DatValueEquationsFields{"NoOfParameters",
                                          "BaseParameterOrConstant1",
                                          "BaseParameterOrConstant2",
                                          "BaseParameterOrConstant3",
                                          "BaseParameterOrConstant4",
                                          "BaseParameterOrConstant5",
                                          "BaseParameterOrConstant6",
                                          "Operator12",
                                          "Operator23",
                                          "Operator34",
                                          "Operator45",
                                          "Operator56"};

} // namespace

// Parameter "P" has its recipe item, one option row linking bit-wise word 2 and equation 3,
// and those two rows; word 1 and equation 1 belong to nobody.
class RuleConditions : public UnderEachNumberFormat {
protected:
    void SetUp() override {
        UnderEachNumberFormat::SetUp();
        NewDriverCollections();
        item = &d.Parameter("P", 0);
        option = &d.Option("P", 0, "", 3, 2);
        d.BitWise(1, {});
        word = &d.BitWise(2, {});
        d.Equation(1, {});
        equation = &d.Equation(3, {});
    }

    // Stores a number in a field: as a whole number, a flag or a double, or for a text field as
    // the number written with one decimal and blanks around it in the user's format.
    template <class Rec> void Store(Rec& row, const QString& field, double value) {
        const int column = Rec::ColumnIndex(field);
        ASSERT_GE(column, 0) << field.toStdString();
        if (Rec::Columns[size_t(column)].Type == ColumnType::Text) {
            QLocale locale = GetParam().Locale;
            locale.setNumberOptions(QLocale::OmitGroupSeparator);
            row.SetColumnValue(column, " " + locale.toString(value, 'f', 1) + " ");
        } else {
            row.SetColumnValue(column, value);
        }
    }

    // Every test a field holding value must pass, and must fail once the name is not accepted.
    void ExpectTested(const QString& table, const QString& field, double value) {
        SCOPED_TRACE(table.toStdString() + " " + field.toStdString());
        const bool whole = value == std::floor(value);
        const auto below = int32_t(std::floor(value)) - (whole ? 1 : 0);
        const auto above = int32_t(std::ceil(value)) + (whole ? 1 : 0);
        EXPECT_EQ(KnockIF(table, field, "P", "=", int32_t(std::floor(value))), whole);
        EXPECT_TRUE(KnockIF(table, field, "P", ">", below));
        EXPECT_FALSE(KnockIF(table, field, "P", "<", below));
        EXPECT_TRUE(KnockIF(table, field, "P", "<", above));
        EXPECT_FALSE(KnockIF(table, field, "P", ">", above));
        for (const char* other : {"!=", ">=", "NULL", "", " ="})
            EXPECT_FALSE(KnockIF(table, field, "P", other, below)) << other;
        EXPECT_FALSE(KnockIF(table, field, "p", ">", below)); // identifiers are matched exactly
        EXPECT_FALSE(KnockIF(table, field.toLower(), "P", ">", below));
        EXPECT_FALSE(KnockIF(table, field + " ", "P", ">", below));
        EXPECT_FALSE(KnockIF(table.toUpper(), field, "P", ">", below));
    }

    RulesFixture d;
    clsRecipe* item = nullptr;
    cls_DAT_BaseParameter* option = nullptr;
    cls_DAT_BitWise* word = nullptr;
    cls_DAT_ValueEquations* equation = nullptr;
};
INSTANTIATE_UNDER_EACH_NUMBER_FORMAT(RuleConditions);

TEST_P(RuleConditions, EveryAcceptedFieldOfEveryTable) {
    for (const QString& field : DatBaseParameterFields) {
        SetUp();
        Store(*option, field, 7);
        ExpectTested("DAT_BaseParameter", field, 7);
    }
    for (const QString& field : ParBaseParameterFields) {
        SetUp();
        const int column = clsRecipe::ColumnIndex(field);
        const ColumnType type = clsRecipe::Columns[size_t(column)].Type;
        // Flags hold -1 for true; the current value is a double.
        const double value = type == ColumnType::Flag ? -1 : type == ColumnType::Double ? 12.5 : 7;
        Store(*item, field, value);
        ExpectTested("PAR_BaseParameter", field, value);
    }
    for (const QString& field : DatBitWiseFields) {
        SetUp();
        const double value =
            cls_DAT_BitWise::Columns[size_t(cls_DAT_BitWise::ColumnIndex(field))].Type == ColumnType::Flag
                ? -1
                : 7;
        Store(*word, field, value);
        ExpectTested("DAT_BitWise", field, value);
    }
    for (const QString& field : DatValueEquationsFields) {
        SetUp();
        Store(*equation, field, 7);
        ExpectTested("DAT_ValueEquations", field, 7);
    }
}

TEST_P(RuleConditions, NoOtherFieldIsTested) {
    // Every other column holds a number the condition would accept, yet is not read.
    auto expectUntested = [&](const QString& table, const QString& field, int32_t value) {
        EXPECT_FALSE(KnockIF(table, field, "P", "=", value))
            << table.toStdString() << " " << field.toStdString();
        EXPECT_FALSE(KnockIF(table, field, "P", "<", value + 1));
    };
    for (const ColumnInfo& c : cls_DAT_BaseParameter::Columns) {
        const QString field = QString::fromLatin1(c.Name);
        if (DatBaseParameterFields.contains(field) || field == "BaseParameterID") continue;
        Store(*option, field, -1);
        expectUntested("DAT_BaseParameter", field, -1);
    }
    for (const ColumnInfo& c : clsRecipe::Columns) {
        const QString field = QString::fromLatin1(c.Name);
        if (ParBaseParameterFields.contains(field) || field == "BaseParameterID") continue;
        Store(*item, field, -1);
        expectUntested("PAR_BaseParameter", field, -1);
    }
    for (const char* key : {"Key", "Relavence", "BaseParameterID", "ClassDebugID"}) {
        expectUntested("DAT_BaseParameter", key, 0);
        expectUntested("PAR_BaseParameter", key, 0);
    }
    expectUntested("DAT_BitWise", "BitWiseID", 2);
    expectUntested("DAT_ValueEquations", "EquationID", 3);
    expectUntested("DAT_BitWise", "Bit17", 0);
    expectUntested("DAT_Protocols", "Value", 0);
    expectUntested("", "Value", 0);
}

TEST_P(RuleConditions, NullTableHoldsAtOnce) {
    EXPECT_TRUE(KnockIF("NULL", "anything", "nobody", "??", 0));
    EXPECT_TRUE(KnockIF("NULL", "", "", "", 0));
    EXPECT_FALSE(KnockIF("Null", "Value", "P", "=", 0));
    EXPECT_FALSE(KnockIF("null", "Value", "P", "=", 0));
}

TEST_P(RuleConditions, RowsOfTheParameterAreTestedInOrder) {
    d.Option("P", 5, "Five");
    d.Option("Q", 9, Text(2.5));
    d.Option("Q", 0, "Word");
    d.Option("Q", 1, Text(30));
    d.Option("R", 0, "Word");
    d.Option("R", 1, Text(30));

    // Any option row of the parameter will do; its current value does not count here.
    EXPECT_TRUE(KnockIF("DAT_BaseParameter", "Value", "P", ">", 3));
    EXPECT_FALSE(KnockIF("PAR_BaseParameter", "Value", "P", ">", 3));
    // Texts are read row by row: a satisfying row ends the walk before a later word is read,
    EXPECT_TRUE(KnockIF("DAT_BaseParameter", "ScreenText", "Q", "<", 3));
    // and a word ends it with false even though a later row would satisfy.
    EXPECT_FALSE(KnockIF("DAT_BaseParameter", "ScreenText", "Q", ">", 20));
    EXPECT_FALSE(KnockIF("DAT_BaseParameter", "ScreenText", "R", ">", 20));
    // The first option row of P (empty text) is no number either.
    EXPECT_FALSE(KnockIF("DAT_BaseParameter", "ScreenText", "P", "=", 0));

    item->ScreenText = Text(25.0);
    EXPECT_TRUE(KnockIF("PAR_BaseParameter", "ScreenText", "P", "=", 25));
    item->ScreenText = "4-20mA";
    EXPECT_FALSE(KnockIF("PAR_BaseParameter", "ScreenText", "P", "<", 100));

    equation->Operator12 = "+";
    equation->BaseParameterOrConstant1 = Text(-4);
    EXPECT_FALSE(KnockIF("DAT_ValueEquations", "Operator12", "P", "<", 100));
    EXPECT_TRUE(KnockIF("DAT_ValueEquations", "BaseParameterOrConstant1", "P", "=", -4));
}

TEST_P(RuleConditions, LinksComeFromTheFirstOptionRow) {
    word->NumberOfBits = 9;
    equation->NoOfParameters = 4;
    d.Option("P", 1, "", 1, 1); // a later row with other links is not used
    Drivers().DAT_BitWiseRows->Item(1).NumberOfBits = 3;
    EXPECT_TRUE(KnockIF("DAT_BitWise", "NumberOfBits", "P", "=", 9));
    EXPECT_FALSE(KnockIF("DAT_BitWise", "NumberOfBits", "P", "=", 3));
    EXPECT_TRUE(KnockIF("DAT_ValueEquations", "NoOfParameters", "P", "=", 4));

    // A parameter without option rows links to 0: only rows numbered 0 are tested.
    EXPECT_FALSE(KnockIF("DAT_BitWise", "NumberOfBits", "Nobody", "<", 100));
    EXPECT_FALSE(KnockIF("DAT_BaseParameter", "Value", "Nobody", "<", 100));
    EXPECT_FALSE(KnockIF("PAR_BaseParameter", "Value", "Nobody", "<", 100));
    d.BitWise(0, {}).NumberOfBits = 5;
    d.Equation(0, {"1", "+", "2"});
    EXPECT_TRUE(KnockIF("DAT_BitWise", "NumberOfBits", "Nobody", "=", 5));
    EXPECT_TRUE(KnockIF("DAT_ValueEquations", "NoOfParameters", "Nobody", "=", 2));
}
