#include "widgets/modHelp.h"

#include "core/modErrorHandling.h"
#include "widgets/HelpWindow.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <unistd.h>

namespace {

const QString kViewerArgument = QStringLiteral("--help-viewer");
constexpr auto kStreamVersion = QDataStream::Qt_6_0;

DetachedStarter& Starter() {
    static DetachedStarter starter;
    return starter;
}

QString& ViewerProgram() {
    static QString program;
    return program;
}

// The viewer's socket: one per user and program file, so a test build and the installed program
// never answer each other.
QString SocketName(const QString& program) {
    const QString canonical = QFileInfo(program).canonicalFilePath();
    const QByteArray hash = QCryptographicHash::hash((canonical.isEmpty() ? program : canonical).toUtf8(),
                                                     QCryptographicHash::Sha1);
    return QStringLiteral("parvane-help-%1-%2").arg(getuid()).arg(QString::fromLatin1(hash.toHex().left(12)));
}

// Reads one value of type T from the socket when it has come whole.
template <class T> std::optional<T> ReadWhole(QLocalSocket& socket) {
    QDataStream in(&socket);
    in.setVersion(kStreamVersion);
    in.startTransaction();
    T value;
    in >> value;
    if (!in.commitTransaction()) return std::nullopt;
    return value;
}

template <class T> QByteArray Block(const T& value) {
    QByteArray block;
    QDataStream out(&block, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    out << value;
    return block;
}

// Takes topics from other runs of the program and shows them; each asker gets the page shown.
void ServeTopics(QLocalServer& server) {
    QObject::connect(&server, &QLocalServer::newConnection, &server, [&server] {
        while (QLocalSocket* socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] {
                const auto arguments = ReadWhole<QStringList>(*socket);
                if (!arguments) return;
                ShowHelpViewerArguments(*arguments);
                socket->write(Block(HelpWindow::Instance()->CurrentPage()));
                socket->flush();
                socket->disconnectFromServer();
            });
        }
    });
}

} // namespace

QStringList HelpViewerArguments(const QString& helpFile, const QString& topic) {
    return QStringList{kViewerArgument, helpFile, topic} + HelpWindow::LanguageTexts();
}

DetachedStarter SetDetachedStarter(DetachedStarter starter) {
    return std::exchange(Starter(), std::move(starter));
}

void SetHelpViewerProgram(const QString& program) {
    ViewerProgram() = program;
}

QString HelpViewerProgram() {
    return ViewerProgram().isEmpty() ? QCoreApplication::applicationFilePath() : ViewerProgram();
}

std::optional<QString> HandToRunningViewer(const QString& program, const QStringList& arguments, int waitMs) {
    QLocalSocket socket;
    socket.connectToServer(SocketName(program));
    if (!socket.waitForConnected(waitMs)) return std::nullopt;
    socket.write(Block(arguments));
    QElapsedTimer clock;
    clock.start();
    if (!socket.waitForBytesWritten(waitMs)) return std::nullopt;
    for (;;) {
        if (auto page = ReadWhole<QString>(socket)) return page;
        const qint64 left = waitMs - clock.elapsed();
        if (left <= 0 || !socket.waitForReadyRead(int(left))) return std::nullopt;
    }
}

void ShowHtmlHelp(const QString& helpFile, const QString& topic) {
    ErrorTrap(QStringLiteral("ErrShowHtmlHelp"), [&] {
        const QStringList arguments = HelpViewerArguments(helpFile, topic);
        const QString program = HelpViewerProgram();
        if (HandToRunningViewer(program, arguments)) return;
        const bool started =
            Starter() ? Starter()(program, arguments) : QProcess::startDetached(program, arguments);
        // Without a viewer of its own the help still shows, in a window of this program.
        if (!started) ShowHelpViewerArguments(arguments);
    });
}

bool IsHelpViewerCall(const QStringList& programArguments) {
    return programArguments.size() > 1 && programArguments[1] == kViewerArgument;
}

bool ShowHelpViewerArguments(const QStringList& arguments) {
    if (arguments.size() < 3 || arguments[0] != kViewerArgument) return false;
    HelpWindow* window = HelpWindow::Instance();
    window->SetTexts(arguments.mid(3));
    window->ShowTopic(arguments[1], arguments[2]);
    return true;
}

int RunHelpViewer(const QStringList& programArguments) {
    const QStringList arguments = programArguments.mid(1);
    if (arguments.size() < 3 || arguments[0] != kViewerArgument) return 2;
    const QString program = QCoreApplication::applicationFilePath();
    if (HandToRunningViewer(program, arguments)) return 0;

    QLocalServer server;
    server.setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(SocketName(program)); // left behind by a viewer that did not end cleanly
    if (server.listen(SocketName(program))) ServeTopics(server);
    ShowHelpViewerArguments(arguments);
    const int code = QApplication::exec();
    HelpWindow::Unload();
    return code;
}
