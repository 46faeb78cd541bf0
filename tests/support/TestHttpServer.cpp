/*
 * Starts http_server.py under python3 as a child process and waits for it to report its port. For
 * the Tls role, openssl first makes a self-signed certificate and key, and runs to completion
 * before python starts. The server's first stdout line, "PORT n", sets m_port. On any failure the
 * constructor returns early, with the reason in m_failure and m_port left at 0. The destructor
 * kills the process and deletes the request log that Requests() reads.
 */
#include "support/TestHttpServer.h"
#include "support/TestDeadline.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QUuid>
#include <algorithm>

TestHttpServer::TestHttpServer(Role role, const QString& folder, const QStringList& extra)
    : m_role(role), m_folder(folder) {
    // Eight characters of a fresh UUID name this server's log, certificate and key, so servers
    // started side by side never share a file.
    const QString id = QUuid::createUuid().toString(QUuid::Id128).left(8);
    m_log = QDir::tempPath() + QStringLiteral("/parvane-http-") + id + QStringLiteral(".log");
    QStringList args{QStringLiteral(PARVANE_TEST_DIR "/support/http_server.py")};
    args << (role == Role::Plain ? QStringLiteral("plain")
             : role == Role::Tls ? QStringLiteral("tls")
                                 : QStringLiteral("proxy"));
    args << QStringLiteral("--root") << folder << QStringLiteral("--log") << m_log;
    if (role == Role::Tls) {
        m_cert = folder + QStringLiteral("/.cert-") + id + QStringLiteral(".pem");
        const QString key = folder + QStringLiteral("/.key-") + id + QStringLiteral(".pem");
        QProcess openssl;
        openssl.setProcessChannelMode(QProcess::ForwardedChannels);
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                       QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                       QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                       QStringLiteral("-keyout"), key, QStringLiteral("-out"), m_cert});
        const bool ended = openssl.waitForFinished(TestDeadline::MsLeft());
        if (!ended || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
            // A failed start is reported first, then running out of the test's time, else the exit
            // code. Returning here leaves m_process null, so the destructor kills nothing.
            const QString why = openssl.error() == QProcess::FailedToStart ? openssl.errorString()
                                : !ended ? QStringLiteral("not done in the time the test has")
                                         : QStringLiteral("exit code %1").arg(openssl.exitCode());
            m_failure = QStringLiteral("openssl made no certificate for the TLS server: ") + why;
            return;
        }
        args << QStringLiteral("--cert") << m_cert << QStringLiteral("--key") << key;
    }
    args << extra;
    m_process = std::make_unique<QProcess>();
    // Stderr goes straight to the test's output; stdout is kept so the port line can be read.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(QStringLiteral("python3"), args);
    QElapsedTimer waited;
    waited.start();
    if (!m_process->waitForStarted(TestDeadline::MsLeft())) {
        m_failure = QStringLiteral("python3 did not start: %1").arg(m_process->errorString());
        return;
    }
    // The server prints its port once it listens; it may take its time, and it may end instead.
    QByteArray out;
    while (!out.contains('\n') && m_process->state() == QProcess::Running &&
           !TestDeadline::Deadline().hasExpired()) {
        // Each wait lasts at most a second, so the loop rechecks the process state and the
        // deadline.
        m_process->waitForReadyRead(std::min(TestDeadline::MsLeft(), 1000));
        out += m_process->readAllStandardOutput();
    }
    // This catches output that arrived just as the process ended.
    out += m_process->readAllStandardOutput();
    // For "PORT 8123\n", indexOf gives 9, so mid(5, 4) is "8123"; any other start leaves m_port at
    // 0.
    if (out.startsWith("PORT ")) m_port = out.mid(5, out.indexOf('\n') - 5).trimmed().toInt();
    if (m_port > 0) return;
    const QString seconds = QString::number(waited.elapsed() / 1000.0, 'f', 1);
    if (m_process->state() != QProcess::Running)
        m_failure = QStringLiteral("the HTTP server ended after %1 s without naming its port (exit code %2)")
                        .arg(seconds)
                        .arg(m_process->exitCode());
    else if (out.isEmpty())
        m_failure =
            QStringLiteral("the HTTP server named no port in %1 s, the time the test has").arg(seconds);
    else
        m_failure = QStringLiteral("the HTTP server said \"%1\" instead of its port")
                        .arg(QString::fromUtf8(out.trimmed()));
}

TestHttpServer::~TestHttpServer() {
    if (m_process) {
        m_process->kill();
        // Waits at least ten seconds, even after the test's deadline has passed.
        m_process->waitForFinished(std::max(TestDeadline::MsLeft(), 10000));
    }
    QFile::remove(m_log);
}

QString TestHttpServer::Address() const {
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(m_role == Role::Tls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(m_port);
}

QStringList TestHttpServer::Requests() const {
    QFile f(m_log);
    // A missing or unreadable log gives an empty list; blank lines are dropped.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
