/*
 * Builds what the main window's pages share: a boxed, bold header label on light yellow, and a
 * layout that stretches a grid over its page with a button row below.
 */
#include "mainwindow/MainPageKit.h"

#include "platform/Display.h"
#include "widgets/WindowKit.h"

#include <QFrame>
#include <QLabel>
#include <algorithm>
#include <cstdint>

namespace {
// Light yellow of the page header labels (&H00C0FFFF).
constexpr uint32_t HeaderYellow = 0xC0FFFF;
} // namespace

QLabel* HeaderLabel(QWidget* page, const char* name, int left, int top, int width, int height, bool centred) {
    auto* l = MakeControl<QLabel>(page, name, left, top, width, height);
    l->setFrameStyle(QFrame::Box | QFrame::Plain);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, BgrColor(HeaderYellow));
    l->setPalette(p);
    ChangeFont(l, 0, true);
    l->setAlignment((centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
    return l;
}

void FillPage(QWidget* page, QWidget* grid, const std::vector<QWidget*>& buttons, int buttonHeight) {
    const int gap = 120;
    const int w = PixelsToTwips(page->width());
    const int h = PixelsToTwips(page->height());
    // A 120-twip gap frames the grid; buttons take a third gap and their height, so a 3000-twip
    // page with 375-twip buttons leaves 3000-375-360 = 2265.
    const int gridHeight = buttons.empty() ? h - 2 * gap : h - buttonHeight - 3 * gap;
    grid->setGeometry(TwipsRect(gap, gap, w - 2 * gap, std::max(0, gridHeight)));
    int right = w - gap;
    // Placed from the last button: it meets the right gap, each earlier one 120 twips further
    // left.
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
        const int bw = PixelsToTwips((*it)->width());
        right -= bw;
        (*it)->setGeometry(TwipsRect(right, h - buttonHeight - gap, bw, buttonHeight));
        right -= gap;
    }
}
