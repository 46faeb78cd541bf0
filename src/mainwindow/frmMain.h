#pragma once
// The main window: five pages in the page container SSTabMain (0 Configuration Wizards, 1 Expert
// View, 2 Diagnostics, 3 Manage Device Drivers, 4 Contents) under a header band with the page's
// picture and title and the toolbar, the menus, and the status bar with its clock. Only commands
// change pages (the container shows no tab headers); every page command records the page in
// the history that Back walks.

#include "mainwindow/ContentsPage.h"
#include "mainwindow/DiagnosticsPage.h"
#include "mainwindow/DriversPage.h"
#include "mainwindow/ExpertView.h"
#include "mainwindow/WizardPage.h"
#include "widgets/FormInstance.h"

#include <QMainWindow>
#include <QSet>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>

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

// Opens a window that talks to the device, changes its line or runs modally, once no transfer
// holds the device: opened inside a transfer's wait, its modal run would hold that transfer up
// until it closed, and no window opens in the middle of a transfer.
// The main window's frmMain::OpenWhenDeviceFree.
void OpenWhenDeviceFree(const QString& name, std::function<void()> open);
void OpenWhenDeviceFree(const QString& name, const QString& target, std::function<void()> open);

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

    // The pages, each a class of its own, made with the window and shown in SSTabMain in the
    // order of the page numbers.
    WizardPage* const Wizards = new WizardPage(*this);
    ExpertView* const Expert = new ExpertView(*this);
    DiagnosticsPage* const Diagnostics = new DiagnosticsPage(*this);
    DriversPage* const Drivers = new DriversPage(*this);
    ContentsPage* const Contents = new ContentsPage(*this);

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

    // Page 0: Configuration Wizards. The page's own (WizardPage), reached here by name.
    QLabel*& lblConfigWizards1 = Wizards->lblConfigWizards1;
    QLabel*& lblConfigWizards2 = Wizards->lblConfigWizards2;
    TabControl*& SSTabConfiguration = Wizards->SSTabConfiguration;
    QLabel*& Label4 = Wizards->Label4;
    QLabel*& lblConfigurationWizard = Wizards->lblConfigurationWizard;
    QPushButton*& cmdSaveSummary = Wizards->cmdSaveSummary;
    QPushButton*& cmdShowSummary = Wizards->cmdShowSummary;
    CellGrid*& flxConfiguration = Wizards->flxConfiguration;
    CellGrid*& FlxSetUp = Wizards->FlxSetUp;
    QListWidget*& lstWizards = Wizards->lstWizards;
    CommonDialog*& cdlgSaveSummary = Wizards->cdlgSaveSummary;
    void LoadViewWizards() { Wizards->LoadViewWizards(); }
    void cmdSaveSummary_Click() { Wizards->cmdSaveSummary_Click(); }
    void cmdShowSummary_Click() { Wizards->cmdShowSummary_Click(); }
    void lstWizards_DblClick() { Wizards->lstWizards_DblClick(); }

    // Page 1: Expert View. The page's own (ExpertView), reached here by name.
    QLabel*& lblExpertOne = Expert->lblExpertOne;
    QLabel*& lblExpertTwo = Expert->lblExpertTwo;
    QTreeWidget*& trvExpert = Expert->trvExpert;
    TabControl*& SSTabExpertView = Expert->SSTabExpertView;
    CellGrid*& MSFlexExpertData = Expert->MSFlexExpertData;
    QLineEdit*& txtValue = Expert->txtValue;
    QComboBox*& cboValue = Expert->cboValue;
    QCheckBox*& chkValue = Expert->chkValue;
    QPushButton*& cmdSend = Expert->cmdSend;
    Shape*& shpSendOnline = Expert->shpSendOnline;
    CellGrid*& flxDeviceStatus = Expert->flxDeviceStatus;
    QLabel*& lblCurrentStatus = Expert->lblCurrentStatus;
    QComboBox*& cboTimePeriod = Expert->cboTimePeriod;
    QPushButton*& cmdUpdate = Expert->cmdUpdate;
    QPushButton*& cmdAutoUpdate = Expert->cmdAutoUpdate;
    QPushButton*& cmdRemove = Expert->cmdRemove;
    QTimer*& tmrUpdate = Expert->tmrUpdate;
    QString& PresentParameterID = Expert->PresentParameterID;
    bool& PresentValueChanged = Expert->PresentValueChanged;
    int16_t& PresentSendRow = Expert->PresentSendRow;
    using AutoUpdate = ExpertView::AutoUpdate;
    AutoUpdate& AutoUpdateState = Expert->AutoUpdateState;
    bool& ParameterSelected = Expert->ParameterSelected;
    QString& SelectedHelpIndex = Expert->SelectedHelpIndex;
    int16_t& SelectedRow = Expert->SelectedRow;
    void LoadViewExpert() { Expert->LoadViewExpert(); }
    void trvExpert_Click() { Expert->trvExpert_Click(); }
    void LoadExpertTree1(int16_t level) { Expert->LoadExpertTree1(level); }
    void LoadExpertTree2() { Expert->LoadExpertTree2(); }
    void trvExpert_NodeClick() { Expert->trvExpert_NodeClick(); }
    void mnuShowAll_Click() { Expert->mnuShowAll_Click(); }
    void SSTabExpertView_Click(int PreviousTab) { Expert->SSTabExpertView_Click(PreviousTab); }
    void trvExpert_AfterLabelEdit(int16_t& Cancel, QString& NewString) {
        Expert->trvExpert_AfterLabelEdit(Cancel, NewString);
    }
    void MSFlexExpertData_Click() { Expert->MSFlexExpertData_Click(); }
    void LoadCombo(const QString& BaseParameterID) { Expert->LoadCombo(BaseParameterID); }
    void txtValue_Change() { Expert->txtValue_Change(); }
    void txtValue_KeyPress(int16_t& KeyAscii) { Expert->txtValue_KeyPress(KeyAscii); }
    void txtValue_LostFocus() { Expert->txtValue_LostFocus(); }
    void cboValue_Click() { Expert->cboValue_Click(); }
    void cboValue_LostFocus() { Expert->cboValue_LostFocus(); }
    void chkValue_Click() { Expert->chkValue_Click(); }
    void chkValue_LostFocus() { Expert->chkValue_LostFocus(); }
    void mnuWorkOnline_Click() { Expert->mnuWorkOnline_Click(); }
    void cmdSend_Click() { Expert->cmdSend_Click(); }
    void trvExpert_DblClick() { Expert->trvExpert_DblClick(); }
    void cmdUpdate_Click() { Expert->cmdUpdate_Click(); }
    void GetDeviceStatusData() { Expert->GetDeviceStatusData(); }
    void tmrUpdate_Timer() { Expert->tmrUpdate_Timer(); }
    void cmdAutoUpdate_Click() { Expert->cmdAutoUpdate_Click(); }
    void cmdRemove_Click() { Expert->cmdRemove_Click(); }
    void mnuRemove_Click() { Expert->mnuRemove_Click(); }
    void mnuClear_Click() { Expert->mnuClear_Click(); }

    // Page 2: Diagnostics. The page's own (DiagnosticsPage), reached here by name.
    QLabel*& lblDiagnostics1 = Diagnostics->lblDiagnostics1;
    QLabel*& lblDiagnostics2 = Diagnostics->lblDiagnostics2;
    QLabel*& pctDiagnosticsLeft = Diagnostics->pctDiagnosticsLeft;
    QPushButton*& cmdSearch = Diagnostics->cmdSearch;
    QPushButton*& cmdTestDiagnostics = Diagnostics->cmdTestDiagnostics;
    QPushButton*& cmdSaveLog = Diagnostics->cmdSaveLog;
    QPushButton*& cmdPrint = Diagnostics->cmdPrint;
    QPlainTextEdit*& rtbDiagnostics = Diagnostics->rtbDiagnostics;
    void cmdSearch_Click() { Diagnostics->cmdSearch_Click(); }
    void cmdTestDiagnostics_Click() { Diagnostics->cmdTestDiagnostics_Click(); }
    void cmdSaveLog_Click() { Diagnostics->cmdSaveLog_Click(); }
    void cmdPrint_Click() { Diagnostics->cmdPrint_Click(); }

    // Page 3: Manage Device Drivers. The page's own (DriversPage), reached here by name.
    QLabel*& lblDeviceDrivers = Drivers->lblDeviceDrivers;
    CellGrid*& flxDrivers = Drivers->flxDrivers;
    QPushButton*& cmdAdd = Drivers->cmdAdd;
    QPushButton*& cmdDelete = Drivers->cmdDelete;
    DirListBox*& dirDrivers = Drivers->dirDrivers;
    CommonDialog*& cdlgAddDriver = Drivers->cdlgAddDriver;
    QStringList& DriverRowFolders = Drivers->DriverRowFolders;
    void SetDriverPageCaptions() { Drivers->SetDriverPageCaptions(); }
    void LoadViewDriverManagement() { Drivers->LoadViewDriverManagement(); }
    void SetDriverColumnWidths() { Drivers->SetDriverColumnWidths(); }
    void cmdAdd_Click() { Drivers->cmdAdd_Click(); }
    void cmdDelete_Click() { Drivers->cmdDelete_Click(); }
    void cmdInternet_Click() { Drivers->cmdInternet_Click(); }
    void flxDrivers_MouseDown() { Drivers->flxDrivers_MouseDown(); }
    void flxDrivers_MouseUp() { Drivers->flxDrivers_MouseUp(); }

    // Page 4: Contents. The page's own (ContentsPage), reached here by name; its links' clicks
    // are the page commands below.
    ClickLabel*& lblContentsBack = Contents->lblContentsBack;
    ImageBox*& imgConfigWizard = Contents->imgConfigWizard;
    ClickLabel*& lblContentsOne = Contents->lblContentsOne;
    Line*& Line1 = Contents->Line1;
    ImageBox*& imgExpertView = Contents->imgExpertView;
    ClickLabel*& lblContentsTwo = Contents->lblContentsTwo;
    Line*& Line2 = Contents->Line2;
    ImageBox*& imgDiagnostics = Contents->imgDiagnostics;
    ClickLabel*& lblContentsThree = Contents->lblContentsThree;
    Line*& Line3 = Contents->Line3;
    ImageBox*& imgManageDeviceDrivers = Contents->imgManageDeviceDrivers;
    ClickLabel*& lblContentsFour = Contents->lblContentsFour;
    Line*& Line4 = Contents->Line4;
    QLabel*& lblContentsPopUp = Contents->lblContentsPopUp;
    ImageBox*& picMainContents = Contents->picMainContents;
    void lblContentsLink_MouseMove(int link) { Contents->lblContentsLink_MouseMove(link); }
    void lblContentsBack_MouseMove() { Contents->lblContentsBack_MouseMove(); }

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

    // The Contents page's links.
    void lblContentsOne_Click();
    void lblContentsTwo_Click();
    void lblContentsThree_Click();
    void lblContentsFour_Click();
    // The header's title opens the View menu.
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

    // Save As: asks for the file (the save dialog in the driver's recipe folder, "XML
    // Files(*.xml)|*.xml"), asks before replacing a file (No asks for the file again), asks for
    // the comment (frmSaveComments), writes the recipe whole and confirms with "MA8" and the
    // path. The caption then names the file, panel 1 shows "SBAR19" and the file becomes
    // RecipeFileName, the target of Save. Cancelling the save dialog changes nothing. A failure
    // leaves the old file, the caption and the status bar as they were and says so in a box.
    // True when the file was written.
    bool SaveRecipeToFile();

    // Save: in the selection dialog's Recipe File start mode, writes the recipe with the current
    // comment to RecipeFileName, without any dialog; panel 1 shows "SBAR18" (raised) while
    // writing and "SBAR19" (inset) after it. A failure leaves the old file and the status bar as
    // they were and says so in a box. While no file name is known (another start mode, or no
    // file chosen) it asks for one as Save As does.
    void SaveRecipeToFileSimple();

    // Opens a topic of the help file (HelpFilePath).
    void ShowHelp(const QString& topic);

    // Set while an operation of this window (the watch grid's update, the single send) holds the
    // device; DeviceWorkEnded clears it. A close (Exit, the close box) or File New asked while any
    // transfer runs, or while commands kept before it wait, is kept in its turn among them
    // (OpenWhenDeviceFree): panel 1 says "BUSY2" while it waits, and what it said before once the
    // close runs.
    bool DeviceBusy = false;
    void DeviceWorkEnded();
    // True from a close's start until it is cancelled or done.
    bool Closing() const { return m_closing; }

    // Resizing: the minimum size, the controls in proportion (modResize.h), the grids' columns.
    void Form_Resize();

    // Panel 1 of the status bar shows the text, in the type that is not bold (the pages' commands
    // say there what they do).
    void StatusText(const QString& text);

    // Opens a window once the device is free (widgets/DeviceQueue.h). A kept opening belongs to
    // this window and goes with it. While it waits, panel 1 of the status bar says for what ("BUSY2"
    // for a transfer, "BUSY7" for the window of a command before it),
    // and says again what it said before once no opening waits any more. target names what the
    // command was pressed on (the driver to delete, the wizard to open): the same command pressed
    // again on the same target meanwhile is not kept again, and one on another target is kept too
    // and runs in its turn.
    void OpenWhenDeviceFree(const QString& name, std::function<void()> open);
    void OpenWhenDeviceFree(const QString& name, const QString& target, std::function<void()> open);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs command (trapped under label) once the device is free, through OpenWhenDeviceFree
    // under name: a command that opens a window (a box, a question, a file dialog) never opens it
    // inside a wait on the device.
    void RunKept(const char* name, const char* label, void (frmMain::*command)());
    void SaveNow();
    void SaveAsNow();
    void OptionsNow();
    void AboutNow();
    void RecipeNewNow();
    void RecipeSaveNow();
    void RecipeSaveAsNow();

    void BuildHeader(QWidget* client);
    void BuildMenus();
    void SetCaptions();

    // Steps of the page commands.
    void SetPage(int page);
    void PushHistory();
    void HeaderBorder(bool on);
    void HeaderPicture(int page);
    void HeaderCaption(int page);
    void StatusText(int page);
    void SetBack(bool enabled);
    void EditMenu(bool on);
    void DeviceFamilyStep();
    void SendRecipe(bool closeFirst);

    // Runs a save; a failure before the file was written puts panel 1 and the caption back and
    // says so in a box. True when the file was written.
    bool SaveSteps(const std::function<RecipeSaveResult()>& save);

    bool IsCurrent() const;

    QTimer* m_clock = nullptr;
    bool m_closing = false;
    void KeptOpeningStarts(const QString& name);
    // Panel 1 says what a kept command waits for: another transfer to end ("BUSY2"), or the window
    // of a command before it to close ("BUSY7"); and then again what it said before.
    void ShowWaitingForTheDevice();
    void EndWaitingForTheDevice();
    // The openings kept until the device is free, and panel 1's text before they waited.
    QSet<QString> m_keptOpenings;
    QString m_statusBeforeWait;
    // Keeps command under name while the device is not free (see DeviceBusy); true when kept.
    bool KeptForTheDevice(const char* name, void (frmMain::*command)());
    void CloseNow();
};

// Installs what the windows below the main window's floor need of it and of one another: the
// main window (MainWindow()), the view of the diagnostics log, the read wizard of the selection
// dialog, the selection dialog of the read wizard, the properties dialog of the operator display,
// Add Driver of the download dialog and the wizard list's refresh after a configuration wizard.
void InstallMainWindow();
