// The small controls of the widget layer: the toolbar's numbered buttons and keyed drop-down
// entries, shapes and lines in twips with their colours, pictures that do or do not load, and
// labels that report clicks.
#include "platform/Display.h"
#include "widgets/ButtonBar.h"
#include "widgets/ClickLabel.h"
#include "widgets/ImageBox.h"
#include "widgets/Shapes.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Buttons are numbered from 1 in the order they are added, and the separator counts, so the
// drop-down is button 3.
TEST(ButtonBar, NumberedButtonsAndKeyedEntries) {
    ButtonBar bar;
    bar.AddButton(ButtonBar::tbrDefault);
    bar.AddButton(ButtonBar::tbrSeparator);
    bar.AddButton(ButtonBar::tbrDropdown);
    // Set after the buttons exist; the lookups below find them under this name, so child names
    // follow a later rename.
    bar.setObjectName("tbarMenu"); // names follow the bar's name
    bar.AddButtonMenu(3, "keyNew", "New");
    // An entry with an empty key is still added; triggering it below reports an empty key.
    bar.AddButtonMenu(3, "", "-");
    ASSERT_EQ(bar.ButtonCount(), 3);
    EXPECT_EQ(bar.findChild<QToolButton*>("tbarMenu_3"), bar.Button(3));
    EXPECT_NE(bar.findChild<QAction*>("tbarMenu_3_keyNew"), nullptr);
    EXPECT_EQ(bar.ButtonMenu(3, "keyNew")->text(), "New");
    // Only three buttons exist, so number 4 throws.
    EXPECT_THROW(bar.Button(4), std::exception);

    QSignalSpy clicks(&bar, &ButtonBar::ButtonClick);
    QSignalSpy entries(&bar, &ButtonBar::ButtonMenuClick);
    bar.resize(300, 30);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    // Buttons 1 and 3 are clicked, by mouse and by click(); each emits ButtonClick with its
    // number. Triggering the drop-down's entries emits ButtonMenuClick with the entry's key
    // instead.
    QTest::mouseClick(bar.Button(1), Qt::LeftButton);
    bar.Button(3)->click();
    bar.ButtonMenu(3, "keyNew")->trigger();
    ASSERT_GE(bar.ButtonMenus(3)->actions().size(), 2);
    bar.ButtonMenus(3)->actions().at(1)->trigger();
    ASSERT_EQ(clicks.count(), 2);
    EXPECT_EQ(clicks[0][0].toInt(), 1);
    EXPECT_EQ(clicks[1][0].toInt(), 3);
    ASSERT_EQ(entries.count(), 2);
    EXPECT_EQ(entries[0][0].toString(), "keyNew");
    EXPECT_EQ(entries[1][0].toString(), "");
}

TEST(Shapes, LinesAndShapesKeepTwipsAndColours) {
    QWidget parent;
    Line line(&parent);
    // Positions are given in twips and read back unchanged; the widget geometry covers both end
    // points converted with Twips().
    line.SetPoints(1440, 3600, 5400, 3600);
    // Colours are 0xBBGGRR, so 0x0000FF is red; the render check below expects QColor(255, 0, 0)
    // on the line.
    line.SetBorderColor(0x0000FF);
    line.SetBorderWidth(3);
    EXPECT_EQ(line.X1(), 1440);
    EXPECT_EQ(line.Y1(), 3600);
    EXPECT_EQ(line.X2(), 5400);
    EXPECT_EQ(line.Y2(), 3600);
    EXPECT_EQ(line.BorderColor(), 0x0000FFu);
    EXPECT_TRUE(line.geometry().contains(QPoint(Twips(1440), Twips(3600))));
    EXPECT_TRUE(line.geometry().contains(QPoint(Twips(5400), Twips(3600))));

    Shape shape(&parent);
    shape.SetBorderColor(0xE0E0E0);
    // x 60 is the shape's left edge and y 300 falls inside 120 to 615, so that pixel shows the
    // border colour.
    shape.setGeometry(TwipsRect(60, 120, 4815, 495));
    parent.resize(400, 300);
    // Filled white before rendering, so only painted pixels differ from white.
    QImage image(parent.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    parent.render(&image);
    EXPECT_EQ(image.pixelColor(Twips(60), Twips(300)), BgrColor(0xE0E0E0));
    EXPECT_EQ(image.pixelColor(Twips(3000), Twips(3600)), QColor(255, 0, 0));
}

TEST(ImageBox, APictureThatDoesNotLoadLeavesTheControlEmpty) {
    QTemporaryDir dir;
    const QString good = dir.filePath("good.png");
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(good));
    ImageBox box;
    EXPECT_TRUE(box.LoadPicture(good));
    EXPECT_TRUE(box.HasPicture());
    EXPECT_EQ(box.PicturePath(), good);
    // A failed load also drops the picture loaded before it: HasPicture turns false and the pixmap
    // is null.
    EXPECT_FALSE(box.LoadPicture(dir.filePath("missing.gif")));
    EXPECT_FALSE(box.HasPicture());
    EXPECT_TRUE(box.pixmap().isNull());
}

TEST(ClickLabel, ReportsClicksAndMoves) {
    ClickLabel label;
    label.resize(100, 20);
    label.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
    QSignalSpy clicks(&label, &ClickLabel::Click);
    QSignalSpy moves(&label, &ClickLabel::MouseMove);
    // Qt drops a move to where the pointer already is, and an earlier test may have left it there:
    // two different points make sure at least one move arrives.
    QTest::mouseMove(&label, QPoint(4, 4));
    QTest::mouseMove(&label, QPoint(10, 10));
    QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_GE(moves.count(), 1);
}

} // namespace
