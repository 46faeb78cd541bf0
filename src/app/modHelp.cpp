/*
 * Opens a help topic in the help window, with errors handled by ErrorTrap.
 */
#include "app/modHelp.h"

#include "core/modErrorHandling.h"
#include "widgets/HelpWindow.h"

void ShowHtmlHelp(const QString& helpFile, const QString& topic) {
    ErrorTrap(QStringLiteral("ErrShowHtmlHelp"), [&] { HelpWindow::Instance()->ShowTopic(helpFile, topic); });
}
