#pragma once
// A toolbar of numbered buttons (from 1): plain buttons, separators and drop-down buttons
// whose list entries carry a key and a text. Each button is a child named
// "<toolbar>_<index>" (following the toolbar's objectName); a drop-down entry is an action named
// "<toolbar>_<index>_<key>". A click on a button's face raises ButtonClick with its index; a
// chosen list entry raises ButtonMenuClick with the entry's key.

#include <QIcon>
#include <QWidget>
#include <vector>

class QAction;
class QMenu;
class QToolButton;

class ButtonBar : public QWidget {
    Q_OBJECT
public:
    enum ButtonStyle : int { tbrDefault = 0, tbrSeparator = 3, tbrDropdown = 5 };

    explicit ButtonBar(QWidget* parent = nullptr);

    // Adds a button at the end and returns its index.
    int AddButton(int style, const QIcon& icon = QIcon());
    int ButtonCount() const { return int(m_buttons.size()); }
    // The button at a 1-based index (a separator too); error 35600 outside the bar.
    QToolButton* Button(int index) const;
    int Style(int index) const;

    // Entries of a drop-down button's list.
    QAction* AddButtonMenu(int index, const QString& key, const QString& text = QString());
    // A separator line in the drop-down list of the button; it has no key and no text.
    QAction* AddButtonMenuSeparator(int index);
    QAction* ButtonMenu(int index, const QString& key) const;
    QMenu* ButtonMenus(int index) const;

signals:
    void ButtonClick(int index);
    void ButtonMenuClick(const QString& key);

private:
    void NameButtons();

    struct Entry {
        QToolButton* Button = nullptr;
        int Style = tbrDefault;
        QMenu* Menu = nullptr;
    };
    std::vector<Entry> m_buttons;
    class QHBoxLayout* m_layout = nullptr;
};
