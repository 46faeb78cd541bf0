/*
 * Builds a horizontal bar of tool buttons kept in a vector, where a button's position plus one is
 * its index. AddButton places each button before a trailing stretch and connects its click to
 * ButtonClick with that index. A drop-down button also gets a menu, and choosing one of its
 * actions emits ButtonMenuClick with that action's data key. Object names are rebuilt from the
 * bar's objectName whenever a button is added or the bar is renamed. Lookups by index throw error
 * 35600 outside 1 to ButtonCount.
 */
#include "widgets/ButtonBar.h"

#include "core/modErrorHandling.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

ButtonBar::ButtonBar(QWidget* parent) : QWidget(parent) {
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(2);
    // The stretch keeps the buttons packed to the left; AddButton inserts before it, at count() -
    // 1.
    m_layout->addStretch(1);
    // Renaming the bar renames every button and menu action, so they keep the bar's name as their
    // prefix.
    connect(this, &QObject::objectNameChanged, this, [this] { NameButtons(); });
}

int ButtonBar::AddButton(int style, const QIcon& icon) {
    Entry e;
    e.Style = style;
    e.Button = new QToolButton(this);
    e.Button->setAutoRaise(true);
    e.Button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    e.Button->setIcon(icon);
    // Taken before push_back, so the first button gets 1. The class has no way to remove a button,
    // so the index captured by the click lambda stays right.
    const int index = ButtonCount() + 1;
    // A separator is disabled, 8 pixels wide, takes no focus and emits no click.
    if (style == tbrSeparator) {
        e.Button->setEnabled(false);
        e.Button->setFixedWidth(8);
        e.Button->setFocusPolicy(Qt::NoFocus);
    } else {
        connect(e.Button, &QToolButton::clicked, this, [this, index] { emit ButtonClick(index); });
    }
    if (style == tbrDropdown) {
        e.Menu = new QMenu(e.Button);
        e.Button->setMenu(e.Menu);
        e.Button->setPopupMode(QToolButton::MenuButtonPopup);
        connect(e.Menu, &QMenu::triggered, this,
                [this](QAction* a) { emit ButtonMenuClick(a->data().toString()); });
    }
    m_layout->insertWidget(m_layout->count() - 1, e.Button);
    m_buttons.push_back(e);
    NameButtons();
    return index;
}

QToolButton* ButtonBar::Button(int index) const {
    if (index < 1 || index > ButtonCount())
        ThrowRuntimeError(35600, QStringLiteral("ButtonBar"), QStringLiteral("Index out of bounds"));
    return m_buttons[size_t(index - 1)].Button;
}

int ButtonBar::Style(int index) const {
    // Called only for its range check, which throws 35600 before the vector is read.
    Button(index);
    return m_buttons[size_t(index - 1)].Style;
}

QMenu* ButtonBar::ButtonMenus(int index) const {
    Button(index);
    return m_buttons[size_t(index - 1)].Menu;
}

QAction* ButtonBar::AddButtonMenu(int index, const QString& key, const QString& text) {
    QMenu* menu = ButtonMenus(index);
    if (!menu)
        ThrowRuntimeError(35600, QStringLiteral("ButtonBar"), QStringLiteral("Not a drop-down button"));
    QAction* a = menu->addAction(text);
    a->setData(key);
    // Example: a bar named "tb", button 2 and key "open" give the action name "tb_2_open".
    a->setObjectName(objectName() + QStringLiteral("_%1_%2").arg(index).arg(key));
    return a;
}

QAction* ButtonBar::AddButtonMenuSeparator(int index) {
    QMenu* menu = ButtonMenus(index);
    if (!menu)
        ThrowRuntimeError(35600, QStringLiteral("ButtonBar"), QStringLiteral("Not a drop-down button"));
    return menu->addSeparator();
}

QAction* ButtonBar::ButtonMenu(int index, const QString& key) const {
    QMenu* menu = ButtonMenus(index);
    // A button without a menu gives nullptr instead of an error; otherwise the first action whose
    // data equals the key wins.
    if (!menu) return nullptr;
    for (QAction* a : menu->actions())
        if (a->data().toString() == key) return a;
    return nullptr;
}

void ButtonBar::NameButtons() {
    for (int i = 0; i < ButtonCount(); ++i) {
        const Entry& e = m_buttons[size_t(i)];
        e.Button->setObjectName(objectName() + QStringLiteral("_%1").arg(i + 1));
        if (e.Menu)
            for (QAction* a : e.Menu->actions())
                a->setObjectName(objectName() +
                                 QStringLiteral("_%1_%2").arg(i + 1).arg(a->data().toString()));
    }
}
