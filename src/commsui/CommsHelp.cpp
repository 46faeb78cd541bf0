#include "commsui/CommsHelp.h"

#include "app/modHelp.h"
#include "state/Globals.h"

void ShowCommsHelp(const QString& topic) {
    ShowHtmlHelp(G.HelpFilePath, topic);
}
