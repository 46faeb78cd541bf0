#include "widgets/DeviceQueue.h"

#include "comms/DeviceTransfer.h"
#include "comms/modStatusPanel.h"
#include "core/modErrorHandling.h"
#include "platform/MsgBox.h"
#include "state/Globals.h"
#include "state/LanguageText.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <deque>
#include <utility>

namespace {

struct Waiting {
    QPointer<QObject> owner;
    std::function<void()> work;
    // How many commands ran when it was kept: it waits for those that ran before it to end, and
    // goes before the commands kept by fewer.
    int level = 0;
};

std::deque<Waiting>& Queue() {
    static std::deque<Waiting> queue;
    return queue;
}

// Commands running now, one inside another (a kept Next of a wizard that a kept command opened).
int g_running = 0;

// How often a waiting command asks whether the device is free.
constexpr int kPollMs = 10;
bool g_scheduled = false;

void LogModalInWait(const QString& what) {
    WriteDeveloperLog(QStringLiteral("A window did not open inside a wait on the device: %1").arg(what));
}

ModalInWaitWatch& ModalWatch() {
    static ModalInWaitWatch watch = LogModalInWait;
    return watch;
}

void DropGone() {
    auto& queue = Queue();
    queue.erase(std::remove_if(queue.begin(), queue.end(), [](const Waiting& w) { return w.owner.isNull(); }),
                queue.end());
}

// The command that goes next: the first one kept while as many commands ran as run now. Those kept
// by fewer wait for the running ones to end.
std::deque<Waiting>::iterator Next() {
    auto& queue = Queue();
    return std::find_if(queue.begin(), queue.end(), [](const Waiting& w) { return w.level >= g_running; });
}

// Drops an owner's kept commands when it is hidden (closed, unloaded, released). A hide that the
// window system makes (a minimized window) is no close.
class OwnerWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide && !event->spontaneous()) DropKeptCommands(watched);
        return false;
    }
};

void Watch(QObject* owner) {
    static OwnerWatch watch;
    if (owner && owner->isWidgetType()) owner->installEventFilter(&watch);
}

void Poll();

// A fresh single-shot timer each time: a command may open a modal window, and a timer whose
// handler is still running would not fire again inside it.
void Schedule() {
    if (g_scheduled || Queue().empty()) return;
    g_scheduled = true;
    QTimer::singleShot(kPollMs, QCoreApplication::instance(), Poll);
}

void Poll() {
    g_scheduled = false;
    DropGone();
    auto next = Next();
    if (next == Queue().end()) return; // the running command's end schedules again
    if (TransferRunning()) {
        Schedule();
        return;
    }
    const std::function<void()> work = std::move(next->work);
    Queue().erase(next);
    {
        DeviceCommandScope running; // the commands kept before it wait until it has returned
        ErrorTrap(QStringLiteral("ErrDeviceQueue"), work);
    }
}

} // namespace

DeviceCommandScope::DeviceCommandScope() {
    ++g_running;
}

DeviceCommandScope::~DeviceCommandScope() {
    --g_running;
    // What was kept inside the command that ended now goes in its place.
    for (Waiting& w : Queue()) w.level = std::min(w.level, g_running);
    Schedule();
}

bool RunWhenDeviceFree(QObject* owner, std::function<void()> work) {
    DropGone();
    if (!TransferRunning() && Next() == Queue().end()) {
        DeviceCommandScope running;
        work();
        return true;
    }
    Watch(owner);
    Queue().push_back({owner, std::move(work), g_running});
    Schedule();
    return false;
}

void DropKeptCommands(const QObject* owner) {
    auto& queue = Queue();
    queue.erase(
        std::remove_if(queue.begin(), queue.end(), [owner](const Waiting& w) { return w.owner == owner; }),
        queue.end());
}

bool DeviceFree() {
    DropGone();
    return !TransferRunning() && Next() == Queue().end();
}

ModalInWaitWatch SetModalInWaitWatch(ModalInWaitWatch watch) {
    if (!watch) watch = LogModalInWait;
    return std::exchange(ModalWatch(), std::move(watch));
}

namespace {

CommandKeeper& Keeper() {
    static CommandKeeper keeper;
    return keeper;
}

// A refused opening: the status bar says so, and the watch is told.
void Refused(const QString& what) {
    ErrorTrap(QStringLiteral("ErrDeviceWaitGate"), [] {
        if (G.LanguageTexts.Contains(QStringLiteral("BUSY6"))) SetStatusPanel(1, LanguageText("BUSY6"));
    });
    ModalWatch()(what);
}

// The prompts of the transfers' own questions that may open now, innermost last.
QStringList& OwnQuestions() {
    static QStringList prompts;
    return prompts;
}

bool IsOwnQuestion(const QString& kind, const QString& prompt) {
    return kind == QLatin1String("MsgBox") && OwnQuestions().contains(prompt);
}

Opening DeviceWaitGate(const DialogRecord& box, std::function<void()> showLater) {
    if (!InsideDeviceWait() || IsOwnQuestion(box.Kind, box.Prompt)) return Opening::Now;
    if (showLater) {
        KeepUntilDeviceFree(QStringLiteral("box: ") + box.Prompt, std::move(showLater));
        return Opening::Later;
    }
    Refused(box.Kind + QStringLiteral(": ") + (box.Prompt.isEmpty() ? box.Title : box.Prompt));
    return Opening::Refused;
}

} // namespace

TransferOwnQuestion::TransferOwnQuestion(const QString& prompt) {
    OwnQuestions().append(prompt);
}

TransferOwnQuestion::~TransferOwnQuestion() {
    OwnQuestions().removeLast();
}

void SetCommandKeeper(CommandKeeper keeper) {
    Keeper() = std::move(keeper);
}

void KeepUntilDeviceFree(const QString& name, std::function<void()> work) {
    if (Keeper())
        Keeper()(name, std::move(work));
    else
        RunWhenDeviceFree(QCoreApplication::instance(), std::move(work));
}

void InstallDeviceWaitGate() {
    SetOpeningGate(DeviceWaitGate);
}

// A modal window shown inside a wait (one that no box or dialog function opened) is kept off the
// screen and closed from its own event loop, before anything else of it runs.
void WatchModalOpening(QObject* receiver, const QEvent* event) {
    if (event->type() != QEvent::Show || !receiver->isWidgetType()) return;
    auto* window = static_cast<QWidget*>(receiver);
    if (!window->isWindow() || window->windowModality() == Qt::NonModal || !InsideDeviceWait()) return;
    // The message box of a transfer's own question.
    if (const auto* box = qobject_cast<const QMessageBox*>(window);
        box && IsOwnQuestion(QStringLiteral("MsgBox"), box->text()))
        return;
    window->setAttribute(Qt::WA_DontShowOnScreen, true);
    QTimer::singleShot(0, window, [w = QPointer<QWidget>(window)] {
        if (!w) return;
        if (auto* dialog = qobject_cast<QDialog*>(w.data()))
            dialog->reject();
        else
            w->close();
        if (w) w->setAttribute(Qt::WA_DontShowOnScreen, false);
    });
    Refused(QString::fromLatin1(window->metaObject()->className()) + QLatin1Char(' ') + window->objectName());
}
