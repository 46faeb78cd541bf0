// The store guard of the Modbus transaction (declared in modsendModBusStringn.h): kept apart
// from the transaction itself, which only asks it.
#include "comms/modsendModBusStringn.h"

#include <utility>

namespace {

StoreGuard& InstalledGuard() {
    static StoreGuard guard;
    return guard;
}

} // namespace

StoreGuard SetStoreGuard(StoreGuard guard) {
    std::swap(guard, InstalledGuard());
    return guard;
}

bool StoreAllowed(const QString& BaseParameterID) {
    const StoreGuard& guard = InstalledGuard();
    return !guard || guard(BaseParameterID);
}
