/*
 * Implements the bit-wise CRC step and the conversion of hex text into the frame bytes it runs
 * over.
 */
#include "comms/modTCRC16.h"

#include "core/modErrorHandling.h"

int32_t UpdateCRC16(uint8_t byte, int32_t& crc, int32_t polynomial) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ polynomial : crc >> 1;
    return crc;
}

uint8_t HexStringToBytes(const QString& hex, std::span<uint8_t> buffer) {
    const qsizetype count = hex.size() / 2;
    // The 255 cap keeps count within the uint8_t result, and halving the size drops an odd text's
    // lone last digit.
    if (count > qsizetype(buffer.size()) || count > 255)
        ThrowRuntimeError(Err::SubscriptOutOfRange, QStringLiteral("HexStringToBytes"));
    // Check every digit first, so a refused text leaves the buffer as it was.
    for (const QChar c : hex)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f')))
            ThrowRuntimeError(Err::TypeMismatch, QStringLiteral("HexStringToBytes"),
                              QStringLiteral("\"%1\" is not a hexadecimal digit").arg(c));
    auto digit = [](QChar c) {
        const int u = c.unicode();
        // OR-ing 0x20 folds 'A'..'F' onto 'a'..'f', so 'B' (66) becomes 98 and gives 98 - 97 + 10
        // = 11.
        return u <= '9' ? u - '0' : (u | 0x20) - 'a' + 10;
    };
    for (qsizetype i = 0; i < count; ++i)
        buffer[size_t(i)] = uint8_t(digit(hex[2 * i]) * 16 + digit(hex[2 * i + 1]));
    return uint8_t(count);
}
