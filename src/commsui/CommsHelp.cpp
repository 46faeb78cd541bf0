/*
 * Opens a help topic from the help file named by G.HelpFilePath.
 */
#include "commsui/CommsHelp.h"

#include "state/Globals.h"
#include "widgets/modHelp.h"

void ShowCommsHelp(const QString& topic) {
    ShowHtmlHelp(G.HelpFilePath, topic);
}
