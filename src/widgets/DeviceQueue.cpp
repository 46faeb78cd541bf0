#include "widgets/DeviceQueue.h"

#include "comms/DeviceTransfer.h"
#include "core/modErrorHandling.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <deque>

namespace {

struct Waiting {
    QPointer<QObject> owner;
    std::function<void()> work;
};

std::deque<Waiting>& Queue() {
    static std::deque<Waiting> queue;
    return queue;
}

// How often a waiting command asks whether the device is free.
constexpr int kPollMs = 10;
bool g_scheduled = false;

void DropGone() {
    auto& queue = Queue();
    while (!queue.empty() && queue.front().owner.isNull()) queue.pop_front();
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
    if (Queue().empty()) return;
    if (TransferRunning()) {
        Schedule();
        return;
    }
    Waiting next = std::move(Queue().front());
    Queue().pop_front();
    Schedule(); // the next command waits for the one started here
    ErrorTrap(QStringLiteral("ErrDeviceQueue"), next.work);
}

} // namespace

bool RunWhenDeviceFree(QObject* owner, std::function<void()> work) {
    DropGone();
    if (!TransferRunning() && Queue().empty()) {
        work();
        return true;
    }
    Queue().push_back({owner, std::move(work)});
    Schedule();
    return false;
}

bool DeviceFree() {
    DropGone();
    return !TransferRunning() && Queue().empty();
}
