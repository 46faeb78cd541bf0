#pragma once
// Watches for modal windows while it lives: each one that shows is recorded by its objectName
// and then acted on (rejected unless an action for its name was given).
#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>

class ModalWatcher {
public:
    ModalWatcher() {
        m_timer.setInterval(10);
        m_timer.callOnTimeout([this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || !w->isVisible() || w == m_handled.data()) return;
            m_handled = w;
            const QString name = w->objectName();
            Seen << name;
            if (const auto it = m_actions.constFind(name); it != m_actions.constEnd())
                (*it)(w);
            else if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
            else
                w->close();
        });
        m_timer.start();
    }
    // What to do with the window named name instead of rejecting it.
    void On(const QString& name, std::function<void(QWidget*)> action) {
        m_actions.insert(name, std::move(action));
    }

    QStringList Seen;

private:
    QTimer m_timer;
    QPointer<QWidget> m_handled; // a window deleted since is a new one, whatever its address
    QHash<QString, std::function<void(QWidget*)>> m_actions;
};
