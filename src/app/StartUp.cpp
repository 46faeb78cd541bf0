/*
 * Start-up helpers: running the splash window, ending the program by exception, choosing the
 * start-failure sentence, the screen size, the display switch and a single-instance lock file.
 * Screen size and switcher come from functions set through setters; these and the lock stay in
 * file-level state until replaced or released.
 */
#include "app/StartUp.h"

#include "app/frmSplash.h"
#include "core/StartFailureTexts.h"
#include "platform/EndProgram.h"

#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <QLockFile>
#include <QScreen>
#include <QStandardPaths>
#include <memory>

namespace {
std::function<QSize()> g_screenSource;
std::function<int(int, int)> g_switcher;
QString g_lockPath;
std::unique_ptr<QLockFile> g_lock;
} // namespace

namespace StartUp {

std::optional<int> Run() {
    try {
        // An End thrown while the splash instance is created arrives here as ProgramEnded, and its
        // code is returned after unloading the splash.
        frmSplash::Instance();
    } catch (const ProgramEnded& e) {
        frmSplash::Unload();
        return e.ExitCode;
    }
    return std::nullopt;
}

void End(int exitCode) {
    EndProgram(exitCode);
    // The throw unwinds back to Run even when EndProgram returns.
    throw ProgramEnded{exitCode};
}

const char* FailureSentence(const QString& language) {
    struct Sentence {
        const char* language;
        QLocale::Language desktop;
        const char* text;
    };
    static const Sentence sentences[] = {
        {"English", QLocale::English, StartFailureTexts::English},
        {"French", QLocale::French, StartFailureTexts::French},
        {"German", QLocale::German, StartFailureTexts::German},
        {"Italian", QLocale::Italian, StartFailureTexts::Italian},
        {"Spanish", QLocale::Spanish, StartFailureTexts::Spanish},
    };
    // Matched case-insensitively first, then by the desktop locale; an empty language on a German
    // desktop gives the German sentence.
    for (const Sentence& s : sentences)
        if (language.compare(QLatin1String(s.language), Qt::CaseInsensitive) == 0) return s.text;
    const QLocale::Language desktop = QLocale().language();
    for (const Sentence& s : sentences)
        if (s.desktop == desktop) return s.text;
    return StartFailureTexts::English;
}

QSize ScreenSize() {
    if (g_screenSource) return g_screenSource();
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize(0, 0);
}

void SetScreenSizeSource(std::function<QSize()> source) {
    g_screenSource = std::move(source);
}

int SwitchDisplay(int width, int height) {
    if (g_switcher) return g_switcher(width, height);
    return -1;
}

bool DisplaySwitchOffered() {
    return bool(g_switcher);
}

void SetDisplaySwitcher(std::function<int(int, int)> switcher) {
    g_switcher = std::move(switcher);
}

QString InstanceLockPath() {
    if (!g_lockPath.isEmpty()) return g_lockPath;
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    return dir + QStringLiteral("/parvane.lock");
}

void SetInstanceLockPath(const QString& path) {
    // Any lock held at the old path is dropped first.
    ReleaseInstanceLock();
    g_lockPath = path;
}

bool TakeInstanceLock() {
    if (g_lock) return true;
    // tryLock(0) does not wait, and a repeat call while the lock is held returns true.
    auto lock = std::make_unique<QLockFile>(InstanceLockPath());
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) return false;
    g_lock = std::move(lock);
    return true;
}

void ReleaseInstanceLock() {
    g_lock.reset();
}

} // namespace StartUp
