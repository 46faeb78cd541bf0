#pragma once
// The driver chosen in the selection dialog, for the windows that work on it: the text its driver
// list shows while the dialog is loaded, else "". The selection dialog installs the reader.

#include <QString>
#include <functional>

QString SelectedDriverName();
void SetSelectedDriverReader(std::function<QString()> reader);
