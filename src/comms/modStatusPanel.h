#pragma once
// The texts of the main window's status-bar panels as the engines set them. Panel 2 is the
// communication-status panel. The engines assign texts here without a window; the main window
// installs a listener that puts each text into its status bar, and a text assigned before that
// is kept and can be read back.

#include <QString>
#include <functional>

// Assigns the text of panel (counted from 1) and hands it to the listener, if any.
void SetStatusPanel(int panel, const QString& text);

// The text last assigned to panel; empty when none was.
QString StatusPanel(int panel);

// Installs the function that shows each assigned text (panel, text); empty removes it.
void SetStatusPanelListener(std::function<void(int panel, const QString& text)> listener);

// Forgets every assigned text (tests).
void ResetStatusPanels();
