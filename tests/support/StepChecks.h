#pragma once
// The frames a device received, without the requests by which the program shows the line in step:
// the checks that follow a careful read's first reply (marked by the device as the program wrote
// them, through the program's check watch) and the loop-back tests with data of their own (a
// careful loop-back test). The loop-back before a transfer carries 0 and stays.

#include "support/TestDevice.h"

#include <QByteArray>
#include <cstdint>
#include <vector>

inline bool IsTaggedLoopBack(const QByteArray& f) {
    return f.size() == 8 && uint8_t(f[1]) == 8 && (f[4] != 0 || f[5] != 0);
}

// frames as a device gave them, with its StepCheckFrames (taken after the frames).
inline std::vector<QByteArray> WithoutStepChecks(const std::vector<QByteArray>& frames,
                                                 const std::vector<bool>& checks) {
    std::vector<QByteArray> kept;
    for (size_t i = 0; i < frames.size(); ++i)
        if (!(i < checks.size() && checks[i]) && !IsTaggedLoopBack(frames[i])) kept.push_back(frames[i]);
    return kept;
}

inline std::vector<QByteArray> WithoutStepChecks(const TestDevice& device) {
    const std::vector<QByteArray> frames = device.Frames();
    return WithoutStepChecks(frames, device.StepCheckFrames());
}
