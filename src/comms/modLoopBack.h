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
// whatever came before it; such an echo shows the line in step (StepShown).
// An adapter that sends back what the program sends echoes the request as the device would: the
// loop-back cannot tell the two apart and passes on it; the read that follows it (a write's first
// read too) tells the echo (SendModBusString).
// Closes the control's port first and leaves it closed; a wrong reply also empties Receive.
// Writes no log line. Blocks for the write and the read (up to 2560 ms when nothing answers).
LoopBackResult LoopBackTest();
// LoopBackTest() gave Echoed.
bool LoopBack();

// On the open port of the port layer, to the slave: a loop-back with data of its own, sent at once,
// whose whole echo within the documented read shows the line in step (StepShown): a device behind
// by an answer sends it only after a later request. What comes before the echo is thrown away.
// True when it did. Its request is marked as every request is, so a device that does not echo
// stays careful. Writes no log line.
bool ShowLineInStep(uint8_t slave);

// On the open port of the port layer, to the slave, right after the two agreeing replies of a
// careful read: a loop-back with data of its own, sent at once, whose whole echo must be the next
// thing on the line, nothing before it. A device (or a gateway with a queue) that answers each
// request with the answer owed to one some requests before gives the two requests of a read
// answers owed to earlier requests, and those may agree; its answer to this loop-back is then
// another answer owed, never its echo. False when anything but the echo came first: the read is
// not taken. True when the echo came next (it shows the line in step, StepShown), or when nothing
// began within the reply bound: a device that takes no loop-back (it never echoes one) is read as
// before. Its request is marked as every request is, so a device that does not echo it stays
// careful. Writes no log line.
bool LineInStepAfterRead(uint8_t slave);
