/*
 * Applies the auxiliary-option rule of three device families. Two recipe values follow the
 * auxiliary option settings, then the valve-position node's caption is pushed through an installed
 * callback. The callback is held in a file-local setter, so the rule itself never reaches into the
 * expert view.
 */
#include "rules/modDeviceFamilyRule.h"

#include "rules/RulesCommon.h"
#include "rules/modRecalculatedValues.h"
#include "rules/modWarning.h"
#include "state/Drivers.h"
#include "state/Globals.h"

namespace {
// Empty until SetExpertNodeCaptionSetter installs one.
ExpertNodeCaptionSetter g_captionSetter;
}

ExpertNodeCaptionSetter SetExpertNodeCaptionSetter(ExpertNodeCaptionSetter setter) {
    // The swap leaves the previous setter in the parameter, which is then returned; passing an
    // empty function uninstalls.
    std::swap(g_captionSetter, setter);
    return setter;
}

bool IsDeviceFamilyWithAuxRule() {
    return G.DeviceName == QLatin1String("Kv350") || G.DeviceName == QLatin1String("ZEN4qq2") ||
           G.DeviceName == QLatin1String("RAL5q0H");
}

void ApplyAuxTemperatureRule() {
    // The reads are compared as single-precision numbers, so only exactly 3 or exactly 2 pass.
    if (getParamValue(QStringLiteral("Aux_Option_Type")) != 3.0f &&
        getParamValue(QStringLiteral("Aux_Option_Type_B")) != 2.0f)
        return;
    SetRecipeValue(QStringLiteral("Aux_Temp"), 1);
    const bool bothUsed = getParamValue(QStringLiteral("Aux_Option_Usage_A")) != 0.0f &&
                          getParamValue(QStringLiteral("Aux_Option_Usage_B")) != 0.0f;
    SetRecipeValue(QStringLiteral("Tree_Temp"), bothUsed ? 0 : 1);
}

bool ValvePositionInUse() {
    return Rules::FirstMatch(*Drivers().CurrentRecipe, [](const clsRecipe& item) {
               return (item.BaseParameterID == QLatin1String("Aux_Option_Usage_A") ||
                       item.BaseParameterID == QLatin1String("Aux_Option_Usage_B")) &&
                      item.Value == 1.0;
           }) != nullptr;
}

QString ValvePositionCaption(bool inUse, const QString& languageName) {
    // When unused, the node is captioned with its own key, RSPInput.
    if (!inUse) return ValvePositionNodeKey;
    // Upper-casing first makes "English" and "english" match.
    const QString language = languageName.toUpper();
    if (language == QLatin1String("ENGLISH")) return QStringLiteral("Valve Position Input");
    if (language == QLatin1String("FRENCH")) return QStringLiteral("Entrée position de soupape");
    if (language == QLatin1String("GERMAN")) return QStringLiteral("Ventil position seingang");
    if (language == QLatin1String("ITALIAN")) return QStringLiteral("Ingresso posizione valvola");
    if (language == QLatin1String("SPANISH")) return QStringLiteral("Entrada de posición de la válvula");
    return {};
}

void ApplyDeviceFamilyRule() {
    if (!IsDeviceFamilyWithAuxRule()) return;
    ApplyAuxTemperatureRule();
    const QString caption = ValvePositionCaption(ValvePositionInUse(), G.LanguageName);
    // Without an installed setter the recipe values still change, but no caption is set.
    if (g_captionSetter) g_captionSetter(ValvePositionNodeKey, caption);
}
