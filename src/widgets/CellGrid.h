#pragma once
// The cell grid every window uses: a grid of text cells addressed by row and column, row 0 the
// fixed header row, with a current cell, a selection end, column widths in twips, per-column
// alignment, cell colours and a stable sort of the rows below the header.
//
// The cells live in a table model of our own (no widget item per cell). Writes to the cells
// only mark the grid for repainting; the view learns of new rows and columns when the event
// loop runs next, or when the grid is asked about its geometry, so a refill of thousands of
// rows costs one update of the view.
//
// A column 2 twips wide or less is hidden; its cells stay readable and writable. Widths read
// back as they were set.

#include <QTableView>
#include <cstdint>
#include <vector>

class CellGridModel;

class CellGrid : public QTableView {
    Q_OBJECT
public:
    // Cell alignments, as the grid's columns take them.
    enum Alignment : int {
        flexAlignLeftTop = 0,
        flexAlignLeftCenter = 1,
        flexAlignLeftBottom = 2,
        flexAlignCenterTop = 3,
        flexAlignCenterCenter = 4,
        flexAlignCenterBottom = 5,
        flexAlignRightTop = 6,
        flexAlignRightCenter = 7,
        flexAlignRightBottom = 8,
        flexAlignGeneral = 9, // text left, numbers right, centred vertically
    };
    // Sort orders.
    enum SortOrder : int {
        flexSortGenericAscending = 1, // numbers by value when both cells are numbers, else text
        flexSortGenericDescending = 2,
        flexSortNumericAscending = 3, // text read as a number (not a number counts as 0)
        flexSortNumericDescending = 4,
        flexSortStringNoCaseAscending = 5,
        flexSortStringNoCaseDescending = 6,
        flexSortStringAscending = 7,
        flexSortStringDescending = 8,
    };
    // How a click selects.
    enum SelectionModeKind : int { flexSelectionFree = 0, flexSelectionByRow = 1, flexSelectionByColumn = 2 };

    // A grid of two rows (the header row and one row) and two columns.
    explicit CellGrid(QWidget* parent = nullptr);
    ~CellGrid() override;

    // Row and column counts. Rows counts the header row and is at least 1; Cols is at least 1.
    // Growing adds empty cells; shrinking drops the cells (texts and colours) beyond the count.
    int Rows() const;
    void SetRows(int rows);
    int Cols() const;
    void SetCols(int cols);

    // Cell text; a row or column outside the grid fails with error 381 (invalid subscript).
    QString TextMatrix(int row, int col) const;
    void SetTextMatrix(int row, int col, const QString& text);

    // Appends a row (or inserts it before row `index`, 1..Rows) whose cells are the text split
    // at tab characters. RemoveItem removes a row below the header; the rows below move up.
    void AddItem(const QString& tabbedText, int index = -1);
    void RemoveItem(int row);
    // Empties every cell text, keeping the counts.
    void Clear();

    // The current cell. Row is 1..Rows-1 while the grid has rows below the header (0 when it
    // has none); setting it also sets RowSel, as a click does.
    int Row() const { return m_row; }
    void SetRow(int row);
    int Col() const { return m_col; }
    void SetCol(int col);
    // The row and column at the other end of the selection.
    int RowSel() const { return m_rowSel; }
    void SetRowSel(int row);
    int ColSel() const { return m_colSel; }
    void SetColSel(int col);
    // The current cell's text.
    QString Text() const { return TextMatrix(m_row, m_col); }
    void SetText(const QString& text) { SetTextMatrix(m_row, m_col, text); }

    // Column width in twips as set (-1: the default width). 2 twips or less hides the column.
    int ColWidth(int col) const;
    void SetColWidth(int col, int twips);
    // The width in twips that the shown columns may share without a horizontal scroll bar: the
    // width inside the frame, less the vertical scroll bar when it always shows (grids that list
    // many rows keep it so, and their columns need not change when it would come and go), less
    // ColumnRoomSlack pixels, since each column's twips are rounded to whole pixels (enough for
    // up to four columns that share the room).
    int ColumnRoom() const;
    static constexpr int ColumnRoomSlack = 2;
    // Row height in twips (all rows have the same height).
    int RowHeight() const;
    int ColAlignment(int col) const;
    void SetColAlignment(int col, int alignment);

    // Colours of one cell (24-bit, blue in the high byte); -1 is the grid's default.
    int64_t CellBackColor(int row, int col) const;
    void SetCellBackColor(int row, int col, int64_t bgr);
    int64_t CellForeColor(int row, int col) const;
    void SetCellForeColor(int row, int col, int64_t bgr);

    // The background of the cells below the header (24-bit, blue in the high byte); -1 default.
    int64_t BackColor() const { return m_backColor; }
    void SetBackColor(int64_t bgr);

    // Sorts the rows below the header by the cell texts of column `col`; rows with equal keys
    // keep their order. The current cell stays at its row and column numbers.
    void Sort(int col, int order = flexSortGenericAscending);

    int SelectionMode() const { return m_selectionMode; }
    void SetSelectionMode(int mode);

    // Whether the grid repaints (off while many cells change, or during a drag).
    bool Redraw() const { return m_redraw; }
    void SetRedraw(bool on);

    // Geometry of the current cell in twips, relative to the grid's own top-left corner.
    int CellLeft();
    int CellTop();
    int CellWidth();
    int CellHeight();
    // The rectangle of a cell in the grid's viewport coordinates (pixels); row 0 lies in the
    // header above the viewport. Empty for a hidden column or a row outside the grid.
    QRect CellRect(int row, int col);

    // Brings the view up to date with the cells now (normally done when the event loop runs).
    void Sync();

signals:
    // As the user works the grid: the current cell changed (by click or key), a click, a
    // double-click, and the raw mouse events with the grid row and column under the pointer.
    void RowColChange();
    void Click();
    void DblClick();
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint& pos);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint& pos);
    // A key that moves the current cell (an arrow, Page Up or Down, Home or End) was pressed on
    // the grid; sent once the grid has handled it, whether or not the current cell moved.
    void CursorKey();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void showEvent(QShowEvent* event) override;

private:
    void CheckCell(int row, int col) const;
    void CheckCol(int col) const;
    void ApplyColumn(int col);
    void ApplyColumns();
    void ShowCurrent();
    void ClampCurrent();

    CellGridModel* m_model = nullptr;
    std::vector<int> m_colWidths; // twips, -1 default
    std::vector<int> m_colAlign;
    int m_row = 1;
    int m_col = 0;
    int m_rowSel = 1;
    int m_colSel = 0;
    int m_selectionMode = flexSelectionFree;
    bool m_redraw = true;
    bool m_syncing = false;
    bool m_afterDouble = false;
    int64_t m_backColor = -1;
    friend class CellGridModel;
};
