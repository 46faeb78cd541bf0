#include "comms/modTportio.h"

#include "comms/modTCRC16.h"
#include "comms/modThex2dec.h"
#include "platform/MsgBox.h"
#include "state/Globals.h"

#include <QFileInfo>
#include <QSet>
#include <array>
#include <cerrno>
#include <memory>

namespace {

std::unique_ptr<SerialDevice> g_port;
int32_t g_portHandle = -1;
std::array<uint8_t, 256> WriteBuffer{};
int32_t WriteCount = 0;
std::array<uint8_t, 256> ReadBuffer{};

constexpr int kMaxFrameText = 255;
constexpr int kReadSize = 255;

// A box for each port the user may not open, once a run: automatic detection opens the port
// hundreds of times.
QSet<QString> g_reportedNoRights;

void ReportNoRights(const QString& portName, const QString& path) {
    if (g_reportedNoRights.contains(path)) return;
    g_reportedNoRights.insert(path);
    MsgBox(QStringLiteral("Unable to open %1 (%2): you have no rights to use this serial port. "
                          "Join the dialout group (sudo adduser $USER dialout) and log in again.")
               .arg(portName, path),
           vbExclamation);
}

} // namespace

SerialTimeouts PortTimeoutsFor(int32_t baudRate) {
    SerialTimeouts t;
    t.ReadInterval = baudRate >= 4800 ? 20 : 80;
    t.ReadTotalMultiplier = 10;
    t.ReadTotalConstant = 10;
    t.WriteTotalMultiplier = 10;
    t.WriteTotalConstant = 30;
    return t;
}

bool OpenPort(const QString& portName, const QString& settings) {
    try {
        ClosePort();
        const QString path = ComPortPath(ComPortNumber(portName));
        SerialOpenError error = SerialOpenError::None;
        std::unique_ptr<SerialDevice> port = SerialDevice::Open(path, &error);
        if (!port) {
            g_portHandle = -1;
            if (error == SerialOpenError::NoRights) ReportNoRights(portName, path);
            return false;
        }
        g_portHandle = port->Handle();
        if (!port->SetTimeouts(PortTimeoutsFor(G.CommBaudRate))) {
            MsgBox(QStringLiteral("Unable to set timeouts for port %1 Error: %2")
                       .arg(portName)
                       .arg(port->LastError()));
            return false;
        }
        const std::optional<LineSettings> line = ParseLineSettings(settings);
        if (!line) {
            MsgBox(QStringLiteral("Unable to build Comm DCB %1 Error: %2").arg(settings).arg(EINVAL));
            return false;
        }
        if (!port->SetLine(*line)) {
            MsgBox(
                QStringLiteral("Unable to set Comm DCB %1 Error: %2").arg(settings).arg(port->LastError()));
            return false;
        }
        g_port = std::move(port);
        return true;
    } catch (...) {
        return false;
    }
}

int16_t WritePort(const QString& frameHex) {
    if (frameHex.size() > kMaxFrameText) {
        MsgBox(QStringLiteral(
                   "The frame is too long to send: %1 hexadecimal digits, at most %2 fit in one frame.")
                   .arg(frameHex.size())
                   .arg(kMaxFrameText));
        return 0;
    }
    try {
        WriteCount = HexStringToBytes(frameHex, WriteBuffer);
    } catch (...) {
        return 0; // not a hex text: nothing goes on the line
    }
    int32_t crc = 0xFFFF;
    for (int32_t i = 0; i < WriteCount; ++i) UpdateCRC16(WriteBuffer[size_t(i)], crc, 0xA001);
    WriteBuffer[size_t(WriteCount++)] = uint8_t(crc & 0xFF);
    WriteBuffer[size_t(WriteCount++)] = uint8_t((crc >> 8) & 0xFF);
    if (!g_port) return 0;
    const int written = g_port->Write(WriteBuffer.data(), WriteCount);
    return int16_t(written > 0 ? written : 0);
}

QString ReadPort(const SerialDevice::ReadComplete& complete) {
    if (!g_port) return {};
    const int count = g_port->Read(ReadBuffer.data(), kReadSize, complete);
    if (count > 0) return BytesToHexString(ReadBuffer.data(), count);
    FlushPort();
    return {};
}

void FlushPort() {
    if (g_port) g_port->Flush();
}

void DiscardInput() {
    if (g_port) g_port->DiscardInput();
}

namespace {
bool g_replyMayBeLate = false;
}

bool ReplyMayBeLate() {
    return g_replyMayBeLate;
}

void SetReplyMayBeLate(bool mayBeLate) {
    g_replyMayBeLate = mayBeLate;
}

int32_t ClosePort() {
    if (!g_port) return 0;
    const bool closed = g_port->Close();
    g_port.reset();
    return closed ? 1 : 0;
}

bool PortExists(int16_t n) {
    const QString path = ComPortPath(n);
    return !path.isEmpty() && QFileInfo::exists(path);
}

void SendPortString(const QString& frameHex) {
    if (frameHex.isEmpty()) {
        MsgBox(G.LanguageTexts.Item(QStringLiteral("COMM16")), vbOKOnly);
        return;
    }
    WritePort(frameHex);
}

int32_t PortHandle() {
    return g_portHandle;
}

void ResetPortLayer() {
    g_port.reset();
    g_portHandle = -1;
    WriteBuffer.fill(0);
    WriteCount = 0;
    ReadBuffer.fill(0);
    g_reportedNoRights.clear();
}
