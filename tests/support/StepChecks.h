#pragma once
// The frames a device received, without the loop-backs with data of their own by which the program
// shows the line in step (right after a careful read's two agreeing replies, and before the first
// exchange once the careful time is over). The loop-back before a transfer carries 0 and stays.

#include <QByteArray>
#include <cstdint>
#include <vector>

inline std::vector<QByteArray> WithoutStepChecks(std::vector<QByteArray> frames) {
    std::erase_if(frames, [](const QByteArray& f) {
        return f.size() == 8 && uint8_t(f[1]) == 8 && (f[4] != 0 || f[5] != 0);
    });
    return frames;
}
