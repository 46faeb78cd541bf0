#pragma once
// An in-memory driver for rules tests. A test states only the rows it needs; every other
// column gets a plain default. Construction makes the driver collections and the recipe new
// and empty. Each adder returns the record it added, so a test can change any other field.
//
//     RulesFixture d;
//     d.Parameter("Input_Type", 3);
//     d.Option("Input_Type", 3, "4-20mA");
//     d.Equation(2, {"Setpoint1", "+", "10"});

#include "core/modNumbers.h"
#include "model/DriverCollections.h"
#include "state/Drivers.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <initializer_list>

class RulesFixture {
public:
    RulesFixture() { NewDriverCollections(); }

    // A parameter: its definition row and its recipe item, at the same position. The recipe item
    // holds value (also the definition's DefaultValue, rounded) and shows it as ScreenText.
    // Defaults: address 100 + position, a register, writable, no decimal point, no units,
    // category "General", master category "Configuration", transferred with the device, limits
    // -32768..32767, display kind "TEXT".
    clsRecipe& Parameter(const QString& id, double value = 0,
                         const QString& displayType = QStringLiteral("TEXT")) {
        const int32_t position = Drivers().CurrentRecipe->Count() + 1;
        const QString key = QString::number(position);
        const int32_t whole = Numbers::WholeNumber32(std::clamp(value, -2147483648.0, 2147483647.0));
        Drivers().PAR_BaseParameterRows->Add(key, id, 100 + position, id, -1, 0, whole,
                                             Numbers::NumberText(value), 0, {}, 0, {},
                                             QStringLiteral("General"), QStringLiteral("Configuration"), -1,
                                             0, 32767, -32768, {}, {}, displayType, -1);
        clsRecipe& item = Drivers().CurrentRecipe->Add(
            key, id, 100 + position, id, -1, 0, whole, Numbers::NumberText(value), 0, {}, 0, {},
            QStringLiteral("General"), QStringLiteral("Configuration"), -1, 0, 32767, -32768, {}, {},
            displayType, -1);
        item.Value = value;
        return item;
    }

    // An option row of a parameter: its code and text, and the parameter's equation and
    // bit-wise links (1 for none).
    cls_DAT_BaseParameter& Option(const QString& id, int16_t value, const QString& text = {},
                                  int32_t valueEquation = 1, int32_t bitWiseID = 1) {
        return Drivers().DAT_BaseParameterRows->Add(NextKey(*Drivers().DAT_BaseParameterRows), id, value,
                                                    valueEquation, bitWiseID, text, 0, -1);
    }

    // A bit-wise row: bit n is described by descriptions[n - 1]; NumberOfBits and BitLast are the
    // number of descriptions, BitFirst 1, every flag clear.
    cls_DAT_BitWise& BitWise(int32_t bitWiseID, const QStringList& descriptions) {
        const auto bits = int16_t(descriptions.size());
        cls_DAT_BitWise& row = Drivers().DAT_BitWiseRows->Add(
            NextKey(*Drivers().DAT_BitWiseRows), bitWiseID, bits, 1, bits, 0, {}, 0, {}, 0, {}, 0, {}, 0, {},
            0, {}, 0, {}, 0, {}, 0, {}, 0, {}, 0, {}, 0, {}, 0, {}, 0, {}, 0, {}, 0, {}, -1);
        for (int n = 1; n <= descriptions.size() && n <= 16; ++n)
            row.SetColumnValue(cls_DAT_BitWise::ColumnIndex(QStringLiteral("Bit%1Description").arg(n)),
                               descriptions[n - 1]);
        return row;
    }

    // An equation written as operand, operator, operand, ... (up to six operands);
    // NoOfParameters is the number of operands.
    cls_DAT_ValueEquations& Equation(int32_t equationID, const QStringList& terms) {
        QStringList t = terms;
        while (t.size() < 11) t << QString();
        return Drivers().DAT_ValueEquationsRows->Add(NextKey(*Drivers().DAT_ValueEquationsRows), equationID,
                                                     int32_t((terms.size() + 1) / 2), t[0], t[1], t[2], t[3],
                                                     t[4], t[5], t[6], t[7], t[8], t[9], t[10], -1);
    }

    // A linked relation: when base compares by conditionalBase with value and linked compares
    // by conditionalLinked with linkedValue, base (or, for "DATA", that option value) is out.
    cls_DAT_LinkedRelations& Relation(const QString& base, const QString& conditionalBase, int32_t value,
                                      const QString& linked, const QString& conditionalLinked,
                                      int32_t linkedValue,
                                      const QString& linkType = QStringLiteral("PARAMETER")) {
        const int32_t id = Drivers().DAT_LinkedRelationsRows->Count() + 1;
        return Drivers().DAT_LinkedRelationsRows->Add(QString::number(id), id, base, conditionalBase, value,
                                                      linked, conditionalLinked, linkedValue, linkType, -1);
    }

    // A knock-on rule of base on target with the action; both conditions "NULL" (always hold),
    // no limits or default texts, no conditional rule (KnockIFID 0).
    cls_KNK_BaseParameter& KnockOn(const QString& base, const QString& target, const QString& action) {
        const int32_t id = Drivers().KNK_BaseParameterRows->Count() + 1;
        return Drivers().KNK_BaseParameterRows->Add(QString::number(id), id, base, QStringLiteral("NULL"), 0,
                                                    target, QStringLiteral("NULL"), 0, {}, {}, {}, action, 0,
                                                    -1);
    }

    // A conditional rule whose five conditions are all table "NULL" (always hold) with the
    // compare text "0", joined by "and", with the given effect.
    cls_KNK_KnockIF& KnockIFRule(int32_t knockIFID, const QString& affectedParameterID = {},
                                 const QString& affectedField = {}, const QString& affectedValue = {}) {
        const QString null = QStringLiteral("NULL");
        const QString andWord = QStringLiteral("and");
        const QString zero = QStringLiteral("0");
        return Drivers().KNK_KnockIFRows->Add(NextKey(*Drivers().KNK_KnockIFRows), knockIFID, 5, null, {}, {},
                                              {}, zero, andWord, null, {}, {}, {}, zero, andWord, null, {},
                                              {}, {}, zero, andWord, null, {}, {}, {}, zero, andWord, null,
                                              {}, {}, {}, zero, QStringLiteral("PAR_BaseParameter"),
                                              affectedParameterID, affectedField, affectedValue, -1);
    }

    // An expert category at the top level.
    cls_PAR_ExpertCategory& Category(const QString& name, const QString& displayText) {
        return Drivers().PAR_ExpertCategoryRows->Add(NextKey(*Drivers().PAR_ExpertCategoryRows), name,
                                                     displayText, 0, {}, -1);
    }

private:
    template <class Rows> static QString NextKey(const Rows& rows) {
        return QString::number(rows.Count() + 1);
    }
};
