#include "app/frmWarning.h"

frmWarning::frmWarning() {
    setObjectName(QStringLiteral("frmWarning"));
    setModal(false);
}
