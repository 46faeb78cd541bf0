#pragma once
// Window handlers made to fail, for the tests of their traps (window tests only):
//
//   TrapLog log;                                   // records the lines of "parvane.errors"
//   FailInTrap("ErrMaincmdAddClickHandler", TestFailure());
//   ... the user fires the control ...
//   EXPECT_TRUE(log.Caught("ErrMaincmdAddClickHandler"));  // its trap took the failure
//   EXPECT_FALSE(log.Escaped());                            // the last guard saw nothing
//
//   CommandsWithoutTrap(window, "ErrMain", {...})
//       fires every named command of the window (menu items "mnu..." without a submenu, buttons,
//       check boxes and options "cmd...", "Command...", "chk...", "opt...") with a failure armed for whatever
//       trap runs first, and gives the names of those whose failure the command's own trap did not take:
//       a trap of the window (a label starting with the prefix) that names the command's click (see
//       IsOwnTrap), or the label given for it where its label does not name it. A trap of a function
//       the handler calls is not the handler's own.

#include "core/modErrorHandling.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QMenu>
#include <QMetaMethod>
#include <QPointer>
#include <QStringList>
#include <QTimer>

inline constexpr int32_t TestFailureNumber = 4242;

inline AppError TestFailure() {
    return AppError(TestFailureNumber, QStringLiteral("test"), QStringLiteral("a failure made by the test"));
}

class TrapLog {
public:
    TrapLog() {
        Lines().clear();
        m_previous = qInstallMessageHandler(&TrapLog::Record);
    }
    ~TrapLog() {
        qInstallMessageHandler(m_previous);
        DisarmTrapFailure();
    }
    TrapLog(const TrapLog&) = delete;
    TrapLog& operator=(const TrapLog&) = delete;

    static QStringList& Lines() {
        static QStringList lines;
        return lines;
    }
    // The line the trap with this label wrote for the test's failure ("" when none).
    static QString CaughtLine(const QString& label) {
        for (const QString& line : Lines())
            if (line.startsWith(label + QStringLiteral(": error %1 ").arg(TestFailureNumber))) return line;
        return {};
    }
    static bool Caught(const QString& label) { return !CaughtLine(label).isEmpty(); }
    // The label of the trap that took the test's failure ("" when none did).
    static QString CatchingLabel() {
        const QString mark = QStringLiteral(": error %1 ").arg(TestFailureNumber);
        for (const QString& line : Lines())
            if (const qsizetype at = line.indexOf(mark); at > 0) return line.left(at);
        return {};
    }
    // True when a failure got past every trap to the event loop's last guard.
    static bool Escaped() {
        for (const QString& line : Lines())
            if (line.startsWith(QLatin1String("A failure left an event handler"))) return true;
        return false;
    }

private:
    static void Record(QtMsgType, const QMessageLogContext& context, const QString& message) {
        if (QLatin1String(context.category) == QLatin1String("parvane.errors")) Lines() << message;
    }
    QtMessageHandler m_previous = nullptr;
};

// Fires one command as the user would reach it (enabled for the purpose), with the failure armed
// for whatever trap runs first; gives the label of the trap that took it ("" when none did).
inline QString FireWithFailure(QObject* command) {
    TrapLog::Lines().clear();
    // A window that a handler opens before any trap is closed again.
    QTimer closer;
    closer.setInterval(20);
    closer.callOnTimeout([] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
    });
    closer.start();
    FailInTrap({}, TestFailure());
    if (auto* a = qobject_cast<QAction*>(command)) {
        const QPointer<QAction> action(a);
        const bool enabled = action->isEnabled();
        action->setEnabled(true);
        action->trigger();
        if (action) action->setEnabled(enabled);
    } else if (auto* b = qobject_cast<QAbstractButton*>(command)) {
        const QPointer<QAbstractButton> button(b);
        const bool enabled = button->isEnabled();
        button->setEnabled(true);
        button->click();
        if (button) button->setEnabled(enabled);
    }
    DisarmTrapFailure();
    return TrapLog::CatchingLabel();
}

// True when something is connected to a click of the button (a check box's or option's change
// included): the buttons without are read by other commands and have no handler of their own.
struct ButtonHandlers : QObject {
    static bool Has(QAbstractButton* button) {
        constexpr auto connected = &ButtonHandlers::isSignalConnected;
        for (const char* signal :
             {"clicked(bool)", "toggled(bool)", "pressed()", "released()", "stateChanged(int)"}) {
            const int index = button->metaObject()->indexOfSignal(signal);
            if (index >= 0 && (button->*connected)(button->metaObject()->method(index))) return true;
        }
        return false;
    }
};

// True when the label is that of the command's own click handler: "Err", the window's part (if
// any), the command's name and "ClickHandler" ("ErrMaincmdAddClickHandler" for cmdAdd). The name may stand
// without its kind ("ErrPropertiesOKClickHandler" for cmdOK), but then no other kind stands before
// it ("ErrMaincmdSaveClickHandler" is not mnuSave's).
inline bool IsOwnTrap(const QString& label, const QString& command) {
    static const QLatin1String click("ClickHandler");
    if (!label.startsWith(QLatin1String("Err")) || !label.endsWith(click)) return false;
    const QString stem = label.left(label.size() - click.size());
    if (stem.endsWith(command, Qt::CaseInsensitive)) return true;
    for (const char* kind : {"mnu", "cmd", "chk", "opt"}) {
        if (!command.startsWith(QLatin1String(kind))) continue;
        const QString bare = command.mid(3);
        if (!stem.endsWith(bare)) return false;
        const QString before = stem.left(stem.size() - bare.size());
        for (const char* other : {"mnu", "cmd", "chk", "opt"})
            if (before.endsWith(QLatin1String(other), Qt::CaseInsensitive)) return false;
        return true;
    }
    return false;
}

inline QStringList CommandsWithoutTrap(QWidget* window, const QString& labelPrefix,
                                       const QStringList& skip = {},
                                       const QHash<QString, QString>& ownLabels = {}) {
    QList<QPointer<QObject>> commands;
    for (QAction* action : window->findChildren<QAction*>())
        if (action->objectName().startsWith(QLatin1String("mnu")) && !action->menu() &&
            !action->isSeparator())
            commands << action;
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        for (const char* prefix : {"cmd", "Command", "chk", "opt"})
            if (button->objectName().startsWith(QLatin1String(prefix), Qt::CaseInsensitive)) {
                if (ButtonHandlers::Has(button)) commands << button;
                break;
            }
    QStringList without;
    for (const QPointer<QObject>& command : commands) {
        if (!command || skip.contains(command->objectName())) continue;
        const QString name = command->objectName();
        const QString label = FireWithFailure(command);
        const bool own = ownLabels.contains(name) ? label == ownLabels.value(name) : IsOwnTrap(label, name);
        if (!label.startsWith(labelPrefix) || !own)
            without << name + QStringLiteral(" (") + label + QLatin1Char(')');
    }
    return without;
}
