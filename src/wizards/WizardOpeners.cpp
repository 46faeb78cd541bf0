/*
 * Fills the main window's wizard hooks with the openers of the three wizards. It also gives the
 * configuration wizard a refresher that empties the main window's wizard list and loads it again,
 * but only while that window is loaded.
 */
#include "wizards/WizardOpeners.h"

#include "mainwindow/frmMain.h"
#include "wizards/frmCalibrationWizard.h"
#include "wizards/frmConfigureWizard.h"
#include "wizards/frmOperatorDisplay.h"

#include <QListWidget>

void InstallWizardOpeners() {
    MainWindowWizards& wizards = MainWizards();
    wizards.OpenConfigureWizard = [](const QString& wizardName) {
        frmConfigureWizard::OpenWizard(wizardName);
    };
    wizards.OpenCalibrationWizard = [] { frmCalibrationWizard::OpenWizard(); };
    wizards.OpenOperatorDisplay = [] { frmOperatorDisplay::OpenWizard(); };
    frmConfigureWizard::SetWizardListRefresher([] {
        if (!frmMain::IsLoaded()) return;
        frmMain* main = frmMain::Instance();
        main->lstWizards->clear();
        main->LoadViewWizards();
    });
}
