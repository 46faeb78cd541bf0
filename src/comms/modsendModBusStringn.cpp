#include "comms/modsendModBusStringn.h"

#include "comms/CommsState.h"
#include "comms/Delay.h"
#include "comms/DeviceTransfer.h"
#include "comms/PortMessages.h"
#include "comms/PortOwner.h"
#include "comms/StepCheck.h"
#include "comms/modCRC.h"
#include "comms/modFile.h"
#include "comms/modLoopBack.h"
#include "comms/modModbusFrame.h"
#include "comms/modStatusPanel.h"
#include "comms/modTportio.h"
#include "core/modErrorHandling.h"
#include "core/modNumbers.h"
#include "platform/CommControl.h"
#include "platform/MsgBox.h"
#include "platform/SerialDevice.h"
#include "platform/SerialSystem.h"
#include "rules/modRecalculatedValues.h"
#include "state/Drivers.h"
#include "state/Globals.h"

#include <QSet>
#include <QStringList>
#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace {

ExchangeListener g_exchangeListener;
StoreGuard g_storeGuard;

constexpr size_t kFrameTableSize = 200;
constexpr int kPauseAfterReplyMs = 900;
constexpr int kPauseAfterNothingMs = 600;
constexpr int kDecodeWaitMs = 10;
// A careful attempt waits at most this long for the line to fall silent before its request.
constexpr int kQuietCapMs = kDocumentedReadMs;

const QString kNotReceived = QStringLiteral("XX");
const QString kHidden = QStringLiteral("**");
// Names no recipe item: the read before a write stores nothing.
const QString kEchoCheck = QStringLiteral("temp3e4");

QString HexByte(uint8_t b) {
    return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
}

// The bytes as two-digit pieces; a secret frame hides byte 4 on (the value and the CRC, from
// which the value could be worked out).
QStringList HexPieces(const uint8_t* bytes, size_t count, bool secret) {
    QStringList pieces;
    for (size_t i = 0; i < count; ++i) pieces << (secret && i >= 4 ? kHidden : HexByte(bytes[i]));
    return pieces;
}

// Codes 2 and 3 read only parameters transferred with the device; 5 and 6 write only those
// that are transferred and writable, unless they belong to the operator or calibration
// categories. No item with the identifier, or another code: no gate.
bool GatePasses(int16_t function, const QString& id) {
    if (function != 2 && function != 3 && function != 5 && function != 6) return true;
    for (const clsRecipe& item : *Drivers().CurrentRecipe) {
        if (item.BaseParameterID != id) continue;
        if (function == 2 || function == 3) return item.CommsCategory != 0;
        if (item.MasterCategory.contains(QLatin1String("Operator")) ||
            item.MasterCategory.contains(QLatin1String("Calibration")))
            return true;
        return item.CommsCategory != 0 && item.ReadOnly == 0;
    }
    return true;
}

void StoreResult(const QString& id, int16_t function, const ModbusReply& reply) {
    if (!StoreAllowed(id)) return;
    for (clsRecipe& item : *Drivers().CurrentRecipe) {
        if (item.BaseParameterID != id) continue;
        const bool hex = item.DisplayType == QLatin1String("HEX");
        const std::optional<int32_t> value = ReplyValue(reply, hex);
        if (!value) return;
        // A coil write's echo is the state written: FF00 is on (1), never its byte 255.
        const int32_t result = function == 5 ? (*value != 0 ? 1 : 0) : *value;
        item.Value = result;
        item.ScreenText = hex ? QString::number(result, 16).toUpper() : QString::number(result);
        if (item.Word == 0 && result == -256) item.Value = 1;
        for (const cls_DAT_BaseParameter& row : *Drivers().DAT_BaseParameterRows)
            if (row.BaseParameterID == id && row.BitWiseID != 1) FillValuesIntoBitWise(id, result);
        for (const cls_DAT_BaseParameter& row : *Drivers().DAT_BaseParameterRows)
            if (row.BaseParameterID == id && row.Value == result) item.ScreenText = row.ScreenText;
        if (id == QLatin1String("Universal_Input_Range"))
            G.RangeHasDecimal = item.ScreenText.contains(QLatin1Char('.'));
    }
}

// An adapter that sends back what the program sends (a two-wire adapter without echo suppression)
// does so at once for every request, whatever is behind it, and its echo of a write is the very
// answer the device gives. A read's answer never repeats its request (the reply of a one-register
// read is 7 bytes, its request 8), so a read tells the echo by its bytes alone: a read request
// that comes back as itself is the adapter's echo, and a read that got a well-formed answer, or
// nothing at all, shows that the line carries no echo. That holds for the rest of the transfer.
uint64_t g_echoFreeSpan = 0;
QSet<QString> g_echoFreeDevices;

bool LineShownFreeOfEcho(const QString& device) {
    return ComPortDevicesHeld() && g_echoFreeSpan == ComPortHoldSpan() && g_echoFreeDevices.contains(device);
}

void LineShowsNoEcho(const QString& device) {
    if (!ComPortDevicesHeld()) return;
    if (g_echoFreeSpan != ComPortHoldSpan()) {
        g_echoFreeDevices.clear();
        g_echoFreeSpan = ComPortHoldSpan();
    }
    g_echoFreeDevices.insert(device);
}

// A request whose good answer can never be its own bytes: a read whose reply differs from the
// request in length (a read of 17 to 24 bits has an 8-byte reply, which may match).
bool TellsEcho(const ModbusRequest& request) {
    return request.Function >= 1 && request.Function <= 4 && ExpectedReplyLength(request) != 8;
}

// The line sends back what was sent: no reply on it can be told from the echo, so the rest of the
// transfer fails, and the log says why once.
ModbusStatus RefuseEchoingAdapter(const QString& device) {
    RefuseInTransfer(device, TransferRefusal::AdapterEchoes);
    TellTransferRefusal(TransferRefusal::AdapterEchoes);
    ClosePort();
    return ModbusStatus::AdapterEchoes;
}

// How a transaction ends whose device the transfer refuses; Good when it does not.
ModbusStatus RefusalStatus(const QString& device) {
    switch (RefusedInTransfer(device)) {
    case TransferRefusal::DeviceGone:
        return ModbusStatus::DeviceGone;
    case TransferRefusal::AdapterEchoes:
        return ModbusStatus::AdapterEchoes;
    case TransferRefusal::AnswersBehind:
        return ModbusStatus::AnswersBehind;
    case TransferRefusal::LineNotSilent:
        return ModbusStatus::LineNotSilent;
    case TransferRefusal::None:
        break;
    }
    return ModbusStatus::Good;
}

// The failure path: the box, the communication-error line, the flag, the debug box.
void CommunicationFailed() {
    try {
        MsgBox(WithTransferFailureCause(LanguageText("RR15")), vbOKOnly | vbInformation,
               LanguageText("RR16"));
    } catch (...) {
    }
    AddTextToBox(DiagnosticsLog(),
                 QStringLiteral("ModBus Communcation Error on Device..Please Check the Connections"),
                 LogColour::Magenta);
    G.CommErrorFlag = true;
    ShowErrorInBox(QStringLiteral("ErrReadRecipeSendModBusStringHandler"));
}

} // namespace

QString ValueNotHeldLine(const QString& parameterName, int64_t value) {
    return LanguageText("PV343") + QStringLiteral(" %1 = %2 (").arg(parameterName).arg(value) +
           LanguageText("PV344") + QLatin1Char(')');
}

bool ExchangeRanItsCourse(ModbusStatus status) {
    return status == ModbusStatus::Good || status == ModbusStatus::Exception ||
           status == ModbusStatus::NoReply || status == ModbusStatus::BadReply ||
           status == ModbusStatus::Unconfirmed;
}

bool TransferRefusedBy(ModbusStatus status) {
    return status == ModbusStatus::DeviceGone || status == ModbusStatus::AdapterEchoes ||
           status == ModbusStatus::AnswersBehind || status == ModbusStatus::LineNotSilent;
}

QString ModbusStatusText(ModbusStatus status) {
    switch (status) {
    case ModbusStatus::Good:
        return LanguageText("PV335");
    case ModbusStatus::Exception:
        return LanguageText("PV336");
    case ModbusStatus::NoReply:
        return LanguageText("PV337");
    case ModbusStatus::BadReply:
        return LanguageText("PV338");
    case ModbusStatus::Unconfirmed:
        return LanguageText("PV455");
    case ModbusStatus::PortNotOpened:
        return LanguageText("PV339");
    case ModbusStatus::DeviceGone:
        return LanguageText("PV441");
    case ModbusStatus::AnswersBehind:
        return LanguageText("PV454");
    case ModbusStatus::AdapterEchoes:
        return LanguageText("PV442");
    case ModbusStatus::LineNotSilent:
        return LanguageText("PV428");
    case ModbusStatus::NotSent:
        return LanguageText("PV340");
    case ModbusStatus::ValueNotHeld:
        return LanguageText("PV341");
    case ModbusStatus::Failed:
        return LanguageText("PV342");
    }
    return QString();
}

QString ErrFormat(const QString& piece) {
    if (piece.size() == 1) return QLatin1Char('0') + piece;
    if (piece.size() > 2) MsgBox(QStringLiteral("Error In Passing Data..This Should Never Happen"), vbOKOnly);
    return piece;
}

void HandleException(uint8_t code) {
    ErrorTrap(QStringLiteral("ErrReadRecipeHandleExceptionHandler"), [&] {
        static const char* const texts[] = {"Invalid Function", "Illegal Data Address",
                                            "Illegal Value of parameter"};
        if (code >= 1 && code <= 3)
            AddTextToBox(DiagnosticsLog(), QString::fromLatin1(texts[code - 1]), LogColour::Red);
    });
}

namespace {

// One transaction, inside the exchange's scope. An echo check (the read a write sends first, below)
// writes no log line and leaves the frame tables to the write, as the loop-back does.
ModbusStatus Transaction(int16_t FunctionCode, int16_t SlaveAddress, int32_t RegisterAddress,
                         int32_t ValueOrCount, const QString& BaseParameterID, FrameDisplay display,
                         ReplyUse use, bool echoCheck) {
    G.ModbusExchangeDone = false;
    const bool secret = display == FrameDisplay::Secret;
    DeviceTransfer transfer; // both attempts go to one device
    try {
        ClearReceived();
        CRC16Setup();
        if (!GatePasses(FunctionCode, BaseParameterID)) return ModbusStatus::NotSent;
        if ((FunctionCode == 5 || FunctionCode == 6) && !RegisterHolds(ValueOrCount)) {
            QString name = BaseParameterID;
            for (const clsRecipe& item : *Drivers().CurrentRecipe)
                if (item.BaseParameterID == BaseParameterID) {
                    name = item.ParameterName;
                    break;
                }
            AddTextToBox(DiagnosticsLog(),
                         secret ? LanguageText("PV343") + QStringLiteral(" %1 (").arg(name) +
                                      LanguageText("PV344") + QLatin1Char(')')
                                : ValueNotHeldLine(name, ValueOrCount),
                         LogColour::Red);
            return ModbusStatus::ValueNotHeld;
        }

        // The request. A slave address or function code that is no byte is shown and not sent.
        const QString slaveHex = ErrFormat(QString::number(uint16_t(SlaveAddress), 16).toUpper());
        const QString functionHex = ErrFormat(QString::number(uint16_t(FunctionCode), 16).toUpper());
        if (slaveHex.size() != 2 || functionHex.size() != 2) return ModbusStatus::NotSent;
        const ModbusRequest request{uint8_t(SlaveAddress), uint8_t(FunctionCode), uint16_t(RegisterAddress),
                                    uint16_t(ValueOrCount)};
        const std::array<uint8_t, 8> requestBytes = RequestBytes(request);
        QString requestText;
        for (size_t i = 0; i < 6; ++i) requestText += HexByte(requestBytes[i]);
        const QStringList sentPieces = HexPieces(requestBytes.data(), requestBytes.size(), secret);

        std::vector<uint8_t> reply; // the reply of the latest attempt
        QStringList replyPieces;
        // Puts this transaction's own frames into the shared tables (again after every wait, in
        // which another transaction may have run).
        const auto putTables = [&] {
            if (echoCheck) return;
            for (size_t i = 0; i < 8; ++i) {
                Comm.SentFrameHex[i] = sentPieces[qsizetype(i)];
                G.ReceivedFrameHex[i] = kNotReceived;
            }
            if (reply.size() >= 2)
                for (size_t i = 0; i < reply.size(); ++i) G.ReceivedFrameHex[i] = replyPieces[qsizetype(i)];
        };
        putTables();

        // Bytes that repeat the request so far (an adapter's echo under way) end the read only
        // once the whole request has come back.
        const auto complete = [&](const uint8_t* bytes, int count) {
            if (std::equal(bytes, bytes + std::min(count, 8), requestBytes.begin())) return count >= 8;
            return ModbusReplyComplete(request, {bytes, size_t(count)});
        };
        ModbusReply decoded;
        // A read's reply names no register: in the careful time it is taken only when a second
        // request gets the same reply. A write's echo names its register and value.
        const bool confirmed = FunctionCode >= 1 && FunctionCode <= 4;
        const bool echoed = FunctionCode == 5 || FunctionCode == 6;
        const auto endsWithEcho = [&](const uint8_t* bytes, int count) {
            return (count >= 8 && std::equal(requestBytes.begin(), requestBytes.end(), bytes + count - 8)) ||
                   ModbusReplyComplete(request, {bytes, size_t(count)});
        };
        // The request line, once the frame is on the line; a frame that never went out gets a
        // line of its own with the reason.
        const auto logSent = [&](const QStringList& pieces) {
            if (echoCheck) return;
            AddTextToBox(DiagnosticsLog(),
                         LogTime() + QStringLiteral(" ") + QStringLiteral("    Sent:             ") +
                             pieces.join(QLatin1Char(',')),
                         LogColour::Black);
        };
        const auto logNotSent = [&](ModbusStatus why, const QStringList& pieces) {
            if (echoCheck) return;
            AddTextToBox(DiagnosticsLog(),
                         LogTime() + QStringLiteral("     ") + LanguageText("PV443") + QLatin1Char(' ') +
                             pieces.join(QLatin1Char(',')) + QStringLiteral(" (") + ModbusStatusText(why) +
                             QLatin1Char(')'),
                         LogColour::Black);
        };
        CommControl* control = PortOwner::Instance()->VantorComm;
        // A write's echo cannot tell the device from an echoing adapter: on a line not yet shown
        // free of echo in this transfer, a read of the register goes first (2 for a coil, 3 for a
        // register), and a write meets no echo it could take for the device's answer.
        if ((FunctionCode == 5 || FunctionCode == 6) &&
            !LineShownFreeOfEcho(ComPortDevice(control->CommPort()))) {
            const ModbusStatus read = Transaction(FunctionCode == 5 ? 2 : 3, SlaveAddress, RegisterAddress, 1,
                                                  kEchoCheck, display, ReplyUse::GateOnly, true);
            // The port that did not open, the failure box, or a line refused (an echo, a device
            // gone) has been told already: the write is not sent, and its line says why.
            if (read == ModbusStatus::PortNotOpened || read == ModbusStatus::Failed ||
                RefusedInTransfer(ComPortDevice(control->CommPort())) != TransferRefusal::None) {
                const ModbusStatus refused = RefusalStatus(ComPortDevice(control->CommPort()));
                logNotSent(refused != ModbusStatus::Good ? refused : read, sentPieces);
                return refused != ModbusStatus::Good ? refused : read;
            }
            G.ModbusExchangeDone = false;
        }

        SetStatusPanel(2, LanguageText("SBAR1") + QStringLiteral(": ") + LanguageText("SBAR2"));

        QString devicePath; // the device of the latest attempt
        // Writes a frame of this transaction (the request, or a read that checks the line's step)
        // with its "Sent:" line, or its "Not sent:" line and the failure path. False when the line
        // never fell silent for it: it was not sent, and the transfer refuses the line from then on,
        // as an echoing adapter's (no failure box).
        const auto writeFrame = [&](const QString& text, const QStringList& pieces) {
            const PortWriteResult written = SendPortString(text);
            ShowPortWriteFailure(written);
            if (written.Status == PortWriteStatus::LineNotSilent) {
                logNotSent(ModbusStatus::LineNotSilent, pieces);
                ClosePort();
                return false;
            }
            if (!written.WholeFrame()) {
                const ModbusStatus refused = RefusalStatus(devicePath);
                logNotSent(refused != ModbusStatus::Good ? refused : ModbusStatus::Failed, pieces);
                ThrowRuntimeError(Err::DeviceIOError, QStringLiteral("SendModBusString"),
                                  QStringLiteral("The request could not be written to the port"));
            }
            logSent(pieces);
            return true;
        };
        const auto writeRequest = [&] { return writeFrame(requestText, sentPieces); };
        const auto bytesOf = [](const QString& hex) {
            const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
            return std::vector<uint8_t>(bytes.begin(), bytes.end());
        };
        // The pause before a second attempt: while an answer may be owed its last part passes
        // with the port open, throwing away what comes, and the request goes out when it ends,
        // at its documented time.
        int watchedPause = 0;
        QByteArray pauseThrown; // what the watched pause threw away, after the first attempt's request
        int pause = 0;
        bool unconfirmed = false; // the latest attempt's reply was well formed but not confirmed
        LineTimer sinceRead;
        for (int attempt = 1; attempt <= 2; ++attempt) {
            reply.clear();
            replyPieces.clear();
            putTables();
            const QString portName = QStringLiteral("Com%1:").arg(control->CommPort());
            const QString settings = control->Settings();
            if (g_exchangeListener) g_exchangeListener(portName, settings);
            if (control->PortOpen()) control->SetPortOpen(false);
            const PortOpenResult opened = OpenPort(portName, settings);
            devicePath = opened.Path;
            if (!opened) {
                ShowPortOpenFailure(opened);
                // A device the transfer refuses (also one whose node this open found gone) is why.
                const ModbusStatus refused = RefusalStatus(opened.Path);
                const ModbusStatus status =
                    refused != ModbusStatus::Good ? refused : ModbusStatus::PortNotOpened;
                logNotSent(status, sentPieces);
                return status;
            }
            // While an answer to an earlier request may still come to this device (one that got no
            // reply, here or in an earlier transaction), or its step is in doubt, the attempt is
            // careful (StepCheck). Its request goes out once the line has been silent for a while, so
            // that an answer under way shows first (a second attempt's at the end of its pause). A
            // reply is taken only if it begins within the bound and has the line to itself until it
            // falls silent for as long. A read's reply names no register, so the check StepCheck
            // chooses follows at once, and the reply stands only when the check's answer shows the
            // line in step. A reply that begins later is owed to an earlier request, or cannot be
            // told from one: it is thrown away, answers nothing, and is still looked at for the
            // adapter's echo. A write's echo names its register and value: a matching one is taken
            // whenever it comes within the documented read.
            // Answers still owed whose time ends soon are waited out on the watched line instead.
            const bool careful = StepCheck::Careful() && (watchedPause > 0 || !StepCheck::WaitOutMarks());
            const int bound = StepCheck::ReplyBoundMs();
            // What came before the request, owed to earlier ones: thrown away, and looked at for
            // the adapter's echo of any of the device's recent requests.
            QByteArray before;
            if (watchedPause > 0) {
                pauseThrown += DiscardFor(pause - int(sinceRead.Elapsed()));
                pauseThrown += TakeWaitingInput();
            }
            // After a watched pause too, while the answer to the device's last request (a check's)
            // is still due at its own time: that answer must not pass for this request's (simulation seed
            // 2109).
            if (careful && (watchedPause <= 0 || StepCheck::AnswerDueMs() > 0)) {
                before = TakeWaitingInput();
                // A line that never fell silent even for the frame gap: the request is not sent, and
                // the transfer refuses the line, as a frame's own wait would after as long again.
                if (!QuietLineBeforeRequest(StepCheck::QuietBeforeRequestMs(), kQuietCapMs, &before)) {
                    TellTransferRefusal(TransferRefusal::LineNotSilent);
                    logNotSent(ModbusStatus::LineNotSilent, sentPieces);
                    ClosePort();
                    return ModbusStatus::LineNotSilent;
                }
            }
            std::vector<std::array<uint8_t, 8>> readsBefore;
            for (const ModbusRequest& earlier : StepCheck::RecentRequests())
                if (earlier.Function >= 1 && earlier.Function <= 4)
                    readsBefore.push_back(RequestBytes(earlier));
            if (FunctionCode == 5 || FunctionCode == 6)
                StepCheck::NoteWriteSent(FunctionCode == 5 ? 2 : 3, request.Address);
            std::vector<int> owed{StepCheck::RequestSent(request)};
            if (!writeRequest()) return ModbusStatus::LineNotSilent;
            LineTimer sinceWrite;
            const auto readLeft = [&] { return kDocumentedReadMs - int(sinceWrite.Elapsed()); };
            // When the first byte of the reply came on the line, in ms after the request: the
            // line's time, whatever held the thread meanwhile.
            const auto firstByteMs = [&] {
                const int ms = FirstByteAfterWriteMs();
                return ms >= 0 ? ms : int(sinceWrite.Elapsed());
            };
            // What this attempt took in besides its reply, for the adapter's echo: bytes thrown away
            // after a request, and the answers to the requests that check the step.
            bool lineNotSilent = false; // a request of the step's check found the line never silent
            std::vector<QByteArray> thrown;
            std::vector<QByteArray> lookedAt;
            std::vector<std::array<uint8_t, 8>> readsAsked{requestBytes};
            // The careful read of the reply to a request of this attempt: when it began after the
            // request (in ms), or -1 when it did not begin within the bound. Each reply is read to
            // its whole frame (or a silence as long as the bound), so bytes that come further apart
            // than the port's read interval, within the bound, are read whole. The first is then
            // followed by a short silence (ShortSilenceMs): what comes in it (an answer queued close
            // behind) is read with it and spoils it. A whole reply that checks good for the request
            // answers it: its mark goes, even when the reply is not taken (a value that changed
            // between two requests), so that the careful time ends with the last request left
            // without a reply.
            const auto carefulRead = [&](const ModbusRequest& asked, int mark, QString& text, bool first,
                                         int within) {
                const std::array<uint8_t, 8> askedBytes = RequestBytes(asked);
                const auto whole = [&](const uint8_t* bytes, int count) {
                    if (std::equal(bytes, bytes + std::min(count, 8), askedBytes.begin())) return count >= 8;
                    // A frame of another function (a loop-back's echo come late) ends where its CRC
                    // holds: what comes after it is read apart (seed 45422).
                    if (count >= 5 && bytes[1] != asked.Function && bytes[1] != (asked.Function | 0x80) &&
                        ModbusCrcMatches({bytes, size_t(count)}))
                        return true;
                    return ModbusReplyComplete(asked, {bytes, size_t(count)});
                };
                if (InputWithin(within)) {
                    const int firstMs = firstByteMs();
                    text = ReadPortWithin(readLeft(), within, whole);
                    const std::vector<uint8_t> bytes = bytesOf(text);
                    if (first && whole(bytes.data(), int(bytes.size())) &&
                        InputWithin(std::min(StepCheck::ShortSilenceMs(), readLeft())))
                        text += ReadPortWithin(readLeft(), within);
                    if (first && CheckModbusReply(asked, bytesOf(text)).Check != ReplyCheck::Bad)
                        StepCheck::Replied(mark);
                    return firstMs;
                }
                // Too late to be told from another request's answer: thrown away, and it clears no
                // mark. The read keeps the documented time from the request, whatever comes.
                thrown.push_back(DiscardFor(readLeft()));
                if (!thrown.back().isEmpty()) StepCheck::BytesCame(mark);
                text.clear();
                return -1;
            };
            // The check of the step, sent at once, and its careful read within its own bound.
            const auto ask = [&](const StepCheck::Check& check, QString& text) {
                const ModbusRequest& asked = check.Request;
                const std::array<uint8_t, 8> askedBytes = RequestBytes(asked);
                if (asked.Function >= 1 && asked.Function <= 4) readsAsked.push_back(askedBytes);
                QString askedText;
                for (size_t i = 0; i < 6; ++i) askedText += HexByte(askedBytes[i]);
                owed.push_back(
                    StepCheck::RequestSent(asked, check.Kind == StepCheck::Check::Kind::OneItem ||
                                                      check.Kind == StepCheck::Check::Kind::Repeat));
                StepCheck::CheckGoingOut();
                if (!writeFrame(askedText, HexPieces(askedBytes.data(), askedBytes.size(), false))) {
                    lineNotSilent = true;
                    return -1;
                }
                sinceWrite.Restart();
                const int firstMs = carefulRead(asked, owed.back(), text, false, check.BoundMs);
                lookedAt.push_back(QByteArray::fromHex(text.toLatin1()));
                return firstMs;
            };
            // After a careful read's first reply: whether it answers this request, the line in step.
            const auto confirmInStep = [&](const std::vector<uint8_t>& first) {
                // An exception that no other recent request could draw names its read.
                if (CheckModbusReply(request, first).Check == ReplyCheck::Exception &&
                    StepCheck::NamesRequest(owed.front(), first)) {
                    StepCheck::StepShown(owed.front());
                    return true;
                }
                // A check whose answer tells nothing either way (a kind the device does not take)
                // is followed by the next kind; where none is left, the same request again.
                StepCheck::Check check;
                StepCheck::Verdict verdict = StepCheck::Verdict::Untold;
                std::set<int> tried; // the kinds tried
                for (int tries = 0; tries < 3 && verdict == StepCheck::Verdict::Untold; ++tries) {
                    check = StepCheck::NextCheck(request, first, tried);
                    tried.insert(int(check.Kind));
                    if (check.Kind == StepCheck::Check::Kind::None) {
                        // Nothing names the step: the same request again must give the same reply.
                        const StepCheck::Check repeat = StepCheck::RepeatCheck(request, first);
                        if (repeat.Kind == StepCheck::Check::Kind::None) return false;
                        QString repeatText;
                        const int repeatMs = ask(repeat, repeatText);
                        if (lineNotSilent) return false;
                        return StepCheck::CheckAnswered(repeat, owed.back(), bytesOf(repeatText), repeatMs,
                                                        request, first) == StepCheck::Verdict::ShownAndAgrees;
                    }
                    QString text;
                    const int firstMs = ask(check, text);
                    if (lineNotSilent) return false;
                    verdict =
                        StepCheck::CheckAnswered(check, owed.back(), bytesOf(text), firstMs, request, first);
                }
                if (verdict != StepCheck::Verdict::Shown)
                    return verdict == StepCheck::Verdict::ShownAndAgrees;
                // In step: the item asked once more must give what the first reply gave.
                const StepCheck::Check again =
                    StepCheck::AgainCheck(request, first, check.Kind == StepCheck::Check::Kind::LoopBack);
                // An exception, named by the step; but a loop-back's answer names nothing of the
                // device (a gateway may give it for a device behind): an exception that did not name
                // its read could still be an answer owed to another.
                if (again.Kind == StepCheck::Check::Kind::None)
                    return check.Kind != StepCheck::Check::Kind::LoopBack;
                QString againText;
                const int againMs = ask(again, againText);
                if (lineNotSilent) return false;
                return StepCheck::CheckAnswered(again, owed.back(), bytesOf(againText), againMs, request,
                                                first) == StepCheck::Verdict::ShownAndAgrees;
            };
            QString replyText;
            int replyMs = -1; // when the good reply had ended, for the device's time
            bool agreed = true;
            if (!careful) {
                replyText = Comm.ModbusReadEndsAtFrame ? ReadPort(complete) : ReadPort();
                replyMs = firstByteMs() + WireMs(int(replyText.size() / 2));
                // An answer still owed to another item's read may hold exactly this value: the
                // attempt ends unconfirmed, and the next is careful.
                agreed = !StepCheck::MayBeOwedTwin(request, bytesOf(replyText));
            } else if (echoed) {
                replyText = ReadPortWithin(kDocumentedReadMs, 0, endsWithEcho);
                replyMs = firstByteMs() + WireMs(int(replyText.size() / 2));
                const QString echo = QString::fromLatin1(
                    QByteArray(reinterpret_cast<const char*>(requestBytes.data()), 8).toHex().toUpper());
                if (CheckModbusReply(request, bytesOf(replyText)).Check == ReplyCheck::Bad &&
                    replyText.size() % 2 == 0)
                    for (qsizetype at = 0; at + echo.size() <= replyText.size(); at += 2)
                        if (replyText.mid(at, echo.size()) == echo) {
                            replyText = echo;
                            break;
                        }
            } else {
                const int firstMs = carefulRead(request, owed.front(), replyText, true, bound);
                if (firstMs >= 0) replyMs = firstMs + WireMs(int(replyText.size() / 2));
                // A reply came after the bound from a device whose time to answer is not known yet:
                // a check that names itself teaches that time, for the next attempt.
                if (firstMs < 0 && confirmed && !thrown.empty() && !thrown.back().isEmpty()) {
                    const QByteArray& late = thrown.back();
                    StepCheck::LateReplyCame(
                        request, {reinterpret_cast<const uint8_t*>(late.constData()), size_t(late.size())});
                    const StepCheck::Check timeCheck = StepCheck::TimeCheck(request);
                    if (timeCheck.Kind != StepCheck::Check::Kind::None) {
                        QString timeText;
                        const int timeMs = ask(timeCheck, timeText);
                        if (lineNotSilent) return ModbusStatus::LineNotSilent;
                        StepCheck::CheckAnswered(timeCheck, owed.back(), bytesOf(timeText), timeMs, request,
                                                 {});
                    }
                }
                const std::vector<uint8_t> first = bytesOf(replyText);
                if (firstMs >= 0 && confirmed && CheckModbusReply(request, first).Check != ReplyCheck::Bad) {
                    // The answer still owed to another item's read, asked twice, may be this one.
                    agreed = !StepCheck::MayBeOwedTwin(request, first) && confirmInStep(first);
                    if (lineNotSilent) return ModbusStatus::LineNotSilent;
                }
            }
            const std::vector<uint8_t> got = bytesOf(replyText);
            if (!got.empty()) StepCheck::BytesCame(owed.front());
            // A read request come back as itself is the adapter's echo, however soon or late it
            // came and whatever came before or after it (an answer the device sent behind an
            // earlier echo), also among bytes thrown away; a well-formed answer, or nothing at all
            // with nothing thrown away, shows the line free of echo.
            if (TellsEcho(request)) {
                const bool answer = CheckModbusReply(request, got).Check != ReplyCheck::Bad;
                thrown.push_back(std::exchange(pauseThrown, {}));
                const auto holdsOneOf = [](const QByteArray& bytes,
                                           const std::vector<std::array<uint8_t, 8>>& requests) {
                    return std::any_of(
                        requests.begin(), requests.end(), [&](const std::array<uint8_t, 8>& r) {
                            return std::search(bytes.begin(), bytes.end(), r.begin(), r.end(),
                                               [](char a, uint8_t b) { return uint8_t(a) == b; }) !=
                                   bytes.end();
                        });
                };
                const auto holdsRequest = [&](const QByteArray& bytes) {
                    return holdsOneOf(bytes, readsAsked);
                };
                const QByteArray gotBytes(reinterpret_cast<const char*>(got.data()), qsizetype(got.size()));
                if ((!answer && holdsRequest(gotBytes)) || holdsOneOf(before, readsBefore) ||
                    std::any_of(lookedAt.begin(), lookedAt.end(), holdsRequest) ||
                    std::any_of(thrown.begin(), thrown.end(), holdsRequest))
                    return RefuseEchoingAdapter(opened.Path);
                // Bytes thrown away unread were not an answer: the line has not shown itself free of
                // echo by them (they were looked at above).
                const bool threwAway = std::any_of(thrown.begin(), thrown.end(),
                                                   [](const QByteArray& bytes) { return !bytes.isEmpty(); });
                if ((answer || got.empty()) && !threwAway) LineShowsNoEcho(opened.Path);
            }
            const bool wellFormed =
                got.size() >= 2 && CheckModbusReply(request, got).Check != ReplyCheck::Bad;
            const bool good = agreed && wellFormed;
            // Frames that each answer one of the device's recent requests (a loop-back's echo to a
            // read, or two answers read as one): answers owed to earlier requests, not a spoilt reply
            // (seeds 3678, and the watch grid's 876).
            const std::vector<ModbusRequest> recent = StepCheck::RecentRequests();
            const auto frameAt = [&](size_t at) -> size_t {
                for (const ModbusRequest& r : recent)
                    for (const int length : {ExpectedReplyLength(r), 5})
                        if (at + size_t(length) <= got.size() &&
                            CheckModbusReply(r, std::span<const uint8_t>(got).subspan(at, size_t(length)))
                                    .Check != ReplyCheck::Bad)
                            return size_t(length);
                return 0;
            };
            bool answersAnother = !wellFormed && !got.empty();
            for (size_t at = 0; answersAnother && at < got.size();) {
                const size_t length = frameAt(at);
                answersAnother = length > 0;
                at += length;
            }
            unconfirmed = (wellFormed && !agreed) || answersAnother;
            if (good) {
                // An answer that names its request (a write's echo, as a rule) shows the step too.
                const ModbusReply taken = CheckModbusReply(request, got);
                if (StepCheck::NamesRequest(owed.front(), got)) StepCheck::StepShown(owed.front());
                StepCheck::Answered(owed.front());
                if (replyMs >= 0) StepCheck::NoteGoodReply(replyMs);
                if (taken.Check == ReplyCheck::Good && taken.Result && request.Value == 1 &&
                    FunctionCode >= 2 && FunctionCode <= 3)
                    StepCheck::NoteValue(uint8_t(FunctionCode), request.Address, *taken.Result);
                else if (taken.Check == ReplyCheck::Good && taken.Result && FunctionCode == 6)
                    StepCheck::NoteValue(3, request.Address, *taken.Result);
                else if (taken.Check == ReplyCheck::Good && FunctionCode == 5)
                    StepCheck::NoteValue(2, request.Address, request.Value != 0 ? 1 : 0);
            }
            // Nothing at all came for the item: it is slow, or faulty.
            if (FunctionCode >= 1 && FunctionCode <= 4 && request.Value == 1) {
                if (got.empty())
                    StepCheck::NoteTroubled(uint8_t(FunctionCode), request.Address, true);
                else if (CheckModbusReply(request, got).Check == ReplyCheck::Good)
                    StepCheck::NoteTroubled(uint8_t(FunctionCode), request.Address, false);
            }
            pause = got.size() >= 2 ? kPauseAfterReplyMs : kPauseAfterNothingMs;
            // A careful second attempt watches the line for the end of the pause before it.
            watchedPause =
                attempt < 2 && !good && StepCheck::Careful() ? std::min(StepCheck::ReplyBoundMs(), pause) : 0;
            ClosePort();
            sinceRead.Restart();

            reply = got;
            if (reply.size() >= 2) {
                Delay(kDecodeWaitMs);
                if (reply.size() > kFrameTableSize)
                    ThrowRuntimeError(Err::SubscriptOutOfRange, QStringLiteral("SendModBusString"),
                                      QStringLiteral("The reply does not fit the frame table"));
                replyPieces = HexPieces(reply.data(), reply.size(), secret);
                putTables();
                decoded = good ? CheckModbusReply(request, reply) : ModbusReply{};
                if (decoded.Check != ReplyCheck::Bad) break;
                if (!echoCheck && reply.size() >= 5 && !ModbusCrcMatches(reply)) {
                    AddTextToBox(DiagnosticsLog(),
                                 LogTime() + QStringLiteral("Received :CRCRFailure: ") +
                                     replyPieces.join(QLatin1Char(',')),
                                 LogColour::Blue);
                    AddTextToBox(DiagnosticsLog(), QStringLiteral("CRC Check Failed. Re-Requesting"),
                                 LogColour::Red);
                }
            }
            Delay(float(pause - watchedPause - sinceRead.Elapsed()));
            putTables();
        }
        if (decoded.Check == ReplyCheck::Bad) {
            // The device went away during the last attempt: that is why nothing good came.
            if (const ModbusStatus refused = RefusalStatus(devicePath); refused != ModbusStatus::Good)
                return refused;
            if (reply.empty()) return ModbusStatus::NoReply;
            return unconfirmed ? ModbusStatus::Unconfirmed : ModbusStatus::BadReply;
        }

        // A good reply.
        G.ModbusExchangeDone = true;
        ClearReceived();
        ModbusStatus status = ModbusStatus::Good;
        if (decoded.Check == ReplyCheck::Exception) {
            if (!echoCheck) HandleException(decoded.ExceptionCode);
            status = ModbusStatus::Exception;
        } else if (!secret && use == ReplyUse::Store) {
            StoreResult(BaseParameterID, FunctionCode, decoded);
        }
        for (const clsRecipe& item : *Drivers().CurrentRecipe)
            if (item.BaseParameterID == QLatin1String("Decimal_Point_Position"))
                G.DecimalPointPosition = Numbers::WholeNumber16(item.Value);

        if (!echoCheck) {
            AddTextToBox(DiagnosticsLog(),
                         LogTime() + QStringLiteral(" ") + QStringLiteral("    Received:      ") +
                             replyPieces.join(QLatin1Char(',')),
                         LogColour::Blue);
            AddTextToBox(DiagnosticsLog(), QStringLiteral("              _______________             "),
                         LogColour::Blue);
        }
        if (reply[0] == request.Slave && reply[1] == request.Function && ReceivedText().size() < 2)
            SetStatusPanel(2, LanguageText("SBAR1") + QStringLiteral(" : ") + LanguageText("SBAR3"));
        return status;
    } catch (...) {
        ClosePort();
        CommunicationFailed();
        return ModbusStatus::Failed;
    }
}

} // namespace

ModbusStatus SendModBusString(int16_t FunctionCode, int16_t SlaveAddress, int32_t RegisterAddress,
                              int32_t ValueOrCount, const QString& BaseParameterID, FrameDisplay display,
                              ReplyUse use) {
    const ExchangeScope exchange;
    if (exchange.Refused()) return ModbusStatus::NotSent;
    return Transaction(FunctionCode, SlaveAddress, RegisterAddress, ValueOrCount, BaseParameterID, display,
                       use, false);
}

ExchangeListener SetExchangeListener(ExchangeListener listener) {
    std::swap(listener, g_exchangeListener);
    return listener;
}

StoreGuard SetStoreGuard(StoreGuard guard) {
    std::swap(guard, g_storeGuard);
    return guard;
}

bool StoreAllowed(const QString& BaseParameterID) {
    return !g_storeGuard || g_storeGuard(BaseParameterID);
}
