#pragma once
// The rule of the device families Kv350, ZEN4qq2 and RAL5q0H: the auxiliary-option parameters
// "Aux_Temp" and "Tree_Temp" follow the auxiliary option types and usages, and the expert tree's
// node "RSPInput" is captioned "Valve Position Input" (in the interface language) while an
// auxiliary option is used as valve-position input. The conditional rules apply it after every
// evaluation; the windows that apply it, whole or in part, on their own occasions use the
// steps below. It does not talk to the device, recalculate shown texts or set RecipeModified.

#include <QString>
#include <functional>

// Sets the caption of the expert tree's node with the given key. The expert view installs it;
// it creates the main window (hidden) when that does not exist yet, and raises a failure when
// no node carries the key.
using ExpertNodeCaptionSetter = std::function<void(const QString& nodeKey, const QString& caption)>;

// Installs the setter the rule captions the node through and returns the one it replaces.
// While none is installed there is no expert tree to caption and the caption step does nothing.
ExpertNodeCaptionSetter SetExpertNodeCaptionSetter(ExpertNodeCaptionSetter setter);

// The key of the valve-position node.
inline const QString ValvePositionNodeKey = QStringLiteral("RSPInput");

// True when DeviceName is exactly (letter case counting) "Kv350", "ZEN4qq2" or "RAL5q0H".
bool IsDeviceFamilyWithAuxRule();

// The auxiliary-temperature step: when "Aux_Option_Type" is 3 or "Aux_Option_Type_B" is 2
// (read by getParamValue, letter case ignored), "Aux_Temp" becomes 1 and "Tree_Temp" becomes 0
// when both "Aux_Option_Usage_A" and "Aux_Option_Usage_B" are non-zero, else 1 (set by
// SetRecipeValue). Otherwise both keep their values.
void ApplyAuxTemperatureRule();

// True when a recipe item named exactly "Aux_Option_Usage_A" or "Aux_Option_Usage_B" holds
// exactly 1. Walks the recipe in 16-bit positions (more than 32767 items fail).
bool ValvePositionInUse();

// The caption of the valve-position node: "RSPInput" when the valve position is not in use,
// otherwise the text for LanguageName in capitals ("ENGLISH", "FRENCH", "GERMAN", "ITALIAN",
// "SPANISH"), the empty text for any other language.
QString ValvePositionCaption(bool inUse, const QString& languageName);

// Applies the whole rule when the device belongs to the families: the auxiliary-temperature
// step, then the node caption. It has no error trap: a failure (no node "RSPInput", a recipe
// of more than 32767 items) reaches the caller, and what the first step set stays.
void ApplyDeviceFamilyRule();
