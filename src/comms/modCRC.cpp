/*
 * Builds the Modbus CRC-16 lookup table at compile time, copies it into CRCTable when CRC16Setup
 * runs, and folds each byte through it in CRCgen.
 */
#include "comms/modCRC.h"

namespace {
constexpr std::array<uint16_t, 256> MakeTable() {
    std::array<uint16_t, 256> t{};
    for (unsigned n = 0; n < 256; ++n) {
        unsigned crc = n;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
        t[n] = uint16_t(crc);
    }
    return t;
}
// Worked out while compiling, so filling the table is a plain copy of constants.
constexpr std::array<uint16_t, 256> kTable = MakeTable();
static_assert(kTable[1] == 0xC0C1 && kTable[255] == 0x4040);
} // namespace

std::array<uint16_t, 256> CRCTable{};

void CRC16Setup() {
    CRCTable = kTable;
}

uint8_t ShiftRight8(uint16_t value) {
    return uint8_t(value >> 8);
}

uint16_t CRCgen(QByteArrayView bytes) {
    uint16_t crc = 0xFFFF;
    // For each byte, the low byte of crc XOR the byte picks the entry, which is XORed with crc's
    // high byte shifted down.
    for (const char c : bytes) crc = uint16_t(ShiftRight8(crc) ^ CRCTable[(crc ^ uint8_t(c)) & 0xFF]);
    return crc;
}
