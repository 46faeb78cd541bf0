#pragma once
// What the text columns of a parameter mean: the category words of MasterCategory, the
// display kind of DisplayType, and the range of ParameterAddress.

#include <QString>
#include <cstdint>

// The category words tested as substrings of MasterCategory. "Configuration" and "Setup"
// (the configuration and setup summaries) are found without regard to case, anywhere in the
// text, also inside a longer word. The other four are found with exact case: "Operator" (offered
// on the operator display), "Calibration" ("Operator" or "Calibration" lets a single write go to
// the device whatever CommsCategory and ReadOnly say), "FixedDecimal" (shown with one decimal)
// and "RangeUnits" (takes the input range's units).
enum class MasterWord { Configuration, Setup, Operator, Calibration, FixedDecimal, RangeUnits };
bool MasterCategoryHas(const QString& masterCategory, MasterWord word);

// The display kind of DisplayType. "TEXT", "COMBO" and "CHECK" are recognised without regard to
// case; "HEX" (a value read from the device is kept as an unsigned 16-bit number) only exactly
// so. Anything else is Other: the parameter gets no editor and no kind-specific handling.
enum class DisplayKind { Text, Combo, Check, Hex, Other };
DisplayKind DisplayKindOf(const QString& displayType);

// The Modbus address range of a parameter (register or bit number), in the definitions and in
// the recipe alike.
constexpr int32_t MinParameterAddress = 0;
constexpr int32_t MaxParameterAddress = 65535;
// A number rounded half to even into a parameter address; outside 0..65535 it fails with an
// overflow error.
int32_t ToParameterAddress(double value);
