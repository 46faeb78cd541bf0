// The help viewer's way in: the arguments it is started with and the socket that hands it later
// topics. Topics go to, and come from, only a viewer of the user's own, over a socket in a folder
// that no one else may enter; the texts of its arguments are never read as the toolkit's options.
#include "app/modSettings.h"
#include "support/HelpStarts.h"
#include "support/PrivateRuntime.h"
#include "widgets/HelpWindow.h"
#include "widgets/modHelp.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString BuiltHelpFile(const char* language) {
    return QStringLiteral(PARVANE_APP_DIR "/Help Files/") + QString::fromLatin1(language).toUpper() +
           QLatin1Char('/') + Settings::HelpFileName(QString::fromLatin1(language));
}

const QString kProgram = QStringLiteral(PARVANE_APP_DIR "/parvane");

struct PeerCheckOverride {
    explicit PeerCheckOverride(HelpPeerCheck check) : before(SetHelpPeerCheck(std::move(check))) {}
    ~PeerCheckOverride() { SetHelpPeerCheck(before); }
    HelpPeerCheck before;
};

QByteArray Block(const QStringList& arguments) {
    QByteArray block;
    QDataStream out(&block, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << arguments;
    return block;
}

// Waits (events running) until the condition holds or the time is up.
template <class F> bool WaitFor(F condition, int ms = 30000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms) return false;
        QTest::qWait(20);
    }
    return true;
}

// What a listener that is not the user's viewer got from the connection waiting at it.
QByteArray ReceivedAt(QLocalServer& listener) {
    if (!listener.waitForNewConnection(5000)) return {};
    std::unique_ptr<QLocalSocket> peer(listener.nextPendingConnection());
    QByteArray got;
    while (peer->waitForReadyRead(1000)) got += peer->readAll();
    return got + peer->readAll();
}

mode_t ModeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode;
}

class HelpViewerTest : public ::testing::Test {};

TEST_F(HelpViewerTest, TheSocketLiesInAFolderOnlyTheUserMayEnter) {
    QTemporaryDir temp;
    EnvironmentValue tmpdir("TMPDIR", temp.path());
    {
        PrivateRuntime runtime;
        const QString path = HelpViewerSocketPath(kProgram);
        EXPECT_EQ(QFileInfo(path).absolutePath().toStdString(), runtime.folder.path().toStdString());
        EXPECT_EQ(ModeOf(runtime.folder.path()) & 077, 0u);
    }
    // A runtime folder that others may enter is passed over for one of the program's own, made closed.
    QTemporaryDir open;
    ASSERT_EQ(chmod(QFile::encodeName(open.path()).constData(), 0755), 0);
    EnvironmentValue runtime("XDG_RUNTIME_DIR", open.path());
    const QString own = temp.path() + QStringLiteral("/parvane-%1").arg(getuid());
    EXPECT_EQ(HelpViewerSocketFolder().toStdString(), own.toStdString());
    EXPECT_TRUE(HelpViewerSocketPath(kProgram).startsWith(own + QLatin1Char('/')));
    const mode_t mode = ModeOf(own);
    EXPECT_TRUE(S_ISDIR(mode));
    EXPECT_EQ(mode & 0777, 0700u);

    // That folder opened to the group, or a link in its place, is refused: no socket at all.
    for (const mode_t opened : {0750, 0701}) {
        ASSERT_EQ(chmod(QFile::encodeName(own).constData(), opened), 0);
        EXPECT_TRUE(HelpViewerSocketFolder().isEmpty()) << opened;
        EXPECT_TRUE(HelpViewerSocketPath(kProgram).isEmpty()) << opened;
    }
    ASSERT_TRUE(QDir(own).removeRecursively());
    ASSERT_TRUE(QFile::link(open.path(), own));
    EXPECT_TRUE(HelpViewerSocketFolder().isEmpty());
}

TEST_F(HelpViewerTest, ATopicGoesToNoListenerButAViewerOfTheUsersOwn) {
    const QString file = BuiltHelpFile("English");

    // Someone else listens at the viewer's name: the topic is not handed over, a viewer of the
    // program's own is started, and it shows the topic.
    {
        PrivateRuntime runtime;
        QLocalServer listener;
        ASSERT_TRUE(listener.listen(HelpViewerSocketPath(HelpViewerProgram())));
        PeerCheckOverride foreign([](qintptr) { return false; });
        ShowHtmlHelp(file, QStringLiteral("Devices.html"));
        EXPECT_TRUE(ReceivedAt(listener).isEmpty());
        ASSERT_EQ(HelpStarts().size(), 1u);
        EXPECT_EQ(HelpWindow::Instance()->CurrentPage().toStdString(), "/Devices.html");
    }

    // A listener in a folder that others may enter is never asked.
    QTemporaryDir temp;
    EnvironmentValue tmpdir("TMPDIR", temp.path());
    EnvironmentValue runtime("XDG_RUNTIME_DIR", QString());
    const QString path = HelpViewerSocketPath(HelpViewerProgram());
    ASSERT_FALSE(path.isEmpty());
    QLocalServer listener;
    ASSERT_TRUE(listener.listen(path));
    ASSERT_EQ(chmod(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), 0755), 0);
    ShowHtmlHelp(file, QStringLiteral("Startup.html"));
    EXPECT_TRUE(ReceivedAt(listener).isEmpty());
    ASSERT_EQ(HelpStarts().size(), 2u);
    EXPECT_EQ(HelpWindow::Instance()->CurrentPage().toStdString(), "/Startup.html");
}

TEST_F(HelpViewerTest, TheViewerTakesTopicsOnlyFromItsOwnUser) {
    PrivateRuntime runtime;
    const QString path = HelpViewerSocketPath(HelpViewerProgram());
    QLocalServer server;
    ASSERT_TRUE(server.listen(path));
    ServeHelpTopics(server);
    const QStringList arguments =
        HelpViewerArguments(BuiltHelpFile("German"), QStringLiteral("Devices.html"));

    {
        PeerCheckOverride foreign([](qintptr) { return false; });
        QLocalSocket asker;
        asker.connectToServer(path);
        ASSERT_TRUE(asker.waitForConnected(5000));
        asker.write(Block(arguments));
        ASSERT_TRUE(WaitFor([&] { return asker.state() == QLocalSocket::UnconnectedState; }));
        EXPECT_EQ(asker.bytesAvailable(), 0);
        EXPECT_FALSE(HelpWindow::IsLoaded());
    }

    // The same asker as the user's own is served.
    QLocalSocket asker;
    asker.connectToServer(path);
    ASSERT_TRUE(asker.waitForConnected(5000));
    asker.write(Block(arguments));
    ASSERT_TRUE(WaitFor([&] { return asker.bytesAvailable() > 0; }));
    ASSERT_TRUE(HelpWindow::IsLoaded());
    EXPECT_EQ(HelpWindow::Instance()->CurrentPage().toStdString(), "/Devices.html");
}

// The viewer's arguments carry any text, one beginning with "-" too, and the toolkit takes none
// of them: a caption "-stylesheet" before a file's path applies no style sheet and reaches the
// viewer whole, through a run of the program itself.
TEST_F(HelpViewerTest, TheViewersTextsAreNeverTakenAsToolkitOptions) {
    PrivateRuntime runtime;
    QTemporaryDir dir;
    const QString styleSheet = dir.filePath(QStringLiteral("look.qss"));
    {
        QFile qss(styleSheet);
        ASSERT_TRUE(qss.open(QIODevice::WriteOnly));
        qss.write("QWidget { background: red; }\n");
    }
    const QString file = BuiltHelpFile("French");
    const QStringList texts{QStringLiteral("-stylesheet"), styleSheet, QStringLiteral("-reverse")};
    const QStringList arguments = HelpViewerArguments(file, QStringLiteral("Startup.html"), texts);
    for (qsizetype i = 1; i < arguments.size(); ++i)
        EXPECT_FALSE(arguments[i].startsWith(QLatin1Char('-'))) << arguments[i].toStdString();
    for (const QString& odd :
         {QStringLiteral("-platformpluginpath"), QStringLiteral("a%20b =x\n\u00e9\u4e2d"), QString()}) {
        const QStringList round = HelpViewerArguments(odd, odd, {odd});
        EXPECT_EQ(HelpViewerTexts(round), std::optional<QStringList>({odd, odd, odd}));
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.folder.path());

    // A viewer started while another runs hands its texts over as the program got them.
    {
        QLocalServer running;
        ASSERT_TRUE(running.listen(HelpViewerSocketPath(kProgram)));
        QProcess second;
        second.setProcessEnvironment(env);
        second.start(kProgram, arguments);
        ASSERT_TRUE(second.waitForStarted(30000));
        ASSERT_TRUE(running.waitForNewConnection(120000)) << "the viewer never asked";
        std::unique_ptr<QLocalSocket> peer(running.nextPendingConnection());
        QDataStream in(peer.get());
        in.setVersion(QDataStream::Qt_6_0);
        QStringList handed;
        for (;;) {
            in.startTransaction();
            in >> handed;
            if (in.commitTransaction()) break;
            ASSERT_TRUE(peer->waitForReadyRead(60000)) << "the viewer sent no topic";
        }
        const QStringList expected = QStringList{file, QStringLiteral("Startup.html")} + texts;
        EXPECT_EQ(
            HelpViewerTexts(handed).value_or(QStringList{QStringLiteral("(not the viewer's)")}).join(u'|'),
            expected.join(u'|'));
        QDataStream out(peer.get());
        out.setVersion(QDataStream::Qt_6_0);
        out << QStringLiteral("/Startup.html");
        peer->waitForBytesWritten(10000);
        ASSERT_TRUE(second.waitForFinished(60000));
        EXPECT_EQ(second.exitCode(), 0);
    }

    // The viewer that shows the topic never opens the style sheet.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(styleSheet).constData(), IN_OPEN | IN_ACCESS), 0);
    QProcess viewer;
    viewer.setProcessEnvironment(env);
    viewer.start(kProgram, arguments);
    ASSERT_TRUE(viewer.waitForStarted(30000));
    std::optional<QString> page;
    QElapsedTimer clock;
    clock.start();
    while (!page && viewer.state() == QProcess::Running && clock.elapsed() < 120000) {
        page = HandToRunningViewer(kProgram, HelpViewerArguments(file, QStringLiteral("Devices.html")), 2000);
        if (!page) QTest::qWait(100);
    }
    EXPECT_EQ(page, std::optional<QString>(QStringLiteral("/Devices.html")));
    char events[4096];
    EXPECT_LT(read(watch, events, sizeof events), 0) << "the viewer read the style sheet";
    close(watch);
    viewer.kill();
    viewer.waitForFinished(10000);
}

} // namespace
