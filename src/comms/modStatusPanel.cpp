/*
 * Keeps the panel texts in a process-wide hash and hands each assignment to at most one installed
 * listener.
 */
#include "comms/modStatusPanel.h"

#include <QHash>

namespace {
QHash<int, QString> g_texts;
std::function<void(int, const QString&)> g_listener;
} // namespace

void SetStatusPanel(int panel, const QString& text) {
    g_texts.insert(panel, text);
    if (g_listener) g_listener(panel, text);
}

QString StatusPanel(int panel) {
    return g_texts.value(panel);
}

void SetStatusPanelListener(std::function<void(int, const QString&)> listener) {
    g_listener = std::move(listener);
}

void ResetStatusPanels() {
    // Only the stored texts go; an installed listener stays in place.
    g_texts.clear();
}
