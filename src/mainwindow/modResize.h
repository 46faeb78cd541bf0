#pragma once
// Proportional resizing: when a window changes size its controls follow in proportion to the
// inner size the window had when it was first resized (its registration), with fixed rules for
// the main window's header band, page headers, full-height lists and grids, and for command
// buttons, which keep their size and only move. Each pass ends by setting the main window's
// width from its expert-view header labels.
//
// The tables live for the whole run and are never cleared: a window opened again is found by its
// name, its controls by window name, control name and index.
//
// Which widgets are controls: those with an objectName of their own (not Qt's "qt_" names),
// walked parents first in creation order, descending only into plain containers (the pages of a
// tab control, frames, the main window's client area). Widgets laid out by their parent (a tab
// control's pages and strip, a main window's client area, menu and status bars) are not moved,
// nor are the inner parts of lists, grids and boxes. Places are relative to the parent, in twips.
//
// Controls on the pages of a tab control that itself lies on a tab page (the expert view's and
// the summary's tabs, which the page rules run down to the status bar) follow that tab control's
// page instead of the window. The main window is registered with its design layout before it is
// placed; its header band keeps its height, the Work Online lamp keeps its size beside Send, and
// the watch grid's status label and period list keep the height of the buttons they stand by.
//
// Sizes of the main window: its outer size is the window's size with its menu bar and status bar
// (the frame the window manager draws is not counted); its inner size is the client area that
// holds the controls. The main window is never smaller than 804 x 600 pixels.

#include <QSize>
#include <QString>
#include <cstdint>
#include <vector>

class QWidget;

struct ResizeEntry {
    QString Name;
    int32_t Index = 0;
    QString FormName;
    int32_t Top = 0;
    int32_t Left = 0;
    int32_t Height = 0;
    int32_t Width = 0;
    int32_t ScaleHeight = 0;
    int32_t ScaleWidth = 0;
};

namespace Resize {
// The tables and the busy flag (the module's state, for tests to read).
const std::vector<ResizeEntry>& FormTable();
const std::vector<ResizeEntry>& ControlTable();
bool Busy();

// The main window's minimum outer size in twips.
constexpr int MinimumWidth = 12060;
constexpr int MinimumHeight = 9000;

// Outer and inner sizes of a window in twips (see the head comment).
QSize OuterSize(const QWidget* form);
QSize InnerSize(const QWidget* form);

// The controls of a window in the order a pass visits them.
std::vector<QWidget*> Controls(QWidget* form);
// The control's index in its control array ("txtX_3" gives 3), 0 for a control in none.
int32_t ControlIndex(const QWidget* control);

// Size changes the pass makes itself: the main window's resize handler takes the one it was
// told of (once) and then runs without a pass of its own. Changes from outside find none.
void NoteOwnSize(QWidget* form, const QSize& pixels);
// The closing step of every pass: the main window's outer width := lblExpertOne's width + 240 +
// lblExpertTwo's width, unless it is not loaded, minimised, maximised or hidden.
void MainWidthStep();
bool TakeOwnSize(QWidget* form, const QSize& pixels);
} // namespace Resize

// One pass over a window; returns at once while a pass runs.
void ResizeForm(QWidget* form);
// Moves and sizes one control of the window.
void ResizeControl(QWidget* control, QWidget* form);

int RegisterForm(QWidget* form);
int FindFormIndex(const QWidget* form);
int RegisterControl(QWidget* control, const QString& formName);
int FindControlIndex(const QWidget* control, const QString& formName);
// The window's inner size as a whole percentage of its registered inner size (registering the
// window first when it has no entry).
double WidthPercent(QWidget* form);
double HeightPercent(QWidget* form);
// value + 75000 when the value is negative (a control kept off a hidden page), else the value.
int32_t AdjustNegativePosition(int32_t value);

// The proposed place of a control (Left, Top, Width, Height in twips) for a window at w and h
// per cent of its registered size; `negativeLeft` when the control now stands at a negative left.
struct ResizePlace {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
};
ResizePlace ProportionalPlace(const ResizeEntry& entry, int32_t w, int32_t h, bool negativeLeft);
