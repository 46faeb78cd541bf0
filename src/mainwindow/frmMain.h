#pragma once
// The main window.

#include "widgets/FormInstance.h"

#include <QMainWindow>
#include <functional>

class CommonDialog;
class QAction;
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

    // The File menu's Save and Save As.
    void mnuSave_Click();
    void mnuSaveAs_Click();

private:
    // Runs before, writes the recipe to target, runs after, all under the trap trapLabel.
    void SaveSteps(const QString& target, const QString& trapLabel, const std::function<void()>& before,
                   const std::function<void()>& after);
};

// Registers the main window with the window kit (MainWindow(), WindowNamed("frmMain")) for the
// windows below its floor.
void InstallMainWindow();
