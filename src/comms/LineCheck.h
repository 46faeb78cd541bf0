#pragma once
// A look at the line where an exchange ended without telling why: whether another device or noise
// keeps it from falling silent, as the wait of the next frame would find.

#include "platform/SerialDevice.h"

// Inside a transfer, after an exchange that ended through its failure path (a flood of bytes that
// no reply holds, say): opens the port of the serial-port control as an exchange does and waits, as
// the next frame would, for the line to fall silent for the frame gap, up to kFrameGapWaitMs, window
// events running meanwhile. A line that does not is refused for the rest of the transfer
// (TransferRefusal::LineNotSilent) and told once in the log, as a frame's own wait does; nothing is
// written. Gives the transfer's refusal then (None when the line fell silent, or no port opened).
TransferRefusal LookAtTheLine();
