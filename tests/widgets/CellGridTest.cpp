// The cell grid as windows and users work it: cells by row and column with the header row,
// counts, the current cell by code and by click, widths in twips with hidden narrow columns,
// colours, a stable sort below the header, and a refill of many rows.
#include "widgets/CellGrid.h"
#include "core/modErrorHandling.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace {

struct Grid {
    Grid() {
        g.setObjectName("flxTest");
        g.resize(600, 300);
    }
    CellGrid g;
};

TEST(CellGrid, CellsCountsAndHeaderRow) {
    Grid w;
    CellGrid& g = w.g;
    EXPECT_EQ(g.Rows(), 2);
    EXPECT_EQ(g.Cols(), 2);
    g.SetCols(4);
    g.SetRows(3);
    g.SetTextMatrix(0, 1, "Name");
    g.SetTextMatrix(2, 3, "x");
    EXPECT_EQ(g.TextMatrix(0, 1), "Name");
    EXPECT_EQ(g.TextMatrix(2, 3), "x");
    EXPECT_EQ(g.TextMatrix(1, 0), "");
    g.Sync();
    // Row 0 is the header above the rows; the view shows the rows below it.
    EXPECT_EQ(g.model()->rowCount(), 2);
    EXPECT_EQ(g.model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Name");
    EXPECT_EQ(g.model()->index(1, 3).data().toString(), "x");

    // Shrinking drops the cells beyond; growing again gives empty cells.
    g.SetRows(2);
    g.SetRows(3);
    EXPECT_EQ(g.TextMatrix(2, 3), "");

    for (auto [r, c] : {std::pair{3, 0}, {0, 4}, {-1, 0}, {0, -1}}) {
        try {
            (void)g.TextMatrix(r, c);
            ADD_FAILURE() << r << "," << c;
        } catch (const AppError& e) {
            EXPECT_EQ(e.Number, 381);
        }
    }
    EXPECT_THROW(g.SetRows(0), AppError);
}

TEST(CellGrid, AddAndRemoveRows) {
    Grid w;
    CellGrid& g = w.g;
    g.SetCols(3);
    g.SetRows(1);
    g.AddItem("a\tb\tc");
    g.AddItem("d\te");
    g.AddItem("first", 1);
    ASSERT_EQ(g.Rows(), 4);
    EXPECT_EQ(g.TextMatrix(1, 0), "first");
    EXPECT_EQ(g.TextMatrix(2, 2), "c");
    EXPECT_EQ(g.TextMatrix(3, 1), "e");
    EXPECT_EQ(g.TextMatrix(3, 2), "");
    g.RemoveItem(2);
    ASSERT_EQ(g.Rows(), 3);
    EXPECT_EQ(g.TextMatrix(2, 0), "d");
    EXPECT_THROW(g.RemoveItem(0), AppError);
    g.Clear();
    EXPECT_EQ(g.Rows(), 3);
    EXPECT_EQ(g.TextMatrix(2, 0), "");
}

TEST(CellGrid, ColumnWidthsReadBackAndNarrowColumnsHide) {
    Grid w;
    CellGrid& g = w.g;
    g.SetCols(5);
    g.SetRows(2);
    g.SetTextMatrix(1, 3, "hidden but readable");
    const int widths[] = {1777, 2, 0, 1, 3};
    for (int c = 0; c < 5; ++c) g.SetColWidth(c, widths[c]);
    g.Sync();
    for (int c = 0; c < 5; ++c) EXPECT_EQ(g.ColWidth(c), widths[c]) << c;
    EXPECT_FALSE(g.isColumnHidden(0));
    EXPECT_EQ(g.columnWidth(0), 118); // 1777 twips at 15 a pixel
    EXPECT_TRUE(g.isColumnHidden(1));
    EXPECT_TRUE(g.isColumnHidden(2));
    EXPECT_TRUE(g.isColumnHidden(3));
    EXPECT_FALSE(g.isColumnHidden(4));
    EXPECT_EQ(g.TextMatrix(1, 3), "hidden but readable");
    EXPECT_TRUE(g.CellRect(1, 3).isEmpty());
    // Widths survive a change of the column count, and a hidden column shows again when widened.
    g.SetCols(6);
    g.Sync();
    EXPECT_TRUE(g.isColumnHidden(1));
    g.SetColWidth(1, 600);
    EXPECT_FALSE(g.isColumnHidden(1));
    EXPECT_EQ(g.ColWidth(1), 600);
    EXPECT_EQ(g.ColWidth(5), -1);
}

TEST(CellGrid, ColumnsSharingTheRoomNeedNoHorizontalScrollBar) {
    // A grid of many rows with its vertical scroll bar always shown, and one of a few rows.
    for (const bool manyRows : {true, false}) {
        Grid w;
        CellGrid& g = w.g;
        g.resize(437, 300);
        if (manyRows) g.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        g.SetCols(4);
        g.SetRows(manyRows ? 2000 : 3);
        const double room = g.ColumnRoom();
        const int widths[] = {int(std::nearbyint(room / 3 - 800)), int(std::nearbyint(room / 3 + 500)),
                              int(std::nearbyint(room / 3 + 300)), 2};
        for (int c = 0; c < 4; ++c) g.SetColWidth(c, widths[c]);
        g.show();
        g.Sync();
        QApplication::processEvents();
        EXPECT_EQ(g.verticalScrollBar()->isVisible(), manyRows);
        EXPECT_EQ(g.horizontalScrollBar()->maximum(), 0) << "rows " << g.Rows();
    }
}

TEST(CellGrid, CurrentCellByCodeAndByClick) {
    Grid w;
    CellGrid& g = w.g;
    g.SetCols(3);
    g.SetRows(5);
    for (int r = 1; r < 5; ++r) g.SetTextMatrix(r, 0, QString::number(r));
    g.SetRow(3);
    g.SetCol(2);
    EXPECT_EQ(g.Row(), 3);
    EXPECT_EQ(g.RowSel(), 3);
    EXPECT_EQ(g.Text(), "");
    g.SetCol(0);
    EXPECT_EQ(g.Text(), "3");
    g.SetRowSel(4);
    EXPECT_EQ(g.RowSel(), 4);
    EXPECT_EQ(g.Row(), 3);

    w.g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    QSignalSpy clicks(&g, &CellGrid::Click);
    QSignalSpy downs(&g, &CellGrid::MouseDown);
    QSignalSpy doubles(&g, &CellGrid::DblClick);
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.CellRect(2, 1).center());
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(g.RowSel(), 2);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(downs.count(), 1);
    QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, g.CellRect(4, 0).center());
    EXPECT_EQ(g.Row(), 4);
    EXPECT_EQ(doubles.count(), 1);
    // A right click reports the button but leaves the current cell.
    QTest::mouseClick(g.viewport(), Qt::RightButton, {}, g.CellRect(1, 0).center());
    EXPECT_EQ(g.Row(), 4);
    ASSERT_FALSE(downs.isEmpty());
    EXPECT_EQ(qvariant_cast<Qt::MouseButton>(downs.last().at(0)), Qt::RightButton);

    // The current cell follows the rows when they are cut back.
    g.SetRows(3);
    EXPECT_EQ(g.Row(), 2);
    g.SetRows(1);
    EXPECT_EQ(g.Row(), 0);
}

TEST(CellGrid, CellGeometryInTwipsForEditors) {
    Grid w;
    CellGrid& g = w.g;
    g.SetCols(3);
    g.SetRows(4);
    g.SetColWidth(0, 1500);
    g.SetColWidth(1, 3000);
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    g.SetRow(2);
    g.SetCol(1);
    EXPECT_EQ(g.CellWidth(), 3000);
    EXPECT_EQ(g.CellHeight(), g.RowHeight());
    EXPECT_NEAR(g.CellLeft(), 1500, 45);
    EXPECT_GT(g.CellTop(), g.RowHeight() * 2);
}

TEST(CellGrid, ColoursByCell) {
    Grid w;
    CellGrid& g = w.g;
    g.SetCols(3);
    g.SetRows(3);
    EXPECT_EQ(g.CellBackColor(1, 2), -1);
    g.SetCellBackColor(1, 2, 0xE0E0E0);
    g.SetCellForeColor(1, 2, 0x0000FF);
    EXPECT_EQ(g.CellBackColor(1, 2), 0xE0E0E0);
    EXPECT_EQ(g.CellForeColor(1, 2), 0x0000FF);
    g.Sync();
    EXPECT_EQ(g.model()->index(0, 2).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    // A refill that cuts the grid to its header drops the colours with the rows.
    g.SetRows(1);
    g.SetRows(3);
    EXPECT_EQ(g.CellBackColor(1, 2), -1);
}

TEST(CellGrid, SortIsStableAndKeepsTheHeader) {
    Grid w;
    CellGrid& g = w.g;
    g.SetCols(2);
    g.SetRows(1);
    g.SetTextMatrix(0, 0, "Address");
    const char* rows[][2] = {{"100", "a"}, {"20", "b"}, {"100", "c"}, {"3", "d"}, {"20", "e"}};
    for (auto& r : rows) g.AddItem(QString(r[0]) + "\t" + r[1]);
    g.SetRow(2);
    g.Sort(0);
    QStringList order;
    for (int r = 1; r < g.Rows(); ++r) order << g.TextMatrix(r, 1);
    EXPECT_EQ(order.join(""), "dbeac"); // by value, not as text; equal keys keep their order
    EXPECT_EQ(g.TextMatrix(0, 0), "Address");
    EXPECT_EQ(g.Row(), 2);
    g.Sort(1, CellGrid::flexSortStringDescending);
    EXPECT_EQ(g.TextMatrix(1, 1), "e");
}

TEST(CellGrid, RefillOfManyRowsReachesTheViewOnce) {
    Grid w;
    CellGrid& g = w.g;
    g.SetCols(10);
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    QSignalSpy inserted(g.model(), &QAbstractItemModel::rowsInserted);
    g.SetRows(1);
    for (int r = 1; r <= 3000; ++r) {
        g.SetRows(g.Rows() + 1);
        for (int c = 0; c < 8; ++c) g.SetTextMatrix(r, c, QString::number(r * 10 + c));
    }
    QApplication::processEvents();
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(g.model()->rowCount(), 3000);
    EXPECT_EQ(g.model()->index(2999, 7).data().toString(), "30007");
}

// Writes below the header leave the header alone (telling it lays the whole grid out again);
// a new header text or alignment reaches it.
TEST(CellGrid, TheHeaderHearsOnlyOfItsOwnChanges) {
    Grid w;
    CellGrid& g = w.g;
    g.SetCols(3);
    g.SetTextMatrix(0, 1, "Name");
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    QSignalSpy header(g.model(), &QAbstractItemModel::headerDataChanged);
    g.SetTextMatrix(1, 1, "x");
    g.SetRows(1);
    g.SetRows(5);
    g.Sync();
    EXPECT_EQ(header.count(), 0);
    g.SetTextMatrix(0, 1, "Name");
    g.Sync();
    EXPECT_EQ(header.count(), 0);

    g.SetTextMatrix(0, 1, "Value");
    g.Sync();
    EXPECT_EQ(header.count(), 1);
    EXPECT_EQ(g.model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Value");
    g.SetColAlignment(2, CellGrid::flexAlignRightCenter);
    g.Sync();
    EXPECT_EQ(header.count(), 2);
    EXPECT_EQ(g.model()->headerData(2, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignRight | Qt::AlignVCenter));
    g.SetCols(4);
    g.Sync();
    EXPECT_GE(header.count(), 3);
}

} // namespace
