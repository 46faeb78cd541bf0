#pragma once
// The base of the wizards' modal windows: a fixed-size dialog with only the close box, closed
// once whichever way the user closes it (its own button, Esc, the close box), and F1 from any of
// its controls opening its help.
//
// A handler of the window may still be waiting on the device when the window closes: Closed()
// tells it so, and the window is hidden at once but released by its opener only after the modal
// loop has returned.

#include "widgets/WindowKit.h"

#include <QDialog>

class QCloseEvent;
class QEvent;

class WizardDialog : public FixedDialog {
    Q_OBJECT
public:
    bool Closed() const { return m_closed; }

protected:
    // A modal dialog named name with the title, widthTwips x heightTwips, that cannot be resized.
    WizardDialog(const char* name, const QString& title, int widthTwips, int heightTwips);
    ~WizardDialog() override;

    // Esc and F1 pressed on any control made so far reach the window.
    void WatchKeys();
    // Closes the window once: marks it closed, runs Closing() and hides it.
    void CloseWindow();
    // What the window stops when it closes (a timer, a run in progress).
    virtual void Closing() {}
    // F1.
    virtual void HelpRequested() = 0;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

    // Set by a window that must count as closed from now on (its unload).
    void MarkClosed() { m_closed = true; }

private:
    bool m_closed = false;
};
