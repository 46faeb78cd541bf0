/*
 * Small helpers that turn driver rows into settings text, protocol kinds and lookups.
 */
#include "model/modDriverItems.h"

QString ProtocolSettingsText(const cls_PRO_Protocols& protocol) {
    // Example: 9600, Parity "Even", 8 and 1 give "9600,E,8,1".
    return QStringLiteral("%1,%2,%3,%4")
        .arg(protocol.BaudRate)
        .arg(protocol.Parity.left(1))
        .arg(protocol.DataBits)
        .arg(protocol.StopBits);
}

ProtocolKind ProtocolKindOf(const QString& protocolName) {
    // Upper-casing makes the match case-insensitive; any other name gives Unchanged.
    const QString upper = protocolName.toUpper();
    if (upper == QLatin1String("MODBUS")) return ProtocolKind::Modbus;
    if (upper == QLatin1String("ASCII")) return ProtocolKind::Ascii;
    return ProtocolKind::Unchanged;
}

QStringList BaudRateValues(const coll_DAT_Protocols& protocols) {
    QStringList rates;
    for (const cls_DAT_Protocols& row : protocols)
        if (row.Variable == QLatin1String("Bit_Rate")) rates.append(row.Value);
    return rates;
}

std::optional<QString> GeneralWarningText(const coll_GEN_General& general) {
    std::optional<QString> text;
    for (const cls_GEN_General& row : general)
        if (row.ItemName.trimmed().toUpper() == QLatin1String("WARNING")) text = row.ItemValue;
    return text;
}

bool IsCalibrationWizard(const QString& wizardID) {
    return wizardID == QLatin1String("WIZCalibration");
}

QString CalibrationStatusText(int32_t reading) {
    // Only the low 16 bits count: -1 gives "FFFF" and 26 gives "1A".
    return QString::number(uint16_t(uint32_t(reading) & 0xFFFFu), 16).toUpper();
}
