#pragma once
// The cable warning window: shown (modeless) before the chosen start mode when the settings ask
// for it; in the recipe-file start mode its OK opens the main window.

#include "widgets/FormInstance.h"

#include <QDialog>

class frmWarning : public QDialog, public DefaultInstance<frmWarning> {
    Q_OBJECT
public:
    frmWarning();
};
