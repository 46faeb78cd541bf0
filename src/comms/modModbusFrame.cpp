/*
 * Builds Modbus RTU request frames and judges the bytes that come back, with no port involved.
 * RequestBytes lays out the eight-byte request. CheckModbusReply first tests for an exception
 * reply, then checks slave, function and CRC, and then the length that ExpectedReplyLength fixes
 * for the function. ModbusReplyComplete reuses that check so a read can stop early. ReplyValue
 * turns a good result into the number a recipe item stores.
 */
#include "comms/modModbusFrame.h"

#include "comms/modCRC.h"

#include <QByteArrayView>
#include <algorithm>

namespace {

uint16_t CrcOf(std::span<const uint8_t> bytes) {
    return CRCgen(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

// Only a function below 0x80 can have an exception form; the whole five bytes, CRC included, must
// match.
bool IsExceptionReply(const ModbusRequest& request, std::span<const uint8_t> reply) {
    return request.Function < 0x80 && reply.size() == 5 && reply[0] == request.Slave &&
           reply[1] == (request.Function | 0x80) && ModbusCrcMatches(reply);
}

} // namespace

bool ModbusCrcMatches(std::span<const uint8_t> bytes) {
    if (bytes.size() < 3) return false;
    // The CRC sits in the last two bytes, low byte first, and covers every byte before them.
    const size_t n = bytes.size() - 2;
    const uint16_t crc = CrcOf(bytes.first(n));
    return bytes[n] == (crc & 0xFF) && bytes[n + 1] == (crc >> 8);
}

std::array<uint8_t, 8> RequestBytes(const ModbusRequest& request) {
    std::array<uint8_t, 8> b{request.Slave,
                             request.Function,
                             uint8_t(request.Address >> 8),
                             uint8_t(request.Address & 0xFF),
                             uint8_t(request.Value >> 8),
                             uint8_t(request.Value & 0xFF),
                             0,
                             0};
    const uint16_t crc = CrcOf(std::span<const uint8_t>(b).first(6));
    b[6] = uint8_t(crc & 0xFF);
    b[7] = uint8_t(crc >> 8);
    return b;
}

int ExpectedReplyLength(const ModbusRequest& request) {
    const int count = request.Value;
    switch (request.Function) {
    case 1:
    case 2:
        // Coils pack eight per byte: a count of 10 gives (10+7)/8 = 2 data bytes, so 5 + 2 = 7
        // bytes.
        return count >= 1 && count <= 2000 ? 5 + (count + 7) / 8 : 0;
    case 3:
    case 4:
        // A count of 3 registers gives 5 + 2*3 = 11 bytes.
        return count >= 1 && count <= 125 ? 5 + 2 * count : 0;
    case 5:
    case 6:
    case 8:
        return 8;
    default:
        return 0;
    }
}

ModbusReply CheckModbusReply(const ModbusRequest& request, std::span<const uint8_t> reply) {
    ModbusReply r;
    if (IsExceptionReply(request, reply)) {
        r.Check = ReplyCheck::Exception;
        r.ExceptionCode = reply[2];
        return r;
    }
    if (reply.size() < 4 || reply[0] != request.Slave || reply[1] != request.Function ||
        !ModbusCrcMatches(reply))
        return r;
    const int expected = ExpectedReplyLength(request);
    switch (request.Function) {
    case 1:
    case 2:
    case 3:
    case 4:
        // The byte count in reply[2] must agree with the requested count; only the first data item
        // is taken as the result.
        if (expected == 0 || int(reply.size()) != expected || reply[2] != expected - 5) return r;
        r.ByteResult = request.Function <= 2;
        r.Result = r.ByteResult ? uint16_t(reply[3]) : uint16_t(reply[3] << 8 | reply[4]);
        break;
    case 5:
    case 6:
    case 8: {
        const std::array<uint8_t, 8> sent = RequestBytes(request);
        // With the CRC already matched, equal first six bytes make the reply the same as the whole
        // request.
        if (reply.size() != 8 || !std::equal(sent.begin(), sent.begin() + 6, reply.begin())) return r;
        r.ByteResult = request.Function == 5;
        r.Result = r.ByteResult ? uint16_t(reply[4]) : uint16_t(reply[4] << 8 | reply[5]);
        break;
    }
    default:
        break; // good, but nothing to take from it
    }
    r.Check = ReplyCheck::Good;
    return r;
}

bool ModbusReplyComplete(const ModbusRequest& request, std::span<const uint8_t> reply) {
    if (IsExceptionReply(request, reply)) return true;
    const int expected = ExpectedReplyLength(request);
    // A function without a fixed length is never complete here, so its read ends only when the
    // line falls silent.
    return expected > 0 && int(reply.size()) == expected &&
           CheckModbusReply(request, reply).Check == ReplyCheck::Good;
}

std::optional<int32_t> ReplyValue(const ModbusReply& reply, bool unsignedRegister) {
    if (reply.Check != ReplyCheck::Good || !reply.Result) return std::nullopt;
    return reply.ByteResult || unsignedRegister ? int32_t(*reply.Result) : SignedRegister(*reply.Result);
}
