#pragma once
// The main window.

#include "widgets/FormInstance.h"

#include <QMainWindow>
#include <QStringList>
#include <functional>

class CellGrid;
class CommonDialog;
class DirListBox;
class QAction;
class QLabel;
class QPushButton;
class QMenu;
class QTextEdit;
class StatusBar;

class frmMain : public QMainWindow, public DefaultInstance<frmMain> {
    Q_OBJECT
public:
    frmMain();

    void Form_Load();

    // Shows the diagnostics log (the document DiagnosticsLog(), which the window does not own).
    QTextEdit* rtbDiagnostics = nullptr;

    // The save-file dialog of the recipe writer (and of the log save). Its default extension
    // "xml" is fixed with the control: a name typed without an ending gets it.
    CommonDialog* cdlgSaveRecipeFile = nullptr;

    // The status bar; the recipe writers use panel 1 (raised while writing, inset otherwise).
    StatusBar* sbarMain = nullptr;

    // The File menu with its Save and Save As commands.
    QMenu* mnuFile = nullptr;
    QAction* mnuSave = nullptr;
    QAction* mnuSaveAs = nullptr;

    // The hidden Recipe menu; Go enables or disables its Save with the start mode.
    QMenu* mnuRecipe = nullptr;
    QAction* mnuRecipeSave = nullptr;

    // Save As: asks for the file (the save dialog in the driver's recipe folder, "XML
    // Files(*.xml)|*.xml"), asks before replacing a file (No asks for the file again), asks for
    // the comment (frmSaveComments), writes the recipe whole and confirms with "MA8" and the
    // path. The caption then names the file, panel 1 shows "SBAR19" and the file becomes
    // RecipeFileName, the target of Save. Cancelling the save dialog changes nothing. A failure
    // leaves the old file, the caption and the status bar as they were and says so in a box.
    void SaveRecipeToFile();

    // Save: only when the selection dialog's Recipe File start mode is chosen, writes the recipe
    // with the current comment to RecipeFileName, without any dialog; panel 1 shows "SBAR18"
    // (raised) while writing and "SBAR19" (inset) after it. A failure leaves the old file and
    // the status bar as they were and says so in a box.
    void SaveRecipeToFileSimple();

    // The Manage Device Drivers page (frmMainDrivers.cpp): the driver grid with every driver
    // folder of every language (row 0 the header, one row per driver, one empty row last), its
    // heading, the Add and Delete buttons and the hidden folder list.
    QLabel* lblDeviceDrivers = nullptr;
    CellGrid* flxDrivers = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdDelete = nullptr;
    DirListBox* dirDrivers = nullptr;
    // The driver folder of each grid row (by row number; empty for the header and the last row).
    QStringList DriverRowFolders;
    // Makes the page's controls on page.
    void BuildDriverPage(QWidget* page);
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
    // A press stops redrawing; the release reduces the selection to the row pressed.
    void flxDrivers_MouseDown();
    void flxDrivers_MouseUp();

    // The File menu's Save and Save As.
    void mnuSave_Click();
    void mnuSaveAs_Click();

private:
    // Puts the driver page on a tab beside the log.
    void PlaceDriverPageBesideLog();
    // The driver grid's row where the mouse was pressed.
    int m_driverPressRow = 0;
    // Runs before, writes the recipe to target, runs after, all under the trap trapLabel.
    void SaveSteps(const QString& target, const QString& trapLabel, const std::function<void()>& before,
                   const std::function<void()>& after);
};

// Registers the main window with the window kit (MainWindow(), WindowNamed("frmMain")) for the
// windows below its floor.
void InstallMainWindow();
