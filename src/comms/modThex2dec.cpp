/*
 * Turns each byte into two upper-case hex digits by looking up its high and low nibble in a digit
 * table.
 */
#include "comms/modThex2dec.h"

QString BytesToHexString(const uint8_t* bytes, int32_t count) {
    static constexpr char digits[] = "0123456789ABCDEF";
    QString out;
    if (count <= 0) return out;
    out.reserve(2 * count);
    for (int32_t i = 0; i < count; ++i) {
        out += QLatin1Char(digits[bytes[i] >> 4]);
        out += QLatin1Char(digits[bytes[i] & 0x0F]);
    }
    return out;
}
