#pragma once
// The main window: five pages in the page container SSTabMain (0 Configuration Wizards, 1 Expert
// View, 2 Diagnostics, 3 Manage Device Drivers, 4 Contents) under a header band with the page's
// picture and title and the toolbar, the menus, and the status bar with its clock. Only commands
// change pages (the container shows no tab headers); every page command records the page in
// the history that Back walks.

#include "widgets/FormInstance.h"

#include <QMainWindow>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class ButtonBar;
class CellGrid;
class ClickLabel;
class DirListBox;
class CommonDialog;
struct RecipeSaveResult;
class ImageBox;
class Line;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QPlainTextEdit;
class QTimer;
class QTreeWidget;
class Shape;
class StatusBar;
class TabControl;
struct coll_WIZ_Menu;
class frmMain;

// Which window a double-click on the wizard list opens: the last entry opens the operator
// display; an entry whose text equals the WizardName of a wizard row whose WizardID is exactly
// "WIZCalibration" (the first such row, case counting) opens the calibration wizard; any other
// entry the configuration wizard.
enum class WizardWindow { OperatorDisplay, Calibration, Configure };
WizardWindow WizardWindowFor(int selectedIndex, int entryCount, const QString& entryText,
                             const coll_WIZ_Menu& rows);

// The views' procedures that the shell calls; the views install them. While one is not
// installed the call does nothing (TreeViewSave then reports nothing written).
struct MainWindowViews {
    std::function<void()> LoadViewWizards;
    std::function<void()> LoadViewExpert;
    std::function<void()> trvExpert_Click;
    // Writes the expert-category names into the driver; true when they were written.
    std::function<bool()> TreeViewSave;
    // Run at the end of every main window's construction, in order: the views connect their
    // controls' events here.
    std::vector<std::function<void(frmMain&)>> Attach;
};
MainWindowViews& MainViews();

// How the main window's commands open the windows of the floors below it, by their types; a
// test may stand in for one.
struct MainWindowOpenings {
    std::function<void(const QString& wizardName)> ConfigureWizard;
    std::function<void()> CalibrationWizard;
    std::function<void()> OperatorDisplay;
    std::function<void()> Properties;
    std::function<void()> TestConnection;
    std::function<void()> Search;
    std::function<void()> Preview;
    std::function<void()> SendRecipe;
    // False when the send wizard's unload handler cancelled.
    std::function<bool()> UnloadSendRecipe;
};
MainWindowOpenings& MainOpenings();

// Opens a topic of a help file; the main window's help goes through it (tests replace it; with
// none installed the help window shows the topic). Returns the opener it replaces.

class frmMain : public QMainWindow, public DefaultInstance<frmMain> {
    Q_OBJECT
public:
    // Page numbers of SSTabMain.
    enum Page : int {
        PageWizards = 0,
        PageExpert = 1,
        PageDiagnostics = 2,
        PageDrivers = 3,
        PageContents = 4
    };

    frmMain();
    ~frmMain() override;

    // Loading: places the window, sets the captions, menu states and pictures, builds the
    // views and opens on Contents.
    void Form_Load();
    // The close: category names, the save question or the exit confirmation, the release of
    // the windows used with it, then the prepared selection dialog (File New) or the end.
    void Form_Unload(int& cancel);

    // Header band.
    QLabel* lblMainMenu = nullptr;
    ImageBox* imgMainExpertView = nullptr;
    ClickLabel* lblMainExpert = nullptr;
    Shape* shpMainExpertView = nullptr;
    // Buttons 1 Back, 2 separator, 3 Recipe (drop-down: keyNew, keySave, keySaveAs, a
    // separator, keySendRecipe), 4 separator, 5 Help.
    ButtonBar* tbarMenu = nullptr;
    TabControl* SSTabMain = nullptr;
    // Panels 1 page or operation, 2 communication status (emptied by tmrGlobal), 3 clock.
    StatusBar* sbarMain = nullptr;
    QTimer* tmrGlobal = nullptr;

    // Page 0: Configuration Wizards.
    QLabel* lblConfigWizards1 = nullptr;
    QLabel* lblConfigWizards2 = nullptr;
    TabControl* SSTabConfiguration = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* lblConfigurationWizard = nullptr;
    QPushButton* cmdSaveSummary = nullptr;
    QPushButton* cmdShowSummary = nullptr;
    CellGrid* flxConfiguration = nullptr;
    CellGrid* FlxSetUp = nullptr;
    QListWidget* lstWizards = nullptr;

    // Page 1: Expert View.
    QLabel* lblExpertOne = nullptr;
    QLabel* lblExpertTwo = nullptr;
    QTreeWidget* trvExpert = nullptr;
    TabControl* SSTabExpertView = nullptr;
    CellGrid* MSFlexExpertData = nullptr;
    QLineEdit* txtValue = nullptr;
    QComboBox* cboValue = nullptr;
    QCheckBox* chkValue = nullptr;
    QPushButton* cmdSend = nullptr;
    Shape* shpSendOnline = nullptr;
    CellGrid* flxDeviceStatus = nullptr;
    QLabel* lblCurrentStatus = nullptr;
    QComboBox* cboTimePeriod = nullptr;
    QPushButton* cmdUpdate = nullptr;
    QPushButton* cmdAutoUpdate = nullptr;
    QPushButton* cmdRemove = nullptr;
    QTimer* tmrUpdate = nullptr;

    // Page 2: Diagnostics. rtbDiagnostics shows the diagnostics log (the document
    // DiagnosticsLog(), which the window does not own).
    QLabel* lblDiagnostics1 = nullptr;
    QLabel* lblDiagnostics2 = nullptr;
    QLabel* pctDiagnosticsLeft = nullptr;
    QPushButton* cmdSearch = nullptr;
    QPushButton* cmdTestDiagnostics = nullptr;
    QPushButton* cmdSaveLog = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPlainTextEdit* rtbDiagnostics = nullptr;

    // Page 3: Manage Device Drivers (frmMainDrivers.cpp): the driver grid with every driver
    // folder of every language (row 0 the header, one row per driver, one empty row last), its
    // heading, the Add and Delete buttons and the hidden folder list.
    QLabel* lblDeviceDrivers = nullptr;
    CellGrid* flxDrivers = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdDelete = nullptr;
    DirListBox* dirDrivers = nullptr;
    // The driver folder of each grid row (by row number; empty for the header and the last row).
    QStringList DriverRowFolders;
    // Captions "DD1", "MP48", "MP49".
    void SetDriverPageCaptions();
    // Rebuilds the grid: the current language's drivers first, then English, French, Italian,
    // Spanish and German (each language once, letter case ignored), each in folder-name order.
    // A missing language folder or a folder that is no driver folder is left out with a line in
    // the diagnostics log. Columns: the driver name before its last "_", after it, the language,
    // the folder's time in the locale's short date and time format.
    void LoadViewDriverManagement();
    // Column widths: a quarter of the grid's width each, the last 35 twips less.
    void SetDriverColumnWidths();
    // Add Driver: asks for a package in cdlgAddDriver (start folder Device_Database/Backups, title
    // as a caller set it), installs it into its driver folder ("DD8" first when that folder
    // exists; "DD7" for a refused name or package, nothing changed), then shows "SBAR22", the
    // prefix and "SBAR23" and rebuilds the grid with the installed driver's row current and the
    // selection dialog's list. The download dialog hands its package to it (InstallMainWindow).
    void cmdAdd_Click();
    // Delete Driver: "COMM20" with fewer than two drivers listed, "DD4" without a driver row
    // selected; after Yes to "DD5" the folder the row lists is renamed out of sight and removed
    // (read-only files included, links removed, not followed), the row goes, panel 1 shows
    // "SBAR22" ... "SBAR24" and DeviceDrivers is rewritten from the grid in one transaction. A
    // folder that cannot be renamed keeps its row ("PV180"); a failed rewrite says so ("PV181").
    void cmdDelete_Click();
    // Opens the driver download dialog (nothing in the program calls it).
    void cmdInternet_Click();
    // The package dialog of Add Driver.
    CommonDialog* cdlgAddDriver = nullptr;
    // A press stops redrawing; the release reduces the selection to the row pressed.
    void flxDrivers_MouseDown();
    void flxDrivers_MouseUp();

    // Page 4: Contents.
    ClickLabel* lblContentsBack = nullptr;
    ImageBox* imgConfigWizard = nullptr;
    ClickLabel* lblContentsOne = nullptr;
    Line* Line1 = nullptr;
    ImageBox* imgExpertView = nullptr;
    ClickLabel* lblContentsTwo = nullptr;
    Line* Line2 = nullptr;
    ImageBox* imgDiagnostics = nullptr;
    ClickLabel* lblContentsThree = nullptr;
    Line* Line3 = nullptr;
    ImageBox* imgManageDeviceDrivers = nullptr;
    ClickLabel* lblContentsFour = nullptr;
    Line* Line4 = nullptr;
    QLabel* lblContentsPopUp = nullptr;
    ImageBox* picMainContents = nullptr;

    // Menus.
    QMenu* mnuFile = nullptr;
    QAction* mnuNew = nullptr;
    QAction* mnuSave = nullptr;
    QAction* mnuSaveAs = nullptr;
    QAction* mnuPrintPreview = nullptr;
    QAction* mnuPageSetUp = nullptr;
    QAction* mnuExit = nullptr;
    QMenu* mnuEdit = nullptr;
    QAction* mnuFind = nullptr;
    QMenu* mnuView = nullptr;
    QAction* mnuCompleteContents = nullptr;
    QAction* mnuConWizard = nullptr;
    QAction* mnuExpertView = nullptr;
    QAction* mnuDiagnostics = nullptr;
    QAction* mnuDeviceDrivers = nullptr;
    QMenu* mnuSettings = nullptr;
    QAction* mnuWorkOnline = nullptr;
    QAction* mnuShowAll = nullptr;
    QAction* mnuCommsProperties = nullptr;
    QAction* mnuOptions = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuContents = nullptr;
    QAction* mnuGoToWeb = nullptr;
    QAction* mnuAbout = nullptr;
    // Never shown; its commands exist behind it.
    QMenu* mnuRecipe = nullptr;
    QAction* mnuRecipeNew = nullptr;
    QAction* mnuRecipeSave = nullptr;
    QAction* mnuRecipeSaveAs = nullptr;
    QAction* mnuRecipeSend = nullptr;
    // The watch grid's context menu.
    QMenu* mnuStatus = nullptr;
    QAction* mnuRemove = nullptr;
    QAction* mnuClear = nullptr;

    // The save-file dialog of the recipe writer and of the log save. Its default extension
    // "xml" is fixed with the control; the log save gives "txt" instead while it asks.
    CommonDialog* cdlgSaveRecipeFile = nullptr;

    // The page history: the entry at PresentGlobalScreenCounter is the page shown, the entries
    // below it the pages shown before it, oldest first; entry 0 is Contents.
    int16_t PresentGlobalScreenCounter = 0;
    std::array<int16_t, 101> GlobalScreenHistory{};
    // Set when the user cancels the close's save question (or its save); File New reads it.
    bool UnloadCancelled = false;
    // The parameter-grid row waiting for the single send; 0 for none.
    int16_t PresentSendRow = 0;

    // Place of the window in twips, and its state (0 normal, 1 minimised, 2 maximised).
    int Left() const;
    int Top() const;
    int WindowState() const;

    // Back.
    void LoadGlobalScreen();
    void SSTabMain_Click(int PreviousTab);
    void tmrGlobal_Timer();

    // View menu (and the header popup).
    void mnuCompleteContents_Click();
    void mnuConWizard_Click();
    void mnuExpertView_Click();
    void mnuDiagnostics_Click();
    void mnuDeviceDrivers_Click();

    // Contents page.
    void lblContentsOne_Click();
    void lblContentsTwo_Click();
    void lblContentsThree_Click();
    void lblContentsFour_Click();
    void lblContentsLink_MouseMove(int link);
    void lblContentsBack_MouseMove();
    void lblMainExpert_Click();

    // File, Edit, Settings, Help.
    void mnuNew_Click();
    void mnuSave_Click();
    void mnuSaveAs_Click();
    void mnuPrintPreview_Click();
    void mnuExit_Click();
    void mnuFind_Click();
    void mnuCommsProperties_Click();
    void mnuOptions_Click();
    void mnuContents_Click();
    void mnuGoToWeb_Click();
    void mnuAbout_Click();
    void mnuRecipeNew_Click();
    void mnuRecipeSave_Click();
    void mnuRecipeSaveAs_Click();
    void mnuRecipeSend_Click();
    void tbarMenu_ButtonClick(int index);
    void tbarMenu_ButtonMenuClick(const QString& key);
    void lstWizards_DblClick();

    // Diagnostics page.
    void cmdSearch_Click();
    void cmdTestDiagnostics_Click();
    void cmdSaveLog_Click();
    void cmdPrint_Click();

    // The views (installed by them, see MainViews()).
    void LoadViewWizards();
    void LoadViewExpert();
    void trvExpert_Click();

    // Expert view: tree, parameter grid and its in-place editors (frmMainExpert.cpp).
    // PresentParameterID: BaseParameterID of the grid row clicked last. PresentValueChanged: the
    // open editor reported a change since the grid click opened it.
    QString PresentParameterID;
    bool PresentValueChanged = false;
    void LoadExpertTree1(int16_t level);
    void LoadExpertTree2();
    void trvExpert_NodeClick();
    void mnuShowAll_Click();
    void SSTabExpertView_Click(int PreviousTab);
    void trvExpert_AfterLabelEdit(int16_t& Cancel, QString& NewString);
    void MSFlexExpertData_Click();
    void LoadCombo(const QString& BaseParameterID);
    void txtValue_Change();
    void txtValue_KeyPress(int16_t& KeyAscii);
    void txtValue_LostFocus();
    void cboValue_Click();
    void cboValue_LostFocus();
    void chkValue_Click();
    void chkValue_LostFocus();

    // Save As: asks for the file (the save dialog in the driver's recipe folder, "XML
    // Files(*.xml)|*.xml"), asks before replacing a file (No asks for the file again), asks for
    // the comment (frmSaveComments), writes the recipe whole and confirms with "MA8" and the
    // path. The caption then names the file, panel 1 shows "SBAR19" and the file becomes
    // RecipeFileName, the target of Save. Cancelling the save dialog changes nothing. A failure
    // leaves the old file, the caption and the status bar as they were and says so in a box.
    // True when the file was written.
    bool SaveRecipeToFile();

    // Save: only when the selection dialog's Recipe File start mode is chosen, writes the recipe
    // with the current comment to RecipeFileName, without any dialog; panel 1 shows "SBAR18"
    // (raised) while writing and "SBAR19" (inset) after it. A failure leaves the old file and
    // the status bar as they were and says so in a box.
    void SaveRecipeToFileSimple();

    // Opens a topic of the help file (HelpFilePath).
    void ShowHelp(const QString& topic);

    // The device summary of the Configuration Wizards page (WizardPage.cpp).
    CommonDialog* cdlgSaveSummary = nullptr;
    void cmdSaveSummary_Click();
    void cmdShowSummary_Click();
    // Work Online and the single send of the clicked parameter-grid row (SingleSend.cpp).
    void mnuWorkOnline_Click();
    void cmdSend_Click();
    // The watch grid on the expert view's second tab (WatchGrid.cpp).
    void trvExpert_DblClick();
    void cmdUpdate_Click();
    void GetDeviceStatusData();
    void tmrUpdate_Timer();
    void cmdAutoUpdate_Click();
    void cmdRemove_Click();
    void mnuRemove_Click();
    void mnuClear_Click();
    // Auto Update's state; the button's caption follows it.
    enum class AutoUpdate { Off, Choosing, Running };
    AutoUpdate AutoUpdateState = AutoUpdate::Off;
    // Set while an operation waits on the device. A close asked meanwhile (Exit, the close box,
    // File New) waits for DeviceWorkEnded, which runs it.
    bool DeviceBusy = false;
    void DeviceWorkEnded();
    // True from a close's start until it is cancelled or done.
    bool Closing() const { return m_closing; }

    // Resizing: the minimum size, the controls in proportion (modResize.h), the grids' columns.
    void Form_Resize();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildHeader(QWidget* client);
    void BuildMenus();
    void BuildPageWizards(QWidget* page);
    void BuildPageExpert(QWidget* page);
    void BuildPageDiagnostics(QWidget* page);
    void BuildPageContents(QWidget* page);
    // The driver page's grid, buttons and folder list on page.
    void BuildDriverPage(QWidget* page);
    void SetCaptions();

    // Steps of the page commands.
    void SetPage(int page);
    void PushHistory();
    void HeaderBorder(bool on);
    void HeaderPicture(int page);
    void HeaderCaption(int page);
    void StatusText(int page);
    void StatusText(const QString& text);
    void SetBack(bool enabled);
    void EditMenu(bool on);
    void RefillWizardList();
    void DeviceFamilyStep();
    void SendRecipe(bool closeFirst);

    // Runs a save; a failure before the file was written puts panel 1 and the caption back and
    // says so in a box. True when the file was written.
    bool SaveSteps(const std::function<RecipeSaveResult()>& save);

    bool IsCurrent() const;
    static void DetachLog(QPlainTextEdit* view);

    QTimer* m_clock = nullptr;
    // The driver grid's row where the mouse was pressed.
    int m_driverPressRow = 0;
    bool m_closing = false;
    // A close asked while DeviceBusy: none, the close, or File New.
    enum class PendingClose { None, Close, FileNew };
    PendingClose m_pendingClose = PendingClose::None;
};

// Installs what the windows below the main window's floor need of it and of one another: the
// main window (MainWindow()), the view of the diagnostics log, the read wizard of the selection
// dialog, the selection dialog of the read wizard, the properties dialog of the operator display,
// Add Driver of the download dialog and the wizard list's refresh after a configuration wizard.
void InstallMainWindow();
