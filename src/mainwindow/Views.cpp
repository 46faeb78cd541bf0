/*
 * Calls the four view installers in turn: expert view, wizard page, single send, watch grid.
 */
#include "mainwindow/Views.h"

#include "mainwindow/ExpertView.h"
#include "mainwindow/SingleSend.h"
#include "mainwindow/WatchGrid.h"
#include "mainwindow/WizardPage.h"

void InstallViews() {
    InstallExpertView();
    InstallWizardPage();
    InstallSingleSend();
    InstallWatchGrid();
}
