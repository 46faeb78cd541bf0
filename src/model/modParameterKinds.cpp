/*
 * Interprets parameter columns: category words as substrings of MasterCategory, DisplayType text
 * as a display kind, and numbers as checked parameter addresses.
 */
#include "model/modParameterKinds.h"

#include "core/modErrorHandling.h"
#include "core/modNumbers.h"

bool MasterCategoryHas(const QString& masterCategory, MasterWord word) {
    switch (word) {
    case MasterWord::Configuration:
        return masterCategory.contains(QLatin1String("Configuration"), Qt::CaseInsensitive);
    case MasterWord::Setup:
        return masterCategory.contains(QLatin1String("Setup"), Qt::CaseInsensitive);
    case MasterWord::Operator:
        // From here on the match keeps case: "operator" does not match Operator.
        return masterCategory.contains(QLatin1String("Operator"));
    case MasterWord::Calibration:
        return masterCategory.contains(QLatin1String("Calibration"));
    case MasterWord::FixedDecimal:
        return masterCategory.contains(QLatin1String("FixedDecimal"));
    case MasterWord::RangeUnits:
        return masterCategory.contains(QLatin1String("RangeUnits"));
    }
    // Reached only for a value outside the enum's named members.
    return false;
}

DisplayKind DisplayKindOf(const QString& displayType) {
    // Tested before upper-casing so that only the exact "HEX" matches; "hex" falls through to
    // Other.
    if (displayType == QLatin1String("HEX")) return DisplayKind::Hex;
    const QString upper = displayType.toUpper();
    if (upper == QLatin1String("TEXT")) return DisplayKind::Text;
    if (upper == QLatin1String("COMBO")) return DisplayKind::Combo;
    if (upper == QLatin1String("CHECK")) return DisplayKind::Check;
    return DisplayKind::Other;
}

int32_t ToParameterAddress(double value) {
    const int32_t address = Numbers::WholeNumber32(value);
    // 65535.5 rounds half to even to 65536, so it fails here with an overflow error.
    if (address < MinParameterAddress || address > MaxParameterAddress) ThrowRuntimeError(Err::Overflow);
    return address;
}
