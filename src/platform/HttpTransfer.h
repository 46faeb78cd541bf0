#pragma once
// HTTP GET for the driver download, over QtNetwork. Only http and https addresses are used; an
// address typed without a scheme gets "http://". HTTPS checks the server's certificate against
// the system's authorities (and any added with AddTrustedCertificates); a redirect from https to
// http is not followed. Only a 200 response succeeds, within a byte limit checked against the
// Content-Length header and again against the bytes received; a transfer that receives nothing
// for IdleTimeoutMs fails. The reply's buffer is bounded (ReadBufferBytes): a body written to an
// output streams through it, so memory stays flat whatever the server sends, and the limit trips
// as soon as the bytes received pass it, none past it being written. A named HTTP proxy can serve the
// requests; its user name and password answer its challenge and are kept only in memory.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <optional>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace Http {

// The address as a URL: trimmed, "http://" put in front when it names no scheme; http and
// https (any letter case) are kept, other schemes are refused (nothing, with the reason in why).
std::optional<QUrl> AddressUrl(const QString& text, QString* why = nullptr);

struct Proxy {
    QString Host;
    uint16_t Port = 0;
    QString User;
    QString Password;
};

// Certificates that HTTPS trusts beside the system's (tests add their own authority).
void AddTrustedCertificates(const QList<QSslCertificate>& certificates);

} // namespace Http

class HttpTransfer : public QObject {
    Q_OBJECT
public:
    explicit HttpTransfer(QObject* parent = nullptr);
    ~HttpTransfer() override;

    // The most the reply holds in memory at a time. The network thread hands the body over in
    // pieces up to this size; on a busy machine several are under way at once, and pieces of a
    // MiB left the program's memory 4 to 33 MB higher at its peak, against 2 to 5 MB for these.
    static constexpr qint64 ReadBufferBytes = qint64(256) << 10;

    int64_t MaxBytes = int64_t(1) << 20;
    int IdleTimeoutMs = 30000;

    // Requests go through this proxy (nothing: directly).
    void SetProxy(const std::optional<Http::Proxy>& proxy) { m_proxy = proxy; }

    // Starts a GET; the body goes to output when given (written as it arrives), else into Body().
    void Start(const QUrl& url, QIODevice* output = nullptr);
    // Stops a running request; it ends as failed ("Cancelled").
    void Abort();

    bool IsRunning() const { return m_running; }
    bool Succeeded() const { return m_succeeded; }
    QString Error() const { return m_error; }
    QByteArray Body() const { return m_body; }
    int64_t BytesReceived() const { return m_received; }
    // The Content-Length the response gave; -1 without one.
    int64_t ContentLength() const { return m_contentLength; }

signals:
    // The response's headers came with status 200.
    void Connected();
    // Bytes received so far, and the total (-1 when the response gives no length).
    void Progress(int64_t received, int64_t total);
    // The transfer ended, successfully or not.
    void Finished(bool succeeded);

private:
    void OnMetaData();
    void OnReadyRead();
    void OnFinished();
    void Fail(const QString& why);

    QNetworkAccessManager* m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
    QTimer* m_idle = nullptr;
    QPointer<QIODevice> m_output;
    std::optional<Http::Proxy> m_proxy;
    QByteArray m_body;
    QString m_error;
    int64_t m_received = 0;
    int64_t m_contentLength = -1;
    bool m_running = false;
    bool m_succeeded = false;
    bool m_connected = false;
    bool m_proxyAnswered = false;
};

// Fetches the URL in one call (window events keep running meanwhile): true with the body in
// *body, or false with the reason in *error.
bool FetchUrl(const QUrl& url, const std::optional<Http::Proxy>& proxy, int64_t maxBytes, QByteArray* body,
              QString* error, int idleTimeoutMs = 30000);
