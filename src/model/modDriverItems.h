#pragma once
// What single driver items mean: the protocol and line settings of a "_PRO_Protocols" row,
// the baud rates of "_DAT_Protocols", the cable warning of "_GEN_General", the calibration
// wizard's mark in "_WIZ_Menu" and the text form of calibration status values.

#include "model/cls_DAT_Protocols.h"
#include "model/cls_GEN_General.h"
#include "model/cls_PRO_Protocols.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// The serial line settings text of a protocol row: BaudRate, the first character of Parity as
// stored, DataBits and StopBits, joined by commas ("9600,E,8,1"; a Parity of "even" gives "e").
// Baud rates are 32-bit, so 38400, 57600 and 115200 pass unchanged.
QString ProtocolSettingsText(const cls_PRO_Protocols& protocol);

// The protocol a ProtocolName selects, compared after upper-casing without trimming:
// "MODBUS" or "ASCII"; any other text (also "MODBUS " with a blank) selects nothing and the
// current protocol choice stays.
enum class ProtocolKind { Modbus, Ascii, Unchanged };
ProtocolKind ProtocolKindOf(const QString& protocolName);

// The baud rates offered for a driver: the Value of every row whose Variable is exactly
// "Bit_Rate", in table order (repeats kept).
QStringList BaudRateValues(const coll_DAT_Protocols& protocols);

// The cable warning text: the ItemValue of the last row whose ItemName, trimmed and
// upper-cased, is "WARNING"; nothing when no row is so named (the window keeps its own text).
std::optional<QString> GeneralWarningText(const coll_GEN_General& general);

// True for the WizardID that marks the calibration wizard: exactly "WIZCalibration".
bool IsCalibrationWizard(const QString& wizardID);

// A calibration status reading in the form the status values are stored in: the reading as
// an unsigned 16-bit number (a negative reading counts 65536 more; only the low 16 bits
// count) in upper-case hexadecimal without prefix or leading zeros, "0" for zero. A stored
// status value matches a reading only when it equals this text exactly ("A" matches 10, "0A"
// and "a" do not).
QString CalibrationStatusText(int32_t reading);
