#include "comms/DeviceTransfer.h"

#include "comms/PortMessages.h"
#include "comms/modTportio.h"
#include "platform/SerialDevice.h"

#include <QCoreApplication>
#include <QThread>

namespace {

int g_depth = 0;
int g_holds = 0;
// The main thread's event-loop level at which the device was taken: a wait of the transfer (a
// read's, a pause's) runs window events one level deeper.
int g_takenAtLevel = 0;

int MainLoopLevel() {
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) return 0;
    return app->thread()->loopLevel();
}

void NoteTaken() {
    if (!TransferRunning()) g_takenAtLevel = MainLoopLevel();
}

int g_recipeTransfers = 0;

} // namespace

DeviceTransfer::DeviceTransfer() : m_outermost(g_depth == 0) {
    NoteTaken();
    // The device every COMn stands for is looked up at its first use in the transfer and kept
    // to its end.
    if (m_outermost) HoldComPortDevices();
    ++g_depth;
}

DeviceTransfer::~DeviceTransfer() {
    --g_depth;
    if (!m_outermost) return;
    ReleaseComPortDevices();
    // Status panel 2 says how the transfer ended, not that an exchange is still under way.
    ShowTransferEndStatus();
}

DeviceHold::DeviceHold() {
    NoteTaken();
    ++g_holds;
}

DeviceHold::~DeviceHold() {
    --g_holds;
}

bool TransferRunning() {
    return g_depth > 0 || g_holds > 0;
}

bool InsideDeviceWait() {
    return TransferRunning() && MainLoopLevel() > g_takenAtLevel;
}

RecipeTransferScope::RecipeTransferScope() : m_refused(g_recipeTransfers > 0 || ExchangeUnderWay()) {
    ++g_recipeTransfers;
}

RecipeTransferScope::~RecipeTransferScope() {
    --g_recipeTransfers;
}
