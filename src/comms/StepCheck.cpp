#include "comms/StepCheck.h"

#include "comms/PortMessages.h"
#include "comms/modTportio.h"
#include "platform/SerialSystem.h"
#include "state/Drivers.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <set>

namespace StepCheck {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTurnaroundMs = 100;

enum class Answer { Owed, Replied, Answered };
enum class Takes { NotKnown, Yes, No };

struct Sent {
    int Mark;
    ModbusRequest Request;
    Answer State = Answer::Owed;
    bool BytesCame = false; // bytes came after it in its documented read (a reply, good or not)
    Clock::time_point At{}; // when it went out
};

struct OwedMark {
    int Mark;
    Clock::time_point Until;
};

struct ItemKnown {
    std::optional<uint16_t> Value;
    bool Moved = false;    // a check found another value than the one read, not owed to anything
    bool Troubled = false; // its own read got no good reply at its last attempt
    bool Answers = false;  // a read of it was answered with a value (in step or not): it exists
};

struct Device {
    std::optional<NodeIdentity> SeenNode;
    std::deque<Sent> Recent;
    std::vector<OwedMark> Owed;
    int StepShownAt = 0;
    bool Doubt = false;
    std::map<std::pair<uint8_t, uint16_t>, ItemKnown> Items;
    std::vector<std::pair<uint8_t, std::pair<uint16_t, uint16_t>>> SeveralFailed; // function, first, count
    Takes Several = Takes::NotKnown;
    int SeveralSilent = 0; // reads of several that got nothing at all, on their own occasions
    int SlowestSeveral = 0;
    Takes LoopBack = Takes::NotKnown;
    int LoopBackSilent = 0;
    int SlowestLoopBack = 0;
    std::optional<int> SlowestReply;
    std::optional<Clock::time_point> LastRequest;
    // Reads and writes left without a reply one after another, now, and at most since the step was
    // last shown (or the device first seen): a device that left more than one in a row may have
    // fallen that many answers behind, which the same request again cannot tell.
    int NoReplyRun = 0;
    int LongestNoReplyRun = 0;
    // A check sent to learn the device's time got no answer that named it.
    bool TimeUntold = false;
    // The functions whose reads of one item the device answered with a value (in step or not): it
    // takes them, so it never answers one with exception 1 (no such function).
    std::set<uint8_t> ReadsOfOneAnswered;
    // The item asked again while another read of it was owed (its mark): one more answer holding its
    // value may come until the attempt's careful time is over (its own, had its reply been the
    // earlier read's late answer). A wait on the line ends that mark only then.
    struct TwinOwed {
        int Mark = 0;
        uint8_t Function = 0;
        uint16_t Address = 0;
        uint16_t Value = 0;
        Clock::time_point Until{};
    };
    std::optional<TwinOwed> Twin;
};

std::map<QString, Device> g_devices;
CheckWatch g_checkWatch;
int g_lastMark = 0;
uint16_t g_lastTag = 0;

Device& Open() {
    return g_devices[OpenPortDevice()];
}

bool IsRead(uint8_t function) {
    return function >= 1 && function <= 4;
}

int Bound(int slowestMs) {
    return std::min(kDocumentedReadMs, std::max(kTurnaroundMs, 2 * slowestMs) + WireMs(9));
}

int SlowestOf(const Device& d) {
    if (d.SlowestReply) return *d.SlowestReply;
    return std::max(d.SlowestLoopBack, d.SlowestSeveral);
}

int BoundOf(const Device& d) {
    const int slowest = SlowestOf(d);
    return slowest == 0 && d.TimeUntold ? kDocumentedReadMs : Bound(slowest);
}

// Drops the marks that wore off; a request left without a reply and sent after the device last
// showed its step leaves the step in doubt.
void WearOff(Device& d) {
    const Clock::time_point now = LineNow();
    std::erase_if(d.Owed, [&](const OwedMark& owed) {
        if (owed.Until > now) return false;
        if (owed.Mark > d.StepShownAt) d.Doubt = true;
        return true;
    });
}

Sent* Find(Device& d, int mark) {
    for (Sent& s : d.Recent)
        if (s.Mark == mark) return &s;
    return nullptr;
}

// The item of the driver's list a read with the function asks at the address: a parameter
// transferred with the device, read as a register (3) or as a bit (2).
const clsRecipe* Listed(uint8_t function, uint32_t address) {
    if (address > 0xFFFF) return nullptr;
    for (const clsRecipe& item : *Drivers().CurrentRecipe)
        if (item.CommsCategory != 0 && item.ParameterAddress == int32_t(address) &&
            (item.Word != 0 ? 3 : 2) == function)
            return &item;
    return nullptr;
}

// Whether an answer of the function holding the value (nothing: any value) could be explained by a
// late answer to a request the device left without any reply: that answer itself (its item's value
// that or not known), or, once it came in another's place, the answer to any request sent after it
// (the replies that followed it each one request late). A device in step answers late within its
// careful time; a device behind answers requests that got their replies.
bool LateAnswerCouldBe(const Device& d, uint8_t function, std::optional<uint16_t> value) {
    // A request left without a reply, its careful time not over when the answer at hand began to
    // come (within the documented read), older than those kept: its late answer could come in any
    // request's place.
    if (std::any_of(d.Owed.begin(), d.Owed.end(), [&](const OwedMark& owed) {
            return owed.Until + std::chrono::milliseconds(kDocumentedReadMs) > LineNow() &&
                   std::none_of(d.Recent.begin(), d.Recent.end(),
                                [&](const Sent& s) { return s.Mark == owed.Mark; });
        }))
        return true;
    bool missedBefore = false;
    for (const Sent& s : d.Recent) {
        missedBefore = missedBefore || (s.State == Answer::Owed && !s.BytesCame);
        if (!missedBefore || s.Request.Function != function) continue;
        if (!value) return true;
        for (uint32_t a = s.Request.Address;
             a < uint32_t(s.Request.Address) + std::max<uint16_t>(s.Request.Value, 1) && a <= 0xFFFF; ++a) {
            const auto known = d.Items.find({function, uint16_t(a)});
            if (known == d.Items.end() || !known->second.Value || *known->second.Value == *value) return true;
        }
    }
    return false;
}

// An answer owed to another request: the reply is refused. Where no late answer to a request left
// without a reply explains it, only a device behind gives it: the rest of the transfer refuses the
// device, so that nothing more it answers is stored, and the user is told why.
void SeenBehind(Device& d, uint8_t function, std::optional<uint16_t> value) {
    if (LateAnswerCouldBe(d, function, value)) return;
    // A value alike an owed answer's tells nothing for sure of a device whose values move: the item
    // may have come to hold it. The reply is refused; the device is not.
    if (value &&
        std::any_of(d.Items.begin(), d.Items.end(), [](const auto& item) { return item.second.Moved; }))
        return;
    RefuseInTransfer(OpenPortDevice(), TransferRefusal::AnswersBehind);
    TellTransferRefusal(TransferRefusal::AnswersBehind);
}

bool RangeFailed(const Device& d, uint8_t function, uint16_t first, uint16_t count) {
    return std::any_of(d.SeveralFailed.begin(), d.SeveralFailed.end(), [&](const auto& f) {
        return f.first == function && f.second.first >= first &&
               uint32_t(f.second.first) + f.second.second <= uint32_t(first) + count;
    });
}

// Whether an answer to other, of the kind given, could look like the reply of that kind to
// request.
bool SameShape(const Device& d, const ModbusRequest& other, const ModbusRequest& request, ReplyCheck kind,
               uint8_t exceptionCode = 0) {
    if (other.Function != request.Function) return false;
    if (kind == ReplyCheck::Exception) {
        if (exceptionCode == 1 && IsRead(other.Function) && other.Value == 1 &&
            d.ReadsOfOneAnswered.count(other.Function))
            return false;
        // A read of one item that exists is answered with its value, never an exception: one known
        // to answer, or one inside the range of this read (which holds the item asked).
        const bool inRange = other.Address >= request.Address &&
                             uint32_t(other.Address) < uint32_t(request.Address) + request.Value;
        const auto known = d.Items.find({other.Function, other.Address});
        return !(IsRead(request.Function) && other.Value == 1 &&
                 (inRange || (known != d.Items.end() && (known->second.Value || known->second.Answers))));
    }
    if (IsRead(request.Function)) return ExpectedReplyLength(other) == ExpectedReplyLength(request);
    if (request.Function == 5 || request.Function == 6 || request.Function == 8)
        return other.Address == request.Address && other.Value == request.Value;
    return true;
}

// The count of a read with the function whose good answer has a byte count that no recent
// request of the device still owed an answer has: for registers 2 or more, for bits 9 or more.
uint16_t NamingCount(const Device& d, uint8_t function) {
    const bool bits = function <= 2;
    for (int bytes = 2; bytes <= 250; bytes += bits ? 1 : 2) {
        // A reply of three bytes of bits is eight bytes long, as its request: an adapter's echo
        // of the request could pass for it.
        if (bits && bytes == 3) continue;
        const ModbusRequest candidate{0, function, 0, uint16_t(bits ? 8 * (bytes - 1) + 1 : bytes / 2)};
        if (std::none_of(d.Recent.begin(), d.Recent.end(), [&](const Sent& s) {
                return s.State != Answer::Answered && SameShape(d, s.Request, candidate, ReplyCheck::Good);
            }))
            return candidate.Value;
    }
    return 0;
}

// The values that answers still owed to the device's recent requests may hold, where known: the
// known value of each read of one item among them.
std::set<uint16_t> OwedValues(const Device& d, uint8_t function, std::optional<uint16_t> except = {}) {
    std::set<uint16_t> values;
    for (const Sent& s : d.Recent) {
        if (s.State == Answer::Answered || s.Request.Function != function) continue;
        // A read of several may be answered by a device that ignores the count with its first item
        // alone, or by one behind with any of them.
        for (uint32_t a = s.Request.Address;
             a < uint32_t(s.Request.Address) + std::max<uint16_t>(s.Request.Value, 1) && a <= 0xFFFF; ++a) {
            if (except && a == *except) continue;
            const auto known = d.Items.find({function, uint16_t(a)});
            if (known != d.Items.end() && known->second.Value) values.insert(*known->second.Value);
        }
    }
    return values;
}

std::optional<uint16_t> ValueIn(const ModbusRequest& asked, std::span<const uint8_t> reply) {
    const ModbusReply decoded = CheckModbusReply(asked, reply);
    if (decoded.Check != ReplyCheck::Good || !decoded.Result) return std::nullopt;
    return *decoded.Result;
}

// Whether two equal replies to the same request, with nothing that names the step between them,
// may be taken: not after two or more requests left without a reply in a row (a device that many
// answers behind gives the same reply twice over), nor when the value is the known answer of another
// recent request (a device behind could give it twice over).
bool RepeatTrusted(const Device& d, const ModbusRequest& asked, std::span<const uint8_t> first) {
    // (Unless every recent read whose answer may still be owed was of the item asked: then any
    // answer behind is one of its own.)
    const bool othersRead = std::any_of(d.Recent.begin(), d.Recent.end(), [&](const Sent& s) {
        return IsRead(s.Request.Function) && s.State != Answer::Answered &&
               (s.Request.Function != asked.Function || s.Request.Address != asked.Address ||
                s.Request.Value != 1);
    });
    if (d.LongestNoReplyRun > 1 && othersRead) return false;
    const std::optional<uint16_t> v = ValueIn(asked, first);
    if (!v) return true;
    return std::none_of(d.Recent.begin(), d.Recent.end(), [&](const Sent& s) {
        if (s.Request.Function != asked.Function || s.Request.Address == asked.Address) return false;
        // An item seen to move may hold any value by now.
        const auto known = d.Items.find({asked.Function, s.Request.Address});
        if (known != d.Items.end() && (known->second.Value == *v || known->second.Moved)) return true;
        // A read of several that a device ignoring the count answers with its first item, whose
        // value is not known, and a read of that item alone, both still owed their answers: a device
        // one behind gives that item's value twice over, the first reply owed to the read of the
        // item alone (read just before the item asked), the answer again to the read of several.
        if (s.State == Answer::Answered || s.Request.Value < 2 ||
            (known != d.Items.end() && known->second.Value))
            return false;
        return std::any_of(d.Recent.begin(), d.Recent.end(), [&](const Sent& alone) {
            return alone.State != Answer::Answered && alone.Request.Function == s.Request.Function &&
                   alone.Request.Address == s.Request.Address && alone.Request.Value == 1;
        });
    });
}

// A reply holding a value came to a read of one item (in step or not, taken or thrown away as
// late): the device takes such reads.
void ValueReplyCame(Device& d, const ModbusRequest& asked, uint16_t value) {
    if (asked.Value != 1) return;
    d.ReadsOfOneAnswered.insert(asked.Function);
    // Where every read of one item still owed an answer that could hold the value (its item's
    // known value that, or none known) is of the item asked, the value came for it, whichever
    // of them it answers.
    if (std::all_of(d.Recent.begin(), d.Recent.end(), [&](const Sent& s) {
            if (s.State == Answer::Answered || s.Request.Function != asked.Function || s.Request.Value != 1 ||
                s.Request.Address == asked.Address)
                return true;
            const auto known = d.Items.find({s.Request.Function, s.Request.Address});
            return known != d.Items.end() && known->second.Value && *known->second.Value != value;
        }))
        d.Items[{asked.Function, asked.Address}].Answers = true;
}

Check OneItemCheck(Device& d, const ModbusRequest& asked, std::optional<uint16_t> firstValue) {
    const uint8_t function = asked.Function;
    std::set<uint16_t> avoid = OwedValues(d, function);
    if (firstValue) avoid.insert(*firstValue);
    if (const auto own = d.Items.find({function, asked.Address}); own != d.Items.end() && own->second.Value)
        avoid.insert(*own->second.Value);
    // How often each value stands among the device's known items: a rare one is the least likely
    // to be held by an item whose value is not known.
    std::map<uint16_t, int> often;
    for (const auto& [key, known] : d.Items)
        if (known.Value) ++often[*known.Value];
    std::optional<std::pair<uint16_t, uint16_t>> best; // address, value
    int bestRank = 0;
    for (const auto& [key, known] : d.Items) {
        if (key.first != function || key.second == asked.Address || !known.Value || known.Moved ||
            known.Troubled || avoid.count(*known.Value))
            continue;
        const clsRecipe* item = Listed(function, key.second);
        if (!item) continue;
        const int rank = often[*known.Value] * 2 + (item->ReadOnly != 0 ? 1 : 0);
        if (!best || rank < bestRank) {
            best = {key.second, *known.Value};
            bestRank = rank;
        }
    }
    if (!best) return {};
    Check check;
    check.Kind = Check::Kind::OneItem;
    check.Request = {asked.Slave, function, best->first, 1};
    check.Expected = best->second;
    check.BoundMs = ReplyBoundMs();
    return check;
}

Check SeveralCheck(Device& d, const ModbusRequest& asked) {
    if (d.Several == Takes::No) return {};
    const uint8_t function = asked.Function;
    const uint16_t count = NamingCount(d, function);
    if (count < 2) return {};
    const uint16_t a = asked.Address;
    // Every item of the range is of the driver's list and none is troubled. A range that holds the
    // one asked below it first, then one just above it, last one that begins with it: a device that
    // ignores the count answers a read of several with its first item alone, which then could not
    // be told from the first reply owed again by a device one answer behind. Within each, the range
    // with the most items known to answer.
    std::optional<uint16_t> best;
    std::pair<int, int> bestRank{3, 0};
    for (int start = int(a) - (count - 1); start <= int(a) + 1; ++start) {
        if (start < 0 || start + count > 0x10000) continue;
        if (RangeFailed(d, function, uint16_t(start), count)) continue;
        int known = 0;
        bool usable = true;
        for (int i = start; i < start + count && usable; ++i) {
            if (!Listed(function, uint32_t(i))) usable = false;
            const auto item = d.Items.find({function, uint16_t(i)});
            if (item == d.Items.end()) continue;
            if (item->second.Troubled && i != a) usable = false;
            if (item->second.Value) ++known;
        }
        const int order = start < a ? 0 : start > a ? 1 : 2;
        if (usable && std::pair{order, -known} < bestRank) {
            best = uint16_t(start);
            bestRank = {order, -known};
        }
    }
    if (!best) return {};
    Check check;
    check.Kind = Check::Kind::Several;
    check.Request = {asked.Slave, function, *best, count};
    check.BoundMs = d.Several == Takes::Yes ? Bound(d.SlowestSeveral) : kDocumentedReadMs;
    return check;
}

Check LoopBackCheck(Device& d, const ModbusRequest& asked) {
    if (d.LoopBack == Takes::No) return {};
    Check check;
    check.Kind = Check::Kind::LoopBack;
    check.Request = {asked.Slave, 8, 0, NextExchangeTag()};
    check.BoundMs = d.LoopBack == Takes::Yes ? Bound(d.SlowestLoopBack) : kDocumentedReadMs;
    return check;
}

} // namespace

void PortOpened(const QString& path, const NodeIdentity& node) {
    Device& d = g_devices[path];
    if (d.SeenNode && *d.SeenNode != node) d = Device{};
    d.SeenNode = node;
}

void DeviceGone(const QString& path) {
    g_devices.erase(path);
}

void ForgetAll() {
    g_devices.clear();
    g_lastMark = 0;
    g_lastTag = 0;
}

int RequestSent(const ModbusRequest& request, bool owesCarefulTime) {
    if (!PortLayerOpen()) return -1;
    Device& d = Open();
    const int mark = ++g_lastMark;
    // The device's last read or write before this one got no reply.
    const auto lastOwn = std::find_if(d.Recent.rbegin(), d.Recent.rend(), [](const Sent& s) {
        return s.Request.Function >= 1 && s.Request.Function <= 6 && s.Request.Value == 1;
    });
    if (request.Function >= 1 && request.Function <= 6 && lastOwn != d.Recent.rend()) {
        d.NoReplyRun = lastOwn->State == Answer::Owed && !lastOwn->BytesCame ? d.NoReplyRun + 1 : 0;
        d.LongestNoReplyRun = std::max(d.LongestNoReplyRun, d.NoReplyRun);
    }
    d.LastRequest = LineNow();
    if (owesCarefulTime) d.Owed.push_back({mark, LineNow() + std::chrono::milliseconds(kAnswerOwedMs)});
    d.Recent.push_back({mark, request, Answer::Owed, false, LineNow()});
    while (d.Recent.size() > kRequestsKept) d.Recent.pop_front();
    return mark;
}

void Replied(int mark) {
    for (auto& [path, d] : g_devices) {
        std::erase_if(d.Owed, [&](const OwedMark& owed) { return owed.Mark == mark; });
        if (Sent* s = Find(d, mark); s && s->State == Answer::Owed) s->State = Answer::Replied;
    }
}

void BytesCame(int mark) {
    for (auto& [path, d] : g_devices)
        if (Sent* s = Find(d, mark)) s->BytesCame = true;
}

void Answered(int mark) {
    for (auto& [path, d] : g_devices) {
        std::erase_if(d.Owed, [&](const OwedMark& owed) { return owed.Mark == mark; });
        if (Sent* s = Find(d, mark)) s->State = Answer::Answered;
    }
}

void StepShown(int mark) {
    if (!PortLayerOpen()) return;
    Device& d = Open();
    // The marks that have worn off by now went before this exchange.
    WearOff(d);
    d.Doubt = false;
    d.StepShownAt = std::max(d.StepShownAt, mark);
    d.NoReplyRun = 0;
    d.LongestNoReplyRun = 0;
}

bool Careful() {
    if (!PortLayerOpen()) return false;
    Device& d = Open();
    WearOff(d);
    return !d.Owed.empty() || d.Doubt;
}

bool MarksLeft() {
    if (!PortLayerOpen()) return false;
    Device& d = Open();
    WearOff(d);
    return !d.Owed.empty();
}

bool MayBeOwedTwin(const ModbusRequest& asked, std::span<const uint8_t> reply) {
    if (!PortLayerOpen() || !IsRead(asked.Function) || asked.Value != 1) return false;
    const Device& d = Open();
    if (!d.Twin || d.Twin->Until <= LineNow() || d.Twin->Function != asked.Function ||
        d.Twin->Address == asked.Address)
        return false;
    const std::optional<uint16_t> value = ValueIn(asked, reply);
    return value && *value == d.Twin->Value;
}

int MarksEndMs() {
    if (!PortLayerOpen()) return -1;
    Device& d = Open();
    WearOff(d);
    if (d.Doubt || d.Owed.empty()) return -1;
    Clock::time_point last = LineNow();
    for (const OwedMark& owed : d.Owed) {
        // Wearing off with no step shown after it, it would leave the step in doubt.
        if (owed.Mark > d.StepShownAt) return -1;
        last = std::max(last, d.Twin && d.Twin->Mark == owed.Mark ? d.Twin->Until : owed.Until);
    }
    return int(std::chrono::ceil<std::chrono::milliseconds>(last - LineNow()).count());
}

// (A 2 s device whose careful time ended a few hundred milliseconds into the next read paid for
// that read's check and the item again: 11.5 s for one miss, PARVANE_SIMULATION_CHOICE=
// 4,0,0,0,0,0,2,0,0,0,0,0,0,0,3,0,0,1; 7.5 s for seed 7610.)
bool WaitOutMarks() {
    const int ms = MarksEndMs();
    if (ms < 0 || ms > ReplyBoundMs()) return false;
    // A late answer ends within the careful time of its request's end on the wire, which may follow
    // the mark by the frame's own wait and its bytes: a turnaround more (seeds 41306, 56436: a late
    // answer came just as the wait ended). What comes is left waiting for the careful exchange.
    return !InputWithin(ms + kTurnaroundMs + WireMs(9)) && !Careful();
}

bool NamesRequest(int mark, std::span<const uint8_t> reply) {
    if (!PortLayerOpen()) return false;
    Device& d = Open();
    const Sent* own = Find(d, mark);
    if (!own) return false;
    const ModbusReply decoded = CheckModbusReply(own->Request, reply);
    const ReplyCheck kind = decoded.Check;
    if (kind == ReplyCheck::Bad) return false;
    // A gateway's own exception (its path unavailable, or the device behind it silent) comes from
    // the gateway in step, whatever the step of the device behind it.
    if (kind == ReplyCheck::Exception && (decoded.ExceptionCode == 0x0A || decoded.ExceptionCode == 0x0B))
        return false;
    return std::none_of(d.Recent.begin(), d.Recent.end(), [&](const Sent& s) {
        return s.Mark != mark && s.State != Answer::Answered &&
               SameShape(d, s.Request, own->Request, kind, decoded.ExceptionCode);
    });
}

void NoteValue(uint8_t function, uint16_t address, uint16_t value) {
    if (!PortLayerOpen()) return;
    if (IsRead(function)) Open().ReadsOfOneAnswered.insert(function);
    ItemKnown& item = Open().Items[{function, address}];
    // A value other than the one read before: the item moves (a measured value), or was changed.
    item.Moved = item.Value && *item.Value != value;
    item.Value = value;
    item.Troubled = false;
}

void NoteWriteSent(uint8_t function, uint16_t address) {
    if (!PortLayerOpen()) return;
    Device& d = Open();
    if (const auto item = d.Items.find({function, address}); item != d.Items.end())
        item->second.Value.reset();
}

void NoteTroubled(uint8_t function, uint16_t address, bool troubled) {
    if (PortLayerOpen()) Open().Items[{function, address}].Troubled = troubled;
}

Check NextCheck(const ModbusRequest& asked, std::span<const uint8_t> first, const std::set<int>& tried) {
    if (!PortLayerOpen() || !IsRead(asked.Function)) return {};
    Device& d = Open();
    // A value read, or an exception that did not name its read.
    const std::optional<uint16_t> value = ValueIn(asked, first);
    if (!value && CheckModbusReply(asked, first).Check != ReplyCheck::Exception) return {};
    if (value) ValueReplyCame(d, asked, *value);
    if (!tried.count(int(Check::Kind::OneItem)))
        if (Check check = OneItemCheck(d, asked, value); check.Kind != Check::Kind::None) return check;
    if (value && !tried.count(int(Check::Kind::Several)))
        if (Check check = SeveralCheck(d, asked); check.Kind != Check::Kind::None) return check;
    if (tried.count(int(Check::Kind::LoopBack))) return {};
    return LoopBackCheck(d, asked);
}

Check AgainCheck(const ModbusRequest& asked, std::span<const uint8_t> first, bool afterLoopBack) {
    Check check;
    check.AfterLoopBack = afterLoopBack;
    const std::optional<uint16_t> value = ValueIn(asked, first);
    if (!value) return check;
    check.Kind = Check::Kind::OneItem;
    check.Request = asked;
    check.Expected = *value;
    check.BoundMs = ReplyBoundMs();
    return check;
}

Check TimeCheck(const ModbusRequest& asked) {
    if (!PortLayerOpen() || !IsRead(asked.Function)) return {};
    Device& d = Open();
    if (d.SlowestReply || SlowestOf(d) > 0) return {};
    Check check = SeveralCheck(d, asked);
    if (check.Kind == Check::Kind::None) check = LoopBackCheck(d, asked);
    check.ForTime = check.Kind != Check::Kind::None;
    if (!check.ForTime) d.TimeUntold = true;
    return check;
}

Check RepeatCheck(const ModbusRequest& asked, std::span<const uint8_t> first) {
    Check check;
    if (!PortLayerOpen() || CheckModbusReply(asked, first).Check == ReplyCheck::Bad) return check;
    // Two or more requests left without a reply in a row: a device that many answers behind gives
    // the same reply twice over as one in step would.
    if (Open().LongestNoReplyRun > 1 && !RepeatTrusted(Open(), asked, first)) return check;
    check.Kind = Check::Kind::Repeat;
    check.Request = asked;
    if (const std::optional<uint16_t> value = ValueIn(asked, first)) check.Expected = *value;
    check.BoundMs = ReplyBoundMs();
    return check;
}

Verdict CheckAnswered(const Check& check, int mark, std::span<const uint8_t> answer, int firstByteMs,
                      const ModbusRequest& asked, std::span<const uint8_t> first) {
    if (!PortLayerOpen()) return Verdict::NotShown;
    Device& d = Open();
    if (check.ForTime) {
        Check kind = check;
        kind.ForTime = false;
        const Verdict verdict = CheckAnswered(kind, mark, answer, firstByteMs, asked, first);
        if (SlowestOf(d) == 0) d.TimeUntold = true;
        return verdict;
    }
    const ModbusReply decoded = CheckModbusReply(check.Request, answer);
    const bool named = firstByteMs >= 0 && NamesRequest(mark, answer);
    const auto shown = [&] {
        Answered(mark);
        StepShown(mark);
        return Verdict::Shown;
    };
    switch (check.Kind) {
    case Check::Kind::None:
        return Verdict::NotShown;
    case Check::Kind::Repeat: {
        if (firstByteMs < 0 || decoded.Check == ReplyCheck::Bad) return Verdict::NotShown;
        Replied(mark);
        if (!std::equal(answer.begin(), answer.end(), first.begin(), first.end())) return Verdict::NotShown;
        if (!RepeatTrusted(d, asked, first)) return Verdict::NotShown;
        Answered(mark);
        return Verdict::ShownAndAgrees;
    }
    case Check::Kind::OneItem: {
        // After a loop-back's answer the step is shown only once the item asked agrees again (a
        // gateway may answer loop-backs itself while the device behind it falls behind).
        const bool loopBackEchoed = check.AfterLoopBack;
        if (firstByteMs < 0 || decoded.Check == ReplyCheck::Bad) return Verdict::NotShown;
        Replied(mark);
        if (decoded.Check == ReplyCheck::Exception) {
            d.Items[{check.Request.Function, check.Request.Address}].Value.reset();
            return Verdict::Untold;
        }
        const bool again = check.Request.Address == asked.Address;
        // Another read of the item asked still owed its answer: this answer may be that one's, late,
        // and this request's own may still come (a device that missed both attempts and answered
        // each late). The value is the item's either way; the careful time hangs on this request
        // until its own answer is due.
        const auto twinOwed = [&] {
            const Sent* own = Find(d, mark);
            if (!own) return false;
            const auto sameItem = [&](const Sent& s) {
                return s.Mark != mark && s.Request.Function == asked.Function &&
                       s.Request.Address == asked.Address && s.Request.Value == asked.Value;
            };
            // The attempt's own request: the latest read of the item before this one.
            const Sent* attempt = nullptr;
            for (const Sent& s : d.Recent)
                if (s.Mark < mark && sameItem(s)) attempt = &s;
            // A read of the item left without any reply whose careful time still ran when the
            // attempt's request went out: its late answer may have been the attempt's first reply,
            // and the attempt's own answer this one (a late answer ends within the careful time).
            if (!attempt || std::none_of(d.Recent.begin(), d.Recent.end(), [&](const Sent& s) {
                    return sameItem(s) && s.State == Answer::Owed && !s.BytesCame &&
                           s.At + std::chrono::milliseconds(kAnswerOwedMs) > attempt->At;
                }))
                return false;
            // Its own answer comes within the device's bound (later, it would be a second fault).
            // The attempt's own answer, had its reply been that late answer, ends within the attempt's
            // careful time: a wait on the line ends it only once that has passed too, and until then a
            // reply holding the item's value is not taken for another item's (MayBeOwedTwin). Without
            // either, a device answering in 200 to 900 ms that misses two requests in a row, each
            // answered 3.5 or 4.5 s late, stores another register's value (the simulation's points
            // off the reply time axis, e.g. PARVANE_SIMULATION_REPLY_MS=400
            // PARVANE_SIMULATION_CHOICE=0,0,0,0,0,0,1,1,4,0,0,0,0,0,3,0,0,1). Keeping every exchange
            // careful that long instead cost a quick device 3 s more for one miss.
            const Clock::time_point due = own->At + std::chrono::milliseconds(BoundOf(d));
            const Clock::time_point settled = std::max(
                due, attempt->At + std::chrono::milliseconds(kAnswerOwedMs + kTurnaroundMs + WireMs(9)));
            d.Owed.push_back({mark, due});
            d.Twin = Device::TwinOwed{mark, asked.Function, asked.Address, check.Expected, settled};
            return true;
        };
        // After a loop-back's echo, the item asked again shows the step only where no other read of
        // it is still owed an answer (a device behind would answer the two alike).
        const auto showsStep = [&] {
            if (!loopBackEchoed) return true;
            return std::count_if(d.Recent.begin(), d.Recent.end(), [&](const Sent& s) {
                       return s.Mark != mark && s.State != Answer::Answered &&
                              s.Request.Function == asked.Function && s.Request.Address == asked.Address &&
                              s.Request.Value == 1;
                   }) <= 1;
        };
        // After a loop-back's echo, a first reply that holds the known value of another item whose
        // read may still be owed its answer could be that answer, twice over from a device behind
        // (or the item asked holds the same value: the device is not shown behind).
        if (again && loopBackEchoed)
            if (const std::optional<uint16_t> v = ValueIn(asked, first);
                v && OwedValues(d, asked.Function, asked.Address).count(*v))
                return Verdict::NotShown;
        if (decoded.Result == check.Expected) {
            NoteGoodReply(firstByteMs + WireMs(int(answer.size())));
            if (!again) return shown();
            // A loop-back's echo named nothing of the device (a gateway may give it): the two replies
            // stand as a request sent twice.
            if (loopBackEchoed && !RepeatTrusted(d, asked, first)) return Verdict::NotShown;
            // Either answer still owed holds the item's value as it stood: a device behind would have
            // given another item's here, so the step is shown all the same.
            if (twinOwed()) {
                if (showsStep()) StepShown(mark);
                return Verdict::ShownAndAgrees;
            }
            Answered(mark);
            if (showsStep()) StepShown(mark);
            return Verdict::ShownAndAgrees;
        }
        // Another value: owed to an earlier request (the line behind), or the item moved. Only
        // a value that no owed answer explains tells that it moved.
        std::set<uint16_t> owed = OwedValues(d, check.Request.Function);
        if (!again)
            if (const std::optional<uint16_t> v = ValueIn(asked, first)) owed.insert(*v);
        // The first reply itself may be what another request was owed (its item's known value).
        const std::optional<uint16_t> v = ValueIn(asked, first);
        if (owed.count(*decoded.Result) ||
            (again && v && OwedValues(d, asked.Function, asked.Address).count(*v))) {
            SeenBehind(d, check.Request.Function, owed.count(*decoded.Result) ? decoded.Result : v);
            return Verdict::NotShown;
        }
        d.Items[{check.Request.Function, check.Request.Address}].Moved = true;
        // The item asked moved between its two reads (a measured value): the device answers in step.
        // After a loop-back's echo the step is not shown by it: a gateway may echo for a device behind.
        if (again && !loopBackEchoed) StepShown(mark);
        return again ? Verdict::ShownAndDiffers : Verdict::NotShown;
    }
    case Check::Kind::Several: {
        // Nothing at all: a device that takes no such read, or one that missed this one. Twice, on
        // two occasions, tells the first.
        if (firstByteMs < 0 && answer.empty()) {
            if (d.Several != Takes::Yes && ++d.SeveralSilent >= 2) d.Several = Takes::No;
            return Verdict::Untold;
        }
        if (named && decoded.Check == ReplyCheck::Exception) {
            d.SlowestSeveral = std::max(d.SlowestSeveral, firstByteMs + WireMs(int(answer.size())));
            // No item there beside the one asked (a map with gaps), or no such read at all.
            if (decoded.ExceptionCode == 1)
                d.Several = Takes::No;
            else
                d.SeveralFailed.push_back(
                    {check.Request.Function, {check.Request.Address, check.Request.Value}});
            return shown();
        }
        if (named && decoded.Check == ReplyCheck::Good) {
            d.Several = Takes::Yes;
            d.SlowestSeveral = std::max(d.SlowestSeveral, firstByteMs + WireMs(int(answer.size())));
            shown();
            if (asked.Address < check.Request.Address ||
                uint32_t(asked.Address) >= uint32_t(check.Request.Address) + check.Request.Value)
                return Verdict::Shown;
            // The item asked, as this answer holds it, must be what the first reply held.
            const size_t index = size_t(asked.Address - check.Request.Address);
            std::optional<int> item;
            if (asked.Function <= 2) {
                if (answer.size() >= 4 + index / 8) item = (answer[3 + index / 8] >> (index % 8)) & 1;
            } else if (answer.size() >= 5 + 2 * index) {
                item = answer[3 + 2 * index] << 8 | answer[4 + 2 * index];
            }
            const std::optional<uint16_t> v = ValueIn(asked, first);
            return item && v && *item == int(*v) ? Verdict::ShownAndAgrees : Verdict::ShownAndDiffers;
        }
        // Exception 1 that names no request, where only reads of several could draw it: whichever
        // it answers, the device takes no such read. The step is not told.
        if (decoded.Check == ReplyCheck::Exception && decoded.ExceptionCode == 1 &&
            std::none_of(d.Recent.begin(), d.Recent.end(), [&](const Sent& s) {
                return s.Mark != mark && s.State != Answer::Answered && s.Request.Value < 2 &&
                       SameShape(d, s.Request, check.Request, ReplyCheck::Exception, 1);
            })) {
            d.Several = Takes::No;
            return Verdict::Untold;
        }
        if (decoded.Check == ReplyCheck::Exception && decoded.ExceptionCode != 1) {
            d.SeveralFailed.push_back({check.Request.Function, {check.Request.Address, check.Request.Value}});
            return Verdict::NotShown;
        }
        // A one-item answer: a device that ignores the count, unless an answer still owed could
        // hold its value (the first reply's again, from a device behind: where the range begins
        // with the item asked, the two cannot be told apart, and nothing is recorded).
        const ModbusRequest firstItem{check.Request.Slave, check.Request.Function, check.Request.Address, 1};
        // Only where the range's first item is known to hold another value does the answer show a
        // device behind; otherwise such a device takes no read of several that could tell.
        if (const std::optional<uint16_t> one = ValueIn(firstItem, answer)) {
            std::set<uint16_t> owed = OwedValues(d, check.Request.Function);
            if (const std::optional<uint16_t> v = ValueIn(asked, first)) owed.insert(*v);
            const auto known = d.Items.find({check.Request.Function, check.Request.Address});
            const bool firstKnownOther =
                known != d.Items.end() && known->second.Value && *known->second.Value != *one;
            if (owed.count(*one) && firstKnownOther && check.Request.Address != asked.Address) {
                SeenBehind(d, check.Request.Function, *one);
                return Verdict::NotShown;
            }
            d.Several = Takes::No;
            return Verdict::Untold;
        }
        return Verdict::NotShown;
    }
    case Check::Kind::LoopBack: {
        if (firstByteMs < 0 && answer.empty()) {
            if (d.LoopBack != Takes::Yes && ++d.LoopBackSilent >= 2) d.LoopBack = Takes::No;
            return Verdict::Untold;
        }
        // Exception 1 to a loop-back that names none of them: whichever loop-back it answers, the
        // device takes no loop-back. The step is not told.
        if (!named && decoded.Check == ReplyCheck::Exception && decoded.ExceptionCode == 1) {
            d.LoopBack = Takes::No;
            return Verdict::Untold;
        }
        if (!named) {
            // A read's answer, owed to an earlier request: a device behind.
            if (answer.size() >= 2 && answer[1] >= 1 && answer[1] <= 4)
                SeenBehind(d, answer[1], std::nullopt);
            return Verdict::NotShown;
        }
        d.LoopBack = Takes::Yes;
        if (decoded.Check != ReplyCheck::Bad)
            d.SlowestLoopBack = std::max(d.SlowestLoopBack, firstByteMs + WireMs(int(answer.size())));
        Answered(mark);
        return Verdict::Shown;
    }
    }
    return Verdict::NotShown;
}

void LateReplyCame(const ModbusRequest& asked, std::span<const uint8_t> reply) {
    if (!PortLayerOpen()) return;
    if (const std::optional<uint16_t> value = ValueIn(asked, reply)) ValueReplyCame(Open(), asked, *value);
}

void CheckGoingOut() {
    if (g_checkWatch && PortLayerOpen()) g_checkWatch(OpenPortDevice());
}

CheckWatch SetCheckWatch(CheckWatch watch) {
    std::swap(watch, g_checkWatch);
    return watch;
}

int ReplyBoundMs() {
    return PortLayerOpen() ? BoundOf(Open()) : Bound(0);
}

int QuietBeforeRequestMs() {
    if (!PortLayerOpen()) return kTurnaroundMs;
    const Device& d = Open();
    int quiet = std::max(kTurnaroundMs, SlowestOf(d)) + WireMs(9);
    if (d.LastRequest)
        quiet -=
            int(std::chrono::duration_cast<std::chrono::milliseconds>(LineNow() - *d.LastRequest).count());
    return std::min(ReplyBoundMs(), std::max(kTurnaroundMs, quiet));
}

int AnswerDueMs() {
    if (!PortLayerOpen()) return 0;
    const Device& d = Open();
    if (!d.LastRequest) return 0;
    return SlowestOf(d) + WireMs(9) -
           int(std::chrono::duration_cast<std::chrono::milliseconds>(LineNow() - *d.LastRequest).count());
}

int ShortSilenceMs() {
    return std::min(ReplyBoundMs(), std::min(kDocumentedReadMs, kTurnaroundMs + WireMs(9)));
}

void NoteGoodReply(int ms) {
    if (!PortLayerOpen()) return;
    Device& d = Open();
    d.SlowestReply = std::max(d.SlowestReply.value_or(0), std::min(ms, kDocumentedReadMs));
}

void NoteLoopBackReply(int ms) {
    if (!PortLayerOpen()) return;
    Device& d = Open();
    d.SlowestLoopBack = std::max(d.SlowestLoopBack, std::min(ms, kDocumentedReadMs));
}

int KnownAnswerMs(const QString& devicePath) {
    const auto d = g_devices.find(devicePath);
    return d == g_devices.end() ? 0 : SlowestOf(d->second);
}

uint16_t NextExchangeTag() {
    if (++g_lastTag == 0) ++g_lastTag;
    return g_lastTag;
}

std::vector<ModbusRequest> RecentRequests() {
    std::vector<ModbusRequest> requests;
    if (!PortLayerOpen()) return requests;
    for (const Sent& s : Open().Recent) requests.push_back(s.Request);
    return requests;
}

} // namespace StepCheck
