#pragma once
// The loop-back test: whether a Modbus device answers at DeviceAddress on the port and settings
// of the serial-port control.

#include <cstdint>

// What became of a loop-back test.
enum class LoopBackResult {
    Echoed,  // the device echoed the request
    NoEcho,  // no echo: nothing, a short or wrong reply, a port that did not open (its box shown),
             // or a DeviceAddress outside 0..255
    Refused, // another exchange was under way (this one was started inside one of its waits):
             // nothing was sent
};

// Sends the diagnostics request (function 8, sub-function 0, data 0) once and gives Echoed when
// the device echoes its first six bytes (the echo's CRC is not looked at). While an answer to an
// earlier request may still come to the device, or its step is in doubt, the request waits for a
// quiet line, carries data of its own (never 0) and only its whole echo counts, CRC included,
// whatever came before it; such an echo shows the line in step (StepCheck::StepShown).
// An adapter that sends back what the program sends echoes the request as the device would: the
// loop-back cannot tell the two apart and passes on it; the read that follows it (a write's first
// read too) tells the echo (SendModBusString).
// Closes the control's port first and leaves it closed; a wrong reply also empties Receive.
// Writes no log line. Blocks for the write and the read (up to 2560 ms when nothing answers).
LoopBackResult LoopBackTest();
// LoopBackTest() gave Echoed.
bool LoopBack();
