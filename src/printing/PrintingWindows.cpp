/*
 * Opens the Find and recipe summary windows through their single instances and registers an opener
 * for each printing window under its name.
 */
#include "printing/PrintingWindows.h"

#include "printing/frmPreview.h"
#include "printing/frmRecipePrint.h"
#include "printing/frmSearch.h"
#include "printing/modPreview.h"
#include "widgets/WindowKit.h"
#include "widgets/WindowNames.h"

void ShowSearchWindow() {
    frmSearch* w = frmSearch::Instance();
    w->show();
    w->raise();
    w->activateWindow();
}

void ShowRecipePrintWindow() {
    frmRecipePrint* w = frmRecipePrint::Instance();
    w->show();
    // Unlike Find, the recipe summary is brought forward without being activated.
    w->raise();
}

void InstallPrintingWindows() {
    // Each opener ignores the text the window kit passes it.
    RegisterWindow<frmSearch>(WindowNames::frmSearch, [](const QString&) { ShowSearchWindow(); });
    RegisterWindow<frmPreview>(WindowNames::frmPreview, [](const QString&) { pPreview(); });
    RegisterWindow<frmRecipePrint>(WindowNames::frmRecipePrint,
                                   [](const QString&) { ShowRecipePrintWindow(); });
}
