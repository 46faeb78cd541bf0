/*
 * InstallViews runs the three view installers: expert view, wizard page, then single send.
 */
#include "views/Views.h"

#include "views/ExpertView.h"
#include "views/SingleSend.h"
#include "views/WizardPage.h"

void InstallViews() {
    InstallExpertView();
    InstallWizardPage();
    InstallSingleSend();
}
