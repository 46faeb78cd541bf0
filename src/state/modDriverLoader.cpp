#include "state/modDriverLoader.h"

#include "state/Drivers.h"
#include "state/Globals.h"

#include <utility>

namespace DriverLoader {

namespace {

LogSink& Sink() {
    static LogSink sink;
    return sink;
}

} // namespace

QString DatabasePath(const QString& driverName, const QString& deviceName) {
    return DatabasePath(G.LanguageName, driverName, deviceName);
}

void Load(const QString& driverEntry) {
    // The program's own collections: the records are appended to them as they are read, so that
    // what was read before a failure stays.
    DriverData data;
    static_cast<DriverCollectionSet&>(data) = Drivers();

    const DriverLoadResult result = LoadDriver({driverEntry, G.DeviceName, G.LanguageName, Sink()}, data);
    G.OptionDetectIDs = data.OptionDetectIDs;
    G.OptionDetectValues = data.OptionDetectValues;
    if (!result.DatabasePath.isEmpty()) G.DriverDatabasePath = result.DatabasePath;
    if (result.Error) throw *result.Error;
}

LogSink SetLogSink(LogSink sink) {
    return std::exchange(Sink(), std::move(sink));
}

} // namespace DriverLoader
