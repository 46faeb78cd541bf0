#pragma once
// The line's step: whether a device's answers still answer the requests they follow.
//
// A device may miss a request and answer it later, or fall behind for good, answering each
// request with the answer owed to one some requests before; and every answer to a read of one
// register looks alike but for its value. This unit keeps what is known of each device (its
// port's device node) and chooses the request that shows its step; the transaction only asks it
// what to send and tells it what came.
//
// Once a check showed the step, a first reply that a check did not hold already is asked once more:
// the two must agree (a late answer owed to another request may have come in the first's place
// from a device that then dropped the request itself).
//
// What is kept of a device, and for how long (all of it goes when the device goes away: its line
// hung up, a transfer found it gone, or its node is not the one seen at the last open):
//   its last twelve requests   each Owed (no reply yet), Replied (a whole reply of its shape came
//                              within its bound) or Answered (its own answer is known to have
//                              come), and whether any bytes came after it
//   the careful time           while a request left Owed is younger than 6.32 s (kAnswerOwedMs)
//   doubt                      an Owed request wore off with no step shown after it; it ends when a
//                              check that names itself shows the step
//   requests without a reply   the longest run of reads and writes in a row that drew no bytes
//                              at all since the step was last shown
//   values read                the last value of each item of the driver's list read in step
//                              (what a check expects), and whether it was seen to move
//   troubled items             whose own read got no good reply at its last attempt
//   reads of several           ranges that got an exception; whether the device takes such a
//                              read (not known yet, yes with its own time, no)
//   loop-backs                 whether the device takes one (not known yet, yes with its own
//                              time, no)
//   its time to answer         its slowest good reply to a read or a write, else to a check
//
// The check after a careful read's first reply (NextCheck), in this order:
//   1. OneItem: a read of one item of the driver's list, not the one asked, whose value is known,
//      that has not moved, whose own last read was good, writable ones first; its value differs
//      from the first reply's, from the known value of every item a recent request still owed an
//      answer read (alone or among several) and from the asked item's last known value; the
//      rarest value of the device first. Its answer names it when it is exactly the expected
//      reply. Every device in step answers it.
//   2. Several: a read of several items of the list that hold the one asked (none troubled, no
//      range that got an exception), whose byte count no recent request still owed shares,
//      unless the device is known not to take one. Its answer names it by its shape, also late
//      (it is read for the documented time until the device's own time is known), and must hold
//      the first reply's value for the item.
//   3. LoopBack: a loop-back with data of its own, unless the device is known not to take one.
//      Its whole echo, or its exception when no other loop-back is owed an answer, answers it; a
//      gateway may give it for a device behind, so the item asked again then stands as a repeat.
//   4. None: the same request again (RepeatCheck): the reply is taken when the two agree byte for
//      byte, the value is no other recent request's known answer, and the device has not left two
//      requests in a row without a reply (unless every read still owed was of the item asked).
//      The doubt stays.
// What the answer to a check says (CheckAnswered): Shown (the step is shown, the doubt ends; for
// Several also whether the item agreed), NotShown, or Untold: nothing at all, an exception to a
// check of one item, or a one-item answer to Several that a device ignoring the count and one
// behind could both give; the transaction then tries the next kind. Nothing at all on two occasions,
// an exception 1 to Several, or a one-item answer to Several records that the device does not take
// that kind. An answer that only a device behind gives, and that no late answer to a request left
// without a reply explains, refuses the device for the rest of the transfer.
//
// Rules the line simulation (tests/comms/LineSimulationTest.cpp) found, each with a point that
// fails without it (PARVANE_SIMULATION_SEED=n, or PARVANE_SIMULATION_PAIR=n):
//   - the item asked again answered while another read of it is still owed: the value stands, the
//     careful time hangs on the again request (7526: both attempts missed, each answered late),
//     and the step is shown (the benchmark's 2 s device: a wait instead of a careful read);
//   - requests left without a reply whose careful time ends within the reply bound, none of them
//     sent after the step was last shown, are waited out on the watched line rather than making
//     the next exchange careful (PARVANE_SIMULATION_CHOICE=4,0,0,0,0,0,2,0,0,0,0,0,0,0,3,0,0,1:
//     one miss cost a 2 s device 11.5 s), a turnaround past their end (41306, 56436), and past
//     the careful time of the attempt whose reply may have been another's late answer, a reply
//     holding the item's value not taken for another item's meanwhile, careful or not (the points
//     off the reply time axis: devices of 200 to 900 ms missing two requests in a row);
//   - the same request twice is not trusted where an item whose read is recent was seen to move
//     (3404), nor where a read of several and a read of its first item alone, that item's value
//     not known, are both owed (36394: a device one behind answers both with that item's value);
//   - an exception that named no request is not taken after only a loop-back's echo (69323);
//   - a check to learn the device's time that names nothing: its replies are read for the
//     documented time until its time is known (10132: a device just slower than the bound,
//     careful for good);
//   - exception 1 to a read of several, or to a loop-back, whichever of them it answers, records
//     that the device takes none (10132, 56379); a read of one item the device answered with a
//     value is not answered with exception 1, 2 or 3 (9705);
//   - the values of a device whose items move refuse a reply, not the device (543); a value alike an
//     owed answer after a loop-back's echo refuses the reply only (pair 41); a refusal is told in
//     the log at once (pair 42);
//   - a late answer explains any answer to a request sent after the one left without a reply
//     (6835), and a request left without a reply older than those kept, within its careful time and
//     the documented read, explains anything (5902, 32207);

#include "comms/modModbusFrame.h"
#include "platform/SerialDevice.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <vector>

namespace StepCheck {

// How many of a device's latest requests are kept: a device up to this many answers less one
// behind is told by the shape or the value of its answers.
inline constexpr size_t kRequestsKept = 12;

// The port opened on path: a node other than the one seen before is another device, and what was
// known of the one before is forgotten.
void PortOpened(const QString& path, const NodeIdentity& node);
// The device at path went away (its line hung up, or a transfer found it gone).
void DeviceGone(const QString& path);
// Forgets every device (tests).
void ForgetAll();

// Every Modbus request, when it goes out on the open port's device: its mark. owesCarefulTime:
// a reply to it could pass for another's (a check whose answers name themselves gives false).
int RequestSent(const ModbusRequest& request, bool owesCarefulTime = true);
// A whole reply that checks good for the mark's request came within its bound (it may still be
// an answer owed to another request): the careful time no longer hangs on it.
void Replied(int mark);
// Bytes came after the mark's request within its documented read (a reply good or not, or one too
// late to be taken): the device did not leave it without a reply.
void BytesCame(int mark);
// The mark's own answer is known to have come: no answer to it is owed, so it no longer shapes
// what names a later request.
void Answered(int mark);
// An answer came that named its own request (the mark's): the device answers in step; the doubt
// ends.
void StepShown(int mark);
// An answer may still be owed on the open port's device, or its step is in doubt: its exchanges
// are careful.
bool Careful();
// A request left without a reply on the open port's device is younger than the careful time.
bool MarksLeft();
// A reply to a read of one item, outside the careful time, may be the answer still owed to another
// item's read that was asked twice (the item asked again while another read of it was owed): it
// holds that item's value, within the careful time of its second attempt. It is not taken.
bool MayBeOwedTwin(const ModbusRequest& asked, std::span<const uint8_t> reply);
// How long until every request left without a reply on the open port's device is past its careful
// time, where only those make its exchanges careful and none leaves the step in doubt as it wears
// off (each went out before the step was last shown); -1 otherwise.
int MarksEndMs();
// Where those marks end within the reply bound (a careful exchange, its check and the item asked
// again, would take longer): the line is watched until they have, or until bytes come (left
// waiting). True when nothing came: no answer can still be owed, and the exchange need not be
// careful.
bool WaitOutMarks();
// The reply answers the mark's request and no other recent request of the device still owed an
// answer could have one of that shape (a read's function and byte count; a write's or a
// loop-back's whole echo; an exception's function).
bool NamesRequest(int mark, std::span<const uint8_t> reply);

// A read of one item got a good reply taken in step (or a value written was echoed): its value.
void NoteValue(uint8_t function, uint16_t address, uint16_t value);
// A write of the item went out: its value is no longer known until the echo comes.
void NoteWriteSent(uint8_t function, uint16_t address);
// A read of the one item got nothing in time (it is slow, or faulty: troubled), or a reply of its
// shape (not troubled).
void NoteTroubled(uint8_t function, uint16_t address, bool troubled);

// What to send to show the step.
struct Check {
    enum class Kind { None, OneItem, Several, LoopBack, Repeat } Kind = Kind::None;
    ModbusRequest Request;
    uint16_t Expected = 0;      // OneItem: the value it must hold
    int BoundMs = 0;            // within which its answer must begin, after its request
    bool AfterLoopBack = false; // the item asked again after a loop-back's answer (AgainCheck)
    bool ForTime = false;       // a TimeCheck
};
// The check after the first reply of a careful read of one item.
// The kinds tried already for this reply are not tried again.
Check NextCheck(const ModbusRequest& asked, std::span<const uint8_t> first, const std::set<int>& tried = {});
// A careful read's reply began after the bound while nothing of the device's time to answer is
// known (its first request went unanswered): a check whose answer names itself, read for the
// documented time, that teaches the device's time, so that the next attempt's bound fits it. None
// when the time is known or no such check can be made. Where it teaches nothing (its answer does not
// name it), the device's replies are read for the documented time until its time is known: a reply
// thrown away as late at every attempt would leave a request without a reply each time, and the
// device careful for good.
Check TimeCheck(const ModbusRequest& asked);
// Where no check can name the step: the same request again. Its answer must be the first reply,
// byte for byte, and its value no other recent request's known answer, for the reply to be taken;
// the step stays in doubt.
Check RepeatCheck(const ModbusRequest& asked, std::span<const uint8_t> first);
// What the check's answer says. firstByteMs: when its first byte came after the check's request,
// -1 when nothing came within its bound.
enum class Verdict {
    NotShown,        // the step is not shown: the first reply is refused
    Shown,           // the step is shown; the item asked is still to be read again (AgainCheck)
    ShownAndAgrees,  // the step is shown and the answer holds the first reply's value for the item
    ShownAndDiffers, // the step is shown, but the item asked moved: the first reply is refused
    Untold           // the answer tells nothing either way (a kind the device does not take, or an
                     // answer a device in step and one behind would both give): another check may
};
Verdict CheckAnswered(const Check& check, int mark, std::span<const uint8_t> answer, int firstByteMs,
                      const ModbusRequest& asked, std::span<const uint8_t> first);
// Once the step is shown by a check that does not hold the item asked: the same request again,
// whose answer must be the first reply (Expected), or a late answer to another request could have
// passed for it. Its answer is told with CheckAnswered.
Check AgainCheck(const ModbusRequest& asked, std::span<const uint8_t> first, bool afterLoopBack = false);

// A reply to the read came after its bound (thrown away): what its shape tells of the device (that
// it answers such reads with a value) is kept.
void LateReplyCame(const ModbusRequest& asked, std::span<const uint8_t> reply);
// A check is about to be written to the open port's device: the watch installed is told (tests
// tell the check's frame from the requests by it; the program installs none).
void CheckGoingOut();
using CheckWatch = std::function<void(const QString& devicePath)>;
CheckWatch SetCheckWatch(CheckWatch watch);

// The bound within which an answer begins, in milliseconds after its request was written: the
// device's turnaround (100 ms) or twice the slowest good reply the open port's device ever gave,
// whichever is longer, and the wire time of a request and a byte at the line's speed; never more
// than the documented read.
int ReplyBoundMs();
// How long the line must have been silent before a careful request: the device's own time to
// answer less the time since its last request, at least the turnaround; never more than the bound.
int QuietBeforeRequestMs();
// How long until the open port's device, at its own time to answer, has answered its last request:
// 0 or less when it has had that time.
int AnswerDueMs();
// The silence after a careful read's first reply, once it is whole: the bound of a device not yet
// heard answering slowly, never more than the reply bound.
int ShortSilenceMs();
// A good reply to a read or a write that ended ms after its request was written.
void NoteGoodReply(int ms);
// A loop-back's echo that ended ms after its request: kept apart from the reads and writes; until
// one of those has been answered it stands for the device's time.
void NoteLoopBackReply(int ms);
// The device's own time to answer as learned so far, 0 when none is known.
int KnownAnswerMs(const QString& devicePath);
// A number of its own for a loop-back whose echo has to name it: 1, 2, ..., never 0.
uint16_t NextExchangeTag();
// The open device's latest requests (up to kRequestsKept), oldest first.
std::vector<ModbusRequest> RecentRequests();

} // namespace StepCheck
