// The tab control: tabs and their pages by name, Click with the tab that was current, by
// code and by the user, and the hidden tab strip.
#include "widgets/TabControl.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(TabControl, ClickGivesThePreviousTab) {
    TabControl t(3);
    t.setObjectName("SSTabExpertView");
    t.resize(400, 300);
    QSignalSpy clicks(&t, &TabControl::Click);
    EXPECT_EQ(t.Tab(), 0);
    t.SetTab(1);
    t.SetTab(1); // no change, no click
    t.SetTab(0);
    ASSERT_EQ(clicks.count(), 2);
    EXPECT_EQ(clicks[0][0].toInt(), 0);
    EXPECT_EQ(clicks[1][0].toInt(), 1);

    // The user's click on a tab.
    t.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t));
    QTabBar* bar = t.TabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    EXPECT_EQ(t.Tab(), 2);
    ASSERT_EQ(clicks.count(), 3);
    EXPECT_EQ(clicks[2][0].toInt(), 0);
    EXPECT_THROW(t.SetTab(3), std::exception);
}

TEST(TabControl, PagesByNameAndOnlyTheCurrentShows) {
    TabControl t(2);
    t.setObjectName("SSTabMain");
    t.SetTabs(5);
    t.resize(400, 300);
    t.SetTabCaption(4, "Contents");
    EXPECT_EQ(t.TabCaption(4), "Contents");
    auto* page4 = t.findChild<QWidget*>("SSTabMain_4");
    ASSERT_NE(page4, nullptr);
    EXPECT_EQ(page4, t.Page(4));
    t.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t));
    t.SetTab(4);
    EXPECT_TRUE(t.Page(4)->isVisible());
    EXPECT_FALSE(t.Page(0)->isVisible());

    // Without the strip the page fills the control.
    t.SetTabsShown(false);
    EXPECT_FALSE(t.TabBar()->isVisible());
    EXPECT_EQ(t.Page(4)->geometry(), t.rect());
    EXPECT_EQ(t.TabHeight(), 0);
}

// A page of its own takes the tab's place: named, placed and shown as the one it replaces.
TEST(TabControl, APageOfItsOwnTakesTheTabsPlace) {
    TabControl t(3);
    t.setObjectName("SSTabMain");
    t.resize(400, 300);
    QPointer<QWidget> old = t.Page(1);
    auto* mine = new QWidget;
    t.SetPage(1, mine);
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(t.Page(1), mine);
    EXPECT_EQ(mine->parentWidget(), &t);
    EXPECT_EQ(mine->objectName(), "SSTabMain_1");
    EXPECT_EQ(mine->geometry(), t.Page(0)->geometry());
    t.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t));
    EXPECT_FALSE(mine->isVisible());
    t.SetTab(1);
    EXPECT_TRUE(mine->isVisible());
    EXPECT_FALSE(t.Page(0)->isVisible());
    EXPECT_THROW(t.SetPage(3, new QWidget(&t)), std::exception);
}

} // namespace
