#pragma once
// Unloading a window from inside one of its own handlers: the window hides at once and its
// default instance is released when control is back in the event loop, so no handler of the
// window runs on after the window is gone. A newer instance made meanwhile is left alone.

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

template <class T> void UnloadFromHandler(T* window) {
    window->hide();
    QPointer<T> w(window);
    QTimer::singleShot(0, QCoreApplication::instance(), [w] {
        if (w && T::IsLoaded() && T::Instance() == w.data()) T::Unload();
    });
}
