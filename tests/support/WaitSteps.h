#pragma once
// What a window test needs while the program waits on the test device and lets events run: a
// guard that closes the modal windows a test left open before its time is up (so that its waits
// return and it fails with its reason), and a record of every window or box that opened inside a
// wait on the device.
#include "comms/DeviceTransfer.h"
#include "platform/MsgBoxWatch.h"
#include "support/TestDeadline.h"
#include "widgets/DeviceQueue.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <utility>

namespace WaitSteps {

// What a wait leaves of the test's time, so that a test that waited in vain still ends by itself.
constexpr int kMarginMs = 20000;
inline int Patience() {
    return std::max(1, TestDeadline::MsLeft() - kMarginMs);
}

// How long nothing may wait for the device before what a kept command brings is given up.
constexpr int kSettledMs = 500;

// Waits until done() holds, or until no kept command can bring it any more: once pressed() holds
// (the commands were pressed), no command waits for the device and no transfer holds it
// (DeviceFree) at every look for kSettledMs. True when done() held. A command that was not kept
// so fails its test as soon as the others have run, not at the test's deadline.
inline bool WaitForKeptCommands(const std::function<bool()>& pressed, const std::function<bool()>& done) {
    QElapsedTimer free;
    (void)QTest::qWaitFor(
        [&] {
            if (done()) return true;
            if (!pressed() || !DeviceFree()) {
                free.invalidate();
                return false;
            }
            if (!free.isValid()) free.start();
            return free.elapsed() >= kSettledMs;
        },
        Patience());
    return done();
}

// Closes the active modal window once the test has less than half its margin left.
class ModalGuard {
public:
    ModalGuard() {
        m_timer.callOnTimeout([] {
            if (TestDeadline::MsLeft() > kMarginMs / 2) return;
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        });
        m_timer.start(200);
    }
    void Stop() { m_timer.stop(); }

private:
    QTimer m_timer;
};

// Records, while it lives, every modal window and every message box that opens inside a wait on
// the device; every box also goes to onBox, if given.
class OpenedInAWait {
public:
    explicit OpenedInAWait(std::function<void(const DialogRecord&)> onBox = {})
        : m_windows(SetModalInWaitWatch([this](const QString& what) { Seen << what; })),
          m_boxes(SetMsgBoxWatch([this, onBox = std::move(onBox)](const DialogRecord& box) {
              if (InsideDeviceWait()) Seen << QStringLiteral("box: ") + box.Prompt;
              if (onBox) onBox(box);
          })) {}
    ~OpenedInAWait() {
        SetModalInWaitWatch(m_windows);
        SetMsgBoxWatch(m_boxes);
    }
    OpenedInAWait(const OpenedInAWait&) = delete;
    OpenedInAWait& operator=(const OpenedInAWait&) = delete;
    QStringList Seen;

private:
    ModalInWaitWatch m_windows;
    MsgBoxWatch m_boxes;
};

} // namespace WaitSteps
