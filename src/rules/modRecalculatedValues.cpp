#include "rules/modRecalculatedValues.h"

#include "core/modErrorHandling.h"
#include "core/modNumbers.h"
#include "model/modBitWiseRows.h"
#include "rules/RuleLookups.h"
#include "rules/RulesCommon.h"
#include "rules/RulesState.h"
#include "rules/modBaseparam.h"
#include "state/Drivers.h"
#include "state/Globals.h"

#include <QStringMatcher>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr int32_t DivisionByZero = 11;

// The marker words of MasterCategory, found as substrings with letter case counting.
const QStringMatcher RangeUnitsMarker(QStringLiteral("RangeUnits"));
const QStringMatcher FixedDecimalMarker(QStringLiteral("FixedDecimal"));

// Which of "-abs" and "+abs" last split the equation.
enum class AbsMode { None, Minus, Plus };

std::optional<float> Evaluate(int16_t equationID) {
    const cls_DAT_ValueEquations* eq =
        Rules::FirstMatch(*Drivers().DAT_ValueEquationsRows,
                          [&](const cls_DAT_ValueEquations& r) { return r.EquationID == equationID; });
    if (!eq) ThrowRuntimeError(Err::SubscriptOutOfRange);
    if (eq->NoOfParameters == 0) return std::nullopt;

    const std::array<const QString*, 6> operands{
        &eq->BaseParameterOrConstant1, &eq->BaseParameterOrConstant2, &eq->BaseParameterOrConstant3,
        &eq->BaseParameterOrConstant4, &eq->BaseParameterOrConstant5, &eq->BaseParameterOrConstant6};
    const std::array<const QString*, 5> operators{&eq->Operator12, &eq->Operator23, &eq->Operator34,
                                                  &eq->Operator45, &eq->Operator56};

    float running = Rules::ToSingle(Numbers::WholeNumber32(getParamValue(*operands[0])));
    int32_t base = 0;
    AbsMode mode = AbsMode::None;
    const int64_t steps = int64_t(eq->NoOfParameters) - 1;
    for (int64_t j = 1; j <= steps; ++j) {
        // Step j joins operand j + 1 by operator j; beyond the fifth step the last pair repeats.
        const size_t k = size_t(j > 5 ? 5 : j);
        const QString& op = *operators[k - 1];
        const float operand = getParamValue(*operands[k]);
        const int32_t v = Numbers::WholeNumber32(operand);
        const double r = running;
        if (op == QLatin1String("+")) {
            running = Rules::ToSingle(r + v);
        } else if (op == QLatin1String("-")) {
            running = Rules::ToSingle(r - v);
        } else if (op == QLatin1String("*")) {
            running = Rules::ToSingle(r * v);
        } else if (op == QLatin1String("/")) {
            if (v == 0) ThrowRuntimeError(DivisionByZero, {}, QStringLiteral("Division by zero"));
            running = Rules::ToSingle(r / v);
        } else if (op == QLatin1String("-abs") || op == QLatin1String("+abs")) {
            base = Numbers::WholeNumber32(running);
            running = operand;
            mode = op == QLatin1String("-abs") ? AbsMode::Minus : AbsMode::Plus;
        }
    }
    switch (mode) {
    case AbsMode::Minus:
        return Rules::ToSingle(double(base) - std::fabs(double(running)));
    case AbsMode::Plus:
        return Rules::ToSingle(double(base) + std::fabs(double(running)));
    case AbsMode::None:
        break;
    }
    return running;
}

} // namespace

float getParamValue(const QString& BaseParameterID) {
    float value = 0;
    Rules::Trap(QStringLiteral("ErrmodfontgetParamValueHandler"), [&] {
        RuleState.ParamFound = 0;
        if (const clsRecipe* item = Rules::FirstRecipeItemIgnoringCase(BaseParameterID)) {
            ++RuleState.ParamFound;
            value = Rules::ToSingle(item->Value);
        } else {
            value = Rules::ToSingle(Rules::DriverNumber(BaseParameterID));
        }
    });
    return value;
}

void getParamID(const QString& BaseParameterID) {
    Rules::Trap(QStringLiteral("ErrmodfontgetParamIDHandler"), [&] {
        const int16_t count = Rules::WalkCount(*Drivers().DAT_BaseParameterRows);
        if (const int32_t position = Rules::FirstOptionPositionIgnoringCase(BaseParameterID)) {
            RuleState.ParamIDIndex = int16_t(position);
            return;
        }
        // A walk that ran out stops at the last row; a full 16-bit list cannot end at count + 1.
        RuleState.ParamIDIndex = count > 0 ? count : int16_t(1);
        RuleState.ParamIDIndex = Numbers::WholeNumber16(int32_t(count) + 1);
    });
}

std::optional<float> CalculatedValue(int16_t EquationID) {
    std::optional<float> result;
    Rules::Trap(QStringLiteral("ErrmodfontCalculatedValueHandler"), [&] { result = Evaluate(EquationID); });
    return result;
}

namespace {

// getParamID for bit n of the bit-wise row at `rowPosition`, its answer kept for the next time.
void getBitParamID(const QString& BaseParameterID, int32_t rowPosition, int n) {
    Rules::Trap(QStringLiteral("ErrmodfontgetParamIDHandler"), [&] {
        const int16_t count = Rules::WalkCount(*Drivers().DAT_BaseParameterRows);
        const size_t place = size_t(rowPosition - 1) * 16 + size_t(n - 1);
        if (const int32_t position = Rules::FirstOptionPositionIgnoringCaseAt(BaseParameterID, place)) {
            RuleState.ParamIDIndex = int16_t(position);
            return;
        }
        RuleState.ParamIDIndex = count > 0 ? count : int16_t(1);
        RuleState.ParamIDIndex = Numbers::WholeNumber16(int32_t(count) + 1);
    });
}

} // namespace

std::optional<int32_t> CalculateBitValues(int16_t BitWiseID) {
    std::optional<int32_t> result;
    Rules::Trap(QStringLiteral("ErrmodfontCalculateBitValuesHandler"), [&] {
        const coll_DAT_BitWise& rows = *Drivers().DAT_BitWiseRows;
        Rules::WalkCount(rows); // the word is looked up in a 16-bit walk
        int32_t word = 0;
        if (const int32_t position = Rules::FirstBitWisePosition(BitWiseID)) {
            const cls_DAT_BitWise& row = rows.Item(position);
            const int last = std::min<int>(row.BitLast, 16);
            // The bits' option rows lie apart: all of them are asked for before the first is read.
            for (int n = 1; n <= last; ++n)
                Rules::PrefetchOptionRowAt(BitDescription(row, n), size_t(position - 1) * 16 + size_t(n - 1));
            for (int n = 1; n <= last; ++n) {
                getBitParamID(BitDescription(row, n), position, n);
                if (Drivers().DAT_BaseParameterRows->Item(RuleState.ParamIDIndex).Value != 0)
                    word |= 1 << (n - 1);
            }
        }
        result = word;
    });
    return result;
}

void FillValuesIntoBitWise(const QString& BaseParameterID, int32_t Value) {
    ErrorTrap(QStringLiteral("ErrmodfontFillValuesIntoBitWiseHandler"), [&] {
        const auto word = uint16_t(uint32_t(Value) & 0xFFFFu);
        const QString bits =
            ConvertToBinary(QString::number(word, 16).toUpper()).rightJustified(16, QLatin1Char('0'));
        const cls_DAT_BaseParameter* option = Rules::FirstOptionRow(BaseParameterID);
        if (!option) ThrowRuntimeError(Err::SubscriptOutOfRange);
        const int16_t bitWiseID = Numbers::WholeNumber16(option->BitWiseID);
        Rules::WalkCount(*Drivers().DAT_BitWiseRows); // the word is looked up in a 16-bit walk
        cls_DAT_BitWise* row = FindBitWiseRow(*Drivers().DAT_BitWiseRows, bitWiseID);
        if (!row) ThrowRuntimeError(Err::SubscriptOutOfRange);
        // The last binary digit is Bit1, the first Bit16.
        for (int k = 16; k >= 1; --k)
            BitFlag(*row, 17 - k) = bits[k - 1] == QLatin1Char('1') ? int16_t(-1) : int16_t(0);
    });
}

QString ConvertToBinary(const QString& HexText) {
    QString bits;
    for (QChar c : HexText.toUpper()) {
        int digit = -1;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digit = c.unicode() - '0';
        else if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
            digit = c.unicode() - 'A' + 10;
        if (digit < 0) continue;
        for (int b = 3; b >= 0; --b) bits += (digit >> b) & 1 ? QLatin1Char('1') : QLatin1Char('0');
    }
    return bits;
}

QString ShownNumberText(int32_t b, int decimals) {
    if (decimals <= 0) return QString::number(b);
    const int64_t magnitude = b < 0 ? -int64_t(b) : int64_t(b);
    QString digits = QString::number(magnitude).rightJustified(decimals + 1, QLatin1Char('0'));
    digits.insert(digits.size() - decimals, QLatin1Char('.'));
    return b < 0 ? QLatin1Char('-') + digits : digits;
}

namespace {

// Stores the text unless the target already holds the very same data: a recalculation mostly
// writes the texts that the previous one wrote.
void SetText(QString& target, const QString& text) {
    if (target.constData() == text.constData() && target.size() == text.size()) return;
    target = text;
}

// ShownNumberText written into the target, which keeps its own data when it reads so already.
void SetShownNumberText(QString& target, int32_t b, int decimals) {
    constexpr int Room = 48;
    if (decimals > Room - 14) return SetText(target, ShownNumberText(b, decimals));
    char16_t buffer[Room];
    char16_t* const end = buffer + Room;
    char16_t* p = end;
    uint32_t magnitude = b < 0 ? 0u - uint32_t(b) : uint32_t(b);
    const int leastDigits = decimals > 0 ? decimals + 1 : 1;
    int digits = 0;
    do {
        *--p = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
        if (++digits == decimals) *--p = u'.';
    } while (magnitude != 0 || digits < leastDigits);
    if (b < 0) *--p = u'-';
    const QStringView text(p, end);
    if (text == QStringView(target)) return;
    target = text.toString();
}

// The display kinds as the recalculation tells them apart (letter case ignored).
enum class Kind { Option, Text, Other };

Kind KindOf(const QString& displayType) {
    if (Rules::IsWordIgnoringCase(displayType, QLatin1String("COMBO")) ||
        Rules::IsWordIgnoringCase(displayType, QLatin1String("CHECK")))
        return Kind::Option;
    return Rules::IsWordIgnoringCase(displayType, QLatin1String("TEXT")) ? Kind::Text : Kind::Other;
}

// ChangeScreenText for a kind already told; shownOn, when given, learns the item whose text
// was set (nullptr when none was). With a position (1-based) the identifier is that recipe
// item's, found by position.
QString ShowOptionText(const QString& id, int32_t value, Kind kind, const clsRecipe** shownOn = nullptr,
                       int32_t position = 0) {
    QString result;
    if (shownOn) *shownOn = nullptr;
    Rules::Trap(QStringLiteral("ErrmodfontChangeScreenTextHandler"), [&] {
        clsRecipe* target = position ? Rules::FirstRecipeItemFor(position) : Rules::FirstRecipeItem(id);
        auto show = [&](const QString& text) {
            if (!target) ThrowRuntimeError(Err::ObjectRequired);
            SetText(target->ScreenText, text);
            if (shownOn) *shownOn = target;
        };
        auto optionRow = [&] {
            return position ? Rules::FirstOptionRowWithValueFor(position, value)
                            : Rules::FirstOptionRowWithValue(id, value);
        };
        if (kind == Kind::Option) {
            if (const cls_DAT_BaseParameter* row = optionRow()) {
                show(row->ScreenText);
                result = row->ScreenText;
            }
        } else if (kind == Kind::Text && Rules::IsWordIgnoringCase(id, QLatin1String("Engineering_units"))) {
            if (!G.EngineeringUnits.isEmpty() && G.EngineeringUnits != QLatin1String("NA")) {
                show(G.EngineeringUnits);
            } else if (const cls_DAT_BaseParameter* row = optionRow()) {
                show(row->ScreenText == QLatin1String("NA") ? QString() : row->ScreenText);
                result = row->ScreenText;
            }
        }
    });
    return result;
}

// What the recalculation reads from an item's DisplayType and MasterCategory, kept by recipe
// position from one recalculation to the next with copies of the texts it was read from: while
// an item holds the same data, it is the same text (a write to shared data copies it first).
struct ItemTraits {
    QString displayType;
    QString masterCategory;
    Kind kind = Kind::Other;
    bool rangeUnits = false;
    bool fixedDecimal = false;
};
std::vector<ItemTraits> TheTraits; // the recalculation's only state, used from the main thread

bool SameData(const QString& kept, const QString& now) {
    return kept.constData() == now.constData() && kept.size() == now.size() &&
           const_cast<QString&>(now).data_ptr().d_ptr();
}

const ItemTraits& TraitsOf(const clsRecipe& item, int32_t position) {
    if (TheTraits.size() < size_t(position)) TheTraits.resize(size_t(position));
    ItemTraits& t = TheTraits[size_t(position - 1)];
    if (SameData(t.displayType, item.DisplayType) && SameData(t.masterCategory, item.MasterCategory))
        return t;
    t.displayType = item.DisplayType;
    t.masterCategory = item.MasterCategory;
    t.kind = KindOf(item.DisplayType);
    t.rangeUnits = RangeUnitsMarker.indexIn(item.MasterCategory) >= 0;
    t.fixedDecimal = FixedDecimalMarker.indexIn(item.MasterCategory) >= 0;
    return t;
}

} // namespace

QString ChangeScreenText(const QString& BaseParameterID, int32_t Value, const QString& DisplayType) {
    return ShowOptionText(BaseParameterID, Value, KindOf(DisplayType));
}

void ReCalculationValues() {
    ErrorTrap(QStringLiteral("ErrmodfontReCalculationValuesHandler"), [] {
        Rules::LookupScope lookups;
        collRecipe& recipe = *Drivers().CurrentRecipe;
        const int32_t count = recipe.Count();
        // The records and their texts lie apart in memory: the walk asks the processor for them
        // in three steps ahead of their turn, each reading only what an earlier step fetched.
        constexpr int32_t ahead = 8;
        for (int32_t i = 1; i <= count; ++i) {
            if (i + 3 * ahead <= count) {
                const clsRecipe& next = recipe.Item(i + 3 * ahead);
                for (const void* field :
                     {static_cast<const void*>(&next.Value), static_cast<const void*>(&next.MaxValue),
                      static_cast<const void*>(&next.MinValue), static_cast<const void*>(&next.DecimalPoint),
                      static_cast<const void*>(&next.MasterCategory),
                      static_cast<const void*>(&next.DisplayType),
                      static_cast<const void*>(&next.ScreenText)})
                    __builtin_prefetch(field);
            }
            if (i + 2 * ahead <= count) Rules::PrefetchOptionRowsFor(i + 2 * ahead);
            if (i + ahead <= count) __builtin_prefetch(recipe.Item(i + ahead).ScreenText.constData());
            clsRecipe& item = recipe.Item(i);
            int16_t equationID = 1;
            int16_t bitWiseID = 1;

            const int32_t v = Numbers::WholeNumber32(item.Value);
            int32_t b = v;
            if (v > item.MaxValue) b = item.MaxValue;
            if (v < item.MinValue) b = item.MinValue;
            item.Value = b;

            const ItemTraits& traits = TraitsOf(item, i);
            if (traits.rangeUnits && (fn_chkLinear(item.BaseParameterID) || RuleState.InputRangeChanged))
                item.ParameterUnits = G.InputRangeUnits;

            int decimals = G.DecimalPointPosition;
            if (!item.DecimalPoint)
                decimals = 0;
            else if (G.RangeHasDecimal)
                decimals = 1;
            else if (G.IsTemperatureRange)
                decimals = 0;
            if (traits.fixedDecimal) decimals = 1;

            const Kind kind = traits.kind;
            if (kind == Kind::Option) {
                // The option text replaces the number text; the number is written only when
                // no option text went to this item (none found, or it went to an earlier item
                // of the same identifier).
                const clsRecipe* shownOn = nullptr;
                ShowOptionText(item.BaseParameterID, b, kind, &shownOn, i);
                if (shownOn != &item) SetShownNumberText(item.ScreenText, b, decimals);
                continue;
            }
            if (kind != Kind::Text) {
                SetShownNumberText(item.ScreenText, b, decimals);
                continue;
            }
            {
                if (const int32_t position = Rules::FirstOptionPositionIgnoringCaseFor(i)) {
                    const cls_DAT_BaseParameter& row = Drivers().DAT_BaseParameterRows->Item(position);
                    equationID = Numbers::WholeNumber16(row.ValueEquation);
                    bitWiseID = Numbers::WholeNumber16(row.BitWiseID);
                }
                SetShownNumberText(item.ScreenText, b, decimals);
                int32_t w = b;
                if (equationID != 1) {
                    w = Numbers::WholeNumber32(CalculatedValue(equationID).value_or(0.0f));
                    item.Value = w;
                    SetShownNumberText(item.ScreenText, w, 0);
                }
                if (bitWiseID != 1) {
                    w = CalculateBitValues(bitWiseID).value_or(0);
                    item.Value = w;
                    SetShownNumberText(item.ScreenText, w, 0);
                }
                ShowOptionText(item.BaseParameterID, w, kind, nullptr, i);
            }
        }
        RuleState.InputRangeChanged = false;
    });
}
