#include "comms/DeviceTransfer.h"

namespace {

int g_depth = 0;

} // namespace

DeviceTransfer::DeviceTransfer() : m_outermost(g_depth == 0) {
    ++g_depth;
}

DeviceTransfer::~DeviceTransfer() {
    --g_depth;
}

bool TransferRunning() {
    return g_depth > 0;
}
