#include "views/Views.h"

#include "views/WizardPage.h"

void InstallViews() {
    InstallWizardPage();
}
