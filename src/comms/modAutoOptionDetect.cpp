#include "comms/modAutoOptionDetect.h"

#include "comms/DeviceTransfer.h"
#include "comms/modFile.h"
#include "comms/modModbusFrame.h"
#include "comms/modsendModBusStringn.h"
#include "core/modErrorHandling.h"
#include "core/modNumbers.h"
#include "state/Drivers.h"
#include "state/Globals.h"

#include <optional>

namespace {

OptionPrompt g_prompt;

// Names no recipe item, so the transaction stores what it reads nowhere.
const QString kNoParameter = QStringLiteral("temp3e4");

const clsRecipe* FirstItemWithID(const collRecipe& recipe, const QString& id) {
    for (const clsRecipe& item : recipe)
        if (item.BaseParameterID.compare(id, Qt::CaseInsensitive) == 0) return &item;
    return nullptr;
}

// The register the last good reply to a read of one register carried (its data bytes are
// pieces 4 and 5 of the reply table), read as the transaction reads it into an item.
std::optional<int32_t> RegisterInLastReply(bool unsignedRegister) {
    bool highOk = false;
    bool lowOk = false;
    const uint16_t high = G.ReceivedFrameHex[3].toUShort(&highOk, 16);
    const uint16_t low = G.ReceivedFrameHex[4].toUShort(&lowOk, 16);
    if (!highOk || !lowOk || high > 0xFF || low > 0xFF) return std::nullopt;
    const auto raw = uint16_t(high << 8 | low);
    return unsignedRegister ? int32_t(raw) : SignedRegister(raw);
}

// The device's value of the register, or nothing when no good reply came.
std::optional<int32_t> ReadFromDevice(int32_t registerAddress, bool unsignedRegister) {
    const ModbusStatus status = SendModBusString(3, G.DeviceAddress, registerAddress, 1, kNoParameter);
    if (status != ModbusStatus::Good) return std::nullopt;
    return RegisterInLastReply(unsignedRegister);
}

} // namespace

bool AutoOptionDetect() {
    DeviceTransfer transfer;
    bool result = false;
    ErrorTrap(QStringLiteral("ErrModCalbWizardAutoOptionDetectHandler"), [&] {
        const std::shared_ptr<collRecipe> recipe = Drivers().CurrentRecipe; // kept through the waits
        for (const QString& id : G.OptionDetectIDs) {
            if (id.size() < 3) continue;
            const clsRecipe* item = FirstItemWithID(*recipe, id);
            if (!item || item->CommsCategory == 0) continue;
            const int32_t recipeValue = Numbers::WholeNumber32(item->Value);
            const QString name = item->ParameterName;
            const std::optional<int32_t> deviceValue =
                ReadFromDevice(item->ParameterAddress, item->DisplayType == QLatin1String("HEX"));
            if (!deviceValue) {
                AddTextToBox(DiagnosticsLog(),
                             LogTime() + QStringLiteral(": Option Type Not Read From The Device : ") + name,
                             LogColour::Red);
                return;
            }
            if (*deviceValue == recipeValue) continue;

            G.AutoOptionParameterName = name;
            if (g_prompt) g_prompt();
            if (G.AutoOptionYesToAll) {
                G.AutoOptionYesToAll = false;
                result = true;
                return;
            }
            if (G.AutoOptionNo) {
                G.AutoOptionNo = false;
                return;
            }
        }
        result = true;
    });
    return result;
}

OptionPrompt SetOptionPrompt(OptionPrompt prompt) {
    std::swap(prompt, g_prompt);
    return prompt;
}
