#include "comms/modLoopBack.h"

#include "comms/CommsState.h"
#include "comms/DeviceTransfer.h"
#include "comms/PortMessages.h"
#include "comms/PortOwner.h"
#include "comms/modCRC.h"
#include "comms/modModbusFrame.h"
#include "comms/modThex2dec.h"
#include "comms/modTportio.h"
#include "platform/CommControl.h"
#include "state/Globals.h"

#include <QElapsedTimer>
#include <algorithm>

namespace {

// The line's own echo, come before the request could have reached the device: the loop-back fails,
// and so does the rest of the transfer (the log says why once).
bool EchoingAdapter(const std::array<uint8_t, 8>& sent, const QString& reply, const QString& device) {
    const QByteArray got = QByteArray::fromHex(reply.toLatin1());
    if (!AdapterEcho(sent.data(), int(sent.size()), std::vector<uint8_t>(got.begin(), got.end()),
                     ReplyBeganEarly(int(sent.size()))))
        return false;
    RefuseInTransfer(device, TransferRefusal::AdapterEchoes);
    TellTransferRefusal(TransferRefusal::AdapterEchoes);
    ClosePort();
    return true;
}

} // namespace

bool LoopBack() {
    if (G.DeviceAddress < 0 || G.DeviceAddress > 255) return false;
    const ExchangeScope exchange;
    if (exchange.Refused()) return false;
    DeviceTransfer transfer;
    CRC16Setup();

    CommControl* control = PortOwner::Instance()->VantorComm;
    if (control->PortOpen()) control->SetPortOpen(false);
    const PortOpenResult opened =
        OpenPort(QStringLiteral("Com%1:").arg(control->CommPort()), control->Settings());
    if (!opened) {
        ShowPortOpenFailure(opened);
        return false;
    }
    // As in every Modbus exchange: while an answer to an earlier request may still come (an echo
    // of an earlier loop-back among them), the request waits for a quiet line and carries data of
    // its own, and only an echo of that data is taken; what comes before it is thrown away.
    const bool careful = AnswerMayBeOwed();
    const uint16_t data = careful ? NextExchangeTag() : 0;
    const ModbusRequest request{uint8_t(G.DeviceAddress), 8, 0, data};
    const std::array<uint8_t, 8> sent = RequestBytes(request);
    const QString requestText = BytesToHexString(sent.data(), 6);
    if (careful) {
        DiscardInput();
        WaitForQuietLine(QuietBeforeRequestMs(), kDocumentedReadMs);
    }
    const int mark = MarkAnswerOwed();
    const PortWriteResult written = SendPortString(requestText);
    ShowPortWriteFailure(written);
    if (!written.WholeFrame()) {
        ClosePort();
        return false;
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
    QElapsedTimer sinceWrite;
    sinceWrite.start();
    QString reply;
    bool alone = true; // nothing came before the echo
    if (!careful) {
        reply = Comm.ModbusReadEndsAtFrame ? ReadPort(complete) : ReadPort();
        if (EchoingAdapter(sent, reply, opened.Path)) return false;
    } else {
        reply = ReadPort(endsWithEcho);
        if (EchoingAdapter(sent, reply, opened.Path)) return false;
        // Only the echo of this exchange counts; what came before it was owed to earlier requests.
        const qsizetype at = reply.size() - 16;
        if (at > 0 && at % 2 == 0 && reply.mid(at, 12) == requestText) {
            reply = reply.mid(at);
            alone = false;
        }
    }
    // The echo's time is the device's too (noted while the port still names the device), when it
    // came alone.
    const bool echoed = reply.size() >= 8 && reply.left(12) == requestText;
    if (echoed && alone) NoteGoodReply(int(sinceWrite.elapsed()));
    ClosePort();

    // An exception reply answers the request too, when nothing else may be owed.
    const QByteArray got = QByteArray::fromHex(reply.toLatin1());
    if (!echoed && !careful &&
        CheckModbusReply(request, {reinterpret_cast<const uint8_t*>(got.constData()), size_t(got.size())})
                .Check != ReplyCheck::Bad)
        AnswerCame(mark);
    if (reply.size() < 8) return false;
    if (echoed) {
        AnswerCame(mark);
        return true;
    }
    ClearReceived();
    return false;
}
