/*
 * The pages in m_pages stay in step with the bar's tabs, one each and in order. SetTab is where
 * the current tab changes: it shows only that tab's page and emits Click. The bar's currentChanged
 * leads into SetTab, while m_settingBar is raised whenever code changes the bar, so that the bar's
 * signal does not come back in. Layout puts the bar on top and every page below it.
 */
#include "widgets/TabControl.h"

#include "core/modErrorHandling.h"
#include "platform/Display.h"

#include <QFrame>
#include <QResizeEvent>
#include <QTabBar>

TabControl::TabControl(int tabs, QWidget* parent) : QWidget(parent) {
    m_bar = new QTabBar(this);
    m_bar->setObjectName(QStringLiteral("TabStrip"));
    m_bar->setExpanding(false);
    m_bar->setDrawBase(false);
    connect(m_bar, &QTabBar::currentChanged, this, [this](int index) {
        // The bar reports -1 when it holds no tabs.
        if (!m_settingBar && index >= 0) SetTab(index);
    });
    // Renaming the control renames its pages.
    connect(this, &QObject::objectNameChanged, this, [this] { NamePages(); });
    SetTabs(tabs);
}

void TabControl::CheckTab(int tab) const {
    if (tab < 0 || tab >= Tabs())
        ThrowRuntimeError(380, QStringLiteral("TabControl"), QStringLiteral("Invalid property value"));
}

void TabControl::SetTabs(int tabs) {
    if (tabs < 1)
        ThrowRuntimeError(380, QStringLiteral("TabControl"), QStringLiteral("Invalid property value"));
    m_settingBar = true;
    while (Tabs() < tabs) {
        auto* page = new QFrame(this);
        page->setFrameShape(QFrame::NoFrame);
        // Before the push Tabs() is the new page's index, so a new page shows only when it belongs
        // to the current tab.
        page->setVisible(Tabs() == m_tab);
        m_pages.push_back(page);
        m_bar->addTab(QStringLiteral("Tab %1").arg(Tabs() - 1));
    }
    while (Tabs() > tabs) {
        // Deleting a page deletes the controls on it.
        delete m_pages.back();
        m_pages.pop_back();
        m_bar->removeTab(m_bar->count() - 1);
    }
    m_settingBar = false;
    NamePages();
    // When the current tab went away, the last one becomes current and Click is raised: 5 tabs at
    // tab 4 cut to 2 moves to tab 1 with Click(4).
    if (m_tab >= Tabs()) SetTab(Tabs() - 1);
    Layout();
}

void TabControl::SetTab(int tab) {
    CheckTab(tab);
    // Choosing the current tab raises no Click.
    if (tab == m_tab) return;
    const int previous = m_tab;
    m_tab = tab;
    m_settingBar = true;
    m_bar->setCurrentIndex(tab);
    m_settingBar = false;
    for (int i = 0; i < Tabs(); ++i) m_pages[size_t(i)]->setVisible(i == tab);
    emit Click(previous);
}

QString TabControl::TabCaption(int tab) const {
    CheckTab(tab);
    return m_bar->tabText(tab);
}

void TabControl::SetTabCaption(int tab, const QString& caption) {
    CheckTab(tab);
    m_bar->setTabText(tab, caption);
    Layout();
}

bool TabControl::TabEnabled(int tab) const {
    CheckTab(tab);
    return m_bar->isTabEnabled(tab);
}

void TabControl::SetTabEnabled(int tab, bool enabled) {
    CheckTab(tab);
    m_bar->setTabEnabled(tab, enabled);
}

void TabControl::SetTabsShown(bool shown) {
    m_tabsShown = shown;
    Layout();
}

int TabControl::TabHeight() const {
    return m_tabsShown ? PixelsToTwips(m_bar->sizeHint().height()) : 0;
}

QWidget* TabControl::Page(int tab) const {
    CheckTab(tab);
    return m_pages[size_t(tab)];
}

void TabControl::SetPage(int tab, QWidget* page) {
    CheckTab(tab);
    QWidget* old = m_pages[size_t(tab)];
    // A null page or the same page changes nothing.
    if (!page || page == old) return;
    page->setParent(this);
    m_pages[size_t(tab)] = page;
    delete old;
    page->setVisible(tab == m_tab);
    NamePages();
    Layout();
}

void TabControl::NamePages() {
    for (int i = 0; i < Tabs(); ++i)
        m_pages[size_t(i)]->setObjectName(objectName() + QStringLiteral("_%1").arg(i));
}

void TabControl::Layout() {
    int top = 0;
    m_bar->setVisible(m_tabsShown);
    if (m_tabsShown) {
        top = m_bar->sizeHint().height();
        m_bar->setGeometry(0, 0, width(), top);
    }
    // A control shorter than the strip gives its pages height 0.
    for (QWidget* page : m_pages) page->setGeometry(0, top, width(), std::max(0, height() - top));
}

void TabControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Layout();
}
