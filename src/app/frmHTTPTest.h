#pragma once
// The driver download dialog: fetches the list of driver packages from the web address
// ("<address>/List.exe", one package file name per line), downloads the selected package into
// Device_Database/Backups and hands it to the main window's Add Driver. Opened only by the main
// window's cmdInternet_Click.
//
// While chkUseProxy is checked with server and port filled, both requests go through that HTTP
// proxy; the user name and password answer its challenge and are neither stored nor logged.
// Every failure shows "Error during Download": Connect then shows "HTTP18", and a failed
// download leaves nothing saved or installed. The package is saved under the name requested,
// through a temporary file renamed into place once complete; a link planted at the package's or
// the list's name is replaced by the file, never written through. Connect and Download are disabled
// while a request runs; closing the dialog (Esc or the close box) aborts it.

#include "platform/HttpTransfer.h"
#include "platform/WholeFile.h"
#include "widgets/FormInstance.h"
#include "widgets/WindowKit.h"

#include <QPointer>
#include <cstdint>
#include <functional>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class StatusBar;

class frmHTTPTest : public FixedDialog, public DefaultInstance<frmHTTPTest> {
    Q_OBJECT
public:
    frmHTTPTest();
    ~frmHTTPTest() override;

    // What installs a downloaded package: the main window's Add Driver with its package dialog
    // preset to the folder, the title and the package. The main window's floor installs it.
    static void SetDriverInstaller(
        std::function<void(const QString& initDir, const QString& title, const QString& package)> installer);
    // Boxes from the settings (address, proxy server and port, proxy use) and the captions.
    void Form_Load();

    // The eight proxy labels and boxes are enabled exactly while the box is checked.
    void chkUseProxy_Click();
    // Fetches the package list into lstFiles (appended to what it holds).
    void cmdConnect_Click();
    // Adds the package names of the list file (the application folder's temp.txt) to lstFiles
    // and deletes the file: lines trimmed, only bare file names of driver packages.
    void LoadListBox();
    // Starts the download of the selected package.
    void cmdDownload_Click();

    // The proxy the boxes name while its use is checked and server and port are filled;
    // *refused is set when the port is no port number.
    std::optional<Http::Proxy> ProxyInUse(bool* refused) const;
    // Fetches url on Inet1 and waits for it (window events keep running); the list's limit.
    bool Fetch(const QUrl& url, const std::optional<Http::Proxy>& proxy, QByteArray* body, QString* why);
    bool IsClosing() const { return m_closing; }

    // Limits of the two requests and the time without data after which a request fails.
    static inline int64_t ListLimit = int64_t(1) << 20;
    static inline int64_t PackageLimit = int64_t(256) << 20;
    static inline int IdleTimeoutMs = 30000;

    QLabel* imgDownload = nullptr;
    QLabel* lblHelp = nullptr;
    QLabel* lblURL = nullptr;
    QLineEdit* txtURL = nullptr;
    QPushButton* cmdConnect = nullptr;
    QGroupBox* Frame1 = nullptr;
    QCheckBox* chkUseProxy = nullptr;
    QLabel* lblProxy = nullptr;
    QLineEdit* txtProxyServer = nullptr;
    QLabel* lblPort = nullptr;
    QLineEdit* txtProxyPort = nullptr;
    QLabel* lblUser = nullptr;
    QLineEdit* txtProxyUserName = nullptr;
    QLabel* lblPassword = nullptr;
    QLineEdit* txtProxyPassword = nullptr;
    QLabel* lblHint = nullptr;
    QListWidget* lstFiles = nullptr;
    QPushButton* cmdDownload = nullptr;
    QLabel* lblDownloadStatus = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    // Panel 1 the connection state, panel 2 the progress, panel 3 fixed.
    StatusBar* stBar = nullptr;
    HttpTransfer* Inet1 = nullptr;

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void SetBusy(bool busy);
    void OnConnected();
    void OnProgress(int64_t received, int64_t total);
    void OnFinished(bool succeeded);
    void CloseLater();
    void UnloadLater();

    QPointer<WholeFile::Stream> m_package;
    QString m_packagePath;
    int m_fetching = 0;
    bool m_closing = false;
};
