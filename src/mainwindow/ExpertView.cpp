#include "mainwindow/ExpertView.h"

#include "comms/modFile.h"
#include "core/modErrorHandling.h"
#include "core/modNumbers.h"
#include "mainwindow/MainPageKit.h"
#include "mainwindow/MainWindowState.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/modTarkel.h"
#include "platform/MsgBox.h"
#include "rules/RuleLookups.h"
#include "rules/RulesCommon.h"
#include "rules/modDeviceFamilyRule.h"
#include "rules/modKnockOn.h"
#include "rules/modWarning.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "widgets/CellGrid.h"
#include "widgets/Shapes.h"
#include "widgets/StatusBar.h"
#include "widgets/TabControl.h"
#include "widgets/WindowKit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QStyle>
#include <QStyleHints>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <cmath>

// ---- Rules of the view -----------------------------------------------------------------------

namespace {
constexpr int KeyRole = Qt::UserRole;
constexpr int LeafRole = Qt::UserRole + 1;
} // namespace

QString ExpertNodeKey(const QTreeWidgetItem* node) {
    return node ? node->data(0, KeyRole).toString() : QString();
}

bool IsParameterLeaf(const QTreeWidgetItem* node) {
    return node && node->data(0, LeafRole).toBool();
}

QString ParameterLeafKey(int position, const QString& BaseParameterID) {
    return QString::number(position) + BaseParameterID;
}

std::array<int, 8> ExpertColumnWidths(double W, bool showAll) {
    auto twips = [](double v) { return int(std::nearbyint(v)); };
    if (showAll)
        return {twips(W / 4 - 1000), twips(W / 4 + 1000), twips(W / 4 + 600), twips(W / 4 - 600), 2, 2, 2, 2};
    return {twips(W / 3 - 800), twips(W / 3 + 500), twips(W / 3 + 300), 2, 2, 2, 2, 2};
}

QString ExpertShownText(const clsRecipe& item) {
    if (Rules::IsWordIgnoringCase(item.DisplayType, QLatin1String("TEXT")) &&
        item.ParameterUnits.trimmed() != QLatin1String("NA"))
        return item.ScreenText + QLatin1Char(' ') + item.ParameterUnits;
    return item.ScreenText;
}

ExpertKey ExpertKeyFilter(int k, const QString& text, bool rangeHasDecimal, bool fixedDecimalEdit,
                          bool isTemperatureRange) {
    if (k == 13) return ExpertKey::Refill;
    if (k == 46 && !rangeHasDecimal && !fixedDecimalEdit && isTemperatureRange) return ExpertKey::Discard;
    if (k == 46 && text.contains(QLatin1Char('.'))) return ExpertKey::Discard;
    if (k == 45 && text.contains(QLatin1Char('-'))) return ExpertKey::Discard;
    if (k != 8 && (k < 44 || k > 57)) return ExpertKey::Discard;
    return ExpertKey::Accept;
}

std::optional<QString> ExpertCommitNumber(const QString& typed) {
    const QLocale locale = Numbers::CurrentLocale();
    QString text = typed.trimmed();
    text.replace(QLatin1Char('.'), locale.decimalPoint());
    if (text.isEmpty() || text.contains(locale.groupSeparator())) return std::nullopt;
    if (!Numbers::TryLocaleNumber(text)) return std::nullopt;
    return text;
}

// ---- Helpers over the window's controls ------------------------------------------------------

namespace {

// Pictures of the tree: 1 a parameter, 2 and 3 a category (closed and open).
QIcon TreeIcon(int normal, int selected) {
    auto pixmap = [](int image) {
        const QStyle::StandardPixmap kind = image == 1   ? QStyle::SP_FileIcon
                                            : image == 2 ? QStyle::SP_DirClosedIcon
                                                         : QStyle::SP_DirOpenIcon;
        return QApplication::style()->standardIcon(kind).pixmap(16, 16);
    };
    QIcon icon;
    icon.addPixmap(pixmap(normal), QIcon::Normal);
    icon.addPixmap(pixmap(selected), QIcon::Selected);
    return icon;
}

// The node selected in the tree, or none.
QTreeWidgetItem* SelectedNode(const ExpertView& w) {
    QTreeWidgetItem* node = w.trvExpert->currentItem();
    return node && node->isSelected() ? node : nullptr;
}

void HideEditors(ExpertView& w) {
    w.cboValue->hide();
    w.txtValue->hide();
    w.chkValue->hide();
}

// The width in twips that a grid's columns share: inside its frame, so that columns that add up
// to it need no scroll bar.
double GridWidth(const CellGrid* grid) {
    return grid->ColumnRoom();
}

void SetParameterWidths(ExpertView& w) {
    const auto widths = ExpertColumnWidths(GridWidth(w.MSFlexExpertData), w.ShowAll());
    for (int col = 0; col < int(widths.size()); ++col)
        w.MSFlexExpertData->SetColWidth(col, widths[size_t(col)]);
}

void SetWatchHeader(ExpertView& w) {
    CellGrid* grid = w.flxDeviceStatus;
    const double V = GridWidth(grid);
    grid->SetColWidth(0, int(std::nearbyint(V / 4)));
    grid->SetColWidth(1, int(std::nearbyint(V / 2)));
    grid->SetColWidth(2, int(std::nearbyint(V / 4)));
    grid->SetTextMatrix(0, 0, Caption("EXG1"));
    grid->SetTextMatrix(0, 1, Caption("EXG5"));
    grid->SetTextMatrix(0, 2, Caption("EXG2"));
}

void SetEditorBackground(QWidget* editor) {
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Base, BgrColor(0xDCDCDC));
    palette.setColor(QPalette::Window, BgrColor(0xDCDCDC));
    palette.setColor(QPalette::Button, BgrColor(0xDCDCDC));
    editor->setPalette(palette);
    editor->setAutoFillBackground(true);
}

// Whether the text in capitals equals upperKey (given in capitals). ASCII letters are compared
// one by one; a text with other characters is converted as a whole.
bool SameInCapitals(const QString& text, const QString& upperKey) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80) return text.toUpper() == upperKey;
        const char16_t upper = c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
        if (i >= upperKey.size() || upper != upperKey[i].unicode()) return false;
    }
    return text.size() == upperKey.size();
}

// The value column's texts, as the user's format writes them with 15 significant digits and no
// digit grouping (locale.toString(value, 'g', 15)). A whole number below 10^15 gives the
// integer's text, written directly when the format uses the digits 0-9 and "-".
class ValueTexts {
public:
    ValueTexts() : m_locale(Numbers::CurrentLocale()) {
        m_locale.setNumberOptions(QLocale::OmitGroupSeparator);
        m_plain = m_locale.zeroDigit() == QLatin1String("0") && m_locale.negativeSign() == QLatin1String("-");
    }
    QString operator()(double value) const {
        if (std::fabs(value) < 1e15 && value == std::trunc(value) && !(value == 0 && std::signbit(value)))
            return m_plain ? QString::number(qint64(value)) : m_locale.toString(qint64(value));
        return m_locale.toString(value, 'g', 15);
    }

private:
    QLocale m_locale;
    bool m_plain = false;
};

// Runs the fill of the parameter grid for the selected node; the watch grid's header is
// written again on tab 1 when watchHeader is set.
void FillParameterGrid(ExpertView& w, bool watchHeader) {
    ErrorTrap(QStringLiteral("ErrMaintrvExpertClickHandler"), [&] {
        CellGrid* grid = w.MSFlexExpertData;
        const bool parametersTab = w.SSTabExpertView->Tab() == 0;
        if (parametersTab) SetParameterWidths(w);
        QTreeWidgetItem* node = SelectedNode(w);
        // The highlight stays on the parameter it was on (the row just edited, which Send writes),
        // wherever the refill puts that parameter's row.
        const QString current =
            grid->Row() >= 1 && grid->Row() < grid->Rows() ? grid->TextMatrix(grid->Row(), 4) : QString();
        int currentRow = 0;
        if (parametersTab) {
            grid->SetRows(1);
            if (node) {
                const QString key = ExpertNodeKey(node).toUpper();
                const ValueTexts valueText;
                collRecipe& recipe = *Drivers().CurrentRecipe;
                // The relations' look-ups of recipe values use the rules engine's index.
                Rules::LookupScope lookups;
                // Only a parameter that a relation of the "PARAMETER" kind names can be out; the
                // others apply without a look at the relations (unless the relations are too
                // many for the rules engine's walk, which then decides for every parameter).
                const coll_DAT_LinkedRelations& relations = *Drivers().DAT_LinkedRelationsRows;
                const bool askAll = relations.Count() > INT16_MAX;
                QSet<QString> named;
                for (const cls_DAT_LinkedRelations& relation : relations)
                    if (relation.LinkType.contains(QLatin1String("PARAMETER")))
                        named.insert(relation.BaseParameterID);
                std::vector<clsRecipe*> listed;
                for (int i = 1; i <= recipe.Count(); ++i) {
                    clsRecipe& item = recipe.Item(i);
                    if (!SameInCapitals(item.ExpertCategory, key)) continue;
                    const bool applies = askAll || named.contains(item.BaseParameterID)
                                             ? LinkedRelations(item.BaseParameterID)
                                             : true;
                    item.Relavence = applies ? -1 : 0;
                    if (applies) listed.push_back(&item);
                }
                // The rows go in by address (recipe order among equal addresses), as the grid's
                // sort of column 0 would leave them.
                std::stable_sort(listed.begin(), listed.end(), [](const clsRecipe* a, const clsRecipe* b) {
                    return a->ParameterAddress < b->ParameterAddress;
                });
                grid->SetRows(int(listed.size()) + 1);
                int row = 1;
                for (const clsRecipe* item : listed) {
                    grid->SetTextMatrix(row, 0, QString::number(item->ParameterAddress));
                    grid->SetTextMatrix(row, 1, item->ParameterName);
                    grid->SetTextMatrix(row, 2, ExpertShownText(*item));
                    grid->SetTextMatrix(row, 3, valueText(item->Value));
                    grid->SetTextMatrix(row, 4, item->BaseParameterID);
                    grid->SetTextMatrix(row, 5, item->DisplayType);
                    grid->SetTextMatrix(
                        row, 6, item->ScreenNoEdit ? QStringLiteral("True") : QStringLiteral("False"));
                    grid->SetTextMatrix(row, 7, item->HelpIndex);
                    if (!current.isEmpty() && item->BaseParameterID == current && currentRow == 0)
                        currentRow = row;
                    ++row;
                }
            }
        }
        // The parameter chosen for Send follows its row; once a refill no longer shows it, nothing
        // is chosen (the highlight may land on another row, which the user has not chosen). Its
        // identifier stays, so that a press can say why nothing was sent.
        if (parametersTab && w.PresentSendRow > 0) {
            int chosenRow = 0;
            for (int row = 1; row < grid->Rows() && chosenRow == 0; ++row)
                if (grid->TextMatrix(row, 4) == w.PresentSendID) chosenRow = row;
            w.PresentSendRow = int16_t(chosenRow);
            if (chosenRow > 0) w.SelectedRow = int16_t(chosenRow);
        }
        if (!parametersTab && watchHeader) SetWatchHeader(w);
        HideEditors(w);
        // Without a selected node nothing is listed and the grid stays as visible as it was.
        if (!node) return;
        grid->show();
        if (currentRow > 0) grid->SetRow(currentRow);
        grid->SetCol(0);
    });
}

QTreeWidgetItem* FindNode(QTreeWidget* tree, const QString& key) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (ExpertNodeKey(*it) == key) return *it;
    return nullptr;
}

} // namespace

// Connects the view's controls and watches their events. It goes before the controls do: a
// control being destroyed still sends events to its filters.
class ExpertViewEvents : public QObject {
public:
    ExpertViewEvents(ExpertView& w, QAction* showAll) : QObject(&w), m_w(w) {
        Named(this, QStringLiteral("ExpertViewEvents"));
        QTreeWidget* tree = w.trvExpert;
        tree->setItemDelegate(new LabelDelegate(w, tree));
        tree->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
        tree->setSelectionMode(QAbstractItemView::SingleSelection);
        tree->viewport()->installEventFilter(this);
        connect(tree, &QTreeWidget::itemSelectionChanged, this, [this] {
            if (!m_w.Building) m_w.trvExpert_Click();
        });
        connect(tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
            // A click that selected the node has filled already.
            if (item == m_selectedBeforePress && !m_w.Building) m_w.trvExpert_Click();
        });
        connect(w.SSTabExpertView, &TabControl::Click, &w, &ExpertView::SSTabExpertView_Click);
        // A click opens the editor of the row it hit. A click below the last row (or on a row that
        // the commit of the editor it closed has just refilled away) hits none: the grid's current
        // row is then another parameter, and its editor would open where the user did not click.
        CellGrid* grid = w.MSFlexExpertData;
        connect(grid, &CellGrid::MouseDown, this,
                [this, grid](Qt::MouseButton button, Qt::KeyboardModifiers, const QPoint& at) {
                    if (button == Qt::LeftButton) m_pressOnCell = grid->indexAt(at).isValid();
                });
        connect(grid, &CellGrid::Click, this, [this] {
            if (m_pressOnCell) m_w.MSFlexExpertData_Click();
        });
        // The keys that move the highlight choose the row it lands on, as a click does, but open
        // no editor: the user is moving through the rows.
        connect(grid, &CellGrid::CursorKey, &w, &ExpertView::MSFlexExpertData_CursorKey);
        // The menu item's own toggle is undone: the command inverts the state itself.
        connect(showAll, &QAction::triggered, &w, [this, showAll] {
            showAll->setChecked(!showAll->isChecked());
            m_w.mnuShowAll_Click();
        });
        connect(w.txtValue, &QLineEdit::textChanged, &w,
                Trapped("ErrMaintxtValueChangeHandler", &w, &ExpertView::txtValue_Change));
        connect(w.cboValue, &QComboBox::activated, &w,
                Trapped("ErrMaincboValueClickHandler", &w, &ExpertView::cboValue_Click));
        connect(w.chkValue, &QCheckBox::toggled, &w, &ExpertView::chkValue_Click);
        for (QWidget* editor : std::initializer_list<QWidget*>{w.txtValue, w.cboValue, w.chkValue})
            editor->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_w.trvExpert->viewport() && event->type() == QEvent::MouseButtonPress) {
            m_selectedBeforePress = SelectedNode(m_w);
            return false;
        }
        if (watched == m_w.txtValue && event->type() == QEvent::KeyPress)
            return TextKey(static_cast<QKeyEvent*>(event));
        // The second press of the double-click that opened the text editor lands on the editor:
        // it keeps the whole value selected (a word's selection would keep the rest of the value
        // around what is typed).
        if (watched == m_w.txtValue &&
            (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) &&
            m_w.TextEditorJustOpened()) {
            m_w.txtValue->selectAll();
            return true;
        }
        if (event->type() == QEvent::FocusOut) {
            // Focus moving to another widget commits; the window losing activation or a popup
            // (the list's own) taking the focus for a while does not.
            auto* editor = static_cast<QWidget*>(watched);
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
            // An editor being hidden commits wherever the focus goes; a visible one only when the
            // focus stays in its window.
            const QWidget* now = QApplication::focusWidget();
            if (!editor->isHidden() && (!now || now->window() != editor->window())) return false;
            if (watched == m_w.txtValue) m_w.txtValue_LostFocus();
            if (watched == m_w.cboValue) m_w.cboValue_LostFocus();
            if (watched == m_w.chkValue) m_w.chkValue_LostFocus();
        }
        return false;
    }

private:
    // The character typed into the text editor goes through its key filter; keys that type no
    // character (arrows, Delete, Tab) pass untouched.
    bool TextKey(QKeyEvent* key) {
        if (key->key() == Qt::Key_Escape) {
            m_w.txtValue_Escape();
            return true;
        }
        int code;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            code = 13;
        else if (key->key() == Qt::Key_Backspace)
            code = 8;
        else if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Delete ||
                 key->text().isEmpty())
            return false;
        else
            code = key->text().at(0).unicode();
        auto keyAscii = int16_t(code);
        ErrorTrap(QStringLiteral("ErrMaintxtValueKeyPressHandler"), [&] { m_w.txtValue_KeyPress(keyAscii); });
        return keyAscii == 0;
    }

    // A category's label edit: the window's handler sees the new text before the node shows it.
    class LabelDelegate : public QStyledItemDelegate {
    public:
        LabelDelegate(ExpertView& w, QObject* parent) : QStyledItemDelegate(parent), m_w(w) {}
        void setModelData(QWidget* editor, QAbstractItemModel* model,
                          const QModelIndex& index) const override {
            auto* line = qobject_cast<QLineEdit*>(editor);
            if (!line) return;
            QString newString = line->text();
            int16_t cancel = 0;
            m_w.trvExpert_AfterLabelEdit(cancel, newString);
            if (cancel == 0) model->setData(index, newString, Qt::EditRole);
        }

    private:
        ExpertView& m_w;
    };

    ExpertView& m_w;
    QTreeWidgetItem* m_selectedBeforePress = nullptr;
    // Whether the grid's last left press hit a cell (after any refill that its focus change ran).
    bool m_pressOnCell = false;
};

namespace {

// Marks the tree as being rebuilt by code for the life of the object.
class TreeBuilding {
public:
    explicit TreeBuilding(ExpertView& w) : m_w(w), m_was(w.Building) { w.Building = true; }
    ~TreeBuilding() { m_w.Building = m_was; }
    TreeBuilding(const TreeBuilding&) = delete;
    TreeBuilding& operator=(const TreeBuilding&) = delete;

private:
    ExpertView& m_w;
    bool m_was;
};

} // namespace

// ---- The page --------------------------------------------------------------------------------

ExpertView::ExpertView(frmMain& main) : QFrame(&main), m_main(main) {
    SaveCategoryNames = [] { return TreeViewSave(); };
}

ExpertView::~ExpertView() {
    delete m_events;
}

void ExpertView::Build() {
    lblExpertOne = HeaderLabel(this, "lblExpertOne", 0, 60, 3255, 375);
    lblExpertTwo = HeaderLabel(this, "lblExpertTwo", 3300, 60, 8640, 375);
    trvExpert = MakeControl<QTreeWidget>(this, "trvExpert", 0, 480, 3255, 6735);
    trvExpert->setHeaderHidden(true);
    SSTabExpertView = MakeControl<TabControl>(this, "SSTabExpertView", 3300, 480, 8640, 6735);
    SSTabExpertView->SetTabs(2);

    // Tab 0: the parameter grid, the single send and its lamp.
    QWidget* params = SSTabExpertView->Page(0);
    params->resize(Twips(8640), Twips(6735) - Twips(SSTabExpertView->TabHeight()));
    MSFlexExpertData = MakeControl<CellGrid>(params, "MSFlexExpertData");
    MSFlexExpertData->SetCols(10);
    MSFlexExpertData->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MSFlexExpertData->hide();
    cmdSend = MakeControl<QPushButton>(params, "cmdSend", 0, 0, 1455, 375);
    cmdSend->setEnabled(false);
    FillPage(params, MSFlexExpertData, {cmdSend});
    shpSendOnline = MakeControl<::Shape>(params, "shpSendOnline");
    shpSendOnline->SetShapeKind(::Shape::Circle);
    shpSendOnline->SetFill(true, 0x0000FF);
    shpSendOnline->setGeometry(cmdSend->x() - Twips(480), cmdSend->y() + Twips(60), Twips(255), Twips(255));

    // The in-place editors lie on the page, over the grid's cells.
    txtValue = MakeControl<QLineEdit>(this, "txtValue");
    txtValue->setMaxLength(8);
    cboValue = MakeControl<QComboBox>(this, "cboValue");
    cboValue->setEditable(false);
    chkValue = MakeControl<QCheckBox>(this, "chkValue");
    for (QWidget* w : std::initializer_list<QWidget*>{txtValue, cboValue, chkValue}) w->hide();

    // Tab 1: the watch grid and its commands.
    QWidget* watch = SSTabExpertView->Page(1);
    watch->resize(params->size());
    flxDeviceStatus = MakeControl<CellGrid>(watch, "flxDeviceStatus");
    flxDeviceStatus->SetCols(5);
    cmdUpdate = MakeControl<QPushButton>(watch, "cmdUpdate", 0, 0, 1455, 375);
    cmdAutoUpdate = MakeControl<QPushButton>(watch, "cmdAutoUpdate", 0, 0, 1455, 375);
    cmdRemove = MakeControl<QPushButton>(watch, "cmdRemove", 0, 0, 1455, 375);
    FillPage(watch, flxDeviceStatus, {cmdUpdate, cmdAutoUpdate, cmdRemove});
    const int rowTop = PixelsToTwips(cmdUpdate->y());
    // The period list sits left of Update with a gap, the status left of it on up to two lines
    // of a smaller type, within the row's height.
    const int periodWidth = 1320;
    const int periodLeft = PixelsToTwips(cmdUpdate->x()) - 60 - periodWidth;
    lblCurrentStatus = MakeControl<QLabel>(watch, "lblCurrentStatus", 120, rowTop, periodLeft - 240, 375);
    lblCurrentStatus->setWordWrap(true);
    ChangeFont(lblCurrentStatus, 7.5);
    lblCurrentStatus->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    cboTimePeriod = MakeControl<QComboBox>(watch, "cboTimePeriod", periodLeft, rowTop, periodWidth, 375);
    cboTimePeriod->hide();
    tmrUpdate = MakeControl<QTimer>(this, "tmrUpdate");
}

void ExpertView::Connect() {
    if (!m_events) m_events = new ExpertViewEvents(*this, m_main.mnuShowAll);
    ConnectSingleSend();
    ConnectWatchGrid();
}

void ExpertView::SetCaptions() {
    const std::pair<QLabel*, const char*> labels[] = {
        {lblExpertOne, "DV1"}, {lblExpertTwo, "DV3"}, {lblCurrentStatus, "DS9"}};
    for (const auto& [label, key] : labels) label->setText(Caption(key));
    const std::pair<QPushButton*, const char*> buttons[] = {
        {cmdUpdate, "DS3"}, {cmdAutoUpdate, "DS4"}, {cmdRemove, "DS11"}, {cmdSend, "COMM8"}};
    for (const auto& [button, key] : buttons) button->setText(Caption(key));
    SSTabExpertView->SetTabCaption(0, Caption("EX1"));
    SSTabExpertView->SetTabCaption(1, Caption("EX2"));
}

bool ExpertView::ShowAll() const {
    return m_main.mnuShowAll->isChecked();
}

void ExpertView::StatusSelected() {
    QFont font = m_main.sbarMain->font();
    font.setBold(false);
    m_main.sbarMain->setFont(font);
    m_main.sbarMain->Panels(1).SetText(Caption("SBAR6"));
}

void ExpertView::trvExpert_Click() {
    FillParameterGrid(*this, true);
}

void ExpertView::ResizeParameterColumns() {
    const double W = MSFlexExpertData->ColumnRoom();
    if (!ShowAll()) {
        const double widths[3] = {W / 3 - 800, W / 3 + 500, W / 3 + 300};
        for (int c = 0; c < 3; ++c) MSFlexExpertData->SetColWidth(c, int(std::nearbyint(widths[c])));
        for (int c = 3; c <= 7; ++c) MSFlexExpertData->SetColWidth(c, 2);
    } else {
        const double widths[4] = {W / 4 - 1000, W / 4 + 1000, W / 4 + 600, W / 4 - 600};
        for (int c = 0; c < 4; ++c) MSFlexExpertData->SetColWidth(c, int(std::nearbyint(widths[c])));
        for (int c = 4; c <= 7; ++c) MSFlexExpertData->SetColWidth(c, 2);
    }
}

void ExpertView::ResizeWatchColumns() {
    const double W = flxDeviceStatus->ColumnRoom();
    const double widths[3] = {W / 4, W / 2, W / 4};
    for (int c = 0; c < 3; ++c) flxDeviceStatus->SetColWidth(c, int(std::nearbyint(widths[c])));
}

void ExpertView::LoadViewExpert() {
    ErrorTrap(QStringLiteral("ErrMainLoadViewExpert"), [&] {
        QTreeWidget* tree = trvExpert;
        // The selection shows only while the tree has the focus.
        QPalette palette = tree->palette();
        palette.setColor(QPalette::Inactive, QPalette::Highlight,
                         palette.color(QPalette::Inactive, QPalette::Base));
        palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                         palette.color(QPalette::Inactive, QPalette::Text));
        tree->setPalette(palette);
        // A tree already built stays as it is, selection included.
        if (tree->topLevelItemCount() == 0) {
            TreeBuilding building(*this);
            ErrorTrap(QStringLiteral("ErrMainLoadExpertTree"), [&] {
                LoadExpertTree1(0);
                if (SSTabExpertView->Tab() == 1) LoadExpertTree2();
            });
        }

        CellGrid* grid = MSFlexExpertData;
        grid->SetCols(10);
        for (int col = 0; col <= 3; ++col) grid->SetColAlignment(col, CellGrid::flexAlignLeftTop);
        // The two empty columns take no room.
        grid->SetColWidth(8, 2);
        grid->SetColWidth(9, 2);
        grid->Clear();
        grid->SetTextMatrix(0, 0, Caption("EXG4"));
        grid->SetTextMatrix(0, 1, Caption("EXG5"));
        grid->SetTextMatrix(0, 2, Caption("EXG6"));
        grid->SetTextMatrix(0, 3, Caption("EXG7"));
        const auto widths = ExpertColumnWidths(GridWidth(grid), false);
        for (int col = 0; col <= 2; ++col) grid->SetColWidth(col, widths[size_t(col)]);

        CellGrid* watch = flxDeviceStatus;
        watch->SetCols(5);
        SetWatchHeader(*this);
        watch->SetColWidth(3, 2);
        watch->SetColWidth(4, 2);
        for (int col = 0; col <= 2; ++col) watch->SetColAlignment(col, CellGrid::flexAlignLeftTop);
    });
}

void CaptionExpertNode(const QString& key, const QString& caption) {
    // The tree is captioned only in a main window that is there; none is made for it.
    if (!frmMain::IsLoaded()) return;
    QTreeWidgetItem* node = FindNode(frmMain::Instance()->trvExpert, key);
    if (!node) ThrowRuntimeError(35601, QStringLiteral("trvExpert"), QStringLiteral("Element not found"));
    node->setText(0, caption);
}

// ---- The tree --------------------------------------------------------------------------------

void ExpertView::LoadExpertTree1(int16_t level) {
    TreeBuilding building(*this);
    // The nodes present, by key.
    QHash<QString, QTreeWidgetItem*> nodes;
    for (QTreeWidgetItemIterator it(trvExpert); *it; ++it)
        if (!IsParameterLeaf(*it)) nodes.insert(ExpertNodeKey(*it), *it);
    const coll_PAR_ExpertCategory& categories = *Drivers().PAR_ExpertCategoryRows;
    // One level at a time, until a level adds no node.
    for (int n = level; n <= INT16_MAX; ++n) {
        int added = 0;
        for (const cls_PAR_ExpertCategory& c : categories) {
            if (c.HierarchyLevel != n) continue;
            QTreeWidgetItem* parent = nullptr;
            if (n > 0) {
                parent = nodes.value(c.ParentCategory);
                if (!parent) continue;
            }
            if (nodes.contains(c.CategoryName)) {
                AddTextToBox(DiagnosticsLog(), Caption("PV369").arg(c.CategoryName), LogColour::Red);
                continue;
            }
            auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(trvExpert);
            node->setText(0, c.DisplayText);
            node->setData(0, KeyRole, c.CategoryName);
            node->setIcon(0, n == 0 ? TreeIcon(2, 3) : TreeIcon(3, 2));
            node->setFlags(node->flags() | Qt::ItemIsEditable);
            nodes.insert(c.CategoryName, node);
            ++added;
        }
        if (added == 0) break;
    }
}

void ExpertView::LoadExpertTree2() {
    TreeBuilding building(*this);
    QHash<QString, QTreeWidgetItem*> categories;
    QSet<QString> leaves;
    for (QTreeWidgetItemIterator it(trvExpert); *it; ++it) {
        if (IsParameterLeaf(*it))
            leaves.insert(ExpertNodeKey(*it));
        else
            categories.insert(ExpertNodeKey(*it), *it);
    }
    const collRecipe& recipe = *Drivers().CurrentRecipe;
    const QIcon icon = TreeIcon(1, 1);
    for (int i = 1; i <= recipe.Count(); ++i) {
        const clsRecipe& item = recipe.Item(i);
        QTreeWidgetItem* category = categories.value(item.ExpertCategory);
        if (!category) continue;
        const QString key = ParameterLeafKey(i, item.BaseParameterID);
        if (leaves.contains(key)) continue;
        auto* leaf = new QTreeWidgetItem(category);
        leaf->setText(0, item.ParameterName);
        leaf->setData(0, KeyRole, key);
        leaf->setData(0, LeafRole, true);
        leaf->setIcon(0, icon);
        leaf->setFlags(leaf->flags() & ~Qt::ItemIsEditable);
    }
}

void ExpertView::trvExpert_NodeClick() {
    FillParameterGrid(*this, false);
}

void ExpertView::mnuShowAll_Click() {
    ErrorTrap(QStringLiteral("ErrMainmnuShowAllClickHandler"), [&] {
        m_main.mnuShowAll->setChecked(!m_main.mnuShowAll->isChecked());
        trvExpert_Click();
        HideEditors(*this);
    });
}

void ExpertView::SSTabExpertView_Click(int PreviousTab) {
    ErrorTrap(QStringLiteral("ErrMainSSTabExpertViewClickHandler"), [&] {
        PresentSendRow = 0;
        PresentSendID.clear();
        StatusSelected();
        // An open editor closes with the tab it stood on (its commit runs when it had the focus).
        HideEditors(*this);
        MSFlexExpertData->SetRows(1);
        {
            TreeBuilding building(*this);
            trvExpert->clear();
        }
        LoadViewExpert();
        // The loading sets the first columns for Show All off; the empty grid takes the widths of
        // the Show All state after it, as a fill does, so that the value column stays in view.
        if (SSTabExpertView->Tab() == 0) SetParameterWidths(*this);
        // Leaving the watch grid while it updates stops the timer; any other change stops Auto
        // Update and empties the grid.
        if (tmrUpdate->isActive() && PreviousTab == 1) {
            tmrUpdate->stop();
        } else {
            if (AutoUpdateState == AutoUpdate::Running) cmdAutoUpdate_Click();
            mnuClear_Click();
        }
    });
}

void ExpertView::trvExpert_AfterLabelEdit(int16_t& Cancel, QString& NewString) {
    Q_UNUSED(Cancel);
    ErrorTrap(QStringLiteral("ErrMaintrvExpertAfterLabelEdit"), [&] {
        QTreeWidgetItem* node = trvExpert->currentItem();
        if (!node || IsParameterLeaf(node)) return;
        const QString key = ExpertNodeKey(node);
        for (cls_PAR_ExpertCategory& c : *Drivers().PAR_ExpertCategoryRows) {
            if (c.CategoryName != key) continue;
            if (c.DisplayText != NewString) {
                c.DisplayText = NewString;
                MainState.CategoriesEdited = true;
            }
            return;
        }
    });
}

// ---- The grid and its editors ----------------------------------------------------------------

void ExpertView::ChooseHighlightedRow() {
    CellGrid* grid = MSFlexExpertData;
    const int r = grid->Row();
    SelectedRow = int16_t(r);
    PresentSendRow = int16_t(r);
    PresentSendID = grid->TextMatrix(r, 4);
    SelectedHelpIndex = grid->TextMatrix(r, 7);
    ParameterSelected = true;
    StatusSelected();
    PresentParameterID = grid->TextMatrix(r, 4);
}

void ExpertView::MSFlexExpertData_CursorKey() {
    ErrorTrap(QStringLiteral("ErrMainMSFlexExpertDataKeyHandler"), [&] {
        const int r = MSFlexExpertData->Row();
        if (r < 1 || r >= MSFlexExpertData->Rows()) return;
        ChooseHighlightedRow();
    });
}

void ExpertView::MSFlexExpertData_Click() {
    ErrorTrap(QStringLiteral("ErrMainMSFlexExpertDataClickHandler"), [&] {
        CellGrid* grid = MSFlexExpertData;
        const int r = grid->Row();
        ChooseHighlightedRow();
        HideEditors(*this);
        const QString noEdit = grid->TextMatrix(r, 6);
        if (noEdit.isEmpty()) return;
        if (noEdit == QLatin1String("True")) {
            grid->SetCol(2);
            grid->SetCellBackColor(r, 2, 0xE0E0E0);
            grid->SetCellForeColor(r, 2, 0x808080);
            PresentValueChanged = false;
            return;
        }

        const QString kind = grid->TextMatrix(r, 5).toUpper();
        QWidget* editor = kind == QLatin1String("CHECK")   ? static_cast<QWidget*>(chkValue)
                          : kind == QLatin1String("TEXT")  ? static_cast<QWidget*>(txtValue)
                          : kind == QLatin1String("COMBO") ? static_cast<QWidget*>(cboValue)
                                                           : nullptr;
        if (!editor) return;
        const QRect cell = grid->CellRect(r, 2);
        const QPoint corner = grid->viewport()->mapTo(editor->parentWidget(), cell.topLeft());
        if (editor != chkValue) grid->SetCol(2);
        SetEditorBackground(editor);
        if (editor == chkValue) {
            chkValue->setGeometry(corner.x(), corner.y(), cell.width(), cell.height());
            chkValue->show();
            chkValue->raise();
            chkValue->setFocus(Qt::OtherFocusReason);
            chkValue->setText(grid->TextMatrix(r, 2));
            const std::optional<double> value = Numbers::TryLocaleNumber(grid->TextMatrix(r, 3));
            chkValue->setChecked(value && *value == 1.0);
            PresentValueChanged = false;
        } else if (editor == txtValue) {
            txtValue->setGeometry(corner.x(), corner.y(), cell.width(), cell.height() + Twips(10));
            txtValue->show();
            txtValue->raise();
            txtValue->setFocus(Qt::OtherFocusReason);
            const QString id = grid->TextMatrix(r, 4);
            for (const clsRecipe& item : *Drivers().CurrentRecipe) {
                if (item.BaseParameterID != id) continue;
                txtValue->setText(item.ScreenText);
                if (item.MasterCategory.contains(QLatin1String("FixedDecimal"))) G.FixedDecimalEdit = true;
            }
            // The old value selected: what the user types replaces it (also where a double-click
            // opened the editor: its second press keeps the selection whole).
            txtValue->selectAll();
            m_textEditorOpened.start();
            PresentValueChanged = false;
        } else {
            cboValue->setGeometry(corner.x(), corner.y(), cell.width(), cboValue->sizeHint().height());
            cboValue->show();
            cboValue->raise();
            cboValue->setFocus(Qt::OtherFocusReason);
            PresentValueChanged = false;
            LoadCombo(grid->TextMatrix(r, 4));
            cboValue->setCurrentIndex(cboValue->findText(grid->TextMatrix(r, 2), Qt::MatchExactly));
        }
    });
}

void ExpertView::LoadCombo(const QString& BaseParameterID) {
    ErrorTrap(QStringLiteral("ErrMainLoadCombo"), [&] {
        cboValue->clear();
        for (const cls_DAT_BaseParameter& row : *Drivers().DAT_BaseParameterRows)
            if (row.BaseParameterID == BaseParameterID && LinkedValueRelations(BaseParameterID, row.Value))
                cboValue->addItem(row.ScreenText);
    });
}

void ExpertView::txtValue_Change() {
    PresentValueChanged = true;
}

void ExpertView::cboValue_Click() {
    PresentValueChanged = true;
}

void ExpertView::chkValue_Click() {
    ErrorTrap(QStringLiteral("ErrMainchkValueClickHandler"), [&] {
        PresentValueChanged = true;
        CellGrid* grid = MSFlexExpertData;
        const int s = grid->Row();
        const QString id = grid->TextMatrix(s, 4);
        const int state = chkValue->isChecked() ? 1 : 0;
        for (const cls_DAT_BaseParameter& row : *Drivers().DAT_BaseParameterRows) {
            if (row.BaseParameterID != id || row.Value != state) continue;
            grid->SetTextMatrix(s, 2, row.ScreenText);
            chkValue->setText(row.ScreenText);
        }
    });
}

void ExpertView::txtValue_KeyPress(int16_t& KeyAscii) {
    // A character typed over a selection replaces it: the filter judges the text that stays.
    QString kept = txtValue->text();
    if (txtValue->hasSelectedText()) kept.remove(txtValue->selectionStart(), txtValue->selectedText().size());
    switch (ExpertKeyFilter(KeyAscii, kept, G.RangeHasDecimal, G.FixedDecimalEdit, G.IsTemperatureRange)) {
    case ExpertKey::Accept:
        return;
    case ExpertKey::Refill:
        trvExpert_Click();
        [[fallthrough]];
    case ExpertKey::Discard:
        KeyAscii = 0;
        return;
    }
}

bool ExpertView::TextEditorJustOpened() const {
    return m_textEditorOpened.isValid() &&
           m_textEditorOpened.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

void ExpertView::txtValue_Escape() {
    // The value typed is abandoned: the focus goes back to the grid, and the editor's commit, which
    // that runs, finds nothing changed and stores nothing.
    PresentValueChanged = false;
    MSFlexExpertData->setFocus(Qt::OtherFocusReason);
    txtValue->hide();
}

void ExpertView::txtValue_LostFocus() {
    ErrorTrap(QStringLiteral("ErrMaintxtValueLostFocus"), [&] {
        txtValue->hide();
        ParameterSelected = false;
        G.FixedDecimalEdit = false;
        const QString text = txtValue->text().trimmed();
        if (text.isEmpty() || !PresentValueChanged) return;
        const std::optional<QString> number = ExpertCommitNumber(text);
        if (!number) {
            MsgBox(Caption("PV200") + QStringLiteral(" \"") + text + QLatin1Char('"'), vbExclamation);
            return;
        }
        ApplyParameterChange(PresentParameterID, *number, QStringLiteral("TEXT"));
        trvExpert_Click();
    });
}

void ExpertView::cboValue_LostFocus() {
    auto step = [](const std::function<void()>& body) {
        ErrorTrap(QStringLiteral("ErrMaincboValueLostFocus"), body);
    };
    step([&] {
        cboValue->hide();
        ParameterSelected = false;
    });
    if (!PresentValueChanged) return;
    step([&] {
        ApplyParameterChange(PresentParameterID, cboValue->currentText().trimmed(), QStringLiteral("COMBO"));
    });
    step([&] { trvExpert_Click(); });
}

void ExpertView::chkValue_LostFocus() {
    auto step = [](const std::function<void()>& body) {
        ErrorTrap(QStringLiteral("ErrMainchkValueLostFocus"), body);
    };
    step([&] {
        chkValue->hide();
        ParameterSelected = false;
    });
    // Only a clicked box commits: a commit on every focus loss would run the knock-on rules again.
    if (!PresentValueChanged) return;
    step([&] {
        ApplyParameterChange(PresentParameterID, chkValue->text().trimmed(), QStringLiteral("CHECK"));
    });
    step([&] { trvExpert_Click(); });
    // No pending events are let run here: the commit runs inside the focus change of a press
    // (Send's), and a release already waiting would be handled before that press, losing the
    // click. The grid repaints once the press has been handled.
}
