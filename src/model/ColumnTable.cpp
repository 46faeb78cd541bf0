/*
 * Converts field values held as QVariant into numbers for the column setters, and raises the
 * column-position error for the record accessors.
 */
#include "model/ColumnTable.h"

namespace ColumnValues {

double ToNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QString:
        return Numbers::DriverNumber(v.toString());
    case QMetaType::Bool:
        // True becomes -1, matching the flag convention where -1 means true.
        return v.toBool() ? -1.0 : 0.0;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
        return v.toDouble();
    default:
        ThrowRuntimeError(Err::TypeMismatch);
    }
}

void ColumnOutOfRange() {
    ThrowRuntimeError(Err::SubscriptOutOfRange);
}

} // namespace ColumnValues
