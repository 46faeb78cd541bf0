#pragma once
// Opens a topic of the current language's help file (HelpFilePath) for the windows of the
// device selection, options and about box.

#include <QString>

void OpenHelpTopic(const QString& topic);

// The topic last asked for (tests read it).
QString LastHelpTopic();
