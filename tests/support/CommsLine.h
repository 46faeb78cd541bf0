#pragma once
// A line to a simulated device for tests of the communication engine: a temporary application
// folder with the device at COM1, the language texts the engine shows, the hidden port window's
// control set to COM1 at 19200,N,8,1 and closed, every box answered and recorded, and the
// program's end caught (counted in programEnds instead).

#include "platform/MsgBox.h"
#include "support/StepChecks.h"
#include "support/TempAppFolder.h"
#include "support/TestDevice.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>

class CommControl;

// Adds the language texts the communication engine and its windows use (short English texts;
// tests compare against them), and why a transfer refused its device ("PV421" to "PV426") as the
// keys in brackets.
void AddCommsTexts();

// One line of the diagnostics log: its text, a leading time stamp written as "<time>", a
// closing date and time as "<date-time>" (or a closing time as "<time>"), and the colour of its
// last character (0xFFFFFFFF for an empty line).
struct LogLine {
    QString Text;
    uint32_t Colour = 0xFFFFFFFF;
    bool operator==(const LogLine&) const = default;
};
std::vector<LogLine> LogLines();
// The red lines of the log, in order.
std::vector<LogLine> RedLines();
void PrintTo(const LogLine& line, std::ostream* os);

// A blue line, and an empty one.
LogLine Blue(const char* text);
inline const LogLine kEmpty{{}, 0xFFFFFFFF};
// Groups of lines joined in order.
std::vector<LogLine> Lines(std::initializer_list<std::vector<LogLine>> groups);
// The log lines of one exchange with a good reply.
std::vector<LogLine> Exchange(const QByteArray& request, const QByteArray& replyWithoutCrc);

// The bytes with their Modbus CRC appended.
QByteArray WithCrc(const QByteArray& bytes);
// The bytes as the log and the frame tables show them: "0A,03,...".
QString FramePieces(const QByteArray& bytes);
// A Modbus request as the program sends it: slave, function, address, value, CRC.
QByteArray Request(uint8_t slave, uint8_t function, uint16_t address, uint16_t value);

class CommsLine : public ::testing::Test {
protected:
    CommsLine();
    ~CommsLine() override;

    // The port window's control.
    static CommControl* Control();
    // Makes ports/COMn name nothing that opens.
    void NoPortAt(int n);
    // Makes the device one that speaks the character protocol at the address, answering only
    // on that protocol's line at the baud rate (",E,7,1") and, once switched, on Modbus's
    // (",N,8,1"); sets DeviceAddress, CommBaudRate and ProtocolName to match.
    void CharacterProtocolDevice(uint8_t address, int32_t baud);
    // The frames of the Modbus writes (functions 5 and 6) the device got, in order.
    std::vector<QByteArray> Writes() const {
        std::vector<QByteArray> w;
        for (const QByteArray& f : device.Frames())
            if (f.size() == 8 && (f[1] == 5 || f[1] == 6)) w.push_back(f);
        return w;
    }

    TempAppFolder app;
    TestDevice device{1};
    DialogResponder responder;
    int programEnds = 0;

private:
    std::function<void()> m_previousEnd;
};
