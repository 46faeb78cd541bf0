#pragma once
// A watched parameter added to the watch grid as a double-click in the expert tree adds it:
// address, name, shown text, identifier and the word flag.

#include "mainwindow/WatchGrid.h"
#include "model/clsRecipe.h"
#include "widgets/CellGrid.h"

#include <QString>

inline void AddWatchRow(CellGrid* grid, const clsRecipe& item) {
    const int row = grid->Rows();
    grid->SetRows(row + 1);
    grid->SetTextMatrix(row, 0, QString::number(item.ParameterAddress));
    grid->SetTextMatrix(row, 1, item.ParameterName);
    grid->SetTextMatrix(row, 2, WatchShownText(item));
    grid->SetTextMatrix(row, 3, item.BaseParameterID);
    grid->SetTextMatrix(row, 4, item.Word != 0 ? QStringLiteral("True") : QStringLiteral("False"));
}
