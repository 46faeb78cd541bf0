#include "state/modDriverLoader.h"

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
    // The globals' own collections: the records are appended to them as they are read, so that
    // what was read before a failure stays.
    DriverData data;
    data.PAR_ExpertCategoryRows = G.PAR_ExpertCategoryRows;
    data.DAT_BaseParameterRows = G.DAT_BaseParameterRows;
    data.DAT_BitWiseRows = G.DAT_BitWiseRows;
    data.DAT_LinkedRelationsRows = G.DAT_LinkedRelationsRows;
    data.DAT_ProtocolsRows = G.DAT_ProtocolsRows;
    data.DAT_ValueEquationsRows = G.DAT_ValueEquationsRows;
    data.GEN_GeneralRows = G.GEN_GeneralRows;
    data.KNK_ACTIONRows = G.KNK_ACTIONRows;
    data.KNK_BaseParameterRows = G.KNK_BaseParameterRows;
    data.KNK_KnockIFRows = G.KNK_KnockIFRows;
    data.PAR_BaseParameterRows = G.PAR_BaseParameterRows;
    data.CurrentRecipe = G.CurrentRecipe;
    data.PRO_ProtocolsRows = G.PRO_ProtocolsRows;
    data.WIZ_MenuRows = G.WIZ_MenuRows;
    data.WIZ_ScreensRows = G.WIZ_ScreensRows;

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
