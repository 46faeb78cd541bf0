// HTTP GET against a real server on loopback: status codes, cut connections, limits with and
// without a Content-Length, schemes, TLS trusted and not, redirects, the proxy, the idle time-out.
#include "platform/HttpTransfer.h"
#include "platform/WholeFile.h"
#include "support/TestHttpServer.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class HttpTransferTest : public ::testing::Test {
protected:
    void SetUp() override {
        QFile f(root.path() + "/List.exe");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("__AB100_V10_DatabaseEN.zip\r\n");
        f.close();
        QFile big(root.path() + "/big.bin");
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        big.write(QByteArray(5000, 'b'));
    }
    bool Fetch(const QString& url, int64_t max = 1 << 20,
               const std::optional<Http::Proxy>& proxy = std::nullopt, int idle = 30000) {
        body.clear();
        error.clear();
        return FetchUrl(QUrl(url), proxy, max, &body, &error, idle);
    }
    QTemporaryDir root;
    QByteArray body;
    QString error;
};

} // namespace

TEST(HttpAddress, TrimsAddsHttpAndRefusesOtherSchemes) {
    struct Case {
        const char* typed;
        const char* url; // nullptr: refused
    };
    const Case cases[] = {
        {"  www.example.com  ", "http://www.example.com"},
        {"www.example.com:8080/drivers", "http://www.example.com:8080/drivers"},
        {"HTTP://Example.com/x", "http://example.com/x"},
        {"HtTpS://example.com", "https://example.com"},
        {"ftp://example.com/x", nullptr},
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"", nullptr},
        {"http://", nullptr},
    };
    for (const Case& c : cases) {
        QString why;
        const auto url = Http::AddressUrl(QString::fromLatin1(c.typed), &why);
        if (c.url) {
            ASSERT_TRUE(url.has_value()) << c.typed << " " << why.toStdString();
            EXPECT_EQ(url->toString(), QString::fromLatin1(c.url)) << c.typed;
        } else {
            EXPECT_FALSE(url.has_value()) << c.typed;
            EXPECT_FALSE(why.isEmpty());
        }
    }
}

TEST_F(HttpTransferTest, OnlyAWhole200WithinTheLimitSucceeds) {
    TestHttpServer server(TestHttpServer::Role::Plain, root.path());
    ASSERT_TRUE(server.Running()) << server.Failure();
    const QString base = server.Address();
    EXPECT_TRUE(Fetch(base + "/List.exe")) << error.toStdString();
    EXPECT_EQ(body, "__AB100_V10_DatabaseEN.zip\r\n");

    EXPECT_FALSE(Fetch(base + "/missing.zip"));
    EXPECT_TRUE(error.contains("404")) << error.toStdString();
    EXPECT_FALSE(Fetch(base + "/status/500"));
    EXPECT_FALSE(Fetch(base + "/cut/1000"));      // the connection ends after 10 of 1000 bytes
    EXPECT_FALSE(Fetch(base + "/big.bin", 4000)); // by its Content-Length
    EXPECT_TRUE(error.contains("5000")) << error.toStdString();
    EXPECT_FALSE(Fetch(base + "/nolength/5000", 4000)); // by the bytes received
    EXPECT_TRUE(Fetch(base + "/nolength/3000", 4000)) << error.toStdString();
    EXPECT_EQ(body.size(), 3000);
    EXPECT_FALSE(Fetch(base + "/slow/5", 4000, std::nullopt, 500)); // no data for the idle time
}

TEST_F(HttpTransferTest, TlsNeedsATrustedCertificateAndNoRedirectToHttp) {
    TestHttpServer plain(TestHttpServer::Role::Plain, root.path());
    ASSERT_TRUE(plain.Running()) << plain.Failure();
    TestHttpServer tls(TestHttpServer::Role::Tls, root.path(),
                       {"--http-port", QString::number(plain.Port())});
    ASSERT_TRUE(tls.Running()) << tls.Failure();
    EXPECT_FALSE(Fetch(tls.Address() + "/List.exe")); // not trusted yet
    Http::AddTrustedCertificates(QSslCertificate::fromPath(tls.CertificateFile()));
    EXPECT_TRUE(Fetch(tls.Address() + "/List.exe")) << error.toStdString();
    EXPECT_EQ(body, "__AB100_V10_DatabaseEN.zip\r\n");
    EXPECT_FALSE(Fetch(tls.Address() + "/redirect-http/List.exe"));
    EXPECT_TRUE(plain.Requests().isEmpty());
}

TEST_F(HttpTransferTest, AProxyServesTheRequestWhileSetAndAnswersItsChallenge) {
    TestHttpServer server(TestHttpServer::Role::Plain, root.path());
    TestHttpServer proxy(TestHttpServer::Role::Proxy, root.path(), {"--user", "ann", "--password", "s3cret"});
    ASSERT_TRUE(server.Running() && proxy.Running()) << server.Failure() << proxy.Failure();
    const Http::Proxy through{"127.0.0.1", uint16_t(proxy.Port()), "ann", "s3cret"};
    EXPECT_TRUE(Fetch(server.Address() + "/List.exe", 1 << 20, through)) << error.toStdString();
    EXPECT_EQ(body, "__AB100_V10_DatabaseEN.zip\r\n");
    EXPECT_FALSE(proxy.Requests().isEmpty());

    Http::Proxy wrong = through;
    wrong.Password = "nope";
    EXPECT_FALSE(Fetch(server.Address() + "/List.exe", 1 << 20, wrong));

    const int proxied = int(proxy.Requests().size());
    EXPECT_TRUE(Fetch(server.Address() + "/List.exe")); // proxy off: straight to the server
    EXPECT_EQ(proxy.Requests().size(), proxied);
}

namespace {

// A figure of /proc/self/status ("VmRSS:", "VmHWM:") in bytes.
qint64 StatusBytes(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(strlen(key))).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

// Starts the peak figure (VmHWM) again from the present resident size.
void ResetPeakMemory() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryMeasured = false; // the sanitizer keeps freed blocks aside
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kMemoryMeasured = false;
#else
constexpr bool kMemoryMeasured = true;
#endif
#else
constexpr bool kMemoryMeasured = true;
#endif

} // namespace

TEST_F(HttpTransferTest, AnEndlessBodyStreamsToTheFileInBoundedMemoryAndStopsAtTheLimit) {
    TestHttpServer server(TestHttpServer::Role::Plain, root.path());
    ASSERT_TRUE(server.Running()) << server.Failure();
    ASSERT_TRUE(Fetch(server.Address() + "/List.exe")); // the network code is loaded before measuring

    const int64_t limit = int64_t(128) << 20;
    const QString saved = root.path() + "/endless.bin";
    WholeFile::Stream out(saved);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    HttpTransfer transfer;
    transfer.MaxBytes = limit;
    int64_t reported = 0;
    QObject::connect(&transfer, &HttpTransfer::Progress,
                     [&](int64_t received, int64_t) { reported = received; });
    QEventLoop loop;
    QObject::connect(&transfer, &HttpTransfer::Finished, &loop, &QEventLoop::quit);
    ResetPeakMemory();
    const qint64 before = StatusBytes("VmRSS:");
    transfer.Start(QUrl(server.Address() + "/endless"), &out);
    if (transfer.IsRunning()) loop.exec();
    const qint64 peak = StatusBytes("VmHWM:");

    EXPECT_FALSE(transfer.Succeeded());
    EXPECT_TRUE(transfer.Error().contains(QString::number(limit))) << transfer.Error().toStdString();
    // Everything up to the limit was written, and nothing past it.
    EXPECT_LE(reported, limit);
    EXPECT_GT(reported, limit - (int64_t(1) << 20));
    // The network code's own buffers and threads take some room, more on a busy machine, where the
    // reading falls behind (the server, a process of its own, counts for nothing here); a reply
    // held in memory would add the whole 128 MiB.
    if (kMemoryMeasured) {
        EXPECT_LT(peak - before, qint64(32) << 20) << "before " << before << " peak " << peak;
    }
    out.Cancel();
    EXPECT_FALSE(QFile::exists(saved));
}
