#include "comms/DeviceTransfer.h"

#include "comms/modTportio.h"
#include "platform/SerialDevice.h"

namespace {

int g_depth = 0;
int g_holds = 0;
int g_recipeTransfers = 0;

} // namespace

DeviceTransfer::DeviceTransfer() : m_outermost(g_depth == 0) {
    // The device every COMn stands for is looked up at its first use in the transfer and kept
    // to its end.
    if (m_outermost) HoldComPortDevices();
    ++g_depth;
}

DeviceTransfer::~DeviceTransfer() {
    --g_depth;
    if (m_outermost) ReleaseComPortDevices();
}

DeviceHold::DeviceHold() {
    ++g_holds;
}

DeviceHold::~DeviceHold() {
    --g_holds;
}

bool TransferRunning() {
    return g_depth > 0 || g_holds > 0;
}

RecipeTransferScope::RecipeTransferScope() : m_refused(g_recipeTransfers > 0 || ExchangeUnderWay()) {
    ++g_recipeTransfers;
}

RecipeTransferScope::~RecipeTransferScope() {
    --g_recipeTransfers;
}
