#pragma once
// The device-selection dialog: the user picks an installed driver of the current language and
// a start mode (Connected Device, Recipe File or Template) and presses Go, which loads the
// driver (FillCollections), takes the line settings from the driver's first protocol row and
// opens the chosen start: the read wizard, a recipe file or the driver's defaults, through the
// cable warning window when ShowStartupWarning is on, and then the main window.

#include "widgets/FormInstance.h"
#include "widgets/WindowKit.h"

#include <QDialog>
#include <functional>

class CommonDialog;
class DirListBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;

class frmSelect : public FixedDialog, public DefaultInstance<frmSelect> {
    Q_OBJECT
public:
    frmSelect();

    // The read wizard of a Connected Device start, shown modally; its floor installs the opening
    // (nothing opens while none is installed).
    static void SetReadWizardOpener(std::function<void()> opener);
    static void OpenReadWizard();
    // The main window's Save commands that Go turns on or off by the start mode; the main
    // window's floor installs the switch (nothing changes while none is installed).
    enum class SaveCommand { RecipeSave, Save };
    static void SetSaveCommandSwitch(std::function<void(SaveCommand, bool enabled)> turn);
    // True while the dialog is loaded with the Recipe File start chosen.
    static bool RecipeFileChosen();

    // Lists the drivers of the current language in cmbDrivers (first one selected), sets the
    // captions and the main window's title (which loads the main window, hidden), makes the
    // driver collections, the recipe and the recipe document new and empties RecipeComment.
    // A failing step is skipped; the others run.
    void Form_Load();

    // Go: see the class comment. The choices and Go are disabled while it runs and enabled
    // again when it ends (Go only while there is a driver to choose). A failure of its own
    // steps shows "COMM17", logs the reason as a red line, sets panel 1 of the main window to
    // "SBAR20" and enables the choices again; a start that gets past them says so in panel 1.
    // A port that does not open at the last step is no failure: a box names the port and the
    // reason, and the opened start stays. A port whose device went away is opened anew when
    // the line settings are given; when it does not open, a Connected Device start ends there.
    void cmdGo_Click();
    // Exit: ends the program at once.
    void cmdExit_Click();
    // Go and Exit pressed while a transfer holds the device (a cancelled read's last wait) run
    // once it has ended: meanwhile the choices, Go and Exit are off and the load line says
    // "BUSY2". Hiding the dialog drops the kept command and frees the choices.
    // The hidden test button: the character-protocol probe (SendTestCommand).
    void Command1_Click();

    // Loads the driver chosen in cmbDrivers for the device DeviceName into the driver collections,
    // the recipe and the option-detect slots (FillCollections of comms/DriverLoad.h, which a
    // test calls without the window), and sets DriverLoaded. A failure
    // shows a message box titled "Error" with the error's source, "-->" and its description (and
    // the "Error In " debug box when ShowErrorBoxes is 1); the records added before it stay.
    void FillCollections();

    // The recipe-file start mode, run by Go after the driver was loaded into a new recipe: asks
    // for a recipe file in the driver's recipe folder (title "SEL10", filter "XML Files(*.xml)|
    // *.xml") and keeps its path in RecipeFileName. Cancelling enables Go again and ends; a name
    // that does not end in "xml" (any letter case) gets the "SEL8" warning and ends. The file is
    // read whole (modRecipeFile.h) before anything changes: a file that does not read (missing,
    // not well-formed, a document type, a parameter element that does not convert) gets the
    // "SEL9" box, its reason goes to the diagnostics log, and the recipe, the comment and the
    // captions stay as they were; the dialog stays open. Otherwise the recipe takes the file's
    // values, RecipeComment its comment and the main window's caption names the file; parameters
    // whose address or word flag the file gives otherwise keep the driver's, listed in one
    // warning box; parameters the file lacks get the "SEL11" warning (not when the only ones
    // missing are "OPTION5_TYPE"); the auxiliary-option rule of the Kv350, ZEN4qq2 and RAL5q0H
    // families runs; the dialog hides and the cable warning window (when ShowStartupWarning is
    // on) or the main window opens, modeless. Failures outside the file's reading (a missing
    // language text) reach the caller.
    void LoadRecipeFromFile();

    // The number-format state from the recipe's input range (modBaseparam.h). No trap of its
    // own: a failure reaches Go's.
    void ApplyRangeRules();

    // Controls (geometry in twips as documented).
    QLabel* imgHead = nullptr;
    QLabel* Label1 = nullptr;
    // The installed drivers of the current language (a drop-down list: the user can only pick an
    // entry). Its text less surrounding spaces is the driver name, which names the driver's
    // folder "__<driver>_Database".
    QComboBox* cmbDrivers = nullptr;
    QFrame* Line1 = nullptr;
    QFrame* Shape1 = nullptr;
    QRadioButton* optConnectedDevice = nullptr;
    // The Recipe File start mode: selected means Go opens a recipe file (LoadRecipeFromFile), and
    // the main window's Save writes back to it.
    QRadioButton* optRecipe = nullptr;
    QRadioButton* optTemplate = nullptr;
    QPushButton* cmdExit = nullptr;
    // Go.
    QPushButton* cmdGo = nullptr;
    QLabel* lblLoad = nullptr;
    // The progress display: the frame and the bar that grows inside it during Go.
    QFrame* shpBase = nullptr;
    QFrame* shpBar = nullptr;
    // The driver folders of the current language (never shown).
    DirListBox* dirDrivers = nullptr;
    // The open-file dialog of the recipe-file start mode.
    CommonDialog* cboLoadRecipe = nullptr;
    QPushButton* Command1 = nullptr;

    // True after a complete driver load, false after a failed one (and when the dialog is made).
    // Only FillCollections writes it; Go reads it right after the call.
    bool DriverLoaded = false;

    // The pause of each of Go's progress steps, in milliseconds (tests shorten it).
    static inline float ProgressStepDelay = 100;

    // Lists the driver folders of the current language in cmbDrivers again (folders that are no
    // driver folder are left out with a log line), keeping the chosen driver when it is still
    // there, else choosing the first.
    void RefreshDriverList();

    // Enables or disables the three choices, the driver list and Go (Go only with a driver).
    void SetChoicesEnabled(bool enabled);

    // Makes the dialog ready for a new choice when the main window closed for File New: the
    // progress bar hidden, "SEL1" in the load line and, when shown, the driver list focused.
    void PrepareForNewChoice();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void reject() override;

private:
    // Opens the control's port; a port that does not open is logged and, when tell is set (a
    // start that reads from the device), the user is told why in a box (PortReadyOrSaySo).
    // False when it did not open.
    bool OpenPortOrSaySo(bool tell);
    // Gives the control the driver's line settings. An open port whose device went away
    // refuses them: it is closed and opened anew (OpenPortOrSaySo). False when it did not open
    // again.
    bool TakeLineSettings(const QString& settings, bool tell);

    // Runs command now, or once the device is free (see cmdExit_Click).
    void KeptForTheDevice(void (frmSelect::*command)());
    void GoNow();
    void ExitNow();

    // Width of the growing bar in twips (kept exactly, as the window's pixels round).
    int m_barWidth = 0;
    bool m_keptCommand = false; // Go or Exit waits for the device
};
