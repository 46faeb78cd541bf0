#include "comms/modLoopBack.h"

#include "comms/CommsState.h"
#include "comms/DeviceTransfer.h"
#include "comms/PortMessages.h"
#include "comms/PortOwner.h"
#include "comms/modCRC.h"
#include "comms/modModbusFrame.h"
#include "comms/modTportio.h"
#include "platform/CommControl.h"
#include "state/Globals.h"

#include <QElapsedTimer>
#include <algorithm>

bool LoopBack() {
    if (G.DeviceAddress < 0 || G.DeviceAddress > 255) return false;
    DeviceTransfer transfer;
    CRC16Setup();
    const ModbusRequest request{uint8_t(G.DeviceAddress), 8, 0, 0};
    const std::array<uint8_t, 8> sent = RequestBytes(request);
    const QString requestText = QStringLiteral("%1").arg(G.DeviceAddress, 2, 16, QLatin1Char('0')).toUpper() +
                                QStringLiteral("08") + QStringLiteral("0000") + QStringLiteral("0000");

    CommControl* control = PortOwner::Instance()->VantorComm;
    if (control->PortOpen()) control->SetPortOpen(false);
    const PortOpenResult opened =
        OpenPort(QStringLiteral("Com%1:").arg(control->CommPort()), control->Settings());
    if (!opened) {
        ShowPortOpenFailure(opened);
        return false;
    }
    // As in every Modbus attempt: after one without a good reply, empty the input and read to
    // silence, so that a late reply cannot pass for this one.
    const bool careful = ReplyMayBeLate();
    SetReplyMayBeLate(true);
    if (careful) DiscardInput();
    const PortWriteResult written = SendPortString(requestText);
    ShowPortWriteFailure(written);
    if (!written.WholeFrame()) {
        ClosePort();
        return false;
    }
    // An echo is whole at eight bytes, whatever its CRC; an exception reply at five.
    const auto complete = [&](const uint8_t* bytes, int count) {
        return (count >= 8 && std::equal(sent.begin(), sent.begin() + 6, bytes)) ||
               ModbusReplyComplete(request, {bytes, size_t(count)});
    };
    QElapsedTimer sinceWrite;
    sinceWrite.start();
    const QString reply = Comm.ModbusReadEndsAtFrame && !careful ? ReadPort(complete) : ReadPort();
    // The echo's time is the device's too (noted while the port still names the device).
    const bool echoed = reply.size() >= 8 && reply.left(12) == requestText;
    if (echoed) NoteGoodReply(int(sinceWrite.elapsed()));
    ClosePort();

    if (reply.size() < 8) return false;
    if (echoed) {
        SetReplyMayBeLate(false);
        return true;
    }
    ClearReceived();
    return false;
}
