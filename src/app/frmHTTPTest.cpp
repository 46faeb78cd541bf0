/*
 * Builds the driver download dialog and runs its two HTTP requests on the single Inet1 transfer.
 * Fetch runs a request synchronously inside a nested event loop. cmdDownload_Click starts the
 * package request asynchronously; it streams into a WholeFile::Stream that OnFinished commits or
 * cancels. m_fetching tells OnFinished to leave a Fetch's result alone. m_closing, set once by
 * CloseLater, stops new requests, and the unload waits until no Fetch is still running its loop.
 */
#include "app/frmHTTPTest.h"

#include "app/AppSettings.h"
#include "app/modDriverPackages.h"
#include "app/modHTTPTest.h"
#include "core/modErrorHandling.h"
#include "platform/AppFolder.h"
#include "platform/Display.h"
#include "platform/WholeFile.h"
#include "state/Globals.h"
#include "widgets/CommonDialog.h"
#include "widgets/StatusBar.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {

// The address of a file directly under the base address.
QUrl FileUrl(const QUrl& base, const QString& file) {
    // Joins with exactly one slash and keeps host and query. The paths "/drivers" and "/drivers/"
    // with "a.zip" both give "/drivers/a.zip".
    QUrl url = base;
    QString path = url.path();
    if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    url.setPath(path + file);
    return url;
}

using Installer = std::function<void(const QString& initDir, const QString& title, const QString& package)>;
// A function-local static, so the installer set through SetDriverInstaller is shared by every
// instance and stays empty until set. OnFinished skips the hand-over while it is empty.
Installer& DriverInstaller() {
    static Installer installer;
    return installer;
}

QString BackupsFolder() {
    return AppFolder::Join(QStringLiteral("Device_Database/Backups"));
}

} // namespace

void frmHTTPTest::SetDriverInstaller(
    std::function<void(const QString& initDir, const QString& title, const QString& package)> installer) {
    DriverInstaller() = std::move(installer);
}

frmHTTPTest::frmHTTPTest() : FixedDialog(MainWindowOwner(), "frmHTTPTest", 9975, 6600) {
    imgDownload = MakeControl<QLabel>(this, "imgDownload", 0, 0, 9975, 735);
    {
        // A painted gradient strip under lblHelp, whose white bold text sits on top of it.
        QPixmap strip(imgDownload->size());
        QPainter p(&strip);
        QLinearGradient g(0, 0, strip.width(), 0);
        g.setColorAt(0, QColor(61, 89, 171));
        g.setColorAt(1, QColor(160, 180, 230));
        p.fillRect(strip.rect(), g);
        imgDownload->setPixmap(strip);
    }
    lblHelp = MakeControl<QLabel>(this, "lblHelp", 240, 180, 9500, 375);
    lblHelp->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    lblURL = MakeControl<QLabel>(this, "lblURL", 240, 960, 1455, 315);
    txtURL = MakeControl<QLineEdit>(this, "txtURL", 1800, 930, 6255, 345);
    cmdConnect = MakeControl<QPushButton>(this, "cmdConnect", 8160, 900, 1575, 405);
    Frame1 = MakeControl<QGroupBox>(this, "Frame1", 240, 1440, 4575, 2895);
    chkUseProxy = MakeControl<QCheckBox>(Frame1, "chkUseProxy", 120, 360, 4215, 315);
    lblProxy = MakeControl<QLabel>(Frame1, "lblProxy", 120, 900, 1455, 315);
    txtProxyServer = MakeControl<QLineEdit>(Frame1, "txtProxyServer", 1680, 870, 2655, 345);
    lblPort = MakeControl<QLabel>(Frame1, "lblPort", 120, 1380, 1455, 315);
    txtProxyPort = MakeControl<QLineEdit>(Frame1, "txtProxyPort", 1680, 1350, 975, 345);
    lblUser = MakeControl<QLabel>(Frame1, "lblUser", 120, 1860, 1455, 315);
    txtProxyUserName = MakeControl<QLineEdit>(Frame1, "txtProxyUserName", 1680, 1830, 2655, 345);
    lblPassword = MakeControl<QLabel>(Frame1, "lblPassword", 120, 2340, 1455, 315);
    txtProxyPassword = MakeControl<QLineEdit>(Frame1, "txtProxyPassword", 1680, 2310, 2655, 345);
    txtProxyPassword->setEchoMode(QLineEdit::Password);
    lblHint = MakeControl<QLabel>(this, "lblHint", 5040, 1440, 4695, 495);
    lblHint->setWordWrap(true);
    lstFiles = MakeControl<QListWidget>(this, "lstFiles", 5040, 1980, 4695, 2355);
    lblDownloadStatus = MakeControl<QLabel>(this, "lblDownloadStatus", 240, 4620, 7200, 315);
    cmdDownload = MakeControl<QPushButton>(this, "cmdDownload", 7560, 4560, 2175, 405);
    ProgressBar1 = MakeControl<QProgressBar>(this, "ProgressBar1", 240, 5280, 9495, 255);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    stBar = Named(new StatusBar(3, this), QStringLiteral("stBar"));
    stBar->setSizeGripEnabled(false);
    // Docks the status bar along the bottom edge, Twips(375) high.
    stBar->setGeometry(0, height() - Twips(375), width(), Twips(375));
    stBar->Panels(1).SetText(QStringLiteral("This shows the Status of the connection"));
    stBar->Panels(2).SetText(QStringLiteral("This displays the status of communication"));
    stBar->Panels(3).SetText(QStringLiteral("% Download"));
    Inet1 = MakeControl<HttpTransfer>(this, "Inet1");

    // The proxy controls start disabled. Form_Load then matches them to the saved proxy setting
    // through chkUseProxy_Click.
    for (QWidget* w : {static_cast<QWidget*>(lblProxy), static_cast<QWidget*>(lblUser),
                       static_cast<QWidget*>(lblPort), static_cast<QWidget*>(lblPassword),
                       static_cast<QWidget*>(txtProxyServer), static_cast<QWidget*>(txtProxyPort),
                       static_cast<QWidget*>(txtProxyUserName), static_cast<QWidget*>(txtProxyPassword)})
        w->setEnabled(false);

    connect(chkUseProxy, &QCheckBox::toggled, this,
            Trapped("ErrHTTPTestchkUseProxyClickHandler", this, &frmHTTPTest::chkUseProxy_Click));
    connect(cmdConnect, &QPushButton::clicked, this,
            Trapped("ErrHTTPTestcmdConnectClickHandler", this, &frmHTTPTest::cmdConnect_Click));
    connect(cmdDownload, &QPushButton::clicked, this,
            Trapped("ErrHTTPTestcmdDownloadClickHandler", this, &frmHTTPTest::cmdDownload_Click));
    connect(Inet1, &HttpTransfer::Connected, this,
            Trapped("ErrHTTPTestInet1ConnectedHandler", this, &frmHTTPTest::OnConnected));
    connect(Inet1, &HttpTransfer::Progress, this,
            Trapped("ErrHTTPTestInet1ProgressHandler", this, &frmHTTPTest::OnProgress));
    connect(Inet1, &HttpTransfer::Finished, this,
            Trapped("ErrHTTPTestInet1FinishedHandler", this, &frmHTTPTest::OnFinished));
}

frmHTTPTest::~frmHTTPTest() {
    // m_closing is set first so that handlers reached during destruction return early. The
    // unfinished package stream is then cancelled.
    m_closing = true;
    if (m_package) m_package->Cancel();
}

void frmHTTPTest::Form_Load() {
    ErrorTrap(QStringLiteral("ErrHTTPTestFormLoadHandler"), [&] {
        txtURL->setText(G.WebSiteAddress);
        txtProxyServer->setText(AppConfig.ProxyServer);
        txtProxyPort->setText(QString::number(AppConfig.ProxyPort));
        chkUseProxy->setChecked(AppConfig.UseProxy);
        // Called directly because setChecked emits toggled only when the state changes. This way
        // the fields match the box either way.
        chkUseProxy_Click();
        lblHelp->setText(Caption("COMM5"));
        lblURL->setText(Caption("HTTP17"));
        cmdConnect->setText(Caption("HTTP2"));
        chkUseProxy->setText(Caption("HTTP3"));
        lblProxy->setText(Caption("HTTP4"));
        lblUser->setText(Caption("HTTP6"));
        lblPort->setText(Caption("HTTP5"));
        lblPassword->setText(Caption("HTTP7"));
        lblHint->setText(Caption("HTTP8"));
        cmdDownload->setText(Caption("HTTP9"));
        lblDownloadStatus->setText(Caption("HTTP16"));
        setWindowTitle(Caption("HEAD12"));
    });
}

void frmHTTPTest::chkUseProxy_Click() {
    const bool on = chkUseProxy->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(lblProxy), static_cast<QWidget*>(lblUser),
                       static_cast<QWidget*>(lblPort), static_cast<QWidget*>(lblPassword),
                       static_cast<QWidget*>(txtProxyServer), static_cast<QWidget*>(txtProxyPort),
                       static_cast<QWidget*>(txtProxyUserName), static_cast<QWidget*>(txtProxyPassword)})
        w->setEnabled(on);
}

std::optional<Http::Proxy> frmHTTPTest::ProxyInUse(bool* refused) const {
    *refused = false;
    // When the box is unchecked or the server or port is blank, no proxy is used, requests go
    // direct and *refused stays false.
    if (!chkUseProxy->isChecked()) return std::nullopt;
    const QString server = txtProxyServer->text().trimmed();
    const QString portText = txtProxyPort->text().trimmed();
    if (server.isEmpty() || portText.isEmpty()) return std::nullopt;
    bool ok = false;
    const int port = portText.toInt(&ok);
    // toInt fails on text such as "80a", while "0" and "70000" parse but fall outside 1–65535. All
    // three are refused rather than quietly sent direct.
    if (!ok || port < 1 || port > 65535) {
        *refused = true;
        return std::nullopt;
    }
    return Http::Proxy{server, uint16_t(port), txtProxyUserName->text(), txtProxyPassword->text()};
}

bool frmHTTPTest::Fetch(const QUrl& url, const std::optional<Http::Proxy>& proxy, QByteArray* body,
                        QString* why) {
    // Only one request may run on Inet1, and none once closing has begun.
    if (Inet1->IsRunning() || m_closing) {
        *why = QStringLiteral("Another request is running");
        return false;
    }
    // Counted before the nested loop so that OnFinished, which also receives Finished, leaves this
    // result to Fetch.
    ++m_fetching;
    SetBusy(true);
    Inet1->MaxBytes = ListLimit;
    Inet1->IdleTimeoutMs = IdleTimeoutMs;
    Inet1->SetProxy(proxy);
    {
        // This loop exists only for this request. The exec call runs only while the transfer is
        // still running: if Start has already finished, Finished was emitted before exec, and
        // waiting would never end.
        QEventLoop loop;
        connect(Inet1, &HttpTransfer::Finished, &loop, &QEventLoop::quit);
        Inet1->Start(url);
        if (Inet1->IsRunning()) loop.exec();
    }
    *body = Inet1->Body();
    *why = Inet1->Error();
    const bool ok = Inet1->Succeeded();
    --m_fetching;
    // The dialog was closed during the nested loop. CloseLater saw m_fetching > 0 and did not
    // unload, so the unload is scheduled now and the widgets are left alone.
    if (m_closing) {
        UnloadLater();
        return false;
    }
    SetBusy(false);
    return ok;
}

void frmHTTPTest::SetBusy(bool busy) {
    cmdConnect->setEnabled(!busy);
    cmdDownload->setEnabled(!busy);
}

void frmHTTPTest::cmdConnect_Click() {
    if (Inet1->IsRunning() || m_closing) return;
    // Download receives this temp.txt path, and LoadListBox reads and deletes the same path, which
    // it builds the same way.
    const QString listFile = AppFolder::Path() + QStringLiteral("/temp.txt");
    const bool ok = Download(listFile, txtURL->text().trimmed() + QStringLiteral("/List.exe"));
    // The dialog may have been closed while the download was waiting.
    if (m_closing) return;
    if (!ok) {
        lblDownloadStatus->setText(Caption("HTTP18"));
        return;
    }
    LoadListBox();
}

void frmHTTPTest::LoadListBox() {
    const QString listFile = AppFolder::Path() + QStringLiteral("/temp.txt");
    QFile f(listFile);
    if (!f.open(QIODevice::ReadOnly)) return;
    const QByteArray list = f.readAll();
    f.close();
    // Removed right after reading, so a later Connect cannot pick up a stale list.
    QFile::remove(listFile);
    for (const QByteArray& raw : list.split('\n')) {
        // Bytes are read as Latin-1 and trimmed, which also drops the CR of CRLF lines. A line is
        // added only if it is non-empty, passes IsSafeName and passes ParsePackageName. Duplicates
        // are not filtered, so a second Connect appends the list again.
        const QString line = QString::fromLatin1(raw).trimmed();
        if (line.isEmpty() || !AppFolder::IsSafeName(line) || !DriverPackages::ParsePackageName(line))
            continue;
        lstFiles->addItem(line);
    }
}

void frmHTTPTest::cmdDownload_Click() {
    if (Inet1->IsRunning() || m_closing) return;
    if (txtURL->text().trimmed().isEmpty()) {
        lblDownloadStatus->setText(Caption("HTTP19"));
        return;
    }
    bool refused = false;
    const auto proxy = ProxyInUse(&refused);
    if (refused) {
        ReportDownloadFailure(QStringLiteral("The proxy port is not a port number"));
        return;
    }
    QString why;
    // AddressUrl validates the typed address and gives the reason when it refuses it.
    const auto base = Http::AddressUrl(txtURL->text(), &why);
    if (!base) {
        ReportDownloadFailure(why);
        return;
    }
    QListWidgetItem* item = lstFiles->currentItem();
    // currentItem can exist without being selected, so both are checked.
    if (!item || !item->isSelected()) {
        lblDownloadStatus->setText(Caption("HTTP20"));
        return;
    }
    const QString name = item->text();
    m_packagePath = BackupsFolder() + QLatin1Char('/') + name;
    // Any earlier stream is deleted before a new one is made. Because m_package is a QPointer, it
    // reads null once its object is gone.
    delete m_package;
    m_package = new WholeFile::Stream(m_packagePath, WholeFile::Link::Replace, this);
    if (!m_package->open(QIODevice::WriteOnly)) {
        ReportDownloadFailure(
            QStringLiteral("%1 cannot be written: %2").arg(m_packagePath, m_package->errorString()));
        delete m_package;
        return;
    }
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    SetBusy(true);
    // The limits are 256 << 20 = 268,435,456 bytes for a package and 1 << 20 = 1,048,576 for the
    // list.
    Inet1->MaxBytes = PackageLimit;
    Inet1->IdleTimeoutMs = IdleTimeoutMs;
    Inet1->SetProxy(proxy);
    // Start returns at once. Progress and the end arrive through OnProgress and OnFinished.
    Inet1->Start(FileUrl(*base, name), m_package);
}

void frmHTTPTest::OnConnected() {
    stBar->Panels(1).SetText(Caption("HTTP21"));
}

void frmHTTPTest::OnProgress(int64_t received, int64_t total) {
    if (total > 0) {
        ProgressBar1->setRange(0, 100);
        // Multiplying before dividing keeps the integer precision: 524288 of 2097152 bytes gives
        // 25. Doing it in int64 keeps received × 100 from overflowing for large packages.
        const int percent = int(received * 100 / total);
        ProgressBar1->setValue(percent);
        stBar->Panels(2).SetText(QString::number(percent) + QStringLiteral(" %"));
    } else {
        // When the length is unknown, the range 0–0 makes the bar show as busy, and the text shows
        // whole KB (3000 bytes shows as 2 KB).
        ProgressBar1->setRange(0, 0); // busy, without a length
        stBar->Panels(2).SetText(QString::number(received / 1024) + QStringLiteral(" KB"));
    }
}

void frmHTTPTest::OnFinished(bool succeeded) {
    // While closing, CloseLater has already cancelled and deleted the package.
    if (m_closing || m_fetching > 0) return; // the list's request is read by Fetch
    SetBusy(false);
    ProgressBar1->setRange(0, 100);
    // The stream is taken out of m_package first, so nothing later finds the finished stream
    // there.
    WholeFile::Stream* package = m_package;
    m_package = nullptr;
    if (!package) return;
    if (!succeeded) {
        package->Cancel();
        delete package;
        stBar->Panels(1).SetText(Caption("HTTP22"));
        ProgressBar1->setValue(0);
        ReportDownloadFailure(Inet1->Error());
        return;
    }
    stBar->Panels(1).SetText(Caption("HTTP23"));
    const bool saved = package->Commit();
    // The error text is read before the stream is deleted, because the message below still needs
    // it.
    const QString error = package->errorString();
    delete package;
    stBar->Panels(1).SetText(Caption("HTTP22"));
    if (!saved) {
        ReportDownloadFailure(QStringLiteral("%1 cannot be written: %2").arg(m_packagePath, error));
        return;
    }
    ProgressBar1->setValue(100);
    lblDownloadStatus->setText(Caption("HTTP24"));

    // Hand over to the installation, with the saved package preset in its package dialog.
    if (const auto install = DriverInstaller()) install(BackupsFolder(), Caption("HTTP25"), m_packagePath);
}

void frmHTTPTest::CloseLater() {
    // Runs once. It aborts the transfer, cancels the unfinished package and closes the dialog as
    // rejected. While a Fetch is still in its nested loop, the unload is left to Fetch, because
    // unloading now would destroy the dialog underneath it.
    if (m_closing) return;
    m_closing = true;
    Inet1->Abort();
    if (m_package) {
        m_package->Cancel();
        delete m_package;
    }
    done(Rejected);
    if (m_fetching == 0) UnloadLater();
}

void frmHTTPTest::UnloadLater() {
    // Deferred and checked in the same way as the about box: the instance unloads only if it is
    // still loaded and is the default.
    QTimer::singleShot(0, this, [this] {
        if (IsLoaded() && Instance() == this) Unload();
    });
}

void frmHTTPTest::reject() {
    CloseLater();
}

void frmHTTPTest::closeEvent(QCloseEvent* event) {
    // The close event is ignored so the window does not close directly. CloseLater closes it
    // through the single close path instead.
    event->ignore();
    CloseLater();
}
