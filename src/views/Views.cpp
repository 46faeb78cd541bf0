#include "views/Views.h"

#include "views/ExpertView.h"

void InstallViews() {
    InstallExpertView();
}
