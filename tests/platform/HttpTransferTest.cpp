// HTTP GET against a real server on loopback: status codes, cut connections, limits with and
// without a Content-Length, schemes, TLS trusted and not, redirects, the proxy, the idle time-out.
#include "platform/HttpTransfer.h"
#include "support/TestHttpServer.h"

#include <QDir>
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
    ASSERT_TRUE(server.Running());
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
    ASSERT_TRUE(plain.Running());
    TestHttpServer tls(TestHttpServer::Role::Tls, root.path(),
                       {"--http-port", QString::number(plain.Port())});
    ASSERT_TRUE(tls.Running());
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
    ASSERT_TRUE(server.Running() && proxy.Running());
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
