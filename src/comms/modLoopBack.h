#pragma once
// The loop-back test: whether a Modbus device answers at DeviceAddress on the port and settings
// of the serial-port control.

// Sends the diagnostics request (function 8, sub-function 0, data 0) once and gives true when
// the device echoes its first six bytes (the echo's CRC is not looked at). While an answer to an
// earlier request may still come to the device, the request waits for a quiet line, carries data
// of its own (never 0) and only its whole echo counts, CRC included, whatever came before it. Closes the
// control's port first and leaves it closed; a port that does not open, no reply, a short reply or a
// DeviceAddress outside 0..255, or another exchange under way, give false; a wrong reply also empties
// Receive. Writes no log line. Blocks for the write and the read (up to 2560 ms when nothing answers).
bool LoopBack();
