#pragma once
// The default instance of a window: created and loaded (hidden) on first reference, released
// when it unloads. A window class derives from DefaultInstance<itself>; it may define
//   void Form_Load();                  run once after construction
//   void Form_Unload(int& cancel);     run by Unload(); a non-zero cancel keeps the window
// Every control is a member with its own name as objectName, so tests find it with findChild.
// ReleaseAllForms lets every default instance go at once.

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace FormInstances {
// The Release of every window class whose default instance was ever made.
inline std::vector<void (*)()>& Releasers() {
    static std::vector<void (*)()> releasers;
    return releasers;
}
} // namespace FormInstances

template <class T> class DefaultInstance {
public:
    // The default instance, created and loaded on first use.
    static T* Instance() {
        if (!s_instance) {
            static const bool known = (FormInstances::Releasers().push_back(&DefaultInstance::Release), true);
            (void)known;
            T* w = new T();
            s_instance = w;
            if constexpr (requires(T & t) { t.Form_Load(); }) w->Form_Load();
        }
        return s_instance.data();
    }
    static bool IsLoaded() { return !s_instance.isNull(); }

    // Unloads the default instance; false when its unload handler cancelled.
    static bool Unload() {
        if (!s_instance) return true;
        if constexpr (requires(T & t, int& c) { t.Form_Unload(c); }) {
            int cancel = 0;
            s_instance->Form_Unload(cancel);
            if (cancel != 0) return false;
        }
        T* w = s_instance.data();
        s_instance = nullptr;
        if (w) {
            w->hide();
            delete w;
        }
        return true;
    }

    // Releases the default instance without its unload handler: the window hides now and is
    // deleted when control returns to the event loop (so a handler of the window itself can
    // release it); the next use creates a new instance.
    static void Release() {
        T* w = s_instance.data();
        s_instance = nullptr;
        if (w) {
            w->hide();
            w->deleteLater();
        }
    }

    // Lets the default instance go without deleting it: the next use creates a new instance,
    // and the window deletes itself (a window that closes while a handler of its own still
    // runs deletes itself once that handler has returned).
    static void Forget() { s_instance = nullptr; }

private:
    static inline QPointer<T> s_instance;
};

// Releases every default instance without its unload handler and deletes them now; the next use
// of each makes a new one.
inline void ReleaseAllForms() {
    auto& releasers = FormInstances::Releasers();
    for (size_t i = 0; i < releasers.size(); ++i) releasers[i](); // a release may make another class known
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
