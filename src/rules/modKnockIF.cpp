#include "rules/modKnockIF.h"

#include "app/Globals.h"
#include "app/modErrorHandling.h"
#include "model/ColumnTable.h"
#include "rules/RulesCommon.h"

#include <QStringList>

namespace {

const QString NullTable = QStringLiteral("NULL");
const QString DatBaseParameter = QStringLiteral("DAT_BaseParameter");
const QString ParBaseParameter = QStringLiteral("PAR_BaseParameter");
const QString DatBitWise = QStringLiteral("DAT_BitWise");
const QString DatValueEquations = QStringLiteral("DAT_ValueEquations");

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
    if (TableName == DatBaseParameter) return datBaseParameter;
    if (TableName == ParBaseParameter) return parBaseParameter;
    if (TableName == DatBitWise) return datBitWise;
    if (TableName == DatValueEquations) return datValueEquations;
    return {};
}

enum class Relation { Greater, Less, Equal, None };

Relation RelationOf(const QString& condition) {
    if (condition == QLatin1String(">")) return Relation::Greater;
    if (condition == QLatin1String("<")) return Relation::Less;
    if (condition == QLatin1String("=")) return Relation::Equal;
    return Relation::None;
}

// Walks the rows and reports whether a tested row's field stands in the relation to value.
// Fields are read (and texts converted) only for tested rows under a known relation.
template <class Rows, class IsTested>
bool AnyRowHolds(const Rows& rows, const QString& fieldName, IsTested isTested, Relation relation,
                 int32_t value) {
    const int column = Rows::RecordType::ColumnIndex(fieldName);
    const double wanted = value;
    const int16_t count = Rules::WalkCount(rows);
    for (int32_t i = 1; i <= count; ++i) {
        const auto& row = rows.Item(i);
        if (!isTested(row) || relation == Relation::None) continue;
        const double field = ColumnValues::ToNumber(row.ColumnValue(column));
        if ((relation == Relation::Greater && field > wanted) ||
            (relation == Relation::Less && field < wanted) ||
            (relation == Relation::Equal && field == wanted))
            return true;
    }
    return false;
}

// The parameter's first option row, or nullptr.
const cls_DAT_BaseParameter* FirstOptionRow(const QString& id) {
    return Rules::FirstMatch(*G.DAT_BaseParameterRows,
                             [&](const cls_DAT_BaseParameter& r) { return r.BaseParameterID == id; });
}

bool Decide(const QString& table, const QString& field, const QString& id, const QString& condition,
            int32_t value) {
    if (table == NullTable) return true;
    if (!TestableFieldNames(table).contains(field)) return false;
    const Relation relation = RelationOf(condition);
    if (table == DatBaseParameter)
        return AnyRowHolds(
            *G.DAT_BaseParameterRows, field,
            [&](const cls_DAT_BaseParameter& r) { return r.BaseParameterID == id; }, relation, value);
    if (table == ParBaseParameter)
        return AnyRowHolds(
            *G.CurrentRecipe, field, [&](const clsRecipe& r) { return r.BaseParameterID == id; }, relation,
            value);
    const cls_DAT_BaseParameter* option = FirstOptionRow(id);
    if (table == DatBitWise) {
        const int32_t link = option ? option->BitWiseID : 0;
        return AnyRowHolds(
            *G.DAT_BitWiseRows, field, [&](const cls_DAT_BitWise& r) { return r.BitWiseID == link; },
            relation, value);
    }
    const int32_t link = option ? option->ValueEquation : 0;
    return AnyRowHolds(
        *G.DAT_ValueEquationsRows, field,
        [&](const cls_DAT_ValueEquations& r) { return r.EquationID == link; }, relation, value);
}

} // namespace

bool KnockIF(const QString& TableName, const QString& FieldName, const QString& BaseParameterID,
             const QString& Condition, int32_t Value) {
    bool holds = false;
    ErrorTrap(QStringLiteral("ErrmodAboutKnockIFHandler"),
              [&] { holds = Decide(TableName, FieldName, BaseParameterID, Condition, Value); });
    return holds;
}
