#pragma once
// The download of the driver download dialog (frmHTTPTest.h).

#include <QString>

// Fetches url into the file localPath, written whole or not at all (a link at localPath is
// replaced, never written through: the name is the program's own). The address is trimmed and
// gets "http://" when it names no scheme; only http and https are used. While the download
// dialog is loaded the fetch runs on its transfer, through the proxy its boxes name. On any
// failure shows "Error during Download" (whatever ShowErrorBoxes holds) and returns false; a
// fetch cut short by closing the dialog returns false without the box.
bool Download(const QString& localPath, const QString& url);

// A failed download: a red line with the reason in the diagnostics log and the box "Error during
// Download".
void ReportDownloadFailure(const QString& why);
