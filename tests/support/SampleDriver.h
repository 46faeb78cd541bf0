#pragma once
// The sample driver that the build places in every language folder of the application folder
// (list entry "Smp200_V10", device "Smp200"), for tests that work with it as a user would:
//
//   SampleDriver::Install(app.Path());            // copies the built English driver in
//   SampleDriver::AnswerDefaults(device);         // the test device holds the driver's defaults
//
// Install copies the driver that the build made (build/app/Device_Database/<language>/...) into
// another application folder, usually a TempAppFolder. AnswerDefaults gives the test device
// every register and bit that the driver addresses: each parameter transferred with the device
// at its default (a register when Word is true, else a bit), the calibration's range, unlock
// and status registers at 0, and the operator display's registers at the defaults of the
// parameters at those addresses. Both throw std::runtime_error when the driver is missing or
// cannot be read.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <vector>

class TestDevice;

namespace SampleDriver {

inline const QString DriverName = QStringLiteral("Smp200_V10");
inline const QString DeviceName = QStringLiteral("Smp200");

// The built driver of a language folder ("English", "German", ...).
QString BuiltFile(const QString& language = QStringLiteral("English"));

// Copies the built driver of `language` into the application folder `appFolder`; returns the
// copy's path.
QString Install(const QString& appFolder, const QString& language = QStringLiteral("English"));

// Loads the driver's registers and bits, at their defaults, into the device.
void AnswerDefaults(TestDevice& device, const QString& language = QStringLiteral("English"));

// Every frame of a Send Recipe to slave 1 of a recipe that holds the driver's defaults but for
// `values` (identifier to the value written), as the driver's own table gives them: the option
// check's reads of the option types, then one write for each parameter transferred with the
// device and not read-only, in the table's order (function 6 with the value for a register, 5
// with FF00 or 0 for a bit), the protocol register last.
std::vector<QByteArray> SendFrames(const std::map<QString, int32_t>& values = {},
                                   const QString& language = QStringLiteral("English"));

} // namespace SampleDriver
