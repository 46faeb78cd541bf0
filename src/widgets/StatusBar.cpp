/*
 * StatusBar makes all its panels in the constructor and keeps them in order, so Panels maps a
 * 1-based index straight onto that list.
 */
#include "widgets/StatusBar.h"

#include "core/modErrorHandling.h"

StatusBarPanel::StatusBarPanel(QWidget* parent) : QLabel(parent) {
    // Applies the inset frame; the member default alone sets no frame.
    SetBevel(sbrInset);
}

void StatusBarPanel::SetBevel(BevelStyle bevel) {
    m_bevel = bevel;
    switch (bevel) {
    case sbrNoBevel:
        setFrameStyle(QFrame::NoFrame);
        break;
    case sbrInset:
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        break;
    case sbrRaised:
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        break;
    }
}

StatusBar::StatusBar(int panelCount, QWidget* parent) : QStatusBar(parent) {
    setSizeGripEnabled(false);
    // A count below 1 still makes one panel.
    for (int i = 1; i <= std::max(panelCount, 1); ++i) {
        auto* panel = new StatusBarPanel(this);
        panel->setObjectName(QStringLiteral("Panel%1").arg(i));
        // Stretch 1 makes the first panel take the spare width.
        addPermanentWidget(panel, i == 1 ? 1 : 0);
        m_panels.push_back(panel);
    }
}

StatusBarPanel& StatusBar::Panels(int index) const {
    if (index < 1 || index > PanelCount()) ThrowRuntimeError(Err::SubscriptOutOfRange);
    return *m_panels[size_t(index - 1)];
}
