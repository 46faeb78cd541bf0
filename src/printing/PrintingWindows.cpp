#include "printing/PrintingWindows.h"

#include "printing/frmRecipePrint.h"
#include "widgets/WindowKit.h"

void InstallPrintingWindows() {
    RegisterWindow<frmRecipePrint>(QStringLiteral("frmRecipePrint"));
}
