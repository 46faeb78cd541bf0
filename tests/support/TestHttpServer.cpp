#include "support/TestHttpServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QUuid>

TestHttpServer::TestHttpServer(Role role, const QString& folder, const QStringList& extra)
    : m_role(role), m_folder(folder) {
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
        const int rc =
            QProcess::execute(QStringLiteral("openssl"),
                              {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                               QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                               QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                               QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                               QStringLiteral("-keyout"), key, QStringLiteral("-out"), m_cert});
        if (rc != 0) return;
        args << QStringLiteral("--cert") << m_cert << QStringLiteral("--key") << key;
    }
    args << extra;
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(QStringLiteral("python3"), args);
    if (!m_process->waitForStarted(5000)) return;
    QElapsedTimer t;
    t.start();
    QByteArray out;
    while (t.elapsed() < 10000 && !out.contains('\n')) {
        m_process->waitForReadyRead(200);
        out += m_process->readAllStandardOutput();
    }
    if (out.startsWith("PORT ")) m_port = out.mid(5).trimmed().toInt();
}

TestHttpServer::~TestHttpServer() {
    if (m_process) {
        m_process->kill();
        m_process->waitForFinished(3000);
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
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
