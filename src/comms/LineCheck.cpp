/*
 * Checks, after an exchange failed without a known cause, whether the line ever falls silent. It
 * reopens the serial control's port through the port layer and waits for one frame gap of quiet.
 * It then closes the port and, when bytes never stopped, marks the line refused for the rest of
 * the transfer.
 */
#include "comms/LineCheck.h"

#include "comms/PortMessages.h"
#include "comms/PortOwner.h"
#include "comms/modTportio.h"
#include "platform/CommControl.h"
#include "platform/SerialSystem.h"

#include <algorithm>
#include <chrono>

TransferRefusal LookAtTheLine() {
    // Nothing is looked at outside a transfer, or while the port layer already holds a port open.
    if (!ComPortDevicesHeld() || PortLayerOpen()) return LatestTransferRefusal();
    CommControl* control = PortOwner::Instance()->VantorComm;
    if (control->PortOpen()) control->SetPortOpen(false);
    const PortOpenResult opened =
        OpenPort(QStringLiteral("Com%1:").arg(control->CommPort()), control->Settings());
    if (!opened) return LatestTransferRefusal();
    const std::optional<LineSettings> line = AppliedLineSettings(opened.Path);
    // The frame gap is rounded up to whole milliseconds: 1750 µs gives (1750 + 999) / 1000 = 2 ms.
    // Without applied line settings, WireMs(4) is used.
    const int gapMs =
        line ? int((std::chrono::duration_cast<std::chrono::microseconds>(FrameGap(*line)).count() + 999) /
                   1000)
             : WireMs(4);
    LineTimer waited;
    const bool silent = WaitForQuietLine(std::max(gapMs, 1), kFrameGapWaitMs);
    // Bytes all along the wait (a port that hung up ends it sooner, and is no busy line).
    const bool busy = !silent && waited.Elapsed() >= kFrameGapWaitMs;
    ClosePort();
    // Only the first refusal of this path counts; a cause already recorded for it stays.
    if (busy && RefusedInTransfer(opened.Path) == TransferRefusal::None) {
        RefuseInTransfer(opened.Path, TransferRefusal::LineNotSilent);
        TellTransferRefusal(TransferRefusal::LineNotSilent);
    }
    return LatestTransferRefusal();
}
