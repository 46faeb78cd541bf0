#include "comms/modSendRecipe.h"

#include "comms/DeviceTransfer.h"
#include "comms/PortMessages.h"
#include "comms/PortOwner.h"
#include "comms/TransferProgress.h"
#include "comms/modAutoOptionDetect.h"
#include "comms/modFile.h"
#include "comms/modLoopBack.h"
#include "comms/modTarkelAscii.h"
#include "comms/modsendModBusStringn.h"
#include "core/modNumbers.h"
#include "platform/CommControl.h"
#include "platform/SerialDevice.h"
#include "state/Drivers.h"
#include "state/Globals.h"

#include <QTextDocument>
#include <optional>

namespace {

// Names no recipe item: the transaction stores nothing and leaves the choice of what is written
// to the send.
const QString kNoParameter = QStringLiteral("temp3e4");
const QString kStopped = QStringLiteral("Send Recipe Operation Stopped");

void Log(const QString& text, uint32_t colour) {
    AddTextToBox(DiagnosticsLog(), text, colour);
}

// What the ScreenText of an item at a followed register stands for; nothing when it is no such
// value.
std::optional<int16_t> FollowedAddress(const QString& text) {
    const std::optional<double> n = Numbers::TryLocaleNumber(text);
    if (!n || *n < 0.5 || *n > 255.5) return std::nullopt;
    const int16_t address = Numbers::WholeNumber16(*n);
    if (address < 1 || address > 255) return std::nullopt;
    return address;
}

std::optional<QChar> FollowedParity(const QString& text) {
    for (const char* name : {"None", "Even", "Odd"})
        if (text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return QLatin1Char(name[0]);
    return std::nullopt;
}

std::optional<int32_t> FollowedBaud(const QString& text) {
    const std::optional<double> n = Numbers::TryLocaleNumber(text);
    if (!n || *n < 0 || *n > 2147483647.0) return std::nullopt;
    const int32_t baud = Numbers::WholeNumber32(*n);
    if (!SupportedBaudRate(baud)) return std::nullopt;
    return baud;
}

// Checks every item the send will follow; at the first whose text is no valid value, logs a red
// line naming it and gives false.
bool FollowedValuesValid(const collRecipe& recipe) {
    for (const clsRecipe& item : recipe) {
        const char* what = nullptr;
        if (item.ParameterAddress == CommRegister::Address && !FollowedAddress(item.ScreenText))
            what = "Device Address";
        else if (item.ParameterAddress == CommRegister::Parity && !FollowedParity(item.ScreenText))
            what = "Parity";
        else if (item.ParameterAddress == CommRegister::Baud && !FollowedBaud(item.ScreenText))
            what = "Baud Rate";
        if (!what) continue;
        Log(LogTime() + QStringLiteral(": Not A Valid ") + QLatin1String(what) + QStringLiteral(" : ") +
                item.ParameterName + QStringLiteral(" = ") + item.ScreenText +
                QStringLiteral("...Stopped Sending Recipe"),
            LogColour::Red);
        return false;
    }
    return true;
}

} // namespace

PropertiesSettings CurrentPropertiesSettings() {
    PropertiesSettings p;
    p.Speed = QString::number(G.CommBaudRate);
    const QString letter = G.CommParity.left(1).toUpper();
    if (G.ProtocolName == LanguageText("COMM12"))
        p.Parity = QStringLiteral("Even");
    else if (letter == QLatin1String("N"))
        p.Parity = QStringLiteral("None");
    else if (letter == QLatin1String("E"))
        p.Parity = QStringLiteral("Even");
    else if (letter == QLatin1String("O"))
        p.Parity = QStringLiteral("Odd");
    p.Address = G.DeviceAddress;
    return p;
}

namespace {

QString LineSettingsText(const QString& baud, const QString& parity) {
    return baud + QLatin1Char(',') + parity.left(1) + QStringLiteral(",8,1");
}

// One write of an item's value; true on a good reply. An item without a register address
// (outside 0..65535) is not written, nor a register value that no register holds (*detail then
// says which value).
bool WriteValue(const clsRecipe& item, QString* detail) {
    if (item.ParameterAddress < 0 || item.ParameterAddress > 0xFFFF) return false;
    if (item.Word != 0) {
        const int32_t value = Numbers::WholeNumber32(item.Value);
        if (!RegisterHolds(value)) {
            *detail = ValueNotHeldLine(item.ParameterName, value);
            return false;
        }
        return SendModBusString(6, G.DeviceAddress, item.ParameterAddress, value, kNoParameter) ==
               ModbusStatus::Good;
    }
    return SendModBusString(5, G.DeviceAddress, item.ParameterAddress, item.Value == 1 ? 0xFF00 : 0,
                            kNoParameter) == ModbusStatus::Good;
}

class Send {
public:
    Send(TransferProgress* progress, std::shared_ptr<collRecipe> recipe)
        : m_wizard(progress), m_recipe(std::move(recipe)) {}

    void Run();

private:
    // True once the wizard's Cancel has overwritten the counter, which stood at 0 before the loop.
    bool CancelledBeforeLoop() {
        if (G.SendRecipeIndex == 0) return false;
        m_wizard.Forget();
        return true;
    }
    void Stop(const QString& line) {
        Log(line, LogColour::Red);
        if (m_switched) ReturnToAscii();
    }
    void SendItem(const clsRecipe& item);
    void Write(const clsRecipe& item);
    void Follow(const clsRecipe& item);
    // Counts a write that failed; its red line names the item (detail, when given, in place of
    // the plain line).
    void Failed(const clsRecipe& item, const QString& detail = {}) {
        ++m_failed;
        Log(detail.isEmpty() ? LanguageText("PV343") + QLatin1Char(' ') + item.ParameterName : detail,
            LogColour::Red);
    }

    WizardHandle m_wizard;
    std::shared_ptr<collRecipe> m_recipe; // kept through the waits
    bool m_switched = false;
    int32_t m_sent = 0;
    int32_t m_failed = 0;
    QString m_baudText;
    QString m_parityText;
};

void Send::SendItem(const clsRecipe& item) {
    if (item.CommsCategory == 0 || item.ReadOnly != 0) return;
    // The protocol waits for the end: written in its turn, it would switch the device away before
    // the items after it were heard.
    if (item.ParameterAddress == TarkelAscii::ProtocolRegister) return;
    Write(item);
}

void Send::Write(const clsRecipe& item) {
    Log(QStringLiteral("Sending Parameter ") + item.ParameterName, LogColour::Purple);
    QString detail;
    if (WriteValue(item, &detail))
        ++m_sent;
    else
        Failed(item, detail);
}

// After an item's turn, written or not: later writes go to its address, or on its line.
void Send::Follow(const clsRecipe& item) {
    CommControl* control = PortOwner::Instance()->VantorComm;
    if (item.ParameterAddress == CommRegister::Address) {
        if (const auto address = FollowedAddress(item.ScreenText)) G.DeviceAddress = *address;
    }
    if (item.ParameterAddress == CommRegister::Baud) {
        if (const auto baud = FollowedBaud(item.ScreenText)) {
            m_baudText = QString::number(*baud);
            control->SetSettings(LineSettingsText(m_baudText, m_parityText));
        }
    }
    if (item.ParameterAddress == CommRegister::Parity) {
        if (const auto parity = FollowedParity(item.ScreenText)) {
            m_parityText = *parity;
            control->SetSettings(LineSettingsText(m_baudText, m_parityText));
        }
    }
}

void Send::Run() {
    collRecipe& recipe = *m_recipe;
    G.SendRecipeIndex = 0;
    DiagnosticsLog()->clear();
    const int32_t count = recipe.Count();
    const auto summary = [&] {
        const QString line = CountLine("PV302", m_sent, m_failed);
        Log(line, m_failed > 0 ? LogColour::Red : LogColour::Blue);
        if (m_wizard) m_wizard->SetStatusText(line);
    };
    if (count == 0) {
        summary();
        return;
    }
    if (!FollowedValuesValid(recipe)) return;

    m_switched = SwitchAsciiToModbus(TarkelAscii::SendChangeWaitMs);
    if (CancelledBeforeLoop()) return Stop(kStopped);

    if (G.LoopBackBeforeTransfer) {
        Log(QStringLiteral("Sending Loop Back Before Sending Recipe : SEND LOOPBACK"), LogColour::Blue);
        const TransferRefusal refusedBefore = LatestTransferRefusal();
        const LoopBackResult loopBack = LoopBackTest();
        if (loopBack == LoopBackResult::Refused) {
            if (m_wizard) m_wizard->SetStatusText(LanguageText("BUSY3"));
            return Stop(LogTime() + QStringLiteral(": ") + LanguageText("BUSY3"));
        }
        if (loopBack != LoopBackResult::Echoed) {
            // A test that never went out (the line is busy) did not fail: the status line says that
            // nothing was sent, and the wizard names the cause under it.
            if (m_wizard)
                m_wizard->SetStatusText(LanguageText(LoopBackNeverWentOut(refusedBefore) ? "PV445" : "SR3"));
            return Stop(
                LogTime() +
                (LoopBackNeverWentOut(refusedBefore)
                     ? QStringLiteral(": ") + LanguageText("PV445")
                     : QStringLiteral(": Loop Back Failed...Stopped Sending Recipe : SEND LOOPBACK")));
        }
    }

    const PropertiesSettings properties = CurrentPropertiesSettings();
    Log(QStringLiteral("Checking The Option Types ..STARTED   ") + LogTime(), LogColour::Blue);
    if (!AutoOptionDetect()) return Stop(kStopped);
    Log(QStringLiteral("Checking The Option Types ..ENDED   ") + LogTime(), LogColour::Blue);
    if (CancelledBeforeLoop()) return Stop(kStopped);

    float step = 0;
    if (m_wizard) {
        m_wizard->ShowCurrentProgress();
        step = m_wizard->ProgressFrameWidth() / float(count);
    }
    Log(QStringLiteral(" Send Recipe Operation STARTED    ") + LogDateTime(), LogColour::Blue);
    m_baudText = QString::number(G.CommBaudRate);
    m_parityText = G.CommParity;

    for (int32_t i = 1; i <= count; ++i) {
        G.SendRecipeIndex = i;
        const clsRecipe& item = recipe.Item(i);
        SendItem(item);
        Follow(item);
        const bool cancelled = G.SendRecipeIndex != i;
        if (cancelled) m_wizard.Forget();
        if (m_wizard) {
            m_wizard->SetCurrentProgressWidth(m_wizard->CurrentProgressWidth() + step);
            if (item.CommsCategory != 0)
                m_wizard->SetStatusText(LanguageText("SR5") + QLatin1Char(' ') + item.ParameterName);
        }
        if (cancelled) break;
    }

    // The protocol last, so that the device changes it only when everything else is in.
    for (const clsRecipe& item : recipe) {
        if (item.ParameterAddress != TarkelAscii::ProtocolRegister) continue;
        Write(item);
        break;
    }

    PortOwner::Instance()->VantorComm->SetSettings(LineSettingsText(properties.Speed, properties.Parity));
    G.DeviceAddress = properties.Address;
    summary();
    Log(QStringLiteral(" Send Recipe Operation ENDED  ") + LogDateTime(), LogColour::Blue);
    if (m_switched) SwitchBackToAscii();
}

} // namespace

void SendDeviceRecipe(TransferProgress* progress) {
    const RecipeTransferScope scope;
    if (scope.Refused()) {
        // Started inside another transfer's wait: nothing of that one is touched, its log kept.
        AddTextToBox(DiagnosticsLog(), LogTime() + QStringLiteral(": ") + LanguageText("BUSY3"),
                     LogColour::Red);
        WizardHandle wizard(progress);
        if (wizard) wizard->SetStatusText(LanguageText("BUSY3"));
        return;
    }
    DeviceTransfer transfer;
    Send(progress, Drivers().CurrentRecipe).Run();
}
