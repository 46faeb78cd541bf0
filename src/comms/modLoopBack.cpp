#include "comms/modLoopBack.h"

#include "comms/CommsState.h"
#include "comms/DeviceTransfer.h"
#include "comms/PortMessages.h"
#include "comms/PortOwner.h"
#include "comms/StepCheck.h"
#include "comms/modCRC.h"
#include "comms/modModbusFrame.h"
#include "comms/modThex2dec.h"
#include "comms/modTportio.h"
#include "platform/CommControl.h"
#include "state/Globals.h"

#include <algorithm>

bool LoopBack() {
    return LoopBackTest() == LoopBackResult::Echoed;
}

LoopBackResult LoopBackTest() {
    if (G.DeviceAddress < 0 || G.DeviceAddress > 255) return LoopBackResult::NoEcho;
    const ExchangeScope exchange;
    if (exchange.Refused()) return LoopBackResult::Refused;
    DeviceTransfer transfer;
    CRC16Setup();

    CommControl* control = PortOwner::Instance()->VantorComm;
    if (control->PortOpen()) control->SetPortOpen(false);
    const PortOpenResult opened =
        OpenPort(QStringLiteral("Com%1:").arg(control->CommPort()), control->Settings());
    if (!opened) {
        ShowPortOpenFailure(opened);
        return LoopBackResult::NoEcho;
    }
    // As in every Modbus exchange: while an answer to an earlier request may still come (an echo
    // of an earlier loop-back among them), the request waits for a quiet line and carries data of
    // its own, and only an echo of that data is taken; what comes before it is thrown away.
    // Answers still owed whose time ends soon are waited out on the watched line instead.
    const bool careful = StepCheck::Careful() && !StepCheck::WaitOutMarks();
    const uint16_t data = careful ? StepCheck::NextExchangeTag() : 0;
    const ModbusRequest request{uint8_t(G.DeviceAddress), 8, 0, data};
    const std::array<uint8_t, 8> sent = RequestBytes(request);
    const QString requestText = BytesToHexString(sent.data(), 6);
    if (careful) {
        DiscardInput();
        // A line that never fell silent even for the frame gap: nothing goes out, and the transfer
        // refuses the line.
        if (!QuietLineBeforeRequest(StepCheck::QuietBeforeRequestMs(), kDocumentedReadMs)) {
            TellTransferRefusal(TransferRefusal::LineNotSilent);
            ClosePort();
            return LoopBackResult::NoEcho;
        }
    }
    const int mark = StepCheck::RequestSent(request);
    const PortWriteResult written = SendPortString(requestText);
    ShowPortWriteFailure(written);
    if (!written.WholeFrame()) {
        ClosePort();
        return LoopBackResult::NoEcho;
    }
    // An echo is whole at eight bytes, whatever its CRC; an exception reply at five. A careful
    // read ends once the bytes end with the whole echo of this exchange (or as any read, at a
    // silence after what came, or when nothing came in the documented time).
    const auto complete = [&](const uint8_t* bytes, int count) {
        return (count >= 8 && std::equal(sent.begin(), sent.begin() + 6, bytes)) ||
               ModbusReplyComplete(request, {bytes, size_t(count)});
    };
    const auto endsWithEcho = [&](const uint8_t* bytes, int count) {
        return count >= 8 && std::equal(sent.begin(), sent.end(), bytes + count - 8);
    };
    QString reply;
    bool alone = true; // nothing came before the echo
    if (!careful) {
        reply = Comm.ModbusReadEndsAtFrame ? ReadPort(complete) : ReadPort();
    } else {
        reply = ReadPort(endsWithEcho);
        // Only the echo of this exchange counts; what came before it was owed to earlier requests.
        const qsizetype at = reply.size() - 16;
        if (at > 0 && at % 2 == 0 && reply.mid(at, 12) == requestText) {
            reply = reply.mid(at);
            alone = false;
        }
    }
    // The echo's time on the line is the device's too (noted while the port still names the
    // device), when it came alone. A careful one's whole echo answers it, but shows nothing of the
    // device's step: a gateway may echo loop-backs itself while the device behind it is behind (the
    // watch grid's update after a doubt, simulation seed 369).
    const bool echoed = reply.size() >= 8 && reply.left(12) == requestText;
    const int firstMs = FirstByteAfterWriteMs();
    if (echoed && alone && firstMs >= 0)
        StepCheck::NoteLoopBackReply(firstMs + WireMs(int(reply.size() / 2)));
    if (careful && reply.left(16) == BytesToHexString(sent.data(), 8)) StepCheck::Answered(mark);
    ClosePort();

    // An exception reply answers the request too, when nothing else may be owed.
    const QByteArray got = QByteArray::fromHex(reply.toLatin1());
    if (!echoed && !careful &&
        CheckModbusReply(request, {reinterpret_cast<const uint8_t*>(got.constData()), size_t(got.size())})
                .Check != ReplyCheck::Bad)
        StepCheck::Replied(mark);
    if (reply.size() < 8) return LoopBackResult::NoEcho;
    if (echoed) {
        StepCheck::Replied(mark);
        return LoopBackResult::Echoed;
    }
    ClearReceived();
    return LoopBackResult::NoEcho;
}
