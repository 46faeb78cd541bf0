#pragma once
// The boxes that tell the user why the port layer could not open a port or write a frame. The
// operations that use the layer show them, the layer itself shows nothing.

#include "comms/modTportio.h"

// Shows why the port did not open, where the user is told: a port the user has no rights to
// (named with the dialout group, once a run for each port: automatic detection opens the
// port hundreds of times), time-outs or settings that could not be applied. A port that does
// not exist or is held elsewhere is not told, nor an open that succeeded.
void ShowPortOpenFailure(const PortOpenResult& result);

// Shows why a frame was not written: nothing to send (the language text "COMM16") or a frame
// text too long. A text that is no hex text, and a write with no port open, are not told.
void ShowPortWriteFailure(const PortWriteResult& result);

// Forgets the ports told for want of rights (tests).
void ForgetToldPorts();
