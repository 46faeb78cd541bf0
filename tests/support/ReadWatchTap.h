#pragma once
// Taps the port layer's read watch for one test: the watch installed before (the test device's)
// is still told first, then the tap's own callback; the one before is back when the tap goes. The
// tap also says whether a read of the program runs now.

#include "platform/SerialDevice.h"

#include <QString>
#include <functional>
#include <utility>

class ReadWatchTap {
public:
    explicit ReadWatchTap(std::function<void(bool reading)> told = {}) : m_told(std::move(told)) {
        m_previous = SetReadWatch([this](const QString& devicePath, bool reading) {
            if (m_previous) m_previous(devicePath, reading);
            m_reading = reading;
            if (m_told) m_told(reading);
        });
    }
    ~ReadWatchTap() { SetReadWatch(m_previous); }
    ReadWatchTap(const ReadWatchTap&) = delete;
    ReadWatchTap& operator=(const ReadWatchTap&) = delete;

    bool Reading() const { return m_reading; }

private:
    ReadWatch m_previous;
    std::function<void(bool)> m_told;
    bool m_reading = false;
};
