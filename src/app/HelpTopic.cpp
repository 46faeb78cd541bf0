#include "app/HelpTopic.h"

#include "app/modHelp.h"
#include "state/Globals.h"

namespace {
QString g_lastTopic;
}

void OpenHelpTopic(const QString& topic) {
    g_lastTopic = topic;
    ShowHtmlHelp(G.HelpFilePath, topic);
}

QString LastHelpTopic() {
    return g_lastTopic;
}
