#include "comms/modAutoDetect.h"

#include "comms/CommsState.h"
#include "comms/Delay.h"
#include "comms/DeviceTransfer.h"
#include "comms/PortMessages.h"
#include "comms/PortOwner.h"
#include "comms/TransferProgress.h"
#include "comms/modCRC.h"
#include "comms/modLoopBack.h"
#include "comms/modTarkelAscii.h"
#include "platform/CommControl.h"
#include "platform/SerialDevice.h"
#include "state/Globals.h"

namespace {

constexpr int16_t kCancelled = 256; // the wizard's Cancel sets the counter above this
constexpr int kLastModbusRow = 21;
constexpr int kAsciiProbeRow = 2;
constexpr int16_t kHighestAsciiAddress = 99;
constexpr int16_t kHighestModbusAddress = 255;

QString Row(int row) {
    return QString::fromLatin1(AutoDetectSettings[size_t(row - 1)]);
}

class Detection {
public:
    explicit Detection(TransferProgress* wizard)
        : m_wizard(wizard), m_control(PortOwner::Instance()->VantorComm), m_startAddress(G.DeviceAddress),
          m_startSettings(m_control->Settings()) {}

    // Puts back what the detection started with unless it found the device. Never raises: it
    // also runs while an error of the control is on its way out.
    ~Detection() {
        if (m_found) return;
        G.DeviceAddress = m_startAddress;
        try {
            m_control->SetSettings(m_startSettings);
        } catch (...) {
        }
    }
    Detection(const Detection&) = delete;
    Detection& operator=(const Detection&) = delete;

    void Run();

private:
    bool Cancelled() {
        if (G.AutoDetectAddress <= kCancelled) return false;
        m_wizard.Forget();
        return true;
    }
    void Show(const QString& text) {
        Cancelled();
        if (m_wizard) m_wizard->SetCommsSettingsText(text);
    }
    // The probe empties Receive before it writes.
    bool Probe(int16_t address, int waitMs) {
        if (!m_control->PortOpen()) m_control->SetPortOpen(true);
        return ProbeAsciiDevice(address, waitMs);
    }
    // The try's transfer refused the device (the adapter sends back what is sent, or the device
    // went away): every later try would fail the same way, so the detection ends and says why.
    bool Refused() {
        const QString cause = TransferFailureCause();
        if (cause.isEmpty()) return false;
        Show(cause);
        return true;
    }
    void Found(int16_t address, const QString& protocolKey, bool ascii, const QString& resultKey);
    bool FirstPass();
    void SecondPass();

    WizardHandle m_wizard;
    CommControl* m_control;
    const int16_t m_startAddress;
    const QString m_startSettings;
    bool m_found = false;
};

// Takes the control's settings into the globals and shows the result.
void Detection::Found(int16_t address, const QString& protocolKey, bool ascii, const QString& resultKey) {
    m_found = true;
    G.DeviceAddress = address;
    const QString settings = m_control->Settings();
    if (const std::optional<LineSettings> line = ParseLineSettings(settings)) {
        G.CommBaudRate = line->BaudRate;
        G.CommParity = QString(QLatin1Char(line->Parity));
        if (ascii) G.CommParity = G.CommParity.toUpper();
        G.CommDataBits = int16_t(line->DataBits);
        G.CommStopBits = float(line->StopBitsTimes10) / 10.0f;
    }
    G.ProtocolName = G.LanguageTexts.Item(protocolKey);
    Comm.AsciiDeviceDetected = ascii;
    Show(G.LanguageTexts.Item(resultKey) + settings + QStringLiteral(" on Address ") +
         QString::number(G.DeviceAddress));
    if (!ascii) ClearReceived();
}

// Modbus at every address, with the character-protocol probe at 4800 baud; true when it ended
// the detection (a result, or Cancel).
bool Detection::FirstPass() {
    for (G.AutoDetectAddress = 1; G.AutoDetectAddress <= kHighestModbusAddress; ++G.AutoDetectAddress) {
        const int16_t address = G.AutoDetectAddress;
        G.DeviceAddress = address;
        Delay(5);
        for (int row = 1; row <= kLastModbusRow; ++row) {
            if (Cancelled()) return true;
            DeviceTransfer transfer; // one try: its probe and its loop-back go to one device
            if (row == kAsciiProbeRow && address <= kHighestAsciiAddress) {
                m_control->SetSettings(Row(kAsciiProbeRow));
                FindCommPort();
                if (Probe(address, 200)) {
                    Found(address, QStringLiteral("COMM12"), true, QStringLiteral("RR20"));
                    return true;
                }
                if (Refused()) return true;
            }
            m_control->SetSettings(Row(row));
            Delay(10);
            Show(QStringLiteral("Checking With Modbus: Address :") + QString::number(address) +
                 QStringLiteral(" Settings: ") + Row(row));
            if (LoopBack()) {
                Found(address, QStringLiteral("COMM11"), false, QStringLiteral("RR21"));
                return true;
            }
            if (Refused()) return true;
            ClearReceived();
        }
    }
    return false;
}

// The character protocol at the other baud rates.
void Detection::SecondPass() {
    for (G.AutoDetectAddress = 1; G.AutoDetectAddress <= kHighestAsciiAddress; ++G.AutoDetectAddress) {
        const int16_t address = G.AutoDetectAddress;
        for (int row = kLastModbusRow + 1; row <= int(AutoDetectSettings.size()); ++row) {
            DeviceTransfer transfer;
            m_control->SetSettings(Row(row));
            Show(QStringLiteral("Checking With ASCII: Address :") + QString::number(address) +
                 QStringLiteral(" Settings: ") + Row(row));
            if (Probe(address, 100)) {
                Found(address, QStringLiteral("COMM12"), true, QStringLiteral("RR21"));
                return;
            }
            if (Refused()) return;
        }
    }
}

void Detection::Run() {
    CRC16Setup();
    if (FirstPass()) return;
    Delay(100);
    if (Cancelled()) return;
    SecondPass();
}

} // namespace

void CommsAutoDetect(TransferProgress* wizard) {
    Detection(wizard).Run();
}
