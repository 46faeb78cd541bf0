/*
 * Tests the Rules lookups, which find recipe items, option rows, parameter rows, relations,
 * knock-on rules, conditional rules and bit-wise words by identifier or position. They work either
 * by walking the driver collections or from an index built inside a Rules::LookupScope. Each test
 * gathers every lookup's answer as text, once with the index off and once inside a scope, and
 * expects equal lists. A scope must see every edit made before it opened. Remembered answers must
 * follow their text, the option rows and the number format, and a full edit run must leave the
 * same recipe either way.
 */
#include "rules/RuleLookups.h"
#include "rules/modKnockOn.h"
#include "rules/modRecalculatedValues.h"
#include "rules/modRecipePrint.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "support/RulesFixture.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The position of a found row, 0 for none.
template <class Rows> int32_t PositionOf(const void* found, const Rows& rows) {
    // Positions are 1-based, and rows are compared by address, so the found pointer must point
    // into this very collection.
    for (int32_t i = 1; i <= rows.Count(); ++i)
        if (&rows.Item(i) == found) return i;
    return 0;
}

// Every lookup's answer for one identifier, as text.
QString Answers(const QString& id) {
    // Lets one lambda take any kind of row collection.
    auto position = [](const void* found, const auto& rows) { return PositionOf(found, rows); };
    QStringList out;
    out << QString::number(Rules::FirstRecipePosition(id)) << QString::number(Rules::LastRecipePosition(id));
    QStringList all;
    for (int32_t p : Rules::RecipePositions(id)) all << QString::number(p);
    out << all.join(',');
    out << QString::number(position(Rules::FirstRecipeItem(id), *Drivers().CurrentRecipe));
    out << QString::number(position(Rules::FirstRecipeItemIgnoringCase(id), *Drivers().CurrentRecipe));
    out << QString::number(position(Rules::FirstOptionRow(id), *Drivers().DAT_BaseParameterRows));
    out << QString::number(Rules::FirstOptionPositionIgnoringCase(id));
    for (int32_t value : {1, 2, 3})
        out << QString::number(
            position(Rules::FirstOptionRowWithValue(id, value), *Drivers().DAT_BaseParameterRows));
    out << QString::number(Rules::FirstParameterRowPosition(id));
    QStringList relations;
    for (int32_t p : Rules::RelationPositions(id)) relations << QString::number(p);
    out << relations.join(',');
    QStringList knockOns;
    for (int32_t p : Rules::KnockOnRulePositions(id)) knockOns << QString::number(p);
    out << knockOns.join(',');
    // Asked twice from the same place: the second answer is the remembered one.
    const size_t place = size_t(qHash(id) % 64);
    for (int twice = 0; twice < 2; ++twice)
        out << QString::number(Rules::FirstOptionPositionIgnoringCaseAt(id, place));
    return out.join(' ');
}

// Queries cover letter-case variants, the empty text, a trailing blank, and a word with a sharp s
// beside its spellings in capitals.
const QStringList Queries{"a", "A", "b", "B", "c", "", "Stra\u00dfe", "STRASSE", "strasse", "a "};

// The lookups by recipe position, as text.
QString AnswersFor(int32_t position) {
    QStringList out;
    out << QString::number(PositionOf(Rules::FirstRecipeItemFor(position), *Drivers().CurrentRecipe));
    for (int32_t value : {1, 2, 3})
        out << QString::number(
            PositionOf(Rules::FirstOptionRowWithValueFor(position, value), *Drivers().DAT_BaseParameterRows));
    out << QString::number(Rules::FirstOptionPositionIgnoringCaseFor(position));
    return out.join(' ');
}

QStringList AllAnswers() {
    QStringList answers;
    for (const QString& id : Queries) answers << id + ": " + Answers(id);
    // The lookups by position, for every recipe item in turn.
    for (int32_t p = 1; p <= Drivers().CurrentRecipe->Count(); ++p)
        answers << "#" + QString::number(p) + ": " + AnswersFor(p);
    // Conditional rules report their last position for a number and bit-wise words their first;
    // number 3 exists for neither.
    for (int32_t number : {1, 2, 3})
        answers << "IF" + QString::number(number) + ": " +
                       QString::number(Rules::LastKnockIFPosition(number));
    for (int32_t number : {1, 2, 3})
        answers << "BW" + QString::number(number) + ": " +
                       QString::number(Rules::FirstBitWisePosition(number));
    return answers;
}

QStringList Walked() {
    // Walks with the index off, then switches it back on so later scopes index again.
    Rules::SetLookupIndexEnabled(false);
    const QStringList answers = AllAnswers();
    Rules::SetLookupIndexEnabled(true);
    return answers;
}

QStringList Indexed() {
    // A fresh scope for each call, so the index reflects the collections as they are now.
    Rules::LookupScope scope;
    return AllAnswers();
}

} // namespace

// The index answers exactly what the walks answer: first, last and every match, exact or with
// letter case ignored, and it follows the collections from one scope to the next.
TEST(RuleLookups, IndexAnswersAsTheWalks) {
    RulesFixture d;
    for (const char* id : {"a", "A", "b", "a", "Stra\u00dfe", "STRASSE", "a "})
        d.Parameter(QString::fromUtf8(id));
    d.Option("A", 2);
    d.Option("a", 3);
    d.Option("b", 1);
    d.Option("a", 1);
    d.Option("a", 3);
    d.Option("STRASSE", 1);
    // Relations are listed under b, a, A, a and knock-ons under a, b, a, A, so exact matches for
    // "a" fall at 2,4 and at 1,3.
    for (const char* id : {"b", "a", "A", "a"}) d.Relation(id, "NULL", 0, "b", "NULL", 0, "PARAMETER");
    for (const char* id : {"a", "b", "a", "A"}) d.KnockOn(id, "b", "DEFAULT");
    for (int32_t number : {2, 1, 2}) d.KnockIFRule(number);
    for (int32_t number : {2, 1, 2}) d.BitWise(number, {"a"});

    const QStringList walked = Walked();
    ASSERT_FALSE(walked.isEmpty());
    // For "a": items 1 and 4. The first exact option row is 2, but ignoring case it is row 1
    // ("A"). Value 2 finds no exact row, value 1 finds row 4 and value 3 finds row 2. The
    // remembered answer repeats 1.
    EXPECT_EQ(walked[0], "a: 1 4 1,4 1 1 2 1 4 0 2 1 2,4 1,3 1 1");
    EXPECT_EQ(walked.filter("IF"), (QStringList{"IF1: 2", "IF2: 3", "IF3: 0"}));
    EXPECT_EQ(walked.filter("BW"), (QStringList{"BW1: 2", "BW2: 1", "BW3: 0"}));
    // By position: item 4 ("a", first at item 1), item 2 ("A", an option of value 2) and item 5
    // ("Stra\u00dfe", no options of its own, "STRASSE" found in capitals).
    EXPECT_EQ(walked.filter("#4: "), QStringList{"#4: 1 4 0 2 1"});
    EXPECT_EQ(walked.filter("#2: "), QStringList{"#2: 2 0 1 0 1"});
    EXPECT_EQ(walked.filter("#5: "), QStringList{"#5: 5 0 0 0 6"});
    EXPECT_EQ(Indexed(), walked);

    // Changes between scopes: a renamed item, an added one, rows of a new driver.
    Drivers().CurrentRecipe->Item(1).BaseParameterID = "c";
    Drivers().PAR_BaseParameterRows->Item(3).BaseParameterID = "B";
    d.Parameter("b");
    d.Option("B", 2);
    Drivers().DAT_LinkedRelationsRows->Item(1).BaseParameterID = "a";
    d.Relation("b", "NULL", 0, "a", "NULL", 0, "DATA");
    Drivers().KNK_BaseParameterRows->Item(2).BaseParameterID = "a";
    Drivers().KNK_KnockIFRows->Item(3).KnockIFID = 3;
    d.KnockIFRule(1);
    Drivers().DAT_BitWiseRows->Item(1).BitWiseID = 3;
    // Indexed opens a new scope, so it must answer as the walks do after all the edits above.
    EXPECT_EQ(Indexed(), Walked());
    // A whole new set of collections holding a single item.
    NewDriverCollections();
    d.Parameter("A");
    EXPECT_EQ(Indexed(), Walked());
    Rules::SetLookupIndexEnabled(false);
    EXPECT_EQ(Indexed(), Walked()); // switched off, a scope walks too
    Rules::SetLookupIndexEnabled(true);
}

// An answer remembered at a place holds only while its text and the option rows stay as they were.
TEST(RuleLookups, RememberedPlacesFollowTheirTextAndTheOptions) {
    RulesFixture d;
    d.Parameter("a");
    d.Option("b", 1);
    d.Option("A", 1);
    QString text = QString::fromLatin1("a"); // counted data, like a stored text
    const QString shared = text;             // the place keeps the same data while this copy lives
    {
        Rules::LookupScope scope;
        // Ignoring case, "a" first matches option row 2 ("A"), and the answer is remembered at
        // place 5.
        EXPECT_EQ(Rules::FirstOptionPositionIgnoringCaseAt(text, 5), 2);
        text[0] = u'b'; // a write to shared data copies it first
        // The write detached the text from the shared data, so the place does not reuse its
        // answer: "b" gives row 1.
        EXPECT_EQ(Rules::FirstOptionPositionIgnoringCaseAt(text, 5), 1);
        // The copy still holds the old data and gets the remembered 2.
        EXPECT_EQ(Rules::FirstOptionPositionIgnoringCaseAt(shared, 5), 2);
    }
    // Renames row 2 between scopes; the next scope must drop the remembered answer, and no row
    // matches.
    Drivers().DAT_BaseParameterRows->Item(2).BaseParameterID = "c";
    Rules::LookupScope scope;
    EXPECT_EQ(Rules::FirstOptionPositionIgnoringCaseAt(shared, 5), 0);
}

// Numbers read inside a scope are remembered, but never across a change of the number format.
TEST(RuleLookups, RememberedNumbersFollowTheNumberFormat) {
    // English, German, then English again, so a number remembered under one format cannot carry
    // into the next.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    for (const QLocale& locale : {english, german, english}) {
        Numbers::ScopedLocale format(locale);
        Rules::LookupScope scope;
        for (int twice = 0; twice < 2; ++twice) {
            // Asked twice, each answer must equal the plain Numbers parser's under the current
            // format, whatever that format makes of the point.
            EXPECT_EQ(Rules::TryLocaleNumber("12.5"), Numbers::TryLocaleNumber("12.5"));
            EXPECT_EQ(Rules::TryLocaleNumber("1.000"), Numbers::TryLocaleNumber("1.000"));
            EXPECT_EQ(Rules::TryLocaleNumber("x"), std::nullopt);
            // Unreadable text throws AppError on both asks, so a failure is never remembered as a
            // value.
            EXPECT_THROW(Rules::LocaleNumber("x"), AppError);
        }
    }
}

namespace {

// A driver whose rules lean on every lookup: identifiers repeated and differing in letter
// case, rules and equations that name them, conditional rules on the driver rows.
void BuildTrickyDriver() {
    RulesFixture d;
    d.Parameter("Decimal_Point_Position", 1);
    d.Parameter("Universal_Input_Range", 3, "COMBO");
    d.Option("Universal_Input_Range", 3, "Type K oC");
    d.Option("Universal_Input_Range", 40, "0.0-10.0V");
    d.Parameter("Mode", 1, "COMBO");
    // Differs from Mode only in letter case, and carries a typed value with decimals.
    d.Parameter("mode", 4, "TEXT").DecimalPoint = -1;
    d.Option("Mode", 1, "One");
    d.Option("Mode", 2, "Two");
    // An option row in capitals that links equation 3.
    d.Option("MODE", 2, "two", 3);
    d.Option("Mode", 3, "Three");
    d.Parameter("Setpoint1", 120).DecimalPoint = -1;
    // A second Setpoint1 carrying the range-units marker; lookups of the name must still pick the
    // first item.
    d.Parameter("Setpoint1", 130).MasterCategory = "RangeUnits";
    d.Parameter("setpoint1", 5);
    d.Parameter("Engineering_units", 1, "TEXT");
    d.Option("ENGINEERING_UNITS", 1, "mbar");
    d.Parameter("Flags", 0);
    // A lower-case option name linking equation 1 and word 2; it reaches Flags only through a
    // case-ignoring lookup.
    d.Option("flags", 0, "", 1, 2);
    d.Parameter("T1", 50);
    d.Parameter("T2", 60, "Check");
    d.Option("T2", 0, "Off");
    d.Option("T2", 1, "On");
    d.BitWise(1, {});
    d.BitWise(2, {"Mode", "mode", "T2"});
    d.Equation(2, {"SETPOINT1", "+", "T1"});
    d.Equation(3, {"setpoint1", "*", "Mode"});

    cls_KNK_BaseParameter& limits = d.KnockOn("Mode", "Setpoint1", "Default");
    limits.TargetMax = "T1";
    // The limits are texts that name other parts of this driver; the edits must resolve them the
    // same way with or without the index.
    limits.TargetMin = "EQU2";
    limits.TargetDefault = "KNK3";
    // Links conditional rule 4, built below with two conditions joined by or.
    limits.KnockIFID = 4;
    cls_KNK_BaseParameter& readOnly = d.KnockOn("Mode", "T2", "READONLY");
    readOnly.ConditionalBase = "=";
    readOnly.CompareBaseValue = 2;
    // This rule is conditioned on its target, not its base, and uses the lower-case setpoint1 as
    // target.
    cls_KNK_BaseParameter& byTarget = d.KnockOn("T1", "setpoint1", "DEFAULT");
    byTarget.ConditionalTarget = ">";
    byTarget.CompareTargetValue = 3;
    byTarget.TargetDefault = "Setpoint1";
    byTarget.TargetMax = "mode";
    d.KnockOn("T2", "Mode", "DEFAULT").TargetDefault = "2";
    d.KnockOn("mode", "Setpoint1", "DEFAULT").TargetMin = "-20";

    // Conditional rule 3 exists so the KNK3 text above has a row to name.
    d.KnockIFRule(3, "Setpoint1", "DefaultValue", "T1");
    cls_KNK_KnockIF& onOptions = d.KnockIFRule(4, "setpoint1", "MaxValue", "EQU3");
    onOptions.TableName1 = "DAT_BaseParameter";
    onOptions.BaseParameterID1 = "Mode";
    onOptions.FieldName1 = "Value";
    onOptions.Condition1 = ">";
    onOptions.Value1 = "setpoint1";
    onOptions.TableName2 = "PAR_BaseParameter";
    onOptions.BaseParameterID2 = "Setpoint1";
    onOptions.FieldName2 = "Value";
    onOptions.Condition2 = "<";
    onOptions.Value2 = "Setpoint1";
    onOptions.Relation12 = "or";
}

// The whole recipe, the driver defaults and the number-format state, as text.
QStringList Snapshot() {
    QStringList out;
    // Every column of every item, so a difference in any field shows.
    for (const clsRecipe& item : *Drivers().CurrentRecipe) {
        QStringList fields;
        for (int k = 0; k < int(clsRecipe::Columns.size()); ++k) fields << item.ColumnValue(k).toString();
        out << fields.join('|');
    }
    for (const cls_PAR_Baseparameter& row : *Drivers().PAR_BaseParameterRows)
        out << QString::number(row.DefaultValue);
    for (const cls_DAT_BitWise& row : *Drivers().DAT_BitWiseRows)
        out << QString::number(row.Bit1) + QString::number(row.Bit3);
    // The globals the range and unit rules write, compared along with the rows.
    out << QString::number(G.DecimalPointPosition) << G.InputRangeUnits << G.EngineeringUnits
        << QString::number(G.IsTemperatureRange) << QString::number(G.RangeHasDecimal);
    return out;
}

std::vector<QStringList> RunEdits() {
    BuildTrickyDriver();
    const std::function<void()> steps[] = {
        [] { ApplyParameterChange("Mode", "Two", "COMBO"); },
        [] { ApplyParameterChange("T1", "7", "TEXT"); },
        [] { ApplyParameterChange("T2", "On", "CHECK"); },
        [] { ApplyParameterChange("mode", "2.5", "TEXT"); },
        [] { ApplyParameterChange("Universal_Input_Range", "0.0-10.0V", "COMBO"); },
        [] { ApplyParameterChange("Mode", "Three", "COMBO"); },
        [] { ApplyParameterChange("Decimal_Point_Position", "2", "TEXT"); },
        [] { ApplyParameterChange("Setpoint1", "1.25", "TEXT"); },
        [] { ReadRecipeChangeMaxMin(); },
        [] { ReCalculationValues(); },
    };
    std::vector<QStringList> snapshots;
    // A snapshot after each step, so a difference is tied to the step that made it.
    for (const auto& step : steps) {
        step();
        snapshots.push_back(Snapshot());
    }
    return snapshots;
}

} // namespace

TEST(RuleLookups, EditsGiveTheSameRecipeWithAndWithoutTheIndex) {
    const std::vector<QStringList> indexed = RunEdits();
    Rules::SetLookupIndexEnabled(false);
    // Resets the globals so the second run starts from the same state as the first.
    Globals::Reset();
    const std::vector<QStringList> walked = RunEdits();
    Rules::SetLookupIndexEnabled(true);
    ASSERT_EQ(indexed.size(), walked.size());
    // Every step is compared separately, and the message names the first step where the runs part.
    for (size_t i = 0; i < indexed.size(); ++i) EXPECT_EQ(indexed[i], walked[i]) << "after step " << i + 1;
    EXPECT_NE(indexed.front(), indexed.back()); // the edits did change the recipe
}
