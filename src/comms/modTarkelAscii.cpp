/*
 * Builds the character-protocol frames and line settings, and runs the probe and the switches to
 * and from Modbus through the shared port control. SwitchAsciiToModbus and SwitchBackToAscii both
 * record the control's settings in a SettingsRestorer first and keep the new ones only once the
 * device has answered the probe. ReturnToAscii writes the protocol register over Modbus and then
 * runs SwitchBackToAscii to confirm.
 */
#include "comms/modTarkelAscii.h"

#include "comms/CommsState.h"
#include "comms/Delay.h"
#include "comms/DeviceTransfer.h"
#include "comms/PortOwner.h"
#include "comms/modFile.h"
#include "comms/modsendModBusStringn.h"
#include "platform/CommControl.h"
#include "state/Globals.h"

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

// The address goes in decimal, so Frame(12, "bI") gives "L12bI*".
QString Frame(int16_t address, const char* body) {
    return QLatin1Char('L') + QString::number(address) + QLatin1String(body) + QLatin1Char('*');
}

void Log(const QString& text) {
    AddTextToBox(DiagnosticsLog(), text, LogColour::Blue);
}

// Gives the control back the settings it had when this was made, unless told the new ones
// stay. Never raises: it also runs while an error of the control is on its way out.
class SettingsRestorer {
public:
    // The settings are captured here, so the restorer must be made before AsciiLine changes them.
    explicit SettingsRestorer(CommControl* control) : m_control(control), m_settings(control->Settings()) {}
    ~SettingsRestorer() {
        // Every exit before Keep, a failed probe or an error, puts the recorded settings back.
        if (m_keep) return;
        try {
            // The error is swallowed because a throw from a destructor during unwinding would end
            // the program.
            m_control->SetSettings(m_settings);
        } catch (...) {
        }
    }
    SettingsRestorer(const SettingsRestorer&) = delete;
    SettingsRestorer& operator=(const SettingsRestorer&) = delete;
    void Keep() { m_keep = true; }

private:
    CommControl* m_control;
    QString m_settings;
    bool m_keep = false;
};

// Sets the control to the character-protocol settings and opens its port when closed.
CommControl* AsciiLine() {
    CommControl* control = PortOwner::Instance()->VantorComm;
    control->SetSettings(AsciiLineSettings());
    if (!control->PortOpen()) control->SetPortOpen(true);
    return control;
}

} // namespace

QString AsciiProbeFrame(int16_t address) {
    return Frame(address, "??");
}
QString AsciiProbeReply(int16_t address) {
    return Frame(address, "?A");
}
QString AsciiChangeToModbusFrame(int16_t address) {
    return Frame(address, "b#78810");
}
QString AsciiExecuteFrame(int16_t address) {
    return Frame(address, "bI");
}

QString AsciiLineSettings() {
    return QString::number(G.CommBaudRate) + QStringLiteral(",E,7,1");
}
QString ModbusLineSettings() {
    return QString::number(G.CommBaudRate) + QStringLiteral(",N,8,1");
}

bool ProbeAsciiDevice(int16_t address, int waitMs) {
    DeviceTransfer transfer;
    // Whatever Receive held (a late reply to an earlier probe, noise) would spoil the answer.
    ClearReceived();
    PortOwner::Instance()->VantorComm->Output(AsciiProbeFrame(address));
    Delay(float(waitMs));
    // An extra byte, a line end or a reply for another address makes this false and leaves Receive
    // as it is.
    if (ReceivedText() != AsciiProbeReply(address)) return false;
    ClearReceived();
    return true;
}

bool SwitchAsciiToModbus(int changeWaitMs) {
    // Only a configured character protocol or an earlier detection lets the switch go ahead.
    if (G.ProtocolName != G.LanguageTexts.Item(QStringLiteral("COMM12")) && !Comm.AsciiDeviceDetected)
        return false;
    // The flag is cleared before the probe, so it is gone even when the device then does not
    // answer.
    Comm.AsciiDeviceDetected = false;
    DeviceTransfer transfer;
    SettingsRestorer restorer(PortOwner::Instance()->VantorComm);
    CommControl* control = AsciiLine();
    const int16_t address = G.DeviceAddress;
    if (!ProbeAsciiDevice(address, TarkelAscii::ProbeWaitMs)) return false;
    Log(QStringLiteral("Changing Tarkel ASCII to ModBus"));
    control->Output(AsciiChangeToModbusFrame(address));
    Delay(float(changeWaitMs));
    control->Output(AsciiExecuteFrame(address));
    Delay(float(changeWaitMs));
    // Changes the line to no parity and 8 data bits at the same CommBaudRate.
    control->SetSettings(ModbusLineSettings());
    // Keep comes last so that an error from any output or settings change above still reverts the
    // line.
    restorer.Keep();
    return true;
}

void SwitchBackToAscii() {
    DeviceTransfer transfer;
    Log(kLineBreak + QStringLiteral("Sending Tarkel ASCII Loopback"));
    SettingsRestorer restorer(PortOwner::Instance()->VantorComm);
    AsciiLine();
    const int16_t address = G.DeviceAddress;
    Log(kLineBreak + QStringLiteral("Tarkel ASCII Loop Back : ") + AsciiProbeFrame(address));
    // Without an answer the restorer puts back the settings the line had before.
    if (!ProbeAsciiDevice(address, TarkelAscii::ProbeWaitMs)) return;
    restorer.Keep();
    // The logged reply is the expected text rebuilt, since the probe has already emptied Receive.
    Log(kLineBreak + QStringLiteral("Recieved : ") + AsciiProbeReply(address));
    Log(kLineBreak + QStringLiteral("Successfully changed to Tarkel ASCII"));
}

void ReturnToAscii() {
    DeviceTransfer transfer;
    Log(kLineBreak + QStringLiteral("Changing Back To Tarkel ASCII"));
    const ModbusStatus status =
        SendModBusString(6, G.DeviceAddress, TarkelAscii::ProtocolRegister, TarkelAscii::AsciiProtocolValue,
                         QStringLiteral("Dummyparameter"));
    // The device may have switched although its reply was lost: the probe below decides.
    if (status != ModbusStatus::Good)
        AddTextToBox(DiagnosticsLog(),
                     LanguageText("PV347") + QStringLiteral(" (") + ModbusStatusText(status) +
                         QLatin1Char(')'),
                     LogColour::Red);
    SwitchBackToAscii();
}
