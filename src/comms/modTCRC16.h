#pragma once
// The bit-wise CRC-16 step that the port layer runs over every frame it writes, and the
// conversion of a frame's hex text into the bytes that go on the line.

#include <QString>
#include <cstdint>
#include <span>

// One byte into the running CRC (held by the caller, which gets the new value back as well):
// XOR the byte in, then eight times shift right, XOR-ing the polynomial in whenever the bit
// shifted out is 1. Started at 0xFFFF with polynomial 0xA001 this is the Modbus CRC.
int32_t UpdateCRC16(uint8_t byte, int32_t& crc, int32_t polynomial);

// Fills buffer from index 0 with the bytes of a hex text (two digits a byte, high digit first;
// a lone last digit is dropped) and returns how many it stored. A character that is not a hex
// digit (either letter case is taken) or a text that does not fit the buffer raises an error
// before anything is stored.
uint8_t HexStringToBytes(const QString& hex, std::span<uint8_t> buffer);
