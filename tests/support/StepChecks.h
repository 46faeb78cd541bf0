#pragma once
// The frames a device received, without the requests by which the program shows the line in step:
// the reads of several items that confirm a careful read (the tests' recipes read one item a
// request) and the loop-backs with data of their own (where no such read can be made). The
// loop-back before a transfer carries 0 and stays.

#include <QByteArray>
#include <cstdint>
#include <vector>

inline bool IsStepCheck(const QByteArray& f) {
    if (f.size() != 8) return false;
    const uint8_t function = uint8_t(f[1]);
    if (function == 8) return f[4] != 0 || f[5] != 0;
    return function >= 1 && function <= 4 && (f[4] != 0 || uint8_t(f[5]) != 1);
}

inline std::vector<QByteArray> WithoutStepChecks(std::vector<QByteArray> frames) {
    std::erase_if(frames, IsStepCheck);
    return frames;
}
