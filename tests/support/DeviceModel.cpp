/*
 * Implements the device model. The constructor lays out the listed registers and their neighbours
 * with starting values. Heard drops frames with a bad CRC or another slave address. It then works
 * out which one-shot fault befalls the request, gets the plain reply from Answer, and delays,
 * withholds, spoils or replaces it. It returns the transmissions with their start times, and
 * Schedule places each one after the device's earlier transmissions on the line. The done flags
 * make each fault happen once after arming. The history and the request, echo, miss and unanswered
 * lists record everything for the tests.
 */
#include "support/DeviceModel.h"

#include <algorithm>

namespace {

// Reads the big-endian 16-bit word at the given offset of the frame.
uint16_t Word(const QByteArray& f, int at) {
    return uint16_t(uint8_t(f[at]) << 8 | uint8_t(f[at + 1]));
}

// The exception reply is always from slave 1 and has the function's high bit set. Function 3 with
// code 2 gives 01 83 02, followed by the CRC.
QByteArray Exception(uint8_t function, uint8_t code) {
    QByteArray r;
    r += char(1);
    r += char(function | 0x80);
    r += char(code);
    return DeviceModel::WithCrc(r);
}

} // namespace

// This is the Modbus CRC-16. It starts at 0xFFFF and xors in each byte. Eight right shifts follow,
// each xoring 0xA001 when the bit shifted out was 1.
uint16_t DeviceModel::Crc(const QByteArray& bytes) {
    uint16_t crc = 0xFFFF;
    for (const char c : bytes) {
        crc ^= uint8_t(c);
        for (int i = 0; i < 8; ++i) crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
    }
    return crc;
}

QByteArray DeviceModel::WithCrc(QByteArray bytes) {
    const uint16_t crc = Crc(bytes);
    bytes += char(crc & 0xFF);
    bytes += char(crc >> 8);
    return bytes;
}

// With count 3 and first address 100, Dense lists 100, 101, 102; Sparse lists 100, 102, 104;
// EdgeAlone lists 100, 101, 0xFFFF.
DeviceModel::DeviceModel(const Behaviour& behaviour, int count, uint16_t firstAddress) : m_b(behaviour) {
    for (int i = 0; i < count; ++i) {
        uint16_t a = uint16_t(firstAddress + (m_b.Registers == Map::Sparse ? 2 * i : i));
        if (m_b.Registers == Map::EdgeAlone && i == count - 1) a = 0xFFFF;
        m_listed.push_back(a);
    }
    std::vector<uint16_t> map = m_listed;
    // Maps that are not sparse also hold neighbours from four below to four past the list, so
    // reads slightly outside it succeed. On EdgeAlone they stop below first+count-1: for 100 and 3
    // that is 96..101, so 102 is absent and 0xFFFF stands alone.
    if (m_b.Registers != Map::Sparse)
        for (int a = int(firstAddress) - 4; a < int(firstAddress) + count + 4; ++a)
            if (m_b.Registers != Map::EdgeAlone || a < int(firstAddress) + count - 1)
                map.push_back(uint16_t(a));
    const Time start{};
    for (const uint16_t a : map) {
        // The default values differ per address: 100 gets 3300 and 101 gets 3303. Live and
        // ChangedOnce start from these. With TwoEqual on 100..102, register 102 also gets 3303.
        uint16_t v = uint16_t(3000 + 3 * (a % 4000));
        switch (m_b.Held) {
        case Values::AllEqual:
            v = 5;
            break;
        case Values::AllZero:
            v = 0;
            break;
        case Values::TwoEqual:
            if (count > 2 && a == m_listed[2]) v = uint16_t(3000 + 3 * (m_listed[1] % 4000));
            break;
        default:
            break;
        }
        m_registers[a] = v;
        m_history[a].push_back({start, v});
    }
}

void DeviceModel::SetValue(uint16_t address, uint16_t value, Time at) {
    m_registers[address] = value;
    m_history[address].push_back({at, value});
}

uint16_t DeviceModel::Value(uint16_t address) const {
    // at() throws for an unmapped address. Answer checks count() before each call.
    return m_registers.at(address);
}

std::optional<uint16_t> DeviceModel::ValueAtTime(uint16_t address, Time at) const {
    const auto h = m_history.find(address);
    if (h == m_history.end()) return std::nullopt;
    std::optional<uint16_t> v;
    // The result is the last entry, in recorded order, that is not after `at`. It is nullopt for
    // an unknown register or a time before its first entry.
    for (const ValueAt& va : h->second)
        if (va.At <= at) v = va.Value;
    return v;
}

bool DeviceModel::Held(uint16_t address, uint16_t value, Time from, Time to) const {
    const auto h = m_history.find(address);
    if (h == m_history.end()) return false;
    const std::vector<ValueAt>& vs = h->second;
    // Each value's span runs from its entry to the next entry, both ends included, and the last
    // span is open. With 5 at t0 and 7 at t10, Held(5, t10, t20) is true.
    for (size_t i = 0; i < vs.size(); ++i) {
        const Time begins = vs[i].At;
        const std::optional<Time> ends = i + 1 < vs.size() ? std::optional<Time>(vs[i + 1].At) : std::nullopt;
        // Held over [begins, ends]: overlapping [from, to].
        if (vs[i].Value == value && begins <= to && (!ends || *ends >= from)) return true;
    }
    return false;
}

int DeviceModel::SlowestMs() const {
    // The result is at least ReplyMs even before any reply has been sent in step.
    return std::max(m_slowest, m_b.ReplyMs);
}

QByteArray DeviceModel::Answer(const QByteArray& f, Time at, bool& isCheck) {
    const uint8_t function = uint8_t(f[1]);
    isCheck = false;
    if (function == 3) {
        const uint16_t address = Word(f, 2), count = Word(f, 4);
        // A read count outside 1..125 is refused with exception 3 before any other choice is made.
        if (count < 1 || count > 125) return Exception(3, 3);
        if (count > 1) {
            isCheck = true;
            switch (m_b.SeveralReads) {
            case Several::Exception1:
                return Exception(3, 1);
            case Several::Exception2:
                return Exception(3, 2);
            case Several::Exception3:
                return Exception(3, 3);
            case Several::Exception4:
                return Exception(3, 4);
            case Several::Nothing:
                return {};
            // Answers only the first register, with a byte count of 2, whatever count was asked.
            case Several::OneRegister: {
                if (!m_registers.count(address)) return Exception(3, 2);
                QByteArray r;
                r += char(1);
                r += char(3);
                r += char(2);
                r += char(Value(address) >> 8);
                r += char(Value(address) & 0xFF);
                return WithCrc(r);
            }
            default:
                break;
            }
        }
        QByteArray r;
        r += char(1);
        r += char(3);
        r += char(2 * count);
        // The loop runs in uint32_t so a read reaching past 0xFFFF ends in exception 2 instead of
        // wrapping. Any unmapped address fails the whole read.
        for (uint32_t a = address; a < uint32_t(address) + count; ++a) {
            if (a > 0xFFFF || !m_registers.count(uint16_t(a))) return Exception(3, 2);
            const uint16_t v = Value(uint16_t(a));
            r += char(v >> 8);
            r += char(v & 0xFF);
        }
        // Values rise after the reply has been built, so the next read sees each register 1
        // higher.
        if (m_b.Held == Values::Live)
            for (uint32_t a = address; a < uint32_t(address) + count; ++a)
                SetValue(uint16_t(a), uint16_t(Value(uint16_t(a)) + 1), at);
        return WithCrc(r);
    }
    if (function == 6) {
        const uint16_t address = Word(f, 2), value = Word(f, 4);
        if (!m_registers.count(address)) return Exception(6, 2);
        SetValue(address, value, at);
        m_echoes.push_back({at, address, value});
        // A write of a mapped register is answered by echoing its request frame unchanged.
        return f;
    }
    if (function == 8 && Word(f, 2) == 0) {
        isCheck = true;
        switch (m_b.LoopBacks) {
        case LoopBack::Exception1:
            return Exception(8, 1);
        case LoopBack::Nothing:
        case LoopBack::LosesNext:
            // LosesNext is silent like Nothing here. Heard also marks the next request of any kind
            // as lost.
            return {};
        default:
            return f;
        }
    }
    // Any other function, or function 8 with a non-zero subfunction, gets exception 1.
    return Exception(function, 1);
}

std::vector<DeviceModel::Transmission> DeviceModel::Heard(const QByteArray& frame, Time at) {
    std::vector<Transmission> out;
    if (frame.size() < 4 || WithCrc(frame.left(frame.size() - 2)) != frame) return out;
    if (uint8_t(frame[0]) != 1) return out;
    m_requests.push_back({at, frame});
    // The first request at least 3 s after the first one heard raises the middle listed register
    // by 500, and only once.
    if (m_b.Held == Values::ChangedOnce && !m_changedOnce && at >= m_requests.front().At + Ms(3000)) {
        m_changedOnce = true;
        const uint16_t middle = m_listed[m_listed.size() / 2];
        SetValue(middle, uint16_t(Value(middle) + 500), at);
    }
    // Which request this is, for the faults.
    const uint8_t function = uint8_t(frame[1]);
    const bool several = function == 3 && frame.size() == 8 && Word(frame, 4) > 1;
    const bool check = function == 8 || several;
    const uint16_t address = frame.size() == 8 ? Word(frame, 2) : 0;
    const bool ofRegister = (function == 3 && !several) || function == 6;
    // Requests before the faults were armed count for nothing: "first" is the first one after.
    const int readsBefore = ofRegister && m_armed ? m_readsOf[address]++ : -1;
    const auto firstOf = [&](uint16_t listed) { return ofRegister && address == listed && readsBefore == 0; };
    const auto is = [&](At where) {
        if (!m_armed) return false;
        switch (where) {
        case At::Nowhere:
            return false;
        case At::First:
            return firstOf(m_listed.front());
        case At::Middle:
            return firstOf(m_listed[m_listed.size() / 2]);
        case At::Last:
            return firstOf(m_listed.back());
        case At::Check:
            return check && !m_checkSeen;
        case At::Write:
            return function == 6 && !m_writeSeen;
        }
        return false;
    };
    // Both faults are decided before the done flags below are set, so the request that triggers a
    // fault still counts as first.
    const bool badCrc = !m_badCrcDone && is(m_b.BadCrcAt);
    const bool cut = !m_cutDone && is(m_b.CutShortAt);
    bool missed = false;
    // At most one cause of a miss applies, in this order: the loss after a LosesNext loop-back,
    // the second of two in a row, the MissAt fault, and a later miss. The later miss is the middle
    // register's request at least 12 s after the first miss.
    if (m_loseNext) {
        m_loseNext = false;
        missed = true;
    } else if (m_missNext) {
        m_missNext = false;
        missed = true;
    } else if (!m_missDone && is(m_b.MissAt)) {
        m_missDone = true;
        missed = true;
        m_firstMiss = at;
        m_missNext = m_b.MissTwoInARow;
    } else if (m_b.SecondMissLater && !m_secondMissDone && m_firstMiss && at >= *m_firstMiss + Ms(12000) &&
               ofRegister && address == m_listed[m_listed.size() / 2]) {
        m_secondMissDone = true;
        missed = true;
    }
    if (!m_behindDone && is(m_b.BehindAt)) {
        m_behindDone = true;
        m_behind = true;
    }
    if (check && m_armed) m_checkSeen = true;
    if (function == 6 && m_armed) m_writeSeen = true;
    if (badCrc) m_badCrcDone = true;
    if (cut) m_cutDone = true;

    bool isCheck = false;
    // Answer runs even for a missed request, so a write still lands and Live values still rise, as
    // the device acted on it.
    QByteArray reply = Answer(frame, at, isCheck);
    if (function == 8 && m_b.LoopBacks == LoopBack::LosesNext) m_loseNext = true;
    int delay = m_b.ReplyMs;
    if (several && m_b.SeveralReads == Several::Late300) delay += 300;
    if (function == 8 && m_b.LoopBacks == LoopBack::Late300) delay += 300;
    if (function == 8 && m_b.LoopBacks == LoopBack::Late1500) delay += 1500;
    // A miss is always logged. A gateway answers its own exception, 0x0A or 0x0B, 500 ms after
    // ReplyMs. Without a gateway the request is unanswered and may get a late reply that ends
    // LateMs after it, unless the device is behind.
    if (missed) {
        m_misses.push_back(at);
        if (m_b.Gateway == GatewayOwn::None) m_unanswered.push_back(at);
        if (m_b.Gateway != GatewayOwn::None) {
            Queue(out, at + Ms(m_b.ReplyMs + 500),
                  Exception(function, m_b.Gateway == GatewayOwn::Exception0A ? 0x0A : 0x0B));
        } else if (m_b.LateMs >= 0 && !reply.isEmpty() && !m_behind) {
            // A late answer ends within its time after the request.
            Queue(out, at + Ms(m_b.LateMs), reply, true);
            m_lastLateEnd = std::max(m_lastLateEnd, at + Ms(m_b.LateMs));
        }
        return out;
    }
    if (reply.isEmpty()) {
        // Silence counts as unanswered, unless it is the chosen answer to a loop-back or a read of
        // several.
        if (!(function == 8 && m_b.LoopBacks == LoopBack::Nothing) &&
            !(several && m_b.SeveralReads == Several::Nothing))
            m_unanswered.push_back(at);
        return out;
    }
    if (m_behind && !(function == 8 && m_b.LoopBacks == LoopBack::Gateway)) {
        // Catching up happens once CatchUpAfter requests have been answered while behind. The held
        // replies are dropped and this request is answered in step.
        if (m_b.CatchUpAfter >= 0 && m_sinceBehind++ >= m_b.CatchUpAfter) {
            m_behind = false;
            m_held.clear();
        } else {
            m_unanswered.push_back(at);
            m_held.push_back(reply);
            // Replies wait until more than BehindBy are held, and then the oldest goes out. With
            // BehindBy 1, the first request gets nothing and the second gets the first one's
            // reply.
            if (int(m_held.size()) <= m_b.BehindBy) return out;
            reply = m_held.front();
            m_held.pop_front();
        }
    }
    // The last byte, the CRC's high byte, is inverted so the CRC check fails.
    if (badCrc) reply[reply.size() - 1] = char(~uint8_t(reply[reply.size() - 1]));
    if (cut) reply = reply.left(3);
    if (badCrc || cut) m_misses.push_back(at); // no good answer to it
    m_slowest = std::max(m_slowest, delay);
    Queue(out, at + Ms(delay), reply);
    return out;
}

DeviceModel::Time DeviceModel::Schedule(std::vector<Span>& busy, const Transmission& t,
                                        Time::duration length) {
    // A late answer's Begin is when it should end, so it starts one length earlier.
    Time begin = t.EndsAtBegin ? t.Begin - length : t.Begin;
    // The loop repeats because moving past one busy span can land in another. With spans [10,20]
    // and [20,30], a length of 5 starting at 12 moves to 20 and then to 30.
    for (bool moved = true; moved;) {
        moved = false;
        for (const auto& [b, e] : busy)
            if (begin < e && b < begin + length) {
                begin = e;
                moved = true;
            }
    }
    busy.push_back({begin, begin + length});
    return begin;
}

void DeviceModel::Queue(std::vector<Transmission>& out, Time begin, QByteArray bytes, bool endsAtBegin) {
    out.push_back({begin, std::move(bytes), endsAtBegin});
}
