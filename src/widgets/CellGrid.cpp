/*
 * Implements a spreadsheet-like grid on QTableView. All cell texts and colours live in
 * CellGridModel::Cells: row 0 is the header, shown in the horizontal header, and grid rows 1 and
 * up are view rows 0 and up, so view row = grid row - 1. Setters change Cells and call MarkDirty,
 * which queues one Sync on the event loop. Sync tells the view of row, column and header changes,
 * applies the column widths again after a model reset and selects the current cell again. Methods
 * that need the view's geometry or that handle input call Sync first, so the view matches Cells.
 * Sizes are in twips, converted with Twips and PixelsToTwips.
 */
#include "widgets/CellGrid.h"

#include "core/modErrorHandling.h"
#include "platform/Display.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

namespace {
// The error number raised for every bad row, column or count.
constexpr int InvalidSubscript = 381;
constexpr int DefaultColWidthTwips = 960;
constexpr int RowHeightTwips = 255;
// A column set to 0, 1 or 2 twips is hidden instead of being drawn that narrow.
constexpr int HiddenWidthTwips = 2;

// Maps a flexAlign value to Qt flags; any other value, flexAlignGeneral among them, puts numbers
// right and text left, both vertically centred.
Qt::Alignment QtAlignment(int flex, bool number) {
    switch (flex) {
    case CellGrid::flexAlignLeftTop:
        return Qt::AlignLeft | Qt::AlignTop;
    case CellGrid::flexAlignLeftCenter:
        return Qt::AlignLeft | Qt::AlignVCenter;
    case CellGrid::flexAlignLeftBottom:
        return Qt::AlignLeft | Qt::AlignBottom;
    case CellGrid::flexAlignCenterTop:
        return Qt::AlignHCenter | Qt::AlignTop;
    case CellGrid::flexAlignCenterCenter:
        return Qt::AlignCenter;
    case CellGrid::flexAlignCenterBottom:
        return Qt::AlignHCenter | Qt::AlignBottom;
    case CellGrid::flexAlignRightTop:
        return Qt::AlignRight | Qt::AlignTop;
    case CellGrid::flexAlignRightCenter:
        return Qt::AlignRight | Qt::AlignVCenter;
    case CellGrid::flexAlignRightBottom:
        return Qt::AlignRight | Qt::AlignBottom;
    default:
        return (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    }
}

// True when the whole text, after trimming spaces, reads as a double: " 12.5 " gives 12.5, while
// "12a" gives false.
bool ReadNumber(const QString& text, double& value) {
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    return ok;
}
} // namespace

// The cells of one grid row. Colours are kept only once a cell of the row has one.
struct CellGridRow {
    std::vector<QString> Text;
    // Back and Fore are either empty or hold one entry per column: -1 for no colour of its own,
    // otherwise a 24-bit BGR value.
    std::vector<int64_t> Back;
    std::vector<int64_t> Fore;
};

// The grid's cells, and what the view has been told of them. The view sees PublishedRows - 1
// rows (row 0 is the header) and PublishedCols columns until the next Sync.
class CellGridModel : public QAbstractTableModel {
public:
    explicit CellGridModel(CellGrid* grid) : QAbstractTableModel(grid), m_grid(grid) {}

    // Cells[0] is the header row. Every row's Text has ColCount entries, and SetRows, SetCols and
    // AddItem keep it so.
    std::vector<CellGridRow> Cells;
    // Matches the two starting columns set up by the grid's constructor.
    int ColCount = 2;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        // The header is not a view row, so the view gets one row fewer than published;
        // m_publishedRows starts at 1, so the view starts empty.
        return parent.isValid() ? 0 : m_publishedRows - 1;
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : m_publishedCols;
    }

    QVariant data(const QModelIndex& index, int role) const override {
        const int row = index.row() + 1;
        const int col = index.column();
        // The view may still ask about rows or columns that Sync has not yet taken out of its
        // published counts; those get no data.
        if (row >= int(Cells.size()) || col >= ColCount) return {};
        const CellGridRow& r = Cells[size_t(row)];
        switch (role) {
        case Qt::DisplayRole:
            return r.Text[size_t(col)];
        case Qt::TextAlignmentRole: {
            // Only the general alignment looks at the text.
            const int alignment = m_grid->ColAlignment(col);
            double v = 0;
            // Under general alignment, a cell that reads as a number goes right and other text
            // goes left: "42" right, "on" left.
            return int(QtAlignment(alignment, alignment == CellGrid::flexAlignGeneral &&
                                                  ReadNumber(r.Text[size_t(col)], v)));
        }
        case Qt::BackgroundRole:
            // A stored -1 gives no role value, so the view falls back to its palette.
            if (!r.Back.empty() && r.Back[size_t(col)] >= 0) return BgrColor(uint32_t(r.Back[size_t(col)]));
            return {};
        case Qt::ForegroundRole:
            if (!r.Fore.empty() && r.Fore[size_t(col)] >= 0) return BgrColor(uint32_t(r.Fore[size_t(col)]));
            return {};
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || section >= ColCount || Cells.empty()) return {};
        if (role == Qt::DisplayRole) return Cells[0].Text[size_t(section)];
        if (role == Qt::TextAlignmentRole) return int(QtAlignment(m_grid->ColAlignment(section), false));
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        // Cells can be selected but never edited in place.
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    // Something changed: the view hears of it when the event loop runs next (or at Sync).
    void MarkDirty() {
        m_dirty = true;
        // Many changes made before the event loop runs queue only one Sync.
        if (m_scheduled) return;
        m_scheduled = true;
        // Queued, so the Sync runs after the current call chain returns to the event loop.
        QMetaObject::invokeMethod(
            this, [this] { Sync(); }, Qt::QueuedConnection);
    }

    void Sync() {
        // Cleared before any work, so a change made from here on schedules another pass.
        m_scheduled = false;
        // A Sync called directly through CellGrid::Sync may leave nothing to tell, and the queued
        // one then returns here.
        if (!m_dirty) return;
        m_dirty = false;
        const int rows = int(Cells.size());
        // A change in the column count resets the whole model, which also covers any row change.
        // The reset drops the header's section widths, so the columns are applied again.
        if (ColCount != m_publishedCols) {
            beginResetModel();
            m_publishedRows = rows;
            m_publishedCols = ColCount;
            endResetModel();
            m_grid->ApplyColumns();
        } else if (rows > m_publishedRows) {
            // Body rows are view rows m_publishedRows - 1 to rows - 2. Example: going from 3
            // published rows (two body rows) to 5 inserts view rows 2 and 3.
            beginInsertRows(QModelIndex(), m_publishedRows - 1, rows - 2);
            m_publishedRows = rows;
            endInsertRows();
        } else if (rows < m_publishedRows) {
            // Example: going from 5 published rows to 3 removes view rows 2 and 3.
            beginRemoveRows(QModelIndex(), rows - 1, m_publishedRows - 2);
            m_publishedRows = rows;
            endRemoveRows();
        }
        // Every body cell is reported changed, because MarkDirty does not record which ones
        // changed; with only the header row, nothing is sent.
        if (rows > 1 && ColCount > 0) emit dataChanged(index(0, 0), index(rows - 2, ColCount - 1));
        // The header is told only of a change: it lays the whole grid out again when told.
        std::vector<int> align(static_cast<size_t>(ColCount));
        for (int c = 0; c < ColCount; ++c) align[size_t(c)] = m_grid->ColAlignment(c);
        if (Cells.empty() || Cells[0].Text != m_publishedHeader || align != m_publishedAlign) {
            m_publishedHeader = Cells.empty() ? std::vector<QString>() : Cells[0].Text;
            m_publishedAlign = std::move(align);
            emit headerDataChanged(Qt::Horizontal, 0, ColCount - 1);
        }
        // Done last, once the view knows the current row and column counts.
        m_grid->ShowCurrent();
    }

private:
    CellGrid* m_grid;
    // Starting at 1 row and 0 columns makes the first Sync reset the model to the real size.
    int m_publishedRows = 1;
    int m_publishedCols = 0;
    std::vector<QString> m_publishedHeader; // the header texts and alignments the view last heard of
    std::vector<int> m_publishedAlign;
    bool m_dirty = false;
    bool m_scheduled = false;
};

CellGrid::CellGrid(QWidget* parent) : QTableView(parent) {
    m_model = new CellGridModel(this);
    // The grid starts as two columns and two rows, the header and one body row; a width of -1
    // means the default width.
    m_colWidths.assign(2, -1);
    m_colAlign.assign(2, flexAlignGeneral);
    m_model->Cells.resize(2);
    for (auto& r : m_model->Cells) r.Text.resize(2);
    setModel(m_model);

    // Content changes only through the setters, never by editing in the view.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setWordWrap(false);
    setSortingEnabled(false);
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height of 255 twips; the header is one row high plus 2 pixels.
    verticalHeader()->setDefaultSectionSize(Twips(RowHeightTwips));
    horizontalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setDefaultSectionSize(Twips(DefaultColWidthTwips));
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setFixedHeight(Twips(RowHeightTwips) + 2);
    // This first Sync publishes the starting size to the view.
    m_model->MarkDirty();
}

CellGrid::~CellGrid() = default;

void CellGrid::CheckCell(int row, int col) const {
    // Valid rows are 0 to Rows() - 1, the header included.
    if (row < 0 || row >= Rows() || col < 0 || col >= Cols())
        ThrowRuntimeError(InvalidSubscript, QStringLiteral("CellGrid"),
                          QStringLiteral("Subscript out of range"));
}

void CellGrid::CheckCol(int col) const {
    if (col < 0 || col >= Cols())
        ThrowRuntimeError(InvalidSubscript, QStringLiteral("CellGrid"),
                          QStringLiteral("Subscript out of range"));
}

int CellGrid::Rows() const {
    return int(m_model->Cells.size());
}

void CellGrid::SetRows(int rows) {
    // At least the header row must remain.
    if (rows < 1)
        ThrowRuntimeError(InvalidSubscript, QStringLiteral("CellGrid"), QStringLiteral("Invalid row count"));
    auto& cells = m_model->Cells;
    const size_t old = cells.size();
    cells.resize(size_t(rows));
    // New rows get ColCount empty texts and no colours; shrinking drops rows from the end.
    for (size_t r = old; r < cells.size(); ++r) cells[r].Text.resize(size_t(m_model->ColCount));
    // Keeps the current and selected cells inside the new size.
    ClampCurrent();
    m_model->MarkDirty();
}

int CellGrid::Cols() const {
    return m_model->ColCount;
}

void CellGrid::SetCols(int cols) {
    if (cols < 1)
        ThrowRuntimeError(InvalidSubscript, QStringLiteral("CellGrid"),
                          QStringLiteral("Invalid column count"));
    m_model->ColCount = cols;
    for (auto& r : m_model->Cells) {
        r.Text.resize(size_t(cols));
        // Colour vectors grow only in rows that already have colours, and the new entries are -1.
        if (!r.Back.empty()) r.Back.resize(size_t(cols), -1);
        if (!r.Fore.empty()) r.Fore.resize(size_t(cols), -1);
    }
    m_colWidths.resize(size_t(cols), -1);
    m_colAlign.resize(size_t(cols), flexAlignGeneral);
    ClampCurrent();
    m_model->MarkDirty();
}

QString CellGrid::TextMatrix(int row, int col) const {
    CheckCell(row, col);
    return m_model->Cells[size_t(row)].Text[size_t(col)];
}

void CellGrid::SetTextMatrix(int row, int col, const QString& text) {
    CheckCell(row, col);
    m_model->Cells[size_t(row)].Text[size_t(col)] = text;
    m_model->MarkDirty();
}

void CellGrid::AddItem(const QString& tabbedText, int index) {
    // A negative index appends. Any other index puts the row before grid row index, from 1 to
    // Rows(), so the header never moves. Example: with a header and 2 body rows, AddItem("a\tb")
    // inserts at position 3, the end.
    const int at = index < 0 ? Rows() : index;
    if (at < 1 || at > Rows())
        ThrowRuntimeError(InvalidSubscript, QStringLiteral("CellGrid"),
                          QStringLiteral("Subscript out of range"));
    CellGridRow row;
    row.Text.resize(size_t(Cols()));
    const QStringList parts = tabbedText.split(QLatin1Char('\t'));
    // Tab fields beyond Cols() are dropped and missing ones stay empty: "a\tb\tc" in a 2-column
    // grid gives a and b.
    for (int c = 0; c < Cols() && c < parts.size(); ++c) row.Text[size_t(c)] = parts[c];
    m_model->Cells.insert(m_model->Cells.begin() + at, std::move(row));
    m_model->MarkDirty();
}

void CellGrid::RemoveItem(int row) {
    // Row 0, the header, cannot be removed.
    if (row < 1 || row >= Rows())
        ThrowRuntimeError(InvalidSubscript, QStringLiteral("CellGrid"),
                          QStringLiteral("Subscript out of range"));
    m_model->Cells.erase(m_model->Cells.begin() + row);
    ClampCurrent();
    m_model->MarkDirty();
}

// Only texts are cleared, the header's included; rows, columns, colours, widths and alignments
// stay.
void CellGrid::Clear() {
    for (auto& r : m_model->Cells)
        for (auto& t : r.Text) t.clear();
    m_model->MarkDirty();
}

// Moves the current and selected rows back to the last row after a shrink, and to at least 1 when
// a body row exists; with only the header they can end at 0. Columns are clamped to the last
// column.
void CellGrid::ClampCurrent() {
    const int last = Rows() - 1;
    m_row = std::min(m_row, last);
    m_rowSel = std::min(m_rowSel, last);
    if (m_row < 1 && last >= 1) m_row = 1;
    if (m_rowSel < 1 && last >= 1) m_rowSel = 1;
    m_col = std::min(m_col, Cols() - 1);
    m_colSel = std::min(m_colSel, Cols() - 1);
}

void CellGrid::SetRow(int row) {
    // Row 0, the header, passes this check; ShowCurrent then clears the view's current cell and
    // selection.
    CheckCell(row, 0);
    m_row = row;
    m_rowSel = row;
    m_model->MarkDirty();
}

void CellGrid::SetCol(int col) {
    CheckCol(col);
    m_col = col;
    m_colSel = col;
    m_model->MarkDirty();
}

void CellGrid::SetRowSel(int row) {
    CheckCell(row, 0);
    // Only stored: no Sync is scheduled, and the view's selection stays as it is.
    m_rowSel = row;
}

void CellGrid::SetColSel(int col) {
    CheckCol(col);
    m_colSel = col;
}

int CellGrid::ColWidth(int col) const {
    CheckCol(col);
    return m_colWidths[size_t(col)];
}

void CellGrid::SetColWidth(int col, int twips) {
    CheckCol(col);
    // Any negative width is stored as -1, which ApplyColumn draws at the default 960 twips.
    m_colWidths[size_t(col)] = twips < 0 ? -1 : twips;
    ApplyColumn(col);
}

int CellGrid::ColumnRoom() const {
    // The inner width less ColumnRoomSlack and, when the vertical scroll bar is always shown, less
    // its width; the result is in twips and never below 0.
    int room = contentsRect().width() - ColumnRoomSlack;
    if (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        room -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return PixelsToTwips(std::max(0, room));
}

int CellGrid::RowHeight() const {
    // The fixed constant, not a height measured from the view.
    return RowHeightTwips;
}

int CellGrid::ColAlignment(int col) const {
    // Out-of-range columns give flexAlignGeneral instead of raising an error, because the model
    // calls this while laying out.
    if (col < 0 || col >= int(m_colAlign.size())) return flexAlignGeneral;
    return m_colAlign[size_t(col)];
}

void CellGrid::SetColAlignment(int col, int alignment) {
    CheckCol(col);
    m_colAlign[size_t(col)] = alignment;
    m_model->MarkDirty();
}

int64_t CellGrid::CellBackColor(int row, int col) const {
    CheckCell(row, col);
    const auto& r = m_model->Cells[size_t(row)];
    return r.Back.empty() ? -1 : r.Back[size_t(col)];
}

void CellGrid::SetCellBackColor(int row, int col, int64_t bgr) {
    CheckCell(row, col);
    auto& r = m_model->Cells[size_t(row)];
    // The first colour set in a row creates one entry per column, all -1.
    if (r.Back.empty()) r.Back.assign(size_t(Cols()), -1);
    // A negative value stores -1 (no colour); otherwise only the low 24 bits are kept, so
    // 0x1FF0000 becomes 0xFF0000.
    r.Back[size_t(col)] = bgr < 0 ? -1 : (bgr & 0xFFFFFF);
    m_model->MarkDirty();
}

int64_t CellGrid::CellForeColor(int row, int col) const {
    CheckCell(row, col);
    const auto& r = m_model->Cells[size_t(row)];
    return r.Fore.empty() ? -1 : r.Fore[size_t(col)];
}

void CellGrid::SetCellForeColor(int row, int col, int64_t bgr) {
    CheckCell(row, col);
    auto& r = m_model->Cells[size_t(row)];
    if (r.Fore.empty()) r.Fore.assign(size_t(Cols()), -1);
    r.Fore[size_t(col)] = bgr < 0 ? -1 : (bgr & 0xFFFFFF);
    m_model->MarkDirty();
}

void CellGrid::SetBackColor(int64_t bgr) {
    m_backColor = bgr < 0 ? -1 : (bgr & 0xFFFFFF);
    QPalette p = palette();
    // -1 goes back to the Base colour of a default palette.
    p.setColor(QPalette::Base,
               m_backColor < 0 ? QPalette().color(QPalette::Base) : BgrColor(uint32_t(m_backColor)));
    setPalette(p);
}

void CellGrid::Sort(int col, int order) {
    CheckCol(col);
    auto& cells = m_model->Cells;
    // With fewer than two body rows there is nothing to order; the header, at position 0, is never
    // sorted.
    if (cells.size() < 3) return;
    // Even order values sort descending and odd ones ascending; the comparison itself is chosen by
    // the order value below.
    const bool descending = order % 2 == 0;
    auto less = [&](const CellGridRow& a, const CellGridRow& b) {
        const QString& x = a.Text[size_t(col)];
        const QString& y = b.Text[size_t(col)];
        double u = 0, v = 0;
        switch (order) {
        case flexSortNumericAscending:
        case flexSortNumericDescending:
            ReadNumber(x, u);
            ReadNumber(y, v);
            // Text that does not read as a number counts as 0 here.
            return u < v;
        case flexSortStringNoCaseAscending:
        case flexSortStringNoCaseDescending:
            return x.compare(y, Qt::CaseInsensitive) < 0;
        case flexSortStringAscending:
        case flexSortStringDescending:
            return x.compare(y, Qt::CaseSensitive) < 0;
        // Numbers come before text, numbers compare by value and texts ignore case: "10", "9", "b"
        // and "A" sort ascending as 9, 10, A, b.
        default: {
            const bool nx = ReadNumber(x, u);
            const bool ny = ReadNumber(y, v);
            if (nx && ny) return u < v;
            if (nx != ny) return nx; // numbers before texts
            return x.compare(y, Qt::CaseInsensitive) < 0;
        }
        }
    };
    // Descending swaps the arguments, so stable_sort still keeps equal rows in their present
    // order.
    if (descending)
        std::stable_sort(cells.begin() + 1, cells.end(),
                         [&](const auto& a, const auto& b) { return less(b, a); });
    else
        std::stable_sort(cells.begin() + 1, cells.end(), less);
    // The current row index is not moved, so it now points at whichever row landed there.
    m_model->MarkDirty();
}

void CellGrid::SetSelectionMode(int mode) {
    m_selectionMode = mode;
    // Any mode other than by-row or by-column selects single cells.
    setSelectionBehavior(mode == flexSelectionByRow      ? QAbstractItemView::SelectRows
                         : mode == flexSelectionByColumn ? QAbstractItemView::SelectColumns
                                                         : QAbstractItemView::SelectItems);
    m_model->MarkDirty();
}

void CellGrid::SetRedraw(bool on) {
    m_redraw = on;
    // While off, neither the cells nor the header repaint; turning it on repaints the cells.
    viewport()->setUpdatesEnabled(on);
    horizontalHeader()->viewport()->setUpdatesEnabled(on);
    if (on) viewport()->update();
}

void CellGrid::ApplyColumn(int col) {
    // New columns reach the view through the model reset in Sync, whose ApplyColumns call sets
    // their widths.
    if (col >= horizontalHeader()->count()) return; // applied when the view learns of the column
    const int w = m_colWidths[size_t(col)];
    // Widths 0 to 2 hide the column; -1 shows it at 960 twips.
    if (w >= 0 && w <= HiddenWidthTwips) {
        setColumnHidden(col, true);
        return;
    }
    setColumnHidden(col, false);
    setColumnWidth(col, Twips(w < 0 ? DefaultColWidthTwips : w));
}

void CellGrid::ApplyColumns() {
    for (int c = 0; c < Cols(); ++c) ApplyColumn(c);
}

void CellGrid::ShowCurrent() {
    // m_syncing stops currentChanged from treating this move as the user's and emitting
    // RowColChange.
    m_syncing = true;
    QItemSelectionModel* sel = selectionModel();
    if (m_row >= 1 && m_row < Rows()) {
        // Converts the grid row to a view row.
        const QModelIndex idx = m_model->index(m_row - 1, m_col);
        QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
        if (m_selectionMode == flexSelectionByRow) flags |= QItemSelectionModel::Rows;
        if (m_selectionMode == flexSelectionByColumn) flags |= QItemSelectionModel::Columns;
        sel->setCurrentIndex(idx, flags);
    } else {
        // The header row, or a grid with no body rows, has no current cell in the view.
        sel->clearCurrentIndex();
        sel->clearSelection();
    }
    m_syncing = false;
}

void CellGrid::Sync() {
    m_model->Sync();
}

QRect CellGrid::CellRect(int row, int col) {
    // Syncs first, so the view's geometry matches Cells.
    Sync();
    // Hidden columns and cells outside the grid give an empty rectangle.
    if (row < 0 || row >= Rows() || col < 0 || col >= Cols() || isColumnHidden(col)) return {};
    if (row == 0) {
        const int x = horizontalHeader()->sectionViewportPosition(col);
        // The header sits above the viewport, so its rectangle's top is minus the header height.
        return QRect(x, -horizontalHeader()->height(), columnWidth(col), horizontalHeader()->height());
    }
    return QRect(columnViewportPosition(col), rowViewportPosition(row - 1), columnWidth(col),
                 rowHeight(row - 1));
}

int CellGrid::CellLeft() {
    const QRect r = CellRect(m_row, m_col);
    // Adds the viewport's offset, so the position is measured from the grid widget, in twips.
    return PixelsToTwips(r.left() + viewport()->x());
}

int CellGrid::CellTop() {
    const QRect r = CellRect(m_row, m_col);
    return PixelsToTwips(r.top() + viewport()->y());
}

int CellGrid::CellWidth() {
    return PixelsToTwips(CellRect(m_row, m_col).width());
}

int CellGrid::CellHeight() {
    return PixelsToTwips(CellRect(m_row, m_col).height());
}

void CellGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // Nothing happens during ShowCurrent or when the view loses its current cell.
    if (m_syncing || !current.isValid()) return;
    // Converts the view row back to a grid row; the selection end follows the current cell.
    m_row = m_rowSel = current.row() + 1;
    m_col = m_colSel = current.column();
    emit RowColChange();
}

void CellGrid::mousePressEvent(QMouseEvent* event) {
    Sync();
    // Only the left button moves the current cell; other buttons just take focus, so a right-click
    // keeps the selection.
    if (event->button() == Qt::LeftButton)
        QTableView::mousePressEvent(event);
    else
        setFocus(Qt::MouseFocusReason);
    // Emitted after the view has handled the press, so handlers see the new current cell.
    emit MouseDown(event->button(), event->modifiers(), event->position().toPoint());
}

void CellGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) QTableView::mouseReleaseEvent(event);
    emit MouseUp(event->button(), event->modifiers(), event->position().toPoint());
    // The release that ends a double-click is no click of its own.
    const bool afterDouble = m_afterDouble;
    m_afterDouble = false;
    // Click fires after MouseUp, only for a left release inside the viewport.
    if (event->button() == Qt::LeftButton && !afterDouble &&
        viewport()->rect().contains(event->position().toPoint()))
        emit Click();
}

void CellGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    m_afterDouble = true;
    if (event->button() == Qt::LeftButton) {
        const QModelIndex at = indexAt(event->position().toPoint());
        // The view's own double-click handling is skipped, so the current cell is moved here
        // before DblClick.
        if (at.isValid() && at != currentIndex()) setCurrentIndex(at);
    }
    // The second press of a double-click is reported as a MouseDown too.
    emit MouseDown(event->button(), event->modifiers(), event->position().toPoint());
    if (event->button() == Qt::LeftButton) emit DblClick();
}

void CellGrid::keyPressEvent(QKeyEvent* event) {
    // Syncs first, so navigation works on the present row count.
    Sync();
    QTableView::keyPressEvent(event);
    // Emitted after the view has moved the current cell; other keys emit nothing.
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        emit CursorKey();
        break;
    default:
        break;
    }
}

void CellGrid::showEvent(QShowEvent* event) {
    // Syncs before showing, so the first paint shows what Cells holds.
    Sync();
    QTableView::showEvent(event);
}
