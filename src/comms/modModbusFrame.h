#pragma once
// Modbus RTU frames as the transaction sends and checks them, without any port: the eight-byte
// request, and the check and decoding of the bytes that came back. Everything here is a pure
// function of its arguments (the CRC table must be filled, CRC16Setup).
//
// Request: slave, function, register address (high, low), value or count (high, low), CRC
// (low, high). A reply is good when its CRC (its last two bytes, low first, over all bytes
// before them) matches, its first byte is the request's slave address, its second the request's
// function, and its length fits the function:
//   1, 2  slave, function, byte count, data, CRC; the byte count is (count + 7) / 8 for a count
//         of 1 to 2000; the result is the first data byte (0..255)
//   3, 4  the same with a byte count of 2 * count for a count of 1 to 125; the result is the
//         first two data bytes as an unsigned 16-bit number
//   5     an echo of the request, 8 bytes; the result is byte 4 (255 for on, 0 for off)
//   6, 8  an echo of the request, 8 bytes; the result is bytes 4 and 5 (unsigned 16-bit)
//   other any length of 4 bytes or more; no result
// An exception reply is 5 bytes: slave, function + 0x80 (for a function below 0x80), exception
// code, CRC. Anything else is not good.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

struct ModbusRequest {
    uint8_t Slave = 0;
    uint8_t Function = 0;
    uint16_t Address = 0;
    uint16_t Value = 0; // value to write, or count to read
};

enum class ReplyCheck {
    Good,      // a reply that fits the request
    Exception, // the device refused the request
    Bad,       // anything else: nothing may be taken from it
};

struct ModbusReply {
    ReplyCheck Check = ReplyCheck::Bad;
    // Only for a good reply of functions 1 to 6 and 8.
    std::optional<uint16_t> Result;
    // Only for an exception reply.
    uint8_t ExceptionCode = 0;
    // Result is one byte (functions 1, 2, 5) rather than a 16-bit register.
    bool ByteResult = false;
};

// The eight bytes of the request, CRC included.
std::array<uint8_t, 8> RequestBytes(const ModbusRequest& request);

// The length of a good data reply to the request; 0 when the function does not fix one (or the
// count cannot be answered).
int ExpectedReplyLength(const ModbusRequest& request);

// True when the last two bytes are the CRC (low byte first) of the bytes before them; false for
// fewer than three bytes.
bool ModbusCrcMatches(std::span<const uint8_t> bytes);

// Checks and decodes the bytes received for the request.
ModbusReply CheckModbusReply(const ModbusRequest& request, std::span<const uint8_t> reply);

// True when the bytes received so far already make a good or an exception reply, so the read
// for it may end without waiting for the line to fall silent.
bool ModbusReplyComplete(const ModbusRequest& request, std::span<const uint8_t> reply);

// A 16-bit register result as a signed number: 0x8000..0xFFFF read as -32768..-1.
constexpr int32_t SignedRegister(uint16_t raw) {
    return raw >= 0x8000 ? int32_t(raw) - 65536 : int32_t(raw);
}

// The number a recipe item receives from the reply: nothing unless the reply is good and has a
// result; a one-byte result as it is; a register signed, or unsigned when the item shows it in
// hexadecimal.
std::optional<int32_t> ReplyValue(const ModbusReply& reply, bool unsignedRegister);
