#include "model/DriverReader.h"

#include "core/modNumbers.h"
#include "model/modBitWiseRows.h"
#include "model/modMain.h"
#include "model/modParameterKinds.h"
#include "platform/AppFolder.h"
#include "platform/Database.h"
#include "platform/MsgBox.h"

#include <array>
#include <initializer_list>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace DriverLoader {

namespace {

constexpr int32_t InvalidUseOfNull = 94;
constexpr int16_t Relevant = -1;

// How one field becomes a record field.
enum class Conversion { Text, TrimmedText, Int16, Int32, Address, FlagByWord, FlagByValue };

// A column whose conversion is not the one its kind implies.
struct Override {
    std::string_view column;
    Conversion conversion;
};

constexpr Conversion KindConversion(ColumnType type) {
    switch (type) {
    case ColumnType::Int16:
        return Conversion::Int16;
    case ColumnType::Int32:
        return Conversion::Int32;
    case ColumnType::Flag:
        return Conversion::FlagByWord;
    default:
        return Conversion::Text;
    }
}

// The conversion of every column of a record type, in column order. Evaluated as a constant, a
// column name that the record does not have is a compile error.
template <class Rec> using Conversions = std::array<Conversion, Rec::Columns.size()>;
template <class Rec>
constexpr Conversions<Rec> ConversionsOf(std::initializer_list<Override> overrides = {}) {
    Conversions<Rec> c{};
    for (size_t i = 0; i < c.size(); ++i) c[i] = KindConversion(Rec::Columns[i].Type);
    for (const Override& o : overrides) {
        size_t i = 0;
        while (i < c.size() && o.column != Rec::Columns[i].Name) ++i;
        if (i == c.size()) throw std::logic_error("no such column");
        c[i] = o.conversion;
    }
    return c;
}

// The Add argument type of a column kind.
template <ColumnType> struct ArgOf;
template <> struct ArgOf<ColumnType::Text> { using type = QString; };
template <> struct ArgOf<ColumnType::Int16> { using type = int16_t; };
template <> struct ArgOf<ColumnType::Int32> { using type = int32_t; };
template <> struct ArgOf<ColumnType::Flag> { using type = int16_t; };
template <class Rec, size_t I> using ArgAt = typename ArgOf<Rec::Columns[I].Type>::type;

[[noreturn]] void NullValue() {
    ThrowRuntimeError(InvalidUseOfNull, {}, QStringLiteral("Invalid use of Null"));
}

// The value as text: a text unchanged, a number in its ordinary form (in the number format
// that locale numbers are read in), a yes/no value as "True" or "False".
QString TextOf(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        NullValue();
    case QMetaType::QString:
        return v.value<QString>();
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float: {
        QLocale locale = Numbers::CurrentLocale();
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        return locale.toString(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    }
    default:
        return v.toString();
    }
}

double NumberOf(const QVariant& v) {
    if (!v.isValid()) NullValue();
    return ColumnValues::ToNumber(v);
}

// A whole number of the width T: a whole number stored as one is taken as it is, anything else
// is rounded half to even (and fails outside the width).
template <class T> T WholeOf(const QVariant& v, T (*round)(double)) {
    if (v.typeId() == QMetaType::LongLong) {
        const qlonglong n = v.value<qlonglong>();
        if (n >= std::numeric_limits<T>::min() && n <= std::numeric_limits<T>::max()) return T(n);
    }
    return round(NumberOf(v));
}

// A flag from the value itself: a yes/no value, a number (true when not 0), or a text that is a
// number or one of ParseBoolean's words for true and false.
int16_t FlagOfValue(const QVariant& v) {
    if (v.typeId() == QMetaType::QString) {
        const QString text = v.toString();
        if (const auto n = Numbers::TryDriverNumber(text)) return Numbers::ToFlag(*n);
        return Numbers::ToFlag(ParseBoolean(text)); // a word, or a type mismatch
    }
    return Numbers::ToFlag(NumberOf(v));
}

template <class T> T Convert(const QVariant& v, Conversion c);
template <> QString Convert<QString>(const QVariant& v, Conversion c) {
    return c == Conversion::TrimmedText ? TrimSpaces(TextOf(v)) : TextOf(v);
}
// A flag through the text of the value: a text as it is, a whole number or a yes/no value
// without writing out its text (ParseBoolean reads "-1" as -1 and "True" as true; a number
// outside 16 bits goes through the text for its overflow error).
int16_t FlagOfWord(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QString:
        return Numbers::ToFlag(ParseBoolean(*static_cast<const QString*>(v.constData())));
    case QMetaType::LongLong: {
        const qlonglong n = v.value<qlonglong>();
        if (n >= std::numeric_limits<int16_t>::min() && n <= std::numeric_limits<int16_t>::max())
            return Numbers::ToFlag(double(n));
        break;
    }
    case QMetaType::Bool:
        return v.toBool() ? -1 : 0;
    default:
        break;
    }
    return Numbers::ToFlag(ParseBoolean(TextOf(v)));
}

template <> int16_t Convert<int16_t>(const QVariant& v, Conversion c) {
    switch (c) {
    case Conversion::FlagByWord:
        return FlagOfWord(v);
    case Conversion::FlagByValue:
        return FlagOfValue(v);
    default:
        return WholeOf<int16_t>(v, Numbers::WholeNumber16);
    }
}
template <> int32_t Convert<int32_t>(const QVariant& v, Conversion c) {
    return c == Conversion::Address ? ToParameterAddress(NumberOf(v))
                                    : WholeOf<int32_t>(v, Numbers::WholeNumber32);
}

// The value as text, as the database layer gives a stored text.
QString TextOfStored(QByteArrayView utf8) {
    return utf8.isEmpty() ? QString::fromLatin1("") : QString::fromUtf8(utf8);
}

// A whole number written as digits with an optional sign (at most nine digits), as most number
// texts of drivers are: the value the number reader gives for it, read without that reader.
std::optional<qint64> PlainWholeNumber(QByteArrayView text) {
    const qsizetype n = text.size();
    qsizetype i = n > 0 && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (n - i < 1 || n - i > 9) return std::nullopt;
    const bool negative = i == 1 && text[0] == '-';
    qint64 value = 0;
    for (; i < n; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

// A stored text as a number, as the number reader reads it.
double NumberOfStoredText(QByteArrayView utf8) {
    if (const std::optional<qint64> n = PlainWholeNumber(utf8)) return double(*n);
    return Numbers::DriverNumber(TextOfStored(utf8));
}

// The conversions of a whole number or a text as stored, without a QVariant between: each gives
// what Convert gives for the value that Value would return. Nothing when the value is another
// kind or the conversion is not one of these.
using Stored = Db::Recordset::StoredValue;
template <class T> std::optional<T> ConvertStored(const Stored& v, Conversion c);
template <> std::optional<QString> ConvertStored<QString>(const Stored& v, Conversion c) {
    if (v.kind != Stored::Kind::Text) return std::nullopt;
    return c == Conversion::TrimmedText ? TrimSpaces(TextOfStored(v.text)) : TextOfStored(v.text);
}
template <class T> std::optional<T> WholeOfStored(const Stored& v, T (*round)(double)) {
    if (v.kind == Stored::Kind::Integer) {
        if (v.integer >= std::numeric_limits<T>::min() && v.integer <= std::numeric_limits<T>::max())
            return T(v.integer);
        return round(double(v.integer));
    }
    return round(NumberOfStoredText(v.text));
}
template <> std::optional<int16_t> ConvertStored<int16_t>(const Stored& v, Conversion c) {
    if (v.kind == Stored::Kind::Other) return std::nullopt;
    switch (c) {
    case Conversion::FlagByWord:
        if (v.kind == Stored::Kind::Text) {
            // A text of digits is a number to ParseBoolean (no word starts with a digit or a sign).
            if (const std::optional<qint64> n = PlainWholeNumber(v.text))
                return Numbers::ToFlag(Numbers::WholeNumber16(double(*n)));
            return Numbers::ToFlag(ParseBoolean(TextOfStored(v.text)));
        }
        if (v.integer >= std::numeric_limits<int16_t>::min() &&
            v.integer <= std::numeric_limits<int16_t>::max())
            return Numbers::ToFlag(double(v.integer));
        return std::nullopt;
    case Conversion::Int16:
        return WholeOfStored<int16_t>(v, Numbers::WholeNumber16);
    default:
        return std::nullopt;
    }
}
template <> std::optional<int32_t> ConvertStored<int32_t>(const Stored& v, Conversion c) {
    if (v.kind == Stored::Kind::Other) return std::nullopt;
    switch (c) {
    case Conversion::Address:
        return ToParameterAddress(v.kind == Stored::Kind::Integer ? double(v.integer)
                                                                  : NumberOfStoredText(v.text));
    case Conversion::Int32:
        return WholeOfStored<int32_t>(v, Numbers::WholeNumber32);
    default:
        return std::nullopt;
    }
}

// A conversion's error with the program's source and a description naming the field.
AppError FieldError(const AppError& e, const Db::Recordset& rs, int position, const char* name,
                    const QVariant& v) {
    const QString held =
        v.isValid() ? QStringLiteral("holds \"%1\"").arg(v.toString()) : QStringLiteral("holds no value");
    return AppError(e.Number, AppTitle(),
                    QStringLiteral("%1: column %2 (%3) of row %4 of table '%5' %6.")
                        .arg(e.Description)
                        .arg(position)
                        .arg(QLatin1String(name))
                        .arg(rs.AbsolutePosition())
                        .arg(rs.TableName(), held));
}

// Field `position` of the current row, converted. The database layer's errors pass unchanged; a
// conversion's error gets the program's source and a description naming the field.
template <class T> T ReadField(const Db::Recordset& rs, int position, const char* name, Conversion c) {
    const Stored stored = rs.Stored(position);
    if (stored.kind != Stored::Kind::Other) {
        try {
            if (std::optional<T> v = ConvertStored<T>(stored, c)) return std::move(*v);
        } catch (const AppError& e) {
            throw FieldError(e, rs, position, name, rs.Value(position));
        }
    }
    const QVariant v = rs.Value(position);
    try {
        return Convert<T>(v, c);
    } catch (const AppError& e) {
        throw FieldError(e, rs, position, name, v);
    }
}

// The current row's fields as the Add arguments of Rec, read and converted in column order (a
// braced list is evaluated left to right).
template <class Rec, size_t... I>
auto ReadRow(const Db::Recordset& rs, const Conversions<Rec>& c, std::index_sequence<I...>) {
    return std::tuple<ArgAt<Rec, I>...>{ReadField<ArgAt<Rec, I>>(rs, int(I), Rec::Columns[I].Name, c[I])...};
}

// The texts of row positions, made once per load and shared by every record of that position.
class PositionKeys {
public:
    const QString& Of(int position) {
        while (int(m_keys.size()) < position) m_keys.push_back(QString::number(m_keys.size() + 1));
        return m_keys[size_t(position) - 1];
    }

private:
    std::vector<QString> m_keys;
};

// Reads a table into a collection (and, for the parameter table, into the recipe as well): one
// record per row, Key the row's position.
template <class Coll, class... Also>
void LoadTable(Db::Connection& connection, Db::Recordset& rs, PositionKeys& keys, const QString& deviceName,
               const char* suffix, const Conversions<typename Coll::RecordType>& conversions, Coll& rows,
               Also&... also) {
    static_assert(sizeof...(Also) <= 1, "the fields of a row are handed on to one more collection at most");
    using Rec = typename Coll::RecordType;
    rs.Open(connection, deviceName + QLatin1String(suffix));
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString& key = keys.Of(rs.AbsolutePosition());
        auto fields = ReadRow<Rec>(rs, conversions, std::make_index_sequence<Rec::Columns.size()>{});
        std::apply(
            [&](auto&... f) {
                if constexpr (sizeof...(Also) == 0) {
                    rows.Add(key, std::move(f)..., Relevant);
                } else {
                    rows.Add(key, f..., Relevant);
                    (also.Add(key, std::move(f)..., Relevant), ...);
                }
            },
            fields);
    }
    rs.Close();
}

// Rows 1..11 of the option-detect table into slots 0..10; a 12th row fails.
void LoadOptionDetect(Db::Connection& connection, Db::Recordset& rs, const QString& deviceName,
                      DriverData& data) {
    rs.Open(connection, deviceName + QStringLiteral("_OPT_OptionDetect"));
    size_t slot = 0;
    for (; !rs.Eof(); rs.MoveNext()) {
        if (slot >= data.OptionDetectIDs.size())
            throw AppError(Err::SubscriptOutOfRange, AppTitle(),
                           QStringLiteral("%1: table '%2' holds more than %3 rows.")
                               .arg(RuntimeErrorText(Err::SubscriptOutOfRange), rs.TableName())
                               .arg(data.OptionDetectIDs.size()));
        QString id = ReadField<QString>(rs, 0, "BaseParameterID", Conversion::Text);
        const int16_t value = ReadField<int16_t>(rs, 1, "Value", Conversion::Int16);
        data.OptionDetectIDs[slot] = std::move(id);
        data.OptionDetectValues[slot] = value;
        ++slot;
    }
    rs.Close();
}

void CheckName(const QString& name, const QString& what, bool tableName) {
    if (tableName ? IsUsableName(name) : AppFolder::IsSafeName(name)) return;
    throw AppError(Err::InvalidProcedureCall, AppTitle(),
                   QStringLiteral("The %1 \"%2\" is refused: a name may not be empty or hold '/', '\\'%3.")
                       .arg(what, name,
                            tableName ? QStringLiteral(", a control character or any of . ! ` [ ] \"")
                                      : QStringLiteral(" or '..'")));
}

} // namespace

bool IsUsableName(const QString& name) {
    if (!AppFolder::IsSafeName(name)) return false;
    for (const QChar ch : name)
        if (ch.unicode() < 0x20 || QStringView(u".!`[]\"").contains(ch)) return false;
    return true;
}

QString DatabasePath(const QString& languageName, const QString& driverName, const QString& deviceName) {
    return AppFolder::Path() + QStringLiteral("\\Device_Database\\%1\\__%2_Database\\%3_Driver.mdb")
                                   .arg(languageName, driverName, deviceName);
}

DriverLoadResult LoadDriver(const DriverRequest& request, DriverData& data) {
    DriverLoadResult result;
    data.OptionDetectIDs.fill(QString());
    data.OptionDetectValues.fill(0);
    try {
        const QString driverName = TrimSpaces(request.DriverEntry);
        const QString& device = request.DeviceName;
        CheckName(driverName, QStringLiteral("driver name"), true);
        CheckName(device, QStringLiteral("device name"), true);
        CheckName(request.LanguageName, QStringLiteral("language name"), false);

        // The columns converted otherwise than their kind says.
        constexpr auto categories = ConversionsOf<cls_PAR_ExpertCategory>(
            {{"CategoryName", Conversion::TrimmedText}, {"DisplayText", Conversion::TrimmedText}});
        constexpr auto options =
            ConversionsOf<cls_DAT_BaseParameter>({{"DecimalPoint", Conversion::FlagByValue}});
        constexpr auto parameters = ConversionsOf<cls_PAR_Baseparameter>(
            {{"ParameterAddress", Conversion::Address}, {"ScreenNoEdit", Conversion::FlagByValue}});

        // An Access driver imported (again) must hold every table read below; a new import is
        // told in the log.
        QStringList tables;
        for (const char* suffix :
             {"_PAR_ExpertCategory", "_DAT_BaseParameter", "_DAT_BitWise", "_DAT_LinkedRelations",
              "_DAT_Protocols", "_DAT_ValueEquations", "_GEN_General", "_KNK_ACTION", "_KNK_BaseParameter",
              "_KNK_KnockIF", "_PAR_BaseParameter", "_PRO_Protocols", "_WIZ_Menu", "_WIZ_Screens",
              "_OPT_OptionDetect"})
            tables << device + QLatin1String(suffix);
        struct Notices {
            Db::NoticeSink previous;
            explicit Notices(const LogSink& log)
                : previous(Db::SetNoticeSink([&log](const QString& line) {
                      if (log) log(line);
                  })) {}
            ~Notices() { Db::SetNoticeSink(std::move(previous)); }
        } notices(request.Log);
        result.DatabasePath = DatabasePath(request.LanguageName, driverName, device);
        Db::Connection connection(result.DatabasePath, tables);
        Db::Recordset rs;
        PositionKeys keys;
        LoadTable(connection, rs, keys, device, "_PAR_ExpertCategory", categories,
                  *data.PAR_ExpertCategoryRows);
        LoadTable(connection, rs, keys, device, "_DAT_BaseParameter", options, *data.DAT_BaseParameterRows);
        LoadTable(connection, rs, keys, device, "_DAT_BitWise", ConversionsOf<cls_DAT_BitWise>(),
                  *data.DAT_BitWiseRows);
        LoadTable(connection, rs, keys, device, "_DAT_LinkedRelations",
                  ConversionsOf<cls_DAT_LinkedRelations>(), *data.DAT_LinkedRelationsRows);
        LoadTable(connection, rs, keys, device, "_DAT_Protocols", ConversionsOf<cls_DAT_Protocols>(),
                  *data.DAT_ProtocolsRows);
        LoadTable(connection, rs, keys, device, "_DAT_ValueEquations",
                  ConversionsOf<cls_DAT_ValueEquations>(), *data.DAT_ValueEquationsRows);
        LoadTable(connection, rs, keys, device, "_GEN_General", ConversionsOf<cls_GEN_General>(),
                  *data.GEN_GeneralRows);
        LoadTable(connection, rs, keys, device, "_KNK_ACTION", ConversionsOf<cls_KNK_ACTION>(),
                  *data.KNK_ACTIONRows);
        LoadTable(connection, rs, keys, device, "_KNK_BaseParameter", ConversionsOf<cls_KNK_BaseParameter>(),
                  *data.KNK_BaseParameterRows);
        LoadTable(connection, rs, keys, device, "_KNK_KnockIF", ConversionsOf<cls_KNK_KnockIF>(),
                  *data.KNK_KnockIFRows);
        LoadTable(connection, rs, keys, device, "_PAR_BaseParameter", parameters, *data.PAR_BaseParameterRows,
                  *data.CurrentRecipe);
        LoadTable(connection, rs, keys, device, "_PRO_Protocols", ConversionsOf<cls_PRO_Protocols>(),
                  *data.PRO_ProtocolsRows);
        LoadTable(connection, rs, keys, device, "_WIZ_Menu", ConversionsOf<cls_WIZ_Menu>(),
                  *data.WIZ_MenuRows);
        LoadTable(connection, rs, keys, device, "_WIZ_Screens", ConversionsOf<cls_WIZ_Screens>(),
                  *data.WIZ_ScreensRows);
        LoadOptionDetect(connection, rs, device, data);
        connection.Close();
    } catch (...) {
        // The record set and the connection are closed by the time the error gets here.
        result.Error = CurrentError();
        return result;
    }
    if (request.Log)
        for (const BitWiseMismatch& m : BitWiseNumberingMismatches(*data.DAT_BitWiseRows))
            request.Log(BitWiseMismatchWarning(m));
    return result;
}

} // namespace DriverLoader
