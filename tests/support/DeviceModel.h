#pragma once
// A Modbus RTU device as a plain model of what it does, with every behaviour the program must meet a
// parameter of it: how long it takes to answer, what it does with a read of several registers and
// with a loop-back, a gateway in front of it, its register map and values, and the faults that
// befall it (a missed request answered late or never, falling behind and catching up, a reply with
// a bad CRC or cut short, an adapter that echoes). It keeps no clock and no port: told of each frame
// heard whole and when, it gives what it puts on the line and from when. A simulated line
// (SimulatedLine) drives it on a virtual clock.
//
// It keeps its own log, which the tests hold the program to: each register's value over time, each
// request heard, each write echoed.

#include <QByteArray>
#include <QString>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <vector>

class DeviceModel {
public:
    using Time = std::chrono::steady_clock::time_point;
    using Ms = std::chrono::milliseconds;

    enum class Several {
        Answers,
        Exception1,
        Exception2,
        Exception3,
        Exception4,
        Nothing,
        Late300,
        OneRegister
    };
    enum class LoopBack { Echoes, Exception1, Nothing, Late300, Late1500, LosesNext, Gateway };
    enum class GatewayOwn { None, Exception0A, Exception0B };
    enum class Map { Dense, Sparse, EdgeAlone };
    enum class Values { Distinct, TwoEqual, AllEqual, AllZero, Live, ChangedOnce };
    // Which request a fault befalls: the first request of the first, a middle or the last listed
    // register; the first check of the step (a read of several or a loop-back); the first write.
    enum class At { Nowhere, First, Middle, Last, Check, Write };

    struct Behaviour {
        int ReplyMs = 20;
        Several SeveralReads = Several::Answers;
        LoopBack LoopBacks = LoopBack::Echoes;
        GatewayOwn Gateway = GatewayOwn::None;
        Map Registers = Map::Dense;
        Values Held = Values::Distinct;
        At MissAt = At::Nowhere;
        bool MissTwoInARow = false;   // the request after the missed one is missed too
        bool SecondMissLater = false; // the middle register's first request 12 s after the miss, too
        int LateMs = -1;              // a missed request is answered this late (-1: never)
        At BehindAt = At::Nowhere;    // falls behind from that request on
        int BehindBy = 1;             // answers behind
        int CatchUpAfter = -1;        // requests after which it catches up (-1: never)
        At BadCrcAt = At::Nowhere;    // the reply to that request has a bad CRC
        At CutShortAt = At::Nowhere;  // the reply to that request is cut short
        bool AdapterEcho = false;     // the adapter sends back every frame the program sends
    };

    // The listed registers (the driver's list) are count registers from the first address on, each
    // one apart on a dense map, two on a sparse one; on the edge map the last stands alone.
    DeviceModel(const Behaviour& behaviour, int count, uint16_t firstAddress = 100);

    const Behaviour& Axes() const { return m_b; }
    const std::vector<uint16_t>& Listed() const { return m_listed; }

    // What goes on the line: bytes whose first begins at Begin, the rest following at the wire's pace.
    struct Transmission {
        Time Begin;
        QByteArray Bytes;
        bool EndsAtBegin = false; // Begin is when its last byte is to be off the wire (a late answer)
    };
    // Whether the faults may befall requests from now on (they may from the start unless disarmed):
    // a test disarms them for a first transfer whose values the program is to know before a fault.
    void SetFaultsArmed(bool armed) { m_armed = armed; }

    // Where a transmission of the given length goes on a line that carries the device's others
    // (busy: their spans): when it is due (a late answer so that it ends then), or once the line is
    // free of them; its span joins busy. The device sends one transmission at a time.
    using Span = std::pair<Time, Time>;
    static Time Schedule(std::vector<Span>& busy, const Transmission& t, Time::duration length);

    // A frame of the program's was heard whole at time at (its last byte off the wire).
    std::vector<Transmission> Heard(const QByteArray& frame, Time at);

    // The log.
    struct ValueAt {
        Time At;
        uint16_t Value;
    };
    struct RequestHeard {
        Time At;
        QByteArray Frame;
    };
    struct WriteEchoed {
        Time At;
        uint16_t Address;
        uint16_t Value;
    };
    const std::map<uint16_t, std::vector<ValueAt>>& History() const { return m_history; }
    const std::vector<RequestHeard>& Requests() const { return m_requests; }
    const std::vector<WriteEchoed>& Echoes() const { return m_echoes; }
    // The register's value at the time, from its history.
    std::optional<uint16_t> ValueAtTime(uint16_t address, Time at) const;
    // Whether the register held the value at some moment between from and to.
    bool Held(uint16_t address, uint16_t value, Time from, Time to) const;
    // The requests that got no answer of their own in step (missed, cut, answered behind), and when
    // each late answer ended: what the careful time counts from.
    const std::vector<Time>& Unanswered() const { return m_unanswered; }
    Time LastLateEnd() const { return m_lastLateEnd; }
    // When each missed request was heard (also those a gateway answered with its own exception), and
    // each whose reply was spoilt.
    const std::vector<Time>& Misses() const { return m_misses; }
    // The slowest the device answered.
    int SlowestMs() const;
    // The device fell behind and had not caught up when it last answered.
    bool BehindNow() const { return m_behind; }
    // The device fell behind at some moment (caught up since or not).
    bool EverBehind() const { return m_behindDone; }

    // The Modbus CRC (the device's own).
    static uint16_t Crc(const QByteArray& bytes);
    static QByteArray WithCrc(QByteArray bytes);

private:
    bool Is(At at, const QByteArray& frame, bool first) const;
    void SetValue(uint16_t address, uint16_t value, Time at);
    uint16_t Value(uint16_t address) const;
    QByteArray Answer(const QByteArray& frame, Time at, bool& isCheck);
    void Queue(std::vector<Transmission>& out, Time begin, QByteArray bytes, bool endsAtBegin = false);

    Behaviour m_b;
    std::vector<uint16_t> m_listed;
    std::map<uint16_t, uint16_t> m_registers;
    std::map<uint16_t, std::vector<ValueAt>> m_history;
    std::vector<RequestHeard> m_requests;
    std::vector<WriteEchoed> m_echoes;
    std::vector<Time> m_unanswered;
    std::vector<Time> m_misses;
    Time m_lastLateEnd{};
    std::optional<Time> m_firstMiss;
    std::map<uint16_t, int> m_readsOf; // requests heard of each register
    bool m_checkSeen = false;
    bool m_writeSeen = false;
    bool m_missNext = false;
    bool m_loseNext = false;
    bool m_secondMissDone = false;
    bool m_changedOnce = false;
    bool m_behind = false;
    bool m_behindDone = false;
    bool m_armed = true;
    int m_sinceBehind = 0;
    std::deque<QByteArray> m_held;
    bool m_badCrcDone = false;
    bool m_cutDone = false;
    bool m_missDone = false;
    int m_slowest = 0;
};
