// Shows the windows of the device selection for a look under a real display:
//   DISPLAY=:67 QT_QPA_PLATFORM=xcb parvane_tests --gtest_also_run_disabled_tests
//       --gtest_filter='*DISABLED_ShowWindows*'
// Each window stays up for SHOT_SECONDS (default 4) while a screenshot is taken outside.
#include "app/frmAbout.h"
#include "app/frmOptionScreen.h"
#include "app/frmSelect.h"
#include "app/frmWarning.h"
#include "comms/Delay.h"
#include "mainwindow/frmMain.h"
#include "state/Globals.h"
#include "support/FixtureDriver.h"
#include "support/TempAppFolder.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// A text is added only where its key is still missing, so a text already loaded under that key
// stays in place; the windows take their captions from these keys.
void AddTexts() {
    const char* const texts[][2] = {
        {"SEL1", "Choose a device driver and a start mode, then press Go."},
        {"SEL2", "Device driver:"},
        {"SEL3", "Loading the device driver..."},
        {"SEL5", "Connected Device"},
        {"SEL6", "Recipe File"},
        {"SEL7", "Template"},
        {"COMM1", "OK"},
        {"COMM2", "Cancel"},
        {"COMM3", "Go"},
        {"COMM5", "Help"},
        {"COMM7", "Exit"},
        {"ME35", "Vantor Parvane"},
        {"WA1", "WARNING"},
        {"WA2", "Press OK to continue."},
        {"OPT1", "General"},
        {"OPT2", "Internet"},
        {"OPT3", "Proxy"},
        {"OPT4", "Program Options"},
        {"OPT5", "Web address:"},
        {"OPT6", "Use a proxy server"},
        {"OPT7", "Proxy server:"},
        {"OPT8", "Port:"},
        {"OPT11", "Run a loop-back test before every read and send"},
        {"OPT12", "Show the cable warning at start"},
        {"HEAD8", "Options"},
        {"SPL1", "Version"},
        {"SPL2", "Configuration software for Vantor process controllers."},
        {"MA14", "Revision "},
        {"AB1", "About Vantor Parvane"},
        {"EXG9", "Device"},
        {"EXG10", "Version"},
        {"EXG11", "Language"},
        {"EXG12", "Installed"},
        {"DD1", "Installed Device Drivers"},
        {"MP48", "Add Driver"},
        {"MP49", "Delete Driver"},
    };
    for (const auto& t : texts)
        if (!G.LanguageTexts.Contains(QLatin1String(t[0])))
            G.LanguageTexts.Add(QString::fromUtf8(t[1]), QLatin1String(t[0]));
}

void Hold() {
    // qEnvironmentVariableIntValue gives 0 for a missing or non-numeric value, so 0 or less falls
    // back to 4 seconds; SHOT_SECONDS=7 gives Delay(7000).
    const int seconds = qEnvironmentVariableIntValue("SHOT_SECONDS");
    Delay(float((seconds > 0 ? seconds : 4) * 1000));
}

} // namespace

// The DISABLED_ prefix keeps this out of normal runs; it runs only with
// --gtest_also_run_disabled_tests, as in the header.
TEST(ScreenshotHarness, DISABLED_ShowWindows) {
    TempAppFolder app;
    FixtureDriver::Build(app.Path());
    // Beside the fixture driver, two empty driver folders under the French and German folders put
    // folders of other languages next to the English ones.
    for (const char* d : {"French/__FR100_V10_Database", "German/__GE200_V11_Database"})
        QDir().mkpath(app.File(QStringLiteral("Device_Database/") + d));
    AddTexts();
    // The language is set before frmSelect::Instance builds the dialog, so the dialog is created
    // under English.
    G.LanguageName = QStringLiteral("English");
    frmSelect* select = frmSelect::Instance();
    select->show();
    Hold();
    select->hide();
    frmWarning::Instance()->show();
    Hold();
    frmWarning::Unload();
    frmMain* main = frmMain::Instance();
    main->show();
    // Index 1 brings the second tab to the front; if no tab widget has that object name, the
    // window is shown as it opens.
    if (auto* tabs = main->findChild<QTabWidget*>(QStringLiteral("tabLogAndDrivers")))
        tabs->setCurrentIndex(1);
    Hold();
    frmOptionScreen::Instance()->show();
    Hold();
    frmOptionScreen::Unload();
    frmAbout::Instance()->show();
    Hold();
    frmAbout::Unload();
    // The main window is released before frmSelect is unloaded. frmSelect was only hidden, so it
    // stays loaded until this last step.
    frmMain::Release();
    frmSelect::Unload();
}
