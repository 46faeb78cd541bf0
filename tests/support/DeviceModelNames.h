#pragma once
// The device model's behaviours as the tests that draw points of it name and choose them: each
// value's name (as a failing point prints it), in the order of the model's own enums, and the
// times the model takes for the timed ones.

#include "DeviceModel.h"

#include <array>
#include <vector>

namespace DeviceModelNames {

// The device's time to answer: quick, just under and just over the program's bound, slow.
inline constexpr std::array<int, 5> kReplyMs = {20, 100, 110, 1000, 2000};
inline constexpr std::array<const char*, 5> kReplyTimes = {"20 ms", "100 ms", "110 ms", "1 s", "2 s"};

// DeviceModel::Several, LoopBack, GatewayOwn, Map, Values and At.
inline constexpr std::array<const char*, 8> kSeveral = {"answered",    "exception 1", "exception 2",
                                                        "exception 3", "exception 4", "nothing",
                                                        "300 ms late", "one register"};
inline constexpr std::array<const char*, 7> kLoopBacks = {
    "echoed", "exception 1", "nothing", "300 ms late", "1.5 s late", "loses next", "gateway"};
inline constexpr std::array<const char*, 3> kGatewayOwn = {"none", "exception 0A", "exception 0B"};
inline constexpr std::array<const char*, 3> kMaps = {"dense", "sparse", "alone at an edge"};
inline constexpr std::array<const char*, 6> kValues = {"distinct", "two equal", "all equal",
                                                       "all 0",    "live",      "changed once"};
inline constexpr std::array<const char*, 6> kAt = {"nowhere", "first", "middle", "last", "check", "write"};

// How late a missed request is answered: never (-1), just after the bound that the device's own
// time gives (LateMs(1, ...)), or that many milliseconds after it.
inline constexpr std::array<const char*, 7> kLate = {
    "never", "just after its bound", "1 s", "3 s", "3.5 s", "4.5 s", "6.32 s"};
inline constexpr int LateMs(int index, int replyMs) {
    constexpr std::array<int, 7> late = {-1, 0, 1000, 3000, 3500, 4500, 6320};
    return index == 1 ? 2 * replyMs + 120 : late[size_t(index)];
}

// A list of names as a test's table of axes holds it.
template <size_t N> std::vector<const char*> List(const std::array<const char*, N>& names) {
    return {names.begin(), names.end()};
}

// An axis of the points a test draws: its name and the names of its values, each point holding
// the index of one.
struct Axis {
    const char* Name;
    std::vector<const char*> Values;
};

// The axes of the model's behaviour that every test drawing points has first, in this order.
inline std::vector<Axis> ModelAxes() {
    return {
        {"reply time", List(kReplyTimes)},
        {"read of several", List(kSeveral)},
        {"loop-back", List(kLoopBacks)},
        {"gateway's own", List(kGatewayOwn)},
        {"map", List(kMaps)},
        {"values", List(kValues)},
        {"miss at", List(kAt)},
    };
}

} // namespace DeviceModelNames
