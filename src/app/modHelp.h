#pragma once
// Help: opens a topic of a compiled help file in the program's help window.

#include <QString>

// Opens the topic ("Startup.html", "VantorParameters.htm#P12") of the help file (every caller
// passes HelpFilePath). A missing file or topic shows a page that says so; nothing else is reported.
void ShowHtmlHelp(const QString& helpFile, const QString& topic);
