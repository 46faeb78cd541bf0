#pragma once
// Help for the communication dialogs: opens a topic of the current language's help file.

#include <QString>

void ShowCommsHelp(const QString& topic);
