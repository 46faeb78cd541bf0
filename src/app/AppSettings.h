#pragma once
// The settings rows and flags that only the start-up, selection, options and download windows
// use. One instance, AppConfig; Globals::Reset() puts it back to its start values. The other
// settings rows are in the globals (state/Globals.h).

#include <QString>
#include <cstdint>

struct AppSettings {
    // Rows of the sixteen CONFIG_GEN settings (2, 3, 4, 8 to 11, 13 and 14).
    bool ShowStartupWarning = false;
    QString ProxyServer;
    int16_t ProxyPort = 0;
    QString ConfigRow8;
    QString ConfigRow9;
    QString ConfigRow10;
    QString ConfigRow11;
    bool UseProxy = false;
    QString ConfigRow14;

    // Set by the selection dialog's Go when the start-up warning shows first: the warning's OK
    // then opens the read wizard rather than the main window.
    bool StartWithDeviceRead = false;
};

extern AppSettings AppConfig;
