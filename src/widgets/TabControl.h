#pragma once
// A tabbed container: numbered tabs (from 0), each with a page that holds its controls; the
// current tab's page shows. Click(PreviousTab) comes whenever the current tab changes, by the
// user or by code. The tab strip can be hidden, so that only code changes the tab.
//
// The pages are child widgets named "<control>_<index>" (they follow the control's objectName),
// so tests find them with findChild. Controls placed on a page have the page's top-left corner
// as their origin.

#include <QWidget>
#include <vector>

class QTabBar;

class TabControl : public QWidget {
    Q_OBJECT
public:
    explicit TabControl(int tabs = 1, QWidget* parent = nullptr);
    explicit TabControl(QWidget* parent) : TabControl(1, parent) {}

    int Tabs() const { return int(m_pages.size()); }
    void SetTabs(int tabs);

    // The current tab; setting another one raises Click with the tab that was current.
    int Tab() const { return m_tab; }
    void SetTab(int tab);

    QString TabCaption(int tab) const;
    void SetTabCaption(int tab, const QString& caption);
    bool TabEnabled(int tab) const;
    void SetTabEnabled(int tab, bool enabled);

    // The tab strip: shown (default) or hidden.
    bool TabsShown() const { return m_tabsShown; }
    void SetTabsShown(bool shown);
    // Height of the tab strip in twips.
    int TabHeight() const;

    // The page of a tab, the parent of that tab's controls.
    QWidget* Page(int tab) const;
    // Puts a page made elsewhere (a class of its own) in place of the tab's page, which goes with
    // its controls. The new page becomes a child of the control, named and placed as the others.
    void SetPage(int tab, QWidget* page);
    // The tab strip (tests click its tabs).
    QTabBar* TabBar() const { return m_bar; }

signals:
    void Click(int PreviousTab);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void CheckTab(int tab) const;
    void NamePages();
    void Layout();

    QTabBar* m_bar = nullptr;
    std::vector<QWidget*> m_pages;
    int m_tab = 0;
    bool m_tabsShown = true;
    bool m_settingBar = false;
};
