/*
 * Records each requested topic, then passes it to ShowHtmlHelp together with the help file path.
 */
#include "app/HelpTopic.h"

#include "state/Globals.h"
#include "widgets/modHelp.h"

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
