/*
 * Fetches a URL into a file for the driver download dialog. It uses either the dialog's own
 * transfer with its proxy or a plain FetchUrl, then writes the body whole. Every failure goes to
 * ReportDownloadFailure, except a fetch cut short by closing the dialog.
 */
#include "app/modHTTPTest.h"

#include "app/frmHTTPTest.h"
#include "comms/modFile.h"
#include "platform/HttpTransfer.h"
#include "platform/MsgBox.h"
#include "platform/WholeFile.h"
#include "state/Globals.h"

void ReportDownloadFailure(const QString& why) {
    AddTextToBox(DiagnosticsLog(),
                 LogTime() + QStringLiteral(": ") + LanguageText("PV373") + QLatin1Char(' ') + why,
                 LogColour::Red);
    MsgBox(QStringLiteral("Error during Download"), vbOKOnly);
}

bool Download(const QString& localPath, const QString& url) {
    QString why;
    // why is filled on any failure and reaches the report; an unusable address leaves fetched
    // false, so no fetch is tried.
    const auto address = Http::AddressUrl(url, &why);
    QByteArray body;
    bool fetched = false;
    if (address) {
        if (frmHTTPTest::IsLoaded()) {
            frmHTTPTest* dialog = frmHTTPTest::Instance();
            bool refused = false;
            const auto proxy = dialog->ProxyInUse(&refused);
            if (refused)
                why = QStringLiteral("The proxy port is not a port number");
            else
                fetched = dialog->Fetch(*address, proxy, &body, &why);
            // Closing the dialog ends the fetch without the red log line or the box.
            if (!fetched && dialog->IsClosing()) return false;
        } else {
            fetched = FetchUrl(*address, std::nullopt, frmHTTPTest::ListLimit, &body, &why,
                               frmHTTPTest::IdleTimeoutMs);
        }
    }
    if (fetched) {
        QString error;
        if (WholeFile::WriteOwn(localPath, body, &error)) return true;
        why = QStringLiteral("%1 cannot be written: %2").arg(localPath, error);
    }
    ReportDownloadFailure(why);
    return false;
}
