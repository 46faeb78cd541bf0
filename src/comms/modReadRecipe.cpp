#include "comms/modReadRecipe.h"

#include "comms/DeviceTransfer.h"
#include "comms/PortMessages.h"
#include "comms/TransferProgress.h"
#include "comms/modCRC.h"
#include "comms/modFile.h"
#include "comms/modLoopBack.h"
#include "comms/modTarkelAscii.h"
#include "comms/modsendModBusStringn.h"
#include "core/modNumbers.h"
#include "rules/modRecalculatedValues.h"
#include "rules/modRecipePrint.h"
#include "state/Drivers.h"
#include "state/Globals.h"

namespace {

const QString kLineBreak = QStringLiteral("\r\n");
constexpr double kHighestTemperatureRange = 31;

void Log(const QString& text, uint32_t colour) {
    AddTextToBox(DiagnosticsLog(), text, colour);
}

// One step of the read. A step that fails is skipped and the read goes on with the next one.
template <class F> void Step(F&& step) {
    try {
        step();
    } catch (...) {
    }
}

bool ContainsWord(const QString& text, const char* word) {
    return text.contains(QLatin1String(word));
}

// The reading itself: every item marked for communication, in recipe order.
struct Reading {
    int32_t due = 0;  // items marked for communication that the reading came to
    int32_t good = 0; // ... of them with a good reply
    bool cancelled = false;
};

void ReadItem(clsRecipe& item, WizardHandle& wizard, Reading& reading) {
    if (item.CommsCategory == 0) return;
    ++reading.due;
    const QString name = item.ParameterName;
    Step([&] { Log(QStringLiteral("Reading Parameter ") + name, LogColour::Purple); });
    Step([&] {
        if (wizard) wizard->SetStatusText(LanguageText("RR18") + QLatin1Char(' ') + name);
    });
    ModbusStatus status = ModbusStatus::NotSent;
    Step([&] {
        const int32_t address = item.ParameterAddress;
        if (address < 0 || address > 0xFFFF) return; // no register address: not requested
        status = SendModBusString(item.Word != 0 ? 3 : 2, G.DeviceAddress, address, 1, item.BaseParameterID);
    });
    if (status == ModbusStatus::Good)
        ++reading.good;
    else
        Step([&] { Log(QStringLiteral("Parameter Not Read : ") + name, LogColour::Red); });
}

Reading ReadItems(collRecipe& recipe, WizardHandle& wizard) {
    Reading reading;
    const int32_t count = recipe.Count();
    // The wizard's Cancel overwrites the counter, which stood at 0 since the run began.
    if (G.ReadRecipeIndex != 0) {
        reading.cancelled = true;
        wizard.Forget();
    }
    float step = 0;
    Step([&] {
        if (!wizard) return;
        wizard->ShowCurrentProgress();
        if (count > 0) step = wizard->ProgressFrameWidth() / float(count);
    });
    Step([&] {
        Log(kLineBreak + QStringLiteral(" Read Recipe Operation STARTED   ") + LogDateTime(),
            LogColour::Blue);
    });
    for (int32_t i = 1; i <= count && !reading.cancelled; ++i) {
        G.ReadRecipeIndex = i;
        ReadItem(recipe.Item(i), wizard, reading);
        // Cancelled, or the recipe replaced by another (whose items the read no longer serves).
        if (G.ReadRecipeIndex != i || Drivers().CurrentRecipe.get() != &recipe) {
            reading.cancelled = true;
            wizard.Forget();
        }
        Step([&] {
            if (wizard) wizard->SetCurrentProgressWidth(wizard->CurrentProgressWidth() + step);
        });
    }
    const int32_t failed = reading.due - reading.good;
    Step([&] {
        const QString line = CountLine("PV301", reading.good, failed);
        Log(line, failed > 0 ? LogColour::Red : LogColour::Blue);
        // The status line says the read is done, in place of the last parameter's name.
        if (wizard) wizard->SetStatusText(line);
    });
    Step([] { Log(QStringLiteral(" Read Recipe Operation ENDED  ") + LogDateTime(), LogColour::Blue); });
    return reading;
}

// The shown texts that depend on the input range and the decimal point, for every "TEXT" item.
void RebuildShownText(clsRecipe& item) {
    if (item.DisplayType.compare(QLatin1String("TEXT"), Qt::CaseInsensitive) != 0) return;
    if (item.BaseParameterID.compare(QLatin1String("Engineering_units"), Qt::CaseInsensitive) == 0) {
        if (item.ScreenText == QLatin1String("NA")) item.ScreenText.clear();
        return;
    }
    const auto fixedPoint = [&](int decimals) {
        return ShownNumberText(Numbers::WholeNumber32(item.Value), decimals);
    };
    if (item.DecimalPoint == 0)
        item.ScreenText = Numbers::NumberText(item.Value);
    else if (G.RangeHasDecimal)
        item.ScreenText = fixedPoint(1);
    else if (G.IsTemperatureRange)
        item.ScreenText = Numbers::NumberText(item.Value);
    else
        item.ScreenText = fixedPoint(G.DecimalPointPosition);
    if (ContainsWord(item.MasterCategory, "FixedDecimal")) item.ScreenText = fixedPoint(1);
}

// Everything after the reading: the protocol item, the switch back, and the recipe rebuilt.
void Finish(collRecipe& recipe, bool switched) {
    Step([&] {
        for (clsRecipe& item : recipe) {
            if (item.ParameterAddress != TarkelAscii::ProtocolRegister) continue;
            item.ScreenText = switched ? QStringLiteral("Ascii") : QStringLiteral("Modbus");
            item.Value = switched ? TarkelAscii::AsciiProtocolValue : TarkelAscii::ModbusProtocolValue;
            break;
        }
    });
    if (switched) Step([] { ReturnToAscii(); });
    for (clsRecipe& item : recipe) {
        if (item.BaseParameterID != QLatin1String("Universal_Input_Range")) continue;
        G.IsTemperatureRange = item.Value <= kHighestTemperatureRange;
        G.InputRangeUnits = G.IsTemperatureRange ? item.ScreenText.right(2) : QStringLiteral("NA");
    }
    Step([&] {
        for (const clsRecipe& item : recipe) {
            if (item.BaseParameterID != QLatin1String("Decimal_Point_Position")) continue;
            G.DecimalPointPosition = Numbers::WholeNumber16(item.Value);
            break;
        }
    });
    for (clsRecipe& item : recipe) Step([&] { RebuildShownText(item); });
    Step([] { ReadRecipeChangeMaxMin(); });
    for (clsRecipe& item : recipe)
        if (ContainsWord(item.MasterCategory, "RangeUnits")) item.ParameterUnits = G.InputRangeUnits;
    for (clsRecipe& item : recipe) {
        if (item.BaseParameterID != QLatin1String("Goto_Conf_flag")) continue;
        item.MaxValue = 0;
        item.MinValue = 0;
        item.Value = 0;
        break;
    }
}

// For the length of a read: a reply is stored only while the recipe the read started with is still
// the current one (and the guard installed before allows it). A recipe that replaced it (a new
// start, a file opened) gets nothing of the read.
class StoreIntoRecipe {
public:
    explicit StoreIntoRecipe(std::shared_ptr<collRecipe> recipe)
        : m_recipe(std::move(recipe)), m_before(SetStoreGuard([this](const QString& id) {
              return Drivers().CurrentRecipe == m_recipe && (!m_before || m_before(id));
          })) {}
    ~StoreIntoRecipe() { SetStoreGuard(std::move(m_before)); }
    StoreIntoRecipe(const StoreIntoRecipe&) = delete;
    StoreIntoRecipe& operator=(const StoreIntoRecipe&) = delete;
    bool StillCurrent() const { return Drivers().CurrentRecipe == m_recipe; }

private:
    std::shared_ptr<collRecipe> m_recipe;
    StoreGuard m_before;
};

} // namespace

void ReadDeviceRecipe(TransferProgress* progress) {
    WizardHandle wizard(progress);
    const RecipeTransferScope scope;
    if (scope.Refused()) {
        // Started inside another transfer's wait: nothing of that one is touched.
        Step([] { Log(LogTime() + QStringLiteral(": ") + LanguageText("BUSY1"), LogColour::Red); });
        Step([&] {
            if (wizard) wizard->SetStatusText(LanguageText("BUSY1"));
        });
        G.RecipeReadOK = false;
        return;
    }
    DeviceTransfer transfer;
    const std::shared_ptr<collRecipe> recipe = Drivers().CurrentRecipe;
    const StoreIntoRecipe store(recipe);
    G.ReadRecipeIndex = 0;
    Step([] { CRC16Setup(); });
    bool switched = false;
    Step([&] { switched = SwitchAsciiToModbus(TarkelAscii::ReadChangeWaitMs); });

    if (G.LoopBackBeforeTransfer) {
        Step([] {
            Log(QStringLiteral("Sending Loop Back Before Reading Recipe : SEND LOOPBACK"), LogColour::Blue);
        });
        LoopBackResult loopBack = LoopBackResult::NoEcho;
        const TransferRefusal refusedBefore = LatestTransferRefusal();
        Step([&] { loopBack = LoopBackTest(); });
        if (loopBack != LoopBackResult::Echoed) {
            Step([&] {
                Log(LogTime() +
                        (loopBack == LoopBackResult::Refused ? QStringLiteral(": ") + LanguageText("BUSY1")
                         : LoopBackNeverWentOut(refusedBefore)
                             ? QStringLiteral(": ") + LanguageText("PV446")
                             : QStringLiteral(": Loop Back Failed...Stopped Reading Recipe : SEND LOOPBACK")),
                    LogColour::Red);
            });
            Step([&] {
                // A test that never went out (the line is busy) did not fail: the status line says
                // that nothing was read, and the wizard names the cause under it.
                const char* status = loopBack == LoopBackResult::Refused   ? "BUSY1"
                                     : LoopBackNeverWentOut(refusedBefore) ? "PV446"
                                                                           : "RR17";
                if (wizard && G.ReadRecipeIndex == 0) wizard->SetStatusText(LanguageText(status));
            });
            G.RecipeReadOK = false;
            // A device that answered the probe may have switched all the same: never leave it on
            // Modbus while the settings say otherwise.
            if (switched) Step([] { ReturnToAscii(); });
            return;
        }
    }

    G.RecipeReadOK = true;
    const Reading reading = ReadItems(*recipe, wizard);
    if (!store.StillCurrent()) {
        // Replaced during the read: nothing of it is kept, and the settings that the recipe gives
        // (the input range, the decimal point) are left to the one that replaced it.
        G.RecipeReadOK = false;
        if (switched) Step([] { ReturnToAscii(); });
        return;
    }
    G.RecipeReadOK = reading.good > 0 || (reading.due == 0 && !reading.cancelled);
    Finish(*recipe, switched);
}
