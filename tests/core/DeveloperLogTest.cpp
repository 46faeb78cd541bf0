// The developer log every trap writes to: each caught failure leaves its label, number, source
// and description on the logging category and in the log file; the file is never written through
// a link or into anything but a plain file, starts afresh past its limit, and a log that cannot
// be written never fails the trap.
#include "core/modErrorHandling.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList g_lines;

void Record(QtMsgType, const QMessageLogContext& context, const QString& message) {
    if (QLatin1String(context.category) == QLatin1String("parvane.errors")) g_lines << message;
}

QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class DeveloperLog : public ::testing::Test {
protected:
    DeveloperLog() {
        g_lines.clear();
        m_handler = qInstallMessageHandler(Record);
        m_path = SetDeveloperLogPath([this] { return file; });
    }
    ~DeveloperLog() override {
        SetDeveloperLogPath(m_path);
        qInstallMessageHandler(m_handler);
        DisarmTrapFailure();
    }

    static void Fail(const char* label) {
        EXPECT_FALSE(ErrorTrap(QLatin1String(label), [] {
            throw AppError(Err::FileNotFound, QStringLiteral("OpenRecipe"), QStringLiteral("File not found"));
        }));
    }

    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("Parvane-Errors.log"));

private:
    QtMessageHandler m_handler = nullptr;
    DeveloperLogPath m_path;
};

TEST_F(DeveloperLog, ACaughtFailureLeavesItsLabelNumberAndDescriptionOnTheCategoryAndInTheFile) {
    Fail("ErrMainmnuGoToWebClickHandler");
    EXPECT_FALSE(ErrorTrap(QStringLiteral("ErrMaincmdAddClickHandler"), [] { throw std::bad_alloc(); }));
    EXPECT_TRUE(ErrorTrap(QStringLiteral("ErrMaincmdDeleteClickHandler"), [] {})); // no failure, no line

    ASSERT_EQ(g_lines.size(), 2);
    EXPECT_EQ(g_lines[0], "ErrMainmnuGoToWebClickHandler: error 53 (OpenRecipe): File not found");
    EXPECT_EQ(g_lines[1], "ErrMaincmdAddClickHandler: error 7 (): Out of memory");
    const QList<QByteArray> lines = Read(file).split('\n');
    ASSERT_EQ(lines.size(), 3); // two lines and the end
    EXPECT_TRUE(lines[0].endsWith(" ErrMainmnuGoToWebClickHandler: error 53 (OpenRecipe): File not found"));
    EXPECT_TRUE(lines[1].endsWith(" ErrMaincmdAddClickHandler: error 7 (): Out of memory"));
    // Each line starts with the time it was written.
    EXPECT_TRUE(
        QDateTime::fromString(QString::fromUtf8(lines[0].left(lines[0].indexOf(' '))), Qt::ISODateWithMs)
            .isValid())
        << lines[0].left(200).toStdString();

    // A trap outside any exception (a failure the code found itself) is logged with its label.
    g_lines.clear();
    ShowErrorInBox(QStringLiteral("ErrReadRecipeSendModBusStringHandler"));
    ASSERT_EQ(g_lines.size(), 1);
    EXPECT_TRUE(g_lines[0].startsWith("ErrReadRecipeSendModBusStringHandler: "));
}

TEST_F(DeveloperLog, ADescriptionOfSeveralLinesStaysOneLineInTheFile) {
    EXPECT_FALSE(
        ErrorTrap(QStringLiteral("ErrX"), [] { ThrowRuntimeError(5, {}, QStringLiteral("one\r\ntwo")); }));
    EXPECT_EQ(Read(file).count('\n'), 1);
}

TEST_F(DeveloperLog, ALinkPlantedAtTheFileIsNotFollowed) {
    const QString target = dir.filePath(QStringLiteral("victim"));
    QFile t(target);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("the user's own file\n");
    t.close();
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(file).constData()), 0);

    Fail("ErrMaincmdAddClickHandler");
    EXPECT_EQ(Read(target), "the user's own file\n");
    // The link gave way to the program's own file.
    EXPECT_FALSE(QFileInfo(file).isSymLink());
    EXPECT_TRUE(Read(file).contains("ErrMaincmdAddClickHandler: error 53"));
    ASSERT_EQ(g_lines.size(), 1);

    // A dangling link makes no file where it points either.
    const QString nowhere = dir.filePath(QStringLiteral("made-through-link"));
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_EQ(::symlink(QFile::encodeName(nowhere).constData(), QFile::encodeName(file).constData()), 0);
    Fail("ErrMaincmdAddClickHandler");
    EXPECT_FALSE(QFileInfo::exists(nowhere));
    EXPECT_TRUE(Read(file).contains("ErrMaincmdAddClickHandler"));
}

TEST_F(DeveloperLog, ALogThatCannotBeWrittenNeverFailsTheTrap) {
    // Not a plain file (a pipe would block a writer), a folder in the way, a missing folder.
    ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    Fail("ErrA");
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Parvane-Errors.log")));
    Fail("ErrB");
    file = dir.filePath(QStringLiteral("no-such-folder/Parvane-Errors.log"));
    Fail("ErrC");
    // The category still has every line.
    EXPECT_EQ(g_lines.size(), 3);
}

TEST_F(DeveloperLog, TheFileStartsAfreshPastItsLimitKeepingOnePrevious) {
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(DeveloperLogLimit, 'x'));
    }
    // A link where the previous file goes is replaced, not written through.
    const QString target = dir.filePath(QStringLiteral("victim"));
    QFile t(target);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("kept");
    t.close();
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(file + ".1").constData()),
              0);

    Fail("ErrMainmnuSaveClickHandler");
    EXPECT_EQ(QFileInfo(file + ".1").size(), DeveloperLogLimit);
    EXPECT_FALSE(QFileInfo(file + ".1").isSymLink());
    EXPECT_EQ(Read(target), "kept");
    EXPECT_LT(QFileInfo(file).size(), 200);
    EXPECT_TRUE(Read(file).contains("ErrMainmnuSaveClickHandler"));
}

// A folder at the previous file's name cannot be replaced: the log starts afresh all the same,
// without the previous file, and its first line says so; the folder keeps what it holds.
TEST_F(DeveloperLog, AFolderWhereThePreviousFileGoesStillKeepsTheLogBounded) {
    const QString previous = file + QStringLiteral(".1");
    ASSERT_TRUE(QDir().mkpath(previous + QStringLiteral("/inside")));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(DeveloperLogLimit - 10, 'x'));
    }
    for (int i = 0; i < 3; ++i) Fail("ErrMainmnuSaveClickHandler");

    EXPECT_LT(QFileInfo(file).size(), DeveloperLogLimit);
    const QList<QByteArray> lines = Read(file).split('\n');
    ASSERT_EQ(lines.size(), 4) << Read(file).left(300).toStdString(); // a notice, two lines, the end
    EXPECT_TRUE(lines[0].contains("starts afresh: the previous log was not kept") &&
                lines[0].contains(QFile::encodeName(previous)))
        << lines[0].left(200).toStdString();
    EXPECT_TRUE(lines[1].endsWith("ErrMainmnuSaveClickHandler: error 53 (OpenRecipe): File not found"));
    EXPECT_TRUE(QFileInfo(previous + QStringLiteral("/inside")).isDir());
}

TEST_F(DeveloperLog, AnArmedFailureIsTakenByTheTrapItNames) {
    int ran = 0;
    FailInTrap(QStringLiteral("ErrB"), AppError(1234, QStringLiteral("test"), QStringLiteral("armed")));
    EXPECT_TRUE(ErrorTrap(QStringLiteral("ErrA"), [&] { ++ran; }));
    AppError caught(0, {}, {});
    EXPECT_FALSE(ErrorTrap(
        QStringLiteral("ErrB"), [&] { ++ran; }, &caught));
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(caught.Number, 1234);
    EXPECT_TRUE(ErrorTrap(QStringLiteral("ErrB"), [&] { ++ran; })); // taken once
    EXPECT_FALSE(DisarmTrapFailure());

    FailInTrap({}, AppError(1, {}, QStringLiteral("any")));
    EXPECT_FALSE(ErrorTrap(QStringLiteral("ErrC"), [&] { ++ran; }));
    FailInTrap({}, AppError(1, {}, QStringLiteral("any")));
    EXPECT_TRUE(DisarmTrapFailure());
    EXPECT_TRUE(ErrorTrap(QStringLiteral("ErrC"), [&] { ++ran; }));
    EXPECT_EQ(ran, 3);
}

TEST_F(DeveloperLog, ATrappedSlotRunsTheHandlerWithItsArgumentsInsideItsTrap) {
    struct Window {
        int seen = 0;
        void Tab_Click(int previous) {
            seen = previous;
            if (previous < 0) ThrowRuntimeError(Err::SubscriptOutOfRange);
        }
    } w;
    auto slot = Trapped("ErrWindowTabClickHandler", &w, &Window::Tab_Click);
    slot(3);
    EXPECT_EQ(w.seen, 3);
    EXPECT_TRUE(g_lines.isEmpty());
    slot(-1); // fails inside its trap, not out of the slot
    ASSERT_EQ(g_lines.size(), 1);
    EXPECT_EQ(g_lines[0], "ErrWindowTabClickHandler: error 9 (): Subscript out of range");

    int sum = 0;
    auto lambda = Trapped("ErrWindowGridMouseDownHandler", [&](int a, const QString& b) {
        sum = a + int(b.size());
        ThrowRuntimeError(Err::Overflow);
    });
    lambda(2, QStringLiteral("abc"));
    EXPECT_EQ(sum, 5);
    ASSERT_EQ(g_lines.size(), 2);
    EXPECT_EQ(g_lines[1], "ErrWindowGridMouseDownHandler: error 6 (): Overflow");
}

} // namespace
