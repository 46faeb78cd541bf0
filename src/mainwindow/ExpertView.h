#pragma once
// The expert view of the main window: the category tree trvExpert, the parameter grid
// MSFlexExpertData and its three in-place editors (ExpertView.cpp), the device-status watch grid
// on its second tab (WatchGrid.cpp), and Work Online with the single send (SingleSend.cpp). The
// rules they follow are plain functions below, which a test can call.

#include <QElapsedTimer>
#include <QFrame>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class CellGrid;
class ExpertViewEvents;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class Shape;
class TabControl;
class frmMain;
struct clsRecipe;

class ExpertView : public QFrame {
public:
    // The page of the main window; Build makes its controls, Connect connects them once the
    // window's menus are there.
    explicit ExpertView(frmMain& main);
    ~ExpertView() override;
    void Build();
    void Connect();
    void SetCaptions();

    QLabel* lblExpertOne = nullptr;
    QLabel* lblExpertTwo = nullptr;
    QTreeWidget* trvExpert = nullptr;
    TabControl* SSTabExpertView = nullptr;
    CellGrid* MSFlexExpertData = nullptr;
    QLineEdit* txtValue = nullptr;
    QComboBox* cboValue = nullptr;
    QCheckBox* chkValue = nullptr;
    QPushButton* cmdSend = nullptr;
    ::Shape* shpSendOnline = nullptr;
    CellGrid* flxDeviceStatus = nullptr;
    QLabel* lblCurrentStatus = nullptr;
    QComboBox* cboTimePeriod = nullptr;
    QPushButton* cmdUpdate = nullptr;
    QPushButton* cmdAutoUpdate = nullptr;
    QPushButton* cmdRemove = nullptr;
    QTimer* tmrUpdate = nullptr;

    // PresentParameterID: BaseParameterID of the grid row clicked last. PresentValueChanged: the
    // open editor reported a change since the grid click opened it.
    QString PresentParameterID;
    bool PresentValueChanged = false;
    // The parameter-grid row chosen for the single send (by a click, or by the keys that move the
    // highlight); 0 for none. PresentSendID: the BaseParameterID of the parameter chosen. A refill
    // of the grid moves PresentSendRow with that parameter's row, and sets it to 0 when the
    // parameter is no longer shown (PresentSendID then stays, so that Send can say why it sent
    // nothing); a send and a tab change clear both.
    int16_t PresentSendRow = 0;
    QString PresentSendID;
    // Auto Update's state; the button's caption follows it.
    enum class AutoUpdate { Off, Choosing, Running };
    AutoUpdate AutoUpdateState = AutoUpdate::Off;
    // The grid's selection: F1 opens the parameter's help topic (SelectedHelpIndex is its anchor)
    // while ParameterSelected is set. SelectedRow: the row clicked last.
    bool ParameterSelected = false;
    QString SelectedHelpIndex;
    int16_t SelectedRow = 0;
    // Set while code rebuilds the tree: its selection changes then run no fill.
    bool Building = false;
    // Writes the expert-category names into the driver (TreeViewSave); true when they were
    // written. The window's close calls it; a test may stand in for it.
    std::function<bool()> SaveCategoryNames;

    // Loads the view: the tree (unless built already), the grids' headings and columns.
    void LoadViewExpert();
    // Fills the parameter grid for the selected node (the watch grid's heading again on tab 1).
    void trvExpert_Click();
    void LoadExpertTree1(int16_t level);
    void LoadExpertTree2();
    void trvExpert_NodeClick();
    void mnuShowAll_Click();
    void SSTabExpertView_Click(int PreviousTab);
    void trvExpert_AfterLabelEdit(int16_t& Cancel, QString& NewString);
    void MSFlexExpertData_Click();
    // An arrow key, Page Up or Down, Home or End moved the highlight: the row it is on is chosen,
    // as by a click, and no editor opens.
    void MSFlexExpertData_CursorKey();
    void LoadCombo(const QString& BaseParameterID);
    void txtValue_Change();
    void txtValue_KeyPress(int16_t& KeyAscii);
    void txtValue_LostFocus();
    // Esc in the text editor: the editor closes and the value stays as it was; nothing is stored.
    void txtValue_Escape();
    // The text editor opened within a double-click's interval (the press that comes now is the
    // second half of the double-click that opened it).
    bool TextEditorJustOpened() const;
    void cboValue_Click();
    void cboValue_LostFocus();
    void chkValue_Click();
    void chkValue_LostFocus();
    // Whether Settings > Show All is on (the grid then shows column 3 too).
    bool ShowAll() const;
    // The grids' columns when the main window is resized.
    void ResizeParameterColumns();
    void ResizeWatchColumns();

    // Work Online and the single send of the clicked parameter-grid row (SingleSend.cpp).
    void mnuWorkOnline_Click();
    void cmdSend_Click();

    // The watch grid (WatchGrid.cpp): parameter leaves double-clicked in the tree on the second
    // tab join it (rows from 2 on; row 1 stays blank); Update reads them once, Auto Update on
    // tmrUpdate until stopped (off, choosing the period, running). An update without a port, or
    // whose device went away or whose adapter echoes, stops Auto Update.
    void trvExpert_DblClick();
    void cmdUpdate_Click();
    // One update: a transfer that holds the device from the loop-back test to the last row.
    void GetDeviceStatusData();
    // A tick reads only while the watch is in front of the user (WatchInFront) and the device is
    // free; otherwise it passes over, and the ticks read again once both hold.
    void tmrUpdate_Timer();
    // The main window shows the expert view's watch tab, and no window is open over it.
    bool WatchInFront() const;
    void cmdAutoUpdate_Click();
    void cmdRemove_Click();
    void mnuRemove_Click();
    void mnuClear_Click();

private:
    // The steps of one update, inside its transfer.
    void ReadWatchedRows();
    // Whether the update under way may still store what it reads: the watch has stayed in front
    // of the user, and no edit has entered the recipe, since it began.
    bool UpdateMayStore();
    void StatusSelected();
    // The highlighted row of the parameter grid becomes the one selected: Send writes it, F1 opens
    // its help.
    void ChooseHighlightedRow();
    void ConnectSingleSend();
    void ConnectWatchGrid();

    frmMain& m_main;
    ExpertViewEvents* m_events = nullptr;
    // The update under way: the edit count when it began, whether the watch was in front then,
    // and whether it has left the front since (a tab change of the main window or of the view,
    // or a window over it).
    uint64_t m_updateEdits = 0;
    bool m_updateInFront = false;
    bool m_updateLeftFront = false;
    // When the text editor last opened.
    QElapsedTimer m_textEditorOpened;
};

// Sets the caption of the tree node with the key in the loaded main window (the valve-position
// rule's setter); none is made for it. A key no node has fails with error 35601.
void CaptionExpertNode(const QString& key, const QString& caption);

// Nodes of trvExpert carry their key (a category's CategoryName, a parameter leaf's recipe
// position followed by its BaseParameterID) and their kind.
QString ExpertNodeKey(const QTreeWidgetItem* node);
bool IsParameterLeaf(const QTreeWidgetItem* node);
// The leaf key of the parameter at a 1-based recipe position.
QString ParameterLeafKey(int position, const QString& BaseParameterID);

// Widths in twips of the parameter grid's columns 0 to 7 for a grid W twips wide: with Show
// All off columns 0 to 2 fill W, with it on columns 0 to 3 do; the other columns are 2 twips.
std::array<int, 8> ExpertColumnWidths(double W, bool showAll);

// The shown text of a parameter (column 2): for a "TEXT" parameter (any letter case) whose
// trimmed units are not exactly "NA", the screen text, a blank and the units as stored;
// otherwise the screen text alone.
QString ExpertShownText(const clsRecipe& item);

// What the text editor does with a typed character code.
enum class ExpertKey { Accept, Discard, Refill };
// Enter refills the grid (and types nothing); "." only where a decimal may be typed and once;
// "-" once; otherwise only Backspace and the codes 44 to 57 (",", "-", ".", "/" and digits).
ExpertKey ExpertKeyFilter(int keyAscii, const QString& text, bool rangeHasDecimal, bool fixedDecimalEdit,
                          bool isTemperatureRange);

// The text the text editor hands to the rules engine: the trimmed text with a point turned into
// the user's decimal sign, when that reads as a plain number in the user's number format (no
// digit grouping); nothing for any other text.
std::optional<QString> ExpertCommitNumber(const QString& typed);
