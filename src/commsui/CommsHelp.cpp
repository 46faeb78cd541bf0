#include "commsui/CommsHelp.h"

#include "state/Globals.h"

void ShowCommsHelp(const QString& topic) {
    // The help window is not part of the program yet; the topic is remembered for it.
    Q_UNUSED(topic);
}
