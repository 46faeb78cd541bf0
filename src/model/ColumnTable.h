#pragma once
// One column list per driver table drives its record and its collection.
//
// A column list is a macro that applies X(kind, name) to every column of the table in
// column order, for example
//
//     #define PARVANE_COLUMNS_DAT_Protocols(X) X(Int32, ProtocolID) X(Text, Variable) X(Text, Value)
//
// The kinds are the five value types of record fields:
//     Text    QString
//     Int16   int16_t, -32768..32767
//     Int32   int32_t
//     Flag    int16_t holding -1 (true) or 0 (false); any non-zero number set through Add or
//             SetColumnValue becomes -1
//     DefaultAsValue  the recipe's Value: a double field whose Add argument is the int32_t
//             driver default (named DefaultValue)
//
// From the list a record gets, through PARVANE_RECORD_COLUMNS:
//     one public member per column, of the kind's type, named as the column;
//     Columns      the column table (name and type per column, in column order);
//     ColumnIndex  the 0-based position of a column name (exact comparison), -1 for none;
//     ColumnValue / SetColumnValue  a field by its 0-based position, as a QVariant.
// and a collection gets, through PARVANE_COLLECTION, its Add: Key, then one argument per
// column in column order, then the relevance flag (record types that have one), then the
// optional lookup key sKey. Add makes the record, sets Key and every field, appends the
// record and returns it.

#include "core/modErrorHandling.h"
#include "core/modNumbers.h"
#include "model/Collection.h"
#include "model/modClassIDGenerator.h"

#include <QString>
#include <QStringView>
#include <QVariant>
#include <array>
#include <cstdint>
#include <memory>
#include <utility>

enum class ColumnType { Text, Int16, Int32, Flag, Double };

struct ColumnInfo {
    const char* Name;
    ColumnType Type;
};

namespace ColumnValues {

template <size_t N> int IndexOf(const std::array<ColumnInfo, N>& columns, QStringView name) {
    for (size_t i = 0; i < N; ++i)
        if (name == QLatin1String(columns[i].Name)) return int(i);
    return -1;
}

// Field values as QVariant: texts as QString, whole numbers and flags as int, the recipe
// value as double.
inline QVariant ToVariant(const QString& v) {
    return v;
}
inline QVariant ToVariant(int16_t v) {
    return int(v);
}
inline QVariant ToVariant(int32_t v) {
    return int(v);
}
inline QVariant ToVariant(double v) {
    return v;
}

// A QVariant into a field type: a number (or a text that reads as a locale number) is
// rounded half to even into the width; failures are type mismatch and overflow.
double ToNumber(const QVariant& v);
inline QString ToText(const QVariant& v) {
    return v.toString();
}
inline int16_t ToInt16(const QVariant& v) {
    return Numbers::WholeNumber16(ToNumber(v));
}
inline int32_t ToInt32(const QVariant& v) {
    return Numbers::WholeNumber32(ToNumber(v));
}
inline int16_t ToFlag(const QVariant& v) {
    return Numbers::ToFlag(ToNumber(v));
}
inline double ToDouble(const QVariant& v) {
    return ToNumber(v);
}

[[noreturn]] void ColumnOutOfRange();

} // namespace ColumnValues

// Per kind: field type, Add argument type and name, column type, stored value, QVariant reader.
#define PARVANE_FIELD_TYPE_Text QString
#define PARVANE_FIELD_TYPE_Int16 int16_t
#define PARVANE_FIELD_TYPE_Int32 int32_t
#define PARVANE_FIELD_TYPE_Flag int16_t
#define PARVANE_FIELD_TYPE_DefaultAsValue double

#define PARVANE_ARG_TYPE_Text QString
#define PARVANE_ARG_TYPE_Int16 int16_t
#define PARVANE_ARG_TYPE_Int32 int32_t
#define PARVANE_ARG_TYPE_Flag int16_t
#define PARVANE_ARG_TYPE_DefaultAsValue int32_t

#define PARVANE_ARG_NAME_Text(name) name
#define PARVANE_ARG_NAME_Int16(name) name
#define PARVANE_ARG_NAME_Int32(name) name
#define PARVANE_ARG_NAME_Flag(name) name
#define PARVANE_ARG_NAME_DefaultAsValue(name) Default##name

#define PARVANE_COLUMN_TYPE_Text ColumnType::Text
#define PARVANE_COLUMN_TYPE_Int16 ColumnType::Int16
#define PARVANE_COLUMN_TYPE_Int32 ColumnType::Int32
#define PARVANE_COLUMN_TYPE_Flag ColumnType::Flag
#define PARVANE_COLUMN_TYPE_DefaultAsValue ColumnType::Double

#define PARVANE_STORED_Text(v) std::move(v)
#define PARVANE_STORED_Int16(v) v
#define PARVANE_STORED_Int32(v) v
#define PARVANE_STORED_Flag(v) Numbers::ToFlag(v)
#define PARVANE_STORED_DefaultAsValue(v) double(v)

#define PARVANE_FROM_VARIANT_Text(v) ColumnValues::ToText(v)
#define PARVANE_FROM_VARIANT_Int16(v) ColumnValues::ToInt16(v)
#define PARVANE_FROM_VARIANT_Int32(v) ColumnValues::ToInt32(v)
#define PARVANE_FROM_VARIANT_Flag(v) ColumnValues::ToFlag(v)
#define PARVANE_FROM_VARIANT_DefaultAsValue(v) ColumnValues::ToDouble(v)

// X-functions applied to a column list.
#define PARVANE_DECLARE_FIELD(kind, name) PARVANE_FIELD_TYPE_##kind name{};
#define PARVANE_COLUMN_INFO(kind, name) ColumnInfo{#name, PARVANE_COLUMN_TYPE_##kind},
#define PARVANE_GET_COLUMN(kind, name)                                                                       \
    if (index == i++) return ColumnValues::ToVariant(name);
#define PARVANE_SET_COLUMN(kind, name)                                                                       \
    if (index == i++) {                                                                                      \
        name = PARVANE_FROM_VARIANT_##kind(value);                                                           \
        return;                                                                                              \
    }
#define PARVANE_ADD_PARAM(kind, name) , PARVANE_ARG_TYPE_##kind PARVANE_ARG_NAME_##kind(name)
#define PARVANE_ADD_SET(kind, name) record->name = PARVANE_STORED_##kind(PARVANE_ARG_NAME_##kind(name));

// The column fields and the column access of a record (inside its struct).
#define PARVANE_RECORD_COLUMNS(COLUMNS)                                                                      \
    COLUMNS(PARVANE_DECLARE_FIELD)                                                                           \
    static constexpr auto Columns = std::to_array<ColumnInfo>({COLUMNS(PARVANE_COLUMN_INFO)});               \
    static int ColumnIndex(QStringView name) {                                                               \
        return ColumnValues::IndexOf(Columns, name);                                                         \
    }                                                                                                        \
    /* The field at a 0-based column position; error 9 outside the columns. */                               \
    QVariant ColumnValue(int index) const {                                                                  \
        int i = 0;                                                                                           \
        COLUMNS(PARVANE_GET_COLUMN)                                                                          \
        ColumnValues::ColumnOutOfRange();                                                                    \
    }                                                                                                        \
    /* Sets the field at a 0-based column position, converted to its type (error 9 outside the               \
       columns, 13 or 6 when the value does not convert; the field then keeps its value). */                 \
    void SetColumnValue(int index, const QVariant& value) {                                                  \
        int i = 0;                                                                                           \
        COLUMNS(PARVANE_SET_COLUMN)                                                                          \
        ColumnValues::ColumnOutOfRange();                                                                    \
    }

// The relevance argument of Add: none, stored as a flag, or ignored with the flag forced true.
#define PARVANE_RELEVANCE_ARG(name) , int16_t name
#define PARVANE_RELEVANCE_STORE(name) record->name = Numbers::ToFlag(name);
#define PARVANE_RELEVANCE_FORCE_TRUE(name)                                                                   \
    (void)name;                                                                                              \
    record->name = -1;

// A record type's collection with its Add.
#define PARVANE_COLLECTION(CollName, RecName, COLUMNS, RELEVANCE_ARG, RELEVANCE_SET)                         \
    class CollName : public Collection<RecName> {                                                            \
    public:                                                                                                  \
        RecName& Add(const QString& Key COLUMNS(PARVANE_ADD_PARAM) RELEVANCE_ARG,                            \
                     const QString& sKey = {}) {                                                             \
            auto record = std::make_shared<RecName>();                                                       \
            record->Key = Key;                                                                               \
            COLUMNS(PARVANE_ADD_SET)                                                                         \
            RELEVANCE_SET                                                                                    \
            return Append(std::move(record), sKey);                                                          \
        }                                                                                                    \
    }
