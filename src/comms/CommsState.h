#pragma once
// Communication state that only the communication engines use. One instance, Comm;
// Globals::Reset() puts it back to its start values. What windows read of an exchange is in the
// globals (state/Globals.h).

#include <QString>
#include <array>

struct CommsState {
    // Set by the auto-detection when the device answered in the character protocol; the switch
    // back to Modbus reads and clears it.
    bool AsciiDeviceDetected = false;
    // The request of the last Modbus exchange, one byte a slot in hexadecimal text (the reply's
    // bytes are the globals' ReceivedFrameHex).
    std::array<QString, 200> SentFrameHex{};

    // Modbus exchanges.
    //  ModbusReadEndsAtFrame: the read for a Modbus or loop-back reply ends as soon as a whole
    //    reply of the length its function implies has come, instead of when the line falls
    //    silent; the read's time-outs bound it either way. On unless a benchmark turns it off.
    bool ModbusReadEndsAtFrame = true;
};

extern CommsState Comm;
