// Fuzzes the check and decoding of the bytes a Modbus read brings back, against an oracle of its
// own: no crash and no access outside the bytes (the sanitizers), and nothing taken from a
// reply that is not good.
//
// Input: a flags byte (bit 0: append the right CRC to the reply, so good replies are reached;
// bit 1: the item shows registers unsigned), the request's six bytes, then the reply (at most
// 255 bytes, what one read delivers).
#include "comms/modCRC.h"
#include "comms/modModbusFrame.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

uint16_t OracleCrc(const uint8_t* bytes, size_t n) {
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < n; ++i) {
        crc ^= bytes[i];
        for (int b = 0; b < 8; ++b) crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
    }
    return crc;
}

void Require(bool condition) {
    if (!condition) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    CRC16Setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 7) return 0;
    const bool seal = data[0] & 1;
    const bool unsignedRegister = data[0] & 2;
    const ModbusRequest request{data[1], data[2], uint16_t(data[3] << 8 | data[4]),
                                uint16_t(data[5] << 8 | data[6])};
    std::vector<uint8_t> reply(data + 7, data + size);
    if (seal && !reply.empty() && reply.size() <= 253) {
        const uint16_t crc = OracleCrc(reply.data(), reply.size());
        reply.push_back(uint8_t(crc & 0xFF));
        reply.push_back(uint8_t(crc >> 8));
    }
    if (reply.size() > 255) reply.resize(255);
    // An exact-size copy, so any read past the reply is caught.
    const size_t n = reply.size();
    uint8_t* bytes = static_cast<uint8_t*>(std::malloc(n ? n : 1));
    for (size_t i = 0; i < n; ++i) bytes[i] = reply[i];
    const std::span<const uint8_t> received(bytes, n);

    // The oracle.
    const uint8_t fn = request.Function;
    const int count = request.Value;
    const bool crcOk = n >= 3 && OracleCrc(bytes, n - 2) == uint16_t(bytes[n - 2] | bytes[n - 1] << 8);
    const bool exception =
        fn < 0x80 && n == 5 && bytes[0] == request.Slave && bytes[1] == (fn | 0x80) && crcOk;
    bool fits = true;
    int32_t expected = -1; // the value a good reply carries, -1 for none
    if (fn == 1 || fn == 2) {
        const int byteCount = (count + 7) / 8;
        fits = count >= 1 && count <= 2000 && n == size_t(5 + byteCount) && bytes[2] == byteCount;
        if (fits) expected = bytes[3];
    } else if (fn == 3 || fn == 4) {
        fits = count >= 1 && count <= 125 && n == size_t(5 + 2 * count) && bytes[2] == 2 * count;
        if (fits) expected = bytes[3] << 8 | bytes[4];
    } else if (fn == 5 || fn == 6 || fn == 8) {
        const uint8_t sent[6] = {request.Slave, fn, data[3], data[4], data[5], data[6]};
        fits = n == 8;
        for (size_t i = 0; fits && i < 6; ++i) fits = bytes[i] == sent[i];
        if (fits) expected = fn == 5 ? bytes[4] : bytes[4] << 8 | bytes[5];
    }
    const bool good = !exception && n >= 4 && bytes[0] == request.Slave && bytes[1] == fn && crcOk && fits;

    const ModbusReply r = CheckModbusReply(request, received);
    Require((r.Check == ReplyCheck::Exception) == exception);
    Require((r.Check == ReplyCheck::Good) == good);
    if (exception) Require(r.ExceptionCode == bytes[2] && !r.Result);
    if (r.Check != ReplyCheck::Good) Require(!r.Result);
    Require(r.Result.has_value() == (good && expected >= 0));
    if (r.Result) Require(*r.Result == expected);

    // What an item would store: only from a good reply, and the value it carries.
    const std::optional<int32_t> stored = ReplyValue(r, unsignedRegister);
    Require(!stored || good);
    if (stored) {
        const bool oneByte = fn == 1 || fn == 2 || fn == 5;
        Require(*stored == (oneByte || unsignedRegister || expected < 0x8000 ? expected : expected - 65536));
    }

    // A read may end early only on a whole reply.
    for (size_t k = 0; k <= n; ++k)
        if (ModbusReplyComplete(request, received.first(k)))
            Require(CheckModbusReply(request, received.first(k)).Check != ReplyCheck::Bad);

    std::free(bytes);
    return 0;
}
