#pragma once
// For window tests: the sample driver chosen in the selection dialog and loaded as Go loads it,
// in a language, before a test opens the window it is about:
//
//   ASSERT_TRUE(LoadSampleDriver(app.Path(), QStringLiteral("German")));
//
// Makes `language` the program's language, copies the built driver of that language into the
// application folder, lists it in the selection dialog and fills the driver collections and the
// recipe from it. Returns what the driver load returned.

#include "app/frmSelect.h"
#include "comms/DriverLoad.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "support/LanguageTable.h"
#include "support/SampleDriver.h"

#include <QComboBox>
#include <QString>

inline bool LoadSampleDriver(const QString& appFolder, const QString& language = QStringLiteral("English")) {
    UseLanguage(language);
    SampleDriver::Install(appFolder, language);
    G.DeviceName = SampleDriver::DeviceName;
    frmSelect* select = frmSelect::Instance();
    select->cmbDrivers->clear();
    select->cmbDrivers->addItem(SampleDriver::DriverName);
    NewDriverCollections();
    return FillCollections(SampleDriver::DriverName);
}
