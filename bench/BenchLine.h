#pragma once
// The simulated device at COM1 of a temporary application folder, pacing its bytes at the
// line's baud rate, with the serial-port control set to that line (no parity, 8 data bits) and
// the language texts the communication engine shows. For the benchmarks that talk to a device.

#include "BenchSupport.h"
#include "comms/PortOwner.h"
#include "platform/CommControl.h"
#include "platform/MsgBox.h"
#include "state/Globals.h"
#include "support/TempAppFolder.h"
#include "support/TestDevice.h"

struct BenchLine {
    explicit BenchLine(int32_t baud) {
        Globals::Reset();
        for (const char* key :
             {"HEAD1", "HEAD10", "SBAR1", "SBAR2", "SBAR3", "RR15", "RR16", "RR17", "RR18", "COMM11",
              "COMM12", "COMM16", "COMM19", "COMM21", "COMM22", "PV301", "PV302", "PV303"})
            G.LanguageTexts.Add(QString::fromLatin1(key), QString::fromLatin1(key));
        G.CommBaudRate = baud;
        G.DeviceAddress = 1;
        device.SetPacing(true);
        device.LinkAsPort(1);
        CommControl* control = PortOwner::Instance()->VantorComm;
        control->SetPortOpen(false);
        control->SetCommPort(1);
        control->SetSettings(QStringLiteral("%1,N,8,1").arg(baud));
    }
    struct Application {
        Application() { EnsureApplication(); }
    } application; // first: the folder and the device need it
    TempAppFolder app;
    TestDevice device{1};
    DialogResponder responder; // no box may block the run
};
