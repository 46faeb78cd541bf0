/*
 * Evaluates knock-on rules and applies their actions to the recipe. KnockIFAction finds the rule
 * row by number and tests its five conditions through KnockIF. It joins the results left to right
 * with the row's joining words, and when the whole holds it passes the affected table, field,
 * parameter and value to AffectedParameterChange. It then runs the device-family rule.
 * AffectedParameterChange turns an equation result or a parameter's value into text in the user's
 * format before writing it into one field. Each entry point runs under its own error trap and
 * lookup scope.
 */
#include "rules/modKnockIF.h"

#include "core/modErrorHandling.h"
#include "model/ColumnTable.h"
#include "rules/RuleLookups.h"
#include "rules/RulesCommon.h"
#include "rules/modDeviceFamilyRule.h"
#include "rules/modRecalculatedValues.h"
#include "rules/modWarning.h"
#include "state/Drivers.h"

#include <QStringList>

namespace {

// The recipe fields a knock-on action may set, through the column table; the others keep what the
// driver gave them.
const QStringList kSettableFields{
    QStringLiteral("ParameterAddress"), QStringLiteral("Word"),
    QStringLiteral("ReadOnly"),         QStringLiteral("Value"),
    QStringLiteral("ScreenText"),       QStringLiteral("ParameterUnits"),
    QStringLiteral("Volatile"),         QStringLiteral("ASCIIIdent"),
    QStringLiteral("ExpertCategory"),   QStringLiteral("MasterCategory"),
    QStringLiteral("MaxValue"),         QStringLiteral("MinValue"),
    QStringLiteral("HelpIndex"),        QStringLiteral("ScreenHint"),
    QStringLiteral("DisplayType"),
};

// Table names are compared exactly; NULL marks a condition that holds without any test.
const QString NullTable = QStringLiteral("NULL");
const QString DatBaseParameter = QStringLiteral("DAT_BaseParameter");
const QString ParBaseParameter = QStringLiteral("PAR_BaseParameter");
const QString DatBitWise = QStringLiteral("DAT_BitWise");
const QString DatValueEquations = QStringLiteral("DAT_ValueEquations");

// Builds the 35 field names of DAT_BitWise: NumberOfBits, BitFirst and BitLast, then Bit1 to
// Bit16, then Bit1Description to Bit16Description.
QStringList BitWiseFields() {
    QStringList fields{QStringLiteral("NumberOfBits"), QStringLiteral("BitFirst"), QStringLiteral("BitLast")};
    for (int n = 1; n <= 16; ++n) fields << QStringLiteral("Bit%1").arg(n);
    for (int n = 1; n <= 16; ++n) fields << QStringLiteral("Bit%1Description").arg(n);
    return fields;
}

// The field names a condition may test in a table (none for another table).
QStringList TestableFieldNames(const QString& TableName) {
    static const QStringList datBaseParameter{QStringLiteral("Value"), QStringLiteral("ValueEquation"),
                                              QStringLiteral("BitWiseID"), QStringLiteral("ScreenText")};
    static const QStringList parBaseParameter{QStringLiteral("ParameterAddress"),
                                              QStringLiteral("MaxValue"),
                                              QStringLiteral("MinValue"),
                                              QStringLiteral("Word"),
                                              QStringLiteral("ReadOnly"),
                                              QStringLiteral("Volatile"),
                                              QStringLiteral("Value"),
                                              QStringLiteral("ScreenText"),
                                              QStringLiteral("ParameterUnits"),
                                              QStringLiteral("ASCIIIdent"),
                                              QStringLiteral("ExpertCategory"),
                                              QStringLiteral("MasterCategory"),
                                              QStringLiteral("HelpIndex"),
                                              QStringLiteral("ScreenHint"),
                                              QStringLiteral("DisplayType")};
    static const QStringList datBitWise = BitWiseFields();
    static const QStringList datValueEquations{QStringLiteral("NoOfParameters"),
                                               QStringLiteral("BaseParameterOrConstant1"),
                                               QStringLiteral("BaseParameterOrConstant2"),
                                               QStringLiteral("BaseParameterOrConstant3"),
                                               QStringLiteral("BaseParameterOrConstant4"),
                                               QStringLiteral("BaseParameterOrConstant5"),
                                               QStringLiteral("BaseParameterOrConstant6"),
                                               QStringLiteral("Operator12"),
                                               QStringLiteral("Operator23"),
                                               QStringLiteral("Operator34"),
                                               QStringLiteral("Operator45"),
                                               QStringLiteral("Operator56")};
    // Matching is exact and letter case counts. Any other table gets the empty list, which makes
    // Decide return false.
    if (TableName == DatBaseParameter) return datBaseParameter;
    if (TableName == ParBaseParameter) return parBaseParameter;
    if (TableName == DatBitWise) return datBitWise;
    if (TableName == DatValueEquations) return datValueEquations;
    return {};
}

enum class Relation { Greater, Less, Equal, None };

// Only the single characters >, < and = are relations. Anything else, including >= or padding
// spaces, gives None, and the condition fails.
Relation RelationOf(const QString& condition) {
    if (condition == QLatin1String(">")) return Relation::Greater;
    if (condition == QLatin1String("<")) return Relation::Less;
    if (condition == QLatin1String("=")) return Relation::Equal;
    return Relation::None;
}

// Walks the tested rows (positions ascending) and reports whether one's field stands in the
// relation to value. Fields are read (and texts converted) only under a known relation.
template <class Rows>
bool AnyRowHolds(const Rows& rows, const QString& fieldName, const std::vector<int32_t>& tested,
                 Relation relation, int32_t value) {
    if (relation == Relation::None) return false;
    // The column index comes from the row type's column table; Decide has already checked the
    // field against TestableFieldNames.
    const int column = Rows::RecordType::ColumnIndex(fieldName);
    // Widened to double, so a fractional field such as 2.5 is compared as 2.5 against 2.
    const double wanted = value;
    for (int32_t i : tested) {
        const double field = ColumnValues::ToNumber(rows.Item(i).ColumnValue(column));
        if ((relation == Relation::Greater && field > wanted) ||
            (relation == Relation::Less && field < wanted) ||
            (relation == Relation::Equal && field == wanted))
            return true;
    }
    return false;
}

// The positions of the rows that pass the test, in a 16-bit walk.
template <class Rows, class Test> std::vector<int32_t> PositionsWhere(const Rows& rows, Test test) {
    std::vector<int32_t> positions;
    const int16_t count = Rules::WalkCount(rows);
    for (int32_t i = 1; i <= count; ++i)
        if (test(rows.Item(i))) positions.push_back(i);
    return positions;
}

bool Decide(const QString& table, const QString& field, const QString& id, const QString& condition,
            int32_t value) {
    // A NULL table holds without reading the field, condition or value.
    if (table == NullTable) return true;
    if (!TestableFieldNames(table).contains(field)) return false;
    const Relation relation = RelationOf(condition);
    // DAT_BaseParameter tests every option row of the parameter, and PAR_BaseParameter every
    // recipe item with the identifier; one row in the relation is enough.
    if (table == DatBaseParameter)
        return AnyRowHolds(*Drivers().DAT_BaseParameterRows, field, Rules::OptionPositions(id), relation,
                           value);
    if (table == ParBaseParameter)
        return AnyRowHolds(*Drivers().CurrentRecipe, field, Rules::RecipePositions(id), relation, value);
    // The last two tables are reached through the parameter's first option row, which links to
    // bit-wise and equation rows by number.
    const cls_DAT_BaseParameter* option = Rules::FirstOptionRow(id);
    if (table == DatBitWise) {
        // Without an option row the link is 0, so any rows numbered 0 are the ones tested.
        const int32_t link = option ? option->BitWiseID : 0;
        const coll_DAT_BitWise& rows = *Drivers().DAT_BitWiseRows;
        return AnyRowHolds(
            rows, field, PositionsWhere(rows, [&](const cls_DAT_BitWise& r) { return r.BitWiseID == link; }),
            relation, value);
    }
    // Only DAT_ValueEquations gets here, because every other table failed the field check above.
    const int32_t link = option ? option->ValueEquation : 0;
    const coll_DAT_ValueEquations& rows = *Drivers().DAT_ValueEquationsRows;
    return AnyRowHolds(
        rows, field,
        PositionsWhere(rows, [&](const cls_DAT_ValueEquations& r) { return r.EquationID == link; }), relation,
        value);
}

} // namespace

bool KnockIF(const QString& TableName, const QString& FieldName, const QString& BaseParameterID,
             const QString& Condition, int32_t Value) {
    bool holds = false;
    // A failure is reported through the trap and leaves holds false, so a faulty condition reads
    // as not holding.
    ErrorTrap(QStringLiteral("ErrmodAboutKnockIFHandler"),
              [&] { holds = Decide(TableName, FieldName, BaseParameterID, Condition, Value); });
    return holds;
}

namespace {

// The running result joined with the next condition's result by the joining word.
bool Join(bool running, const QString& word, bool next) {
    // Joining words must be exact lower case; any other word keeps the running result and drops
    // the next condition's.
    if (word == QLatin1String("and")) return running && next;
    if (word == QLatin1String("or")) return running || next;
    if (word == QLatin1String("xor")) return running != next;
    return running;
}

// The number a condition compares with: a recipe parameter's current value, or the text's.
int32_t CompareValue(const QString& text) {
    // A text that names a recipe parameter compares with that parameter's current value; otherwise
    // it is read as a driver number and cut to a 32-bit whole number.
    if (Rules::FirstRecipePosition(text)) return RetrieveValue(text);
    return Numbers::WholeNumber32(Rules::DriverNumber(text));
}

// References into the rule row, used only within the call that builds them.
struct ConditionFields {
    const QString& table;
    const QString& id;
    const QString& field;
    const QString& condition;
    const QString& value;
};

} // namespace

void KnockIFAction(int16_t KnockIFID) {
    ErrorTrap(QStringLiteral("ErrmodAboutKnockIFActionHandler:"), [&] {
        // Opened first, so the lookups of this action, including the nested scopes of KnockIF's
        // helpers and AffectedParameterChange, share one index check.
        Rules::LookupScope lookups;
        const coll_KNK_KnockIF& rules = *Drivers().KNK_KnockIFRows;
        // The result is unused; the call is there to fail with an overflow when the rules exceed
        // 32767 rows.
        Rules::WalkCount(rules); // the rule is looked up in a 16-bit walk
        // Takes the last row carrying the number, so a later duplicate overrides an earlier one.
        const int32_t position = Rules::LastKnockIFPosition(KnockIFID);
        // When no row has the number, a subscript-out-of-range error is reported by this trap, and
        // the device-family rule does not run.
        if (!position) ThrowRuntimeError(Err::SubscriptOutOfRange);
        const cls_KNK_KnockIF& r = rules.Item(position);

        const ConditionFields conditions[] = {
            {r.TableName1, r.BaseParameterID1, r.FieldName1, r.Condition1, r.Value1},
            {r.TableName2, r.BaseParameterID2, r.FieldName2, r.Condition2, r.Value2},
            {r.TableName3, r.BaseParameterID3, r.FieldName3, r.Condition3, r.Value3},
            {r.TableName4, r.BaseParameterID4, r.FieldName4, r.Condition4, r.Value4},
            {r.TableName5, r.BaseParameterID5, r.FieldName5, r.Condition5, r.Value5}};
        // Slot 0 is null because the first condition has nothing before it, and the loop never
        // reads it.
        const QString* joiningWords[] = {nullptr, &r.Relation12, &r.Relation23, &r.Relation34, &r.Relation45};
        bool holds = false;
        // All five conditions are evaluated and folded left to right without short-circuiting. For
        // example, true, false, true, true, true joined by and, or, and, and gives ((true and
        // false) or true) and true and true, which is true.
        for (size_t n = 0; n < 5; ++n) {
            const ConditionFields& c = conditions[n];
            // CompareValue runs outside KnockIF's trap, so its failures end the whole action here.
            const bool result = KnockIF(c.table, c.field, c.id, c.condition, CompareValue(c.value));
            holds = n == 0 ? result : Join(holds, *joiningWords[n], result);
        }
        if (holds)
            AffectedParameterChange(r.AffectedTable, r.AffectedField, r.AfftectedParameterID,
                                    r.AffectedValue);
        // Runs whether or not the rule held, so the family's values and caption are refreshed
        // after every completed action.
        ApplyDeviceFamilyRule();
    });
}

void AffectedParameterChange(const QString& TableName, const QString& FieldName,
                             const QString& BaseParameterID, const QString& Value) {
    ErrorTrap(QStringLiteral("ErrmodAboutAffectedParameterChangeHandler:"), [&] {
        Rules::LookupScope lookups;
        QString text;
        // The prefix test counts letter case: EQU12 takes equation 12's result, and an equation
        // with no result leaves the text empty.
        if (Value.startsWith(QLatin1String("EQU"))) {
            if (const std::optional<float> result = CalculatedValue(Rules::ReferenceNumber(Value)))
                text = Rules::RegionalNumberText(*result, 7);
        } else {
            // Any other Value is read as a parameter identifier. The number becomes text with 7
            // significant digits in the user's format, so 1234.5678 becomes 1234.568 (1234,568
            // with a comma decimal sign), and is read back from that text below.
            text = Rules::RegionalNumberText(getParamValue(Value), 7);
        }
        // The text is built before the table check, so a failing lookup is reported even for other
        // tables; those tables change nothing.
        if (TableName != ParBaseParameter) return;

        // DefaultValue is not a recipe field, so it is written to the parameter row. The recipe
        // item at that same position gets the number as its Value.
        if (FieldName == QLatin1String("DefaultValue")) {
            const int32_t position = Rules::FirstParameterRowPosition(BaseParameterID);
            if (position == 0) return;
            const double number = Rules::LocaleNumber(text);
            // The default keeps only WholeNumber32's whole number, while the recipe Value keeps
            // the fraction: from 12.5 the Value stays 12.5.
            Drivers().PAR_BaseParameterRows->Item(position).DefaultValue = Numbers::WholeNumber32(number);
            Drivers().CurrentRecipe->Item(position).Value = number;
            return;
        }
        // Every other field goes to the first recipe item with exactly this identifier.
        clsRecipe* item = Rules::FirstRecipeItem(BaseParameterID);
        if (!item) return;
        const int column = clsRecipe::ColumnIndex(FieldName);
        // An unknown column, or one outside the settable list, leaves the item unchanged without
        // an error.
        if (column < 0 || !kSettableFields.contains(FieldName)) return;
        QVariant value;
        // The text is converted to the column's type. Text columns take it as written, Double
        // columns read it back with LocaleNumber, flags go through ToFlag, and integer columns get
        // a whole 32-bit number.
        switch (clsRecipe::Columns[size_t(column)].Type) {
        case ColumnType::Text:
            value = text;
            break;
        case ColumnType::Double:
            value = Rules::LocaleNumber(text);
            break;
        case ColumnType::Flag:
            value = Numbers::ToFlag(Rules::LocaleNumber(text));
            break;
        case ColumnType::Int16:
        case ColumnType::Int32:
            value = Numbers::WholeNumber32(Rules::LocaleNumber(text));
            break;
        }
        item->SetColumnValue(column, value);
    });
}
