/*
 * Checks http and https addresses and downloads one URL at a time through Qt's network access
 * manager, streaming the body to a given device or into memory. Start resets the per-transfer
 * state, sets the proxy, redirects and TLS trust (the default CAs plus those added through
 * AddTrustedCertificates), and wires the reply to OnMetaData, OnReadyRead and OnFinished. Each of
 * these restarts a single-shot idle timer and checks the status and the byte limit. Any problem
 * goes through Fail, which drops the reply and emits Finished(false); success emits
 * Finished(true). FetchUrl wraps this in a local event loop to make a blocking download.
 */
#include "platform/HttpTransfer.h"

#include <QAuthenticator>
#include <QEventLoop>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QTimer>

namespace Http {

namespace {
// A function-local static, so the list exists on first use; nothing in this file removes
// certificates from it.
QList<QSslCertificate>& ExtraCertificates() {
    static QList<QSslCertificate> certificates;
    return certificates;
}
} // namespace

std::optional<QUrl> AddressUrl(const QString& text, QString* why) {
    QString address = text.trimmed();
    if (address.isEmpty()) {
        if (why) *why = QStringLiteral("No address was given");
        return std::nullopt;
    }
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    const auto m = scheme.match(address);
    // "host:8080/path" names a port, not a scheme.
    const bool hasScheme = m.hasMatch() && address.mid(m.capturedLength()).startsWith(QStringLiteral("//"));
    if (!hasScheme) {
        if (m.hasMatch() && !address.at(m.capturedLength()).isDigit()) {
            if (why) *why = QStringLiteral("Only http and https addresses can be used: %1").arg(address);
            return std::nullopt;
        }
        address.prepend(QStringLiteral("http://"));
    }
    // StrictMode makes parsing fail on invalid text rather than correct it, so the isValid check
    // below catches it.
    QUrl url(address, QUrl::StrictMode);
    const QString s = url.scheme().toLower();
    if (s != QLatin1String("http") && s != QLatin1String("https")) {
        if (why) *why = QStringLiteral("Only http and https addresses can be used: %1").arg(address);
        return std::nullopt;
    }
    if (!url.isValid() || url.host().isEmpty()) {
        if (why) *why = QStringLiteral("The address is not valid: %1").arg(address);
        return std::nullopt;
    }
    url.setScheme(s);
    return url;
}

// Appended, never replaced, and duplicates are kept; they apply to https requests started after
// the call.
void AddTrustedCertificates(const QList<QSslCertificate>& certificates) {
    ExtraCertificates().append(certificates);
}

QList<QSslCertificate> TrustedExtra() {
    return ExtraCertificates();
}

} // namespace Http

// The manager and the timer are children of this object. Replies are not auto-deleted: Fail and
// OnFinished use deleteLater and the destructor deletes the reply.
HttpTransfer::HttpTransfer(QObject* parent) : QObject(parent) {
    m_manager = new QNetworkAccessManager(this);
    m_manager->setAutoDeleteReplies(false);
    m_idle = new QTimer(this);
    m_idle->setSingleShot(true);
    // The limit is shown in seconds: 30000 ms prints as 30.
    connect(m_idle, &QTimer::timeout, this,
            [this] { Fail(QStringLiteral("No data came for %1 seconds").arg(IdleTimeoutMs / 1000.0)); });
    connect(m_manager, &QNetworkAccessManager::proxyAuthenticationRequired, this,
            [this](const QNetworkProxy&, QAuthenticator* auth) {
                // Answered once; a second challenge means the credentials were refused.
                if (!m_proxy || m_proxyAnswered || m_proxy->User.isEmpty()) return;
                m_proxyAnswered = true;
                auth->setUser(m_proxy->User);
                auth->setPassword(m_proxy->Password);
            });
}

// Disconnecting before abort keeps the reply's finished signal from calling into an object being
// destroyed.
HttpTransfer::~HttpTransfer() {
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        delete m_reply;
    }
}

// Starting while running first aborts the old transfer, which emits Finished(false) for it.
// Without an output device the body collects in m_body.
void HttpTransfer::Start(const QUrl& url, QIODevice* output) {
    if (m_running) Abort();
    m_output = output;
    m_body.clear();
    m_error.clear();
    m_received = 0;
    m_contentLength = -1;
    m_succeeded = false;
    m_connected = false;
    m_proxyAnswered = false;
    m_running = true;

    // The proxy is set on the whole manager at each Start, so a change through SetProxy takes
    // effect with the next transfer.
    if (m_proxy)
        m_manager->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, m_proxy->Host, m_proxy->Port));
    else
        m_manager->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));

    QNetworkRequest request(url);
    // Redirects may keep or raise the scheme's safety, up to five. HTTP/2 is off, and the cache is
    // bypassed so every call fetches from the network.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // The extra certificates are added to the default list, and the peer must verify against it.
    if (url.scheme() == QLatin1String("https")) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        QList<QSslCertificate> cas = tls.caCertificates();
        cas.append(Http::TrustedExtra());
        tls.setCaCertificates(cas);
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        request.setSslConfiguration(tls);
    }
    m_reply = m_manager->get(request);
    // The reply holds at most this much before the network stops reading: the body streams to
    // the output and never piles up in memory, however long it is.
    m_reply->setReadBufferSize(ReadBufferBytes);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &HttpTransfer::OnMetaData);
    connect(m_reply, &QNetworkReply::readyRead, this, &HttpTransfer::OnReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &HttpTransfer::OnFinished);
    m_idle->start(IdleTimeoutMs);
}

void HttpTransfer::Abort() {
    if (m_running) Fail(QStringLiteral("Cancelled"));
}

// Redirect responses are skipped. Any other status besides 200 fails at once, and a declared
// length above MaxBytes fails before any body is read. Connected is emitted once per transfer.
void HttpTransfer::OnMetaData() {
    if (!m_reply || !m_running) return;
    m_idle->start(IdleTimeoutMs);
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) return;
    const int code = status.toInt();
    if (code >= 300 && code < 400) return; // a redirect being followed
    if (code != 200) {
        Fail(QStringLiteral("The server answered %1 %2")
                 .arg(code)
                 .arg(m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()));
        return;
    }
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid()) {
        m_contentLength = length.toLongLong();
        if (m_contentLength > MaxBytes) {
            Fail(QStringLiteral("The response is %1 bytes long; at most %2 are accepted")
                     .arg(m_contentLength)
                     .arg(MaxBytes));
            return;
        }
    }
    if (!m_connected) {
        m_connected = true;
        emit Connected();
    }
}

// If data comes before the headers were handled, OnMetaData runs first so its checks still apply,
// and it may end the transfer. With MaxBytes 1000, 900 bytes received and 200 available, 1100 >
// 1000 fails and keeps none of the 200.
void HttpTransfer::OnReadyRead() {
    if (!m_reply || !m_running) return;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() >= 300 && status.toInt() < 400) return;
    m_idle->start(IdleTimeoutMs);
    if (!m_connected) OnMetaData();
    if (!m_running) return;
    // The limit trips as soon as the bytes at hand pass it, before any of them is kept.
    const qint64 available = m_reply->bytesAvailable();
    if (available <= 0) return;
    if (m_received + available > MaxBytes) {
        Fail(QStringLiteral("The response is longer than the %1 bytes accepted").arg(MaxBytes));
        return;
    }
    const QByteArray chunk = m_reply->read(available);
    m_received += chunk.size();
    if (m_output) {
        if (m_output->write(chunk) != chunk.size()) {
            Fail(QStringLiteral("The download cannot be written: %1").arg(m_output->errorString()));
            return;
        }
    } else {
        m_body += chunk;
    }
    // The length is -1 when the server sent none.
    emit Progress(m_received, m_contentLength);
}

// Buffered bytes are read first, since finished can arrive before the last data was handled. After
// that, a network error, a final status other than 200 or a length other than the declared one
// each fail.
void HttpTransfer::OnFinished() {
    if (!m_reply || !m_running) return;
    OnReadyRead();
    if (!m_running) return;
    if (m_reply->error() != QNetworkReply::NoError) {
        Fail(m_reply->errorString());
        return;
    }
    const int code = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (code != 200) {
        Fail(QStringLiteral("The server answered %1").arg(code));
        return;
    }
    if (m_contentLength >= 0 && m_received != m_contentLength) {
        Fail(
            QStringLiteral("The connection ended after %1 of %2 bytes").arg(m_received).arg(m_contentLength));
        return;
    }
    m_idle->stop();
    m_running = false;
    m_succeeded = true;
    // m_reply is cleared before deleteLater so that any signal still queued finds no reply and
    // returns.
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();
    emit Finished(true);
}

// Only the first failure counts: later calls return at once, so Error() keeps the first reason.
// The reply is deleted later because Fail can run inside one of its own signals.
void HttpTransfer::Fail(const QString& why) {
    if (!m_running) return;
    m_running = false;
    m_succeeded = false;
    m_error = why;
    m_idle->stop();
    if (QNetworkReply* reply = m_reply) {
        m_reply = nullptr;
        reply->disconnect(this);
        if (reply->isRunning()) reply->abort();
        reply->deleteLater();
    }
    emit Finished(false);
}

// The loop is entered only while the transfer runs, so a Finished emitted before exec cannot leave
// it waiting. Body and error are copied out whatever the outcome.
bool FetchUrl(const QUrl& url, const std::optional<Http::Proxy>& proxy, int64_t maxBytes, QByteArray* body,
              QString* error, int idleTimeoutMs) {
    HttpTransfer transfer;
    transfer.MaxBytes = maxBytes;
    transfer.IdleTimeoutMs = idleTimeoutMs;
    transfer.SetProxy(proxy);
    QEventLoop loop;
    QObject::connect(&transfer, &HttpTransfer::Finished, &loop, &QEventLoop::quit);
    transfer.Start(url);
    if (transfer.IsRunning()) loop.exec();
    if (body) *body = transfer.Body();
    if (error) *error = transfer.Error();
    return transfer.Succeeded();
}
