#include "comms/DriverLoad.h"

#include "comms/modFile.h"
#include "core/modErrorHandling.h"
#include "platform/MsgBox.h"
#include "state/modDriverLoader.h"

namespace {

// A red line in the diagnostics log.
void LogProblem(const QString& line) {
    AddTextToBox(DiagnosticsLog(), LogTime() + QStringLiteral(": ") + line, LogColour::Red);
}

} // namespace

bool FillCollections(const QString& driverEntry) {
    // Warnings about a driver that still loads go to the diagnostics log.
    const auto previous = DriverLoader::SetLogSink(LogProblem);
    struct RestoreSink {
        DriverLoader::LogSink sink;
        ~RestoreSink() { DriverLoader::SetLogSink(std::move(sink)); }
    } restore{previous};
    try {
        DriverLoader::Load(driverEntry);
        return true;
    } catch (...) {
        // The loader has closed its record set and connection by the time the error gets here.
        const AppError e = CurrentError();
        MsgBox(e.Source + QStringLiteral("-->") + e.Description, vbOKOnly, QStringLiteral("Error"));
        ShowErrorInBox(QStringLiteral("ErrSelectcmdGoClickHandler"));
        return false;
    }
}
