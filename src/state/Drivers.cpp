/*
 * Keeps one driver collection set, made on first use; NewDriverCollections swaps in an empty one.
 */
#include "state/Drivers.h"

DriverCollectionSet& Drivers() {
    static DriverCollectionSet set;
    return set;
}

void NewDriverCollections() {
    Drivers() = DriverCollectionSet{};
}
