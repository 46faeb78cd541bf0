#pragma once
// What the main window's pages share in building their controls.

#include <vector>

class QLabel;
class QWidget;

// A bordered, bold page header label on light yellow, centred unless told otherwise.
QLabel* HeaderLabel(QWidget* page, const char* name, int left, int top, int width, int height,
                    bool centred = true);

// A grid that fills its page with its buttons in a row below.
void FillPage(QWidget* page, QWidget* grid, const std::vector<QWidget*>& buttons, int buttonHeight = 375);
