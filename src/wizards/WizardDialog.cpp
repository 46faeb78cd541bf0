/*
 * Gives each wizard window one way to close, whichever way the user ends it: reject, the close box
 * and Esc all go through CloseWindow, so Closing runs once. Esc and F1 are caught by an event
 * filter that WatchKeys installs on the child widgets and that the destructor removes again.
 */
#include "wizards/WizardDialog.h"

#include "platform/Display.h"

#include <QCloseEvent>
#include <QKeyEvent>

WizardDialog::WizardDialog(const char* name, const QString& title, int widthTwips, int heightTwips)
    : FixedDialog(nullptr, name, widthTwips, heightTwips, SystemMenuFrame) {
    setModal(true);
    setWindowTitle(title);
}

WizardDialog::~WizardDialog() {
    // Once marked closed, a CloseWindow reached while the window is being destroyed does nothing.
    m_closed = true;
    for (QWidget* w : findChildren<QWidget*>()) w->removeEventFilter(this);
}

void WizardDialog::WatchKeys() {
    // Only the children that exist at the call get the filter, so a window calls this after making
    // its controls.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

void WizardDialog::CloseWindow() {
    if (m_closed) return;
    m_closed = true;
    Closing();
    QDialog::reject();
}

void WizardDialog::reject() {
    CloseWindow();
}

void WizardDialog::closeEvent(QCloseEvent* event) {
    CloseWindow();
    event->accept();
}

bool WizardDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            CloseWindow();
            // Returning true consumes the key, so neither the control nor the dialog's own Esc
            // handling sees it.
            return true;
        }
        if (key == Qt::Key_F1) {
            HelpRequested();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
