#include "app/HelpTopic.h"

#include "state/Globals.h"

namespace {
QString g_lastTopic;
}

void OpenHelpTopic(const QString& topic) {
    g_lastTopic = topic;
}

QString LastHelpTopic() {
    return g_lastTopic;
}
