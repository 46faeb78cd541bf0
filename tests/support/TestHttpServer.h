#pragma once
// The loopback HTTP server of tests/support/http_server.py, run as a child process: a plain
// server over a folder, the same over TLS with a certificate made by openssl, or a forward proxy.
// The port is free and chosen by the server; the process ends with the object. Its start is
// awaited as long as the test's time allows (support/TestDeadline.h): on a busy machine the
// interpreter alone takes seconds. A start that fails or never comes is said by Failure().

#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>

class TestHttpServer {
public:
    enum class Role { Plain, Tls, Proxy };

    // Starts the server; extra arguments are passed on (--user, --password, --http-port ...).
    // For Tls, a certificate for 127.0.0.1 and its key are made in `folder` first.
    TestHttpServer(Role role, const QString& folder, const QStringList& extra = {});
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    bool Running() const { return m_port > 0; }
    // Why the server is not running ("" when it is): for the test's failure message, as in
    // ASSERT_TRUE(server.Running()) << server.Failure();
    std::string Failure() const { return m_failure.toStdString(); }
    int Port() const { return m_port; }
    // "http://127.0.0.1:<port>" (https for Tls).
    QString Address() const;
    // The certificate file of a Tls server.
    QString CertificateFile() const { return m_cert; }
    // The request lines the server logged ("plain GET /List.exe").
    QStringList Requests() const;

private:
    Role m_role;
    QString m_folder;
    QString m_cert;
    QString m_log;
    QString m_failure;
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
};
