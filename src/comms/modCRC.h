#pragma once
// CRC-16 of Modbus RTU frames (reflected polynomial 0xA001, start value 0xFFFF, no final XOR),
// table-driven over a text of bytes. The frame carries the low byte first.

#include <QByteArrayView>
#include <array>
#include <cstdint>

// The lookup table: entry n is the remainder of the byte n. Zeros until CRC16Setup has run.
extern std::array<uint16_t, 256> CRCTable;

// Fills CRCTable with its 256 constant values (running it again writes the same values).
void CRC16Setup();

// The CRC of the bytes; CRC16Setup must have run. 0xFFFF for no bytes.
uint16_t CRCgen(QByteArrayView bytes);

// The upper eight bits of a 16-bit value (a logical shift).
uint8_t ShiftRight8(uint16_t value);
