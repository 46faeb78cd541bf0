/*
 * Opens help topics in a separate run of this program. ShowHtmlHelp encodes the file, topic and
 * texts as viewer arguments and first offers them over a local socket to a viewer already running
 * from the same program file. Failing that it starts the program detached, and if the start fails
 * it falls back to this program's own help window. RunHelpViewer is the other end: it checks the
 * arguments, hands them on if a viewer already answers, and otherwise listens on the socket and
 * serves later topics through ServeHelpTopics. Both ends build the socket path from the program
 * file and a private folder, and every connection must pass the peer check before anything is read
 * or sent.
 */
#include "widgets/modHelp.h"

#include "core/modErrorHandling.h"
#include "widgets/HelpWindow.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The first argument of every viewer call: IsHelpViewerCall looks for it just after the program,
// and HelpViewerTexts at the start of the arguments without the program.
const QString kViewerArgument = QStringLiteral("--help-viewer");
// Begins every text of the viewer's arguments: the toolkit takes only arguments that begin with
// "-" for its options.
constexpr QLatin1Char kTextMark('=');
// Both ends of the socket fix the stream format, so an asker and a viewer read each other's blocks
// the same way.
constexpr auto kStreamVersion = QDataStream::Qt_6_0;

// Held in a function static that exists from first use; while it is empty, ShowHtmlHelp starts the
// viewer with QProcess::startDetached.
DetachedStarter& Starter() {
    static DetachedStarter starter;
    return starter;
}

// Empty until SetHelpViewerProgram sets it; HelpViewerProgram then gives this program's own file.
QString& ViewerProgram() {
    static QString program;
    return program;
}

// The system's word on who is at the other end: a peer of this user only.
bool IsOwnUsersPeer(qintptr descriptor) {
    // A descriptor below zero, as from a socket that is not connected, never passes.
    if (descriptor < 0) return false;
    ucred peer{};
    socklen_t size = sizeof peer;
    // SO_PEERCRED gives the credentials of the process at the other end; a failed call or an
    // answer of another size refuses the peer.
    if (getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer)
        return false;
    return peer.uid == getuid();
}

HelpPeerCheck& PeerCheck() {
    // Starts as IsOwnUsersPeer; SetHelpPeerCheck replaces it and restores this default when given
    // an empty check.
    static HelpPeerCheck check = IsOwnUsersPeer;
    return check;
}

// A folder (not a link to one) of this user that neither the group nor others may enter.
bool IsPrivateFolder(const QString& path) {
    struct stat st {};
    // lstat does not follow a link, so a link to a private folder is refused; an empty path or one
    // that does not exist is refused too.
    if (path.isEmpty() || lstat(QFile::encodeName(path).constData(), &st) != 0) return false;
    // The 077 bits are the group's and others' rights and must all be off: 0700 passes, 0750 does
    // not.
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

QString EncodedText(const QString& text) {
    // Percent-encoding keeps only letters, digits, '-', '.', '_', '~' and '/' as they are, and the
    // '=' in front keeps any argument from starting with '-'; "a b" becomes "=a%20b".
    return kTextMark + QString::fromLatin1(text.toUtf8().toPercentEncoding("/"));
}

std::optional<QString> DecodedText(const QString& argument) {
    // An argument without the mark is not the viewer's; otherwise the mark is dropped and the rest
    // decoded back to the UTF-8 text.
    if (!argument.startsWith(kTextMark)) return std::nullopt;
    return QString::fromUtf8(QByteArray::fromPercentEncoding(argument.mid(1).toUtf8()));
}

// Reads one value of type T from the socket when it has come whole.
template <class T> std::optional<T> ReadWhole(QLocalSocket& socket) {
    QDataStream in(&socket);
    in.setVersion(kStreamVersion);
    // The transaction puts the read position back when the value has not come in full, so its
    // bytes stay in the socket for a later try.
    in.startTransaction();
    T value;
    in >> value;
    if (!in.commitTransaction()) return std::nullopt;
    return value;
}

// One QDataStream block of the value, in the format that ReadWhole reads.
template <class T> QByteArray Block(const T& value) {
    QByteArray block;
    QDataStream out(&block, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    out << value;
    return block;
}

} // namespace

QStringList HelpViewerArguments(const QString& helpFile, const QString& topic) {
    return HelpViewerArguments(helpFile, topic, HelpWindow::LanguageTexts());
}

QStringList HelpViewerArguments(const QString& helpFile, const QString& topic, const QStringList& texts) {
    // Every text, the file and topic included, is encoded: a file, a topic and three texts give
    // six arguments after the mark.
    QStringList arguments{kViewerArgument};
    for (const QString& text : QStringList{helpFile, topic} + texts) arguments << EncodedText(text);
    return arguments;
}

std::optional<QStringList> HelpViewerTexts(const QStringList& arguments) {
    // At least the mark, the file and the topic are needed, and one argument that does not decode
    // rejects the whole list.
    if (arguments.size() < 3 || arguments[0] != kViewerArgument) return std::nullopt;
    QStringList texts;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const auto text = DecodedText(arguments[i]);
        if (!text) return std::nullopt;
        texts << *text;
    }
    return texts;
}

DetachedStarter SetDetachedStarter(DetachedStarter starter) {
    // Returns the starter that was installed, so a test can put it back.
    return std::exchange(Starter(), std::move(starter));
}

void SetHelpViewerProgram(const QString& program) {
    ViewerProgram() = program;
}

QString HelpViewerProgram() {
    return ViewerProgram().isEmpty() ? QCoreApplication::applicationFilePath() : ViewerProgram();
}

QString HelpViewerSocketFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // The runtime folder is used only when its path is absolute and private; cleanPath gives the
    // same form of the path each time, so the socket name built on it stays the same.
    if (QDir::isAbsolutePath(runtime) && IsPrivateFolder(runtime)) return QDir::cleanPath(runtime);
    // A folder of the program's own; one that is there already is taken only as it stands.
    const QString own = QDir::tempPath() + QStringLiteral("/parvane-%1").arg(getuid());
    // The result of mkdir is not looked at, since it fails for a folder that is already there;
    // IsPrivateFolder decides either way.
    mkdir(QFile::encodeName(own).constData(), 0700);
    return IsPrivateFolder(own) ? own : QString();
}

QString HelpViewerSocketPath(const QString& program) {
    const QString folder = HelpViewerSocketFolder();
    if (folder.isEmpty()) return {};
    // canonicalFilePath resolves links and relative parts, so two paths to one file share a
    // socket; it is empty for a file that does not exist, and the path as given is hashed then.
    const QString canonical = QFileInfo(program).canonicalFilePath();
    const QByteArray hash = QCryptographicHash::hash((canonical.isEmpty() ? program : canonical).toUtf8(),
                                                     QCryptographicHash::Sha1);
    // The first 12 hex digits of the SHA-1 of that path name the socket.
    return folder + QStringLiteral("/parvane-help-") + QString::fromLatin1(hash.toHex().left(12));
}

HelpPeerCheck SetHelpPeerCheck(HelpPeerCheck check) {
    return std::exchange(PeerCheck(), check ? std::move(check) : HelpPeerCheck(IsOwnUsersPeer));
}

std::optional<QString> HandToRunningViewer(const QString& program, const QStringList& arguments, int waitMs) {
    const QString path = HelpViewerSocketPath(program);
    // Without a private folder nothing is handed over, and the caller goes on to start or show a
    // viewer itself.
    if (path.isEmpty()) return std::nullopt;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(waitMs)) return std::nullopt;
    // Whoever else listens at the name gets nothing.
    if (!PeerCheck()(socket.socketDescriptor())) {
        socket.abort();
        return std::nullopt;
    }
    socket.write(Block(arguments));
    // The clock starts before the write, so writing and waiting for the page share one budget of
    // waitMs.
    QElapsedTimer clock;
    clock.start();
    if (!socket.waitForBytesWritten(waitMs)) return std::nullopt;
    for (;;) {
        // Loops until a whole page string has come; each wait is only for what remains of the
        // budget.
        if (auto page = ReadWhole<QString>(socket)) return page;
        const qint64 left = waitMs - clock.elapsed();
        if (left <= 0 || !socket.waitForReadyRead(int(left))) return std::nullopt;
    }
}

void ServeHelpTopics(QLocalServer& server) {
    // The server is the connection's context, so the handler goes away with it.
    QObject::connect(&server, &QLocalServer::newConnection, &server, [&server] {
        // Takes every pending connection in turn, since one signal may stand for several.
        while (QLocalSocket* socket = server.nextPendingConnection()) {
            if (!PeerCheck()(socket->socketDescriptor())) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            // The socket is a child of the server and is deleted once the asker disconnects.
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] {
                // readyRead can fire before the whole list has come; nothing happens then, and a
                // later readyRead tries again.
                const auto arguments = ReadWhole<QStringList>(*socket);
                if (!arguments) return;
                ShowHelpViewerArguments(*arguments);
                // The page shown after the topic is what the asker gets back from
                // HandToRunningViewer.
                socket->write(Block(HelpWindow::Instance()->CurrentPage()));
                socket->flush();
                socket->disconnectFromServer();
            });
        }
    });
}

void ShowHtmlHelp(const QString& helpFile, const QString& topic) {
    ErrorTrap(QStringLiteral("ErrShowHtmlHelp"), [&] {
        const QStringList arguments = HelpViewerArguments(helpFile, topic);
        const QString program = HelpViewerProgram();
        // A running viewer that takes the topic shows it, and nothing is started.
        if (HandToRunningViewer(program, arguments)) return;
        const bool started =
            Starter() ? Starter()(program, arguments) : QProcess::startDetached(program, arguments);
        // Without a viewer of its own the help still shows, in a window of this program.
        if (!started) ShowHelpViewerArguments(arguments);
    });
}

bool IsHelpViewerCall(const QStringList& programArguments) {
    // The program's own path comes first, so the mark is looked for at index 1.
    return programArguments.size() > 1 && programArguments[1] == kViewerArgument;
}

bool ShowHelpViewerArguments(const QStringList& arguments) {
    const auto texts = HelpViewerTexts(arguments);
    if (!texts) return false;
    HelpWindow* window = HelpWindow::Instance();
    // The texts after the file and the topic go to the window before the topic is shown.
    window->SetTexts(texts->mid(2));
    window->ShowTopic(texts->at(0), texts->at(1));
    return true;
}

int RunHelpViewer(const QStringList& programArguments) {
    const QStringList arguments = programArguments.mid(1);
    // Arguments that are not the viewer's end the run with 2 before any socket is touched.
    if (!HelpViewerTexts(arguments)) return 2;
    const QString program = QCoreApplication::applicationFilePath();
    // A viewer from the same file took the topic, so this run ends without a window of its own.
    if (HandToRunningViewer(program, arguments)) return 0;

    QLocalServer server;
    // UserAccessOption limits the socket file to this user, in addition to the private folder and
    // the peer check.
    server.setSocketOptions(QLocalServer::UserAccessOption);
    // Without a private folder the viewer shows its topic but takes no further ones.
    if (const QString path = HelpViewerSocketPath(program); !path.isEmpty()) {
        QLocalServer::removeServer(path); // left behind by a viewer that did not end cleanly
        if (server.listen(path)) ServeHelpTopics(server);
    }
    ShowHelpViewerArguments(arguments);
    // Runs until the help window closes; the window is released only after the loop returns.
    const int code = QApplication::exec();
    HelpWindow::Unload();
    return code;
}
