// The main window's shell as the user meets it: loading (captions, first page, panels, the
// timer, pictures), the page history and Back, the View menu, the Contents page's links and
// hover, the toolbar and its drop-down, F1, the wizard list's choice, the Diagnostics page's
// commands and the close with its questions (Exit and File New).
#include "app/frmSelect.h"
#include "app/frmWarning.h"
#include "comms/modFile.h"
#include "comms/modStatusPanel.h"
#include "commsui/CommsWindows.h"
#include "mainwindow/MainWindowState.h"
#include "mainwindow/frmMain.h"
#include "platform/EndProgram.h"
#include "platform/MsgBox.h"
#include "rules/modDeviceFamilyRule.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "support/KeyTexts.h"
#include "support/ModalWatcher.h"
#include "support/RulesFixture.h"
#include "support/TempAppFolder.h"
#include "widgets/ButtonBar.h"
#include "widgets/ClickLabel.h"
#include "widgets/CommonDialog.h"
#include "widgets/ImageBox.h"
#include "widgets/LogView.h"
#include "widgets/Shapes.h"
#include "widgets/StatusBar.h"
#include "widgets/TabControl.h"
#include "widgets/WindowKit.h"
#include "widgets/WindowNames.h"
#include "wizards/WizardWindows.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// The text keys the main window looks up while it loads and on the commands these tests run. SetUp
// adds each one, and its text then reads as the key in square brackets, which is why the
// expectations compare against forms such as "[HEAD11]".
const std::initializer_list<const char*> MainKeys = {
    "ME1",   "ME36",  "ME11",  "ME21",  "ME26",   "ME2",    "ME4",    "ME5",    "ME6",    "ME7",    "COMM7",
    "SE2",   "ME12",  "ME13",  "ME14",  "ME15",   "ME16",   "ME22",   "ME23",   "ME24",   "ME25",   "ME27",
    "ME28",  "ME31",  "COMM4", "MA1",   "COMM5",  "MA2",    "ME37",   "DV1",    "DV3",    "ML1",    "ML2",
    "ML3",   "ML4",   "ML5",   "DV2",   "WZ1",    "WZ2",    "WZ3",    "WZ4",    "MP37",   "DS9",    "ME33",
    "ME34",  "ME8",   "DG22",  "DS3",   "DS4",    "DS11",   "DS12",   "COMM8",  "EX1",    "EX2",    "SBAR5",
    "SBAR6", "SBAR7", "SBAR8", "SBAR9", "SBAR12", "SBAR15", "SBAR16", "SBAR25", "SBAR26", "HEAD11", "MA3",
    "MA4",   "MA5",   "MA6",   "EXIT1", "SEL1",   "ME35",   "MA8",    "SBAR18", "SBAR19", "MAIN5",  "DD1",
    "MP48",  "MP49",  "EXG9",  "EXG10", "EXG11",  "EXG12",  "PV304",  "PV305"};

// Records the web addresses the program hands to the desktop.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // Each address handed to the desktop, in the order of the calls.
    QList<QUrl> Opened;
public slots:
    // A slot, because QDesktopServices::setUrlHandler calls the receiver's method by its name
    // "Open"; a plain member function would not be found.
    void Open(const QUrl& url) { Opened << url; }
};

// Each test gets a freshly loaded main window over a temporary application folder, with ending the
// program and opening help replaced by recorders.
class MainWindow : public ::testing::Test {
protected:
    // Texts, globals and pictures are put in place before frmMain::Instance, because loading the
    // window reads the captions and the images.
    void SetUp() override {
        for (const char* key : MainKeys) AddKeyTexts({key});
        G.LanguageName = "English";
        G.DeviceName = "Dev100";
        // The splash path is relative to the application folder and written with backslashes; it
        // points at the splash.png that the loop below writes.
        G.SplashImagePath = "\\images\\splash.png";
        // The images folder must exist before Picture writes into it, or the file open in Picture
        // fails.
        QDir(app.Path()).mkpath("images");
        for (const char* name :
             {"wizhat.gif", "wizowl.ico", "wizball.ico", "devices.ico", "contents.ico", "splash.png"})
            Picture(name);
        // Exit then only counts in ended instead of ending the test process. The handler it
        // replaces is kept so that TearDown can put it back.
        previousEnd = SetEndProgramHandler([this] { ++ended; });
        // Each help request becomes one "file|topic" entry, so the F1 test can compare whole
        // lists.
        previousHelp =
            SetHelpOpener([this](const QString& file, const QString& topic) { help << file + "|" + topic; });
        main = frmMain::Instance();
    }
    // Releases the windows the tests may have loaded and restores both handlers. processEvents
    // lets the deferred deletions run before the next test creates its windows.
    void TearDown() override {
        frmMain::Release();
        frmWarning::Release();
        frmSelect::Release();
        SetEndProgramHandler(previousEnd);
        SetHelpOpener(previousHelp);
        QApplication::processEvents();
    }

    // A small picture under the application folder's images.
    void Picture(const QString& name) {
        // The bytes are always PNG, whatever ending the name has; the loading tests only need a
        // file that can be read.
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QFile f(app.Path() + "/images/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(image.save(&f, "PNG"));
    }

    // Panels are numbered as the window's status bar numbers them; these tests use 1 for the
    // page's status text, 2 for communication, and 3.
    QString Panel(int n) { return main->sbarMain->Panels(n).Text(); }
    QString Header() { return main->lblMainExpert->text(); }
    // Toolbar button 1 is Back; its enabled state shows whether there is a page to go back to.
    bool BackEnabled() { return main->tbarMenu->Button(1)->isEnabled(); }
    // The Edit menu counts as shown only when its menu and its Find entry are both visible.
    bool EditShown() { return main->mnuEdit->menuAction()->isVisible() && main->mnuFind->isVisible(); }
    // Only the file name, so the checks do not depend on where the temporary folder lies.
    QString HeaderPicture() { return QFileInfo(main->imgMainExpertView->PicturePath()).fileName(); }

    TempAppFolder app;
    // Holds the queued answers for message boxes and file dialogs and records every box that
    // opens. A test's answers are used in the order they were queued.
    DialogResponder boxes;
    frmMain* main = nullptr;
    int ended = 0;
    QStringList help;
    std::function<void()> previousEnd;
    HelpOpener previousHelp;
};

TEST_F(MainWindow, LoadsOnContentsWithCaptionsPanelsAndPictures) {
    EXPECT_EQ(main->windowTitle(), "[HEAD11]");
    EXPECT_EQ(main->SSTabMain->Tab(), frmMain::PageContents);
    EXPECT_FALSE(main->SSTabMain->TabsShown());
    EXPECT_EQ(main->PresentGlobalScreenCounter, 0);
    // History entry 0 is page 4, which is Contents. Pages 0 to 4 are the wizards, Expert View,
    // Diagnostics, Device Drivers and Contents, as the table in the view test shows.
    EXPECT_EQ(main->GlobalScreenHistory[0], 4);
    EXPECT_FALSE(BackEnabled());
    EXPECT_EQ(Header(), "[ME12]");
    EXPECT_EQ(Panel(1), "[SBAR9]");
    EXPECT_EQ(Panel(2), "Communication : Offline");
    EXPECT_FALSE(Panel(3).isEmpty());
    EXPECT_FALSE(main->mnuEdit->menuAction()->isVisible());
    EXPECT_FALSE(main->mnuPrintPreview->isEnabled());
    EXPECT_FALSE(main->mnuWorkOnline->isChecked());
    EXPECT_TRUE(main->mnuShowAll->isChecked());
    EXPECT_FALSE(main->mnuRecipe->menuAction()->isVisible());
    // Save is enabled only when the selection window's Recipe File option was chosen, as the
    // drop-down test does.
    EXPECT_FALSE(main->mnuRecipeSave->isEnabled()); // not the Recipe File start mode
    EXPECT_FALSE(main->tbarMenu->ButtonMenu(3, "keySave")->isEnabled());
    EXPECT_TRUE(main->tbarMenu->ButtonMenu(3, "keySaveAs")->isEnabled());
    EXPECT_EQ(main->mnuFile->title(), "[ME1]");
    EXPECT_EQ(main->mnuExit->text(), "[COMM7]");
    EXPECT_EQ(main->tbarMenu->Button(3)->text(), "[MA1]");
    EXPECT_EQ(main->tbarMenu->ButtonMenu(3, "keySendRecipe")->text(), "[MA2]");
    // The Recipe drop-down: New, Save, Save As, a plain separator line (no text drawn beside
    // it), Send Recipe.
    const QList<QAction*> recipe = main->tbarMenu->ButtonMenus(3)->actions();
    // Five entries, with the separator at index 3 and Send Recipe last.
    ASSERT_EQ(recipe.size(), 5);
    EXPECT_TRUE(recipe[3]->isSeparator());
    EXPECT_EQ(recipe[3]->text(), "");
    EXPECT_EQ(recipe[4], main->tbarMenu->ButtonMenu(3, "keySendRecipe"));
    EXPECT_EQ(main->lblContentsTwo->text(), "[ML3]");
    EXPECT_EQ(main->lblContentsTwo->toolTip(), "[ML3]");
    EXPECT_EQ(main->SSTabExpertView->TabCaption(1), "[EX2]");
    EXPECT_EQ(main->SSTabConfiguration->TabCaption(1), "[MP37]");
    EXPECT_EQ(main->cboTimePeriod->count(), 2);
    EXPECT_EQ(main->cboTimePeriod->itemText(1), "[DS12]");
    EXPECT_TRUE(main->picMainContents->HasPicture());
    EXPECT_EQ(HeaderPicture(), "contents.ico");
    // Every page's controls are there by name.
    for (const char* name :
         {"lstWizards", "flxConfiguration", "FlxSetUp", "MSFlexExpertData", "flxDeviceStatus", "trvExpert",
          "rtbDiagnostics", "cmdSaveLog", "lblContentsBack", "SSTabMain_4"})
        EXPECT_NE(main->findChild<QObject*>(name), nullptr) << name;

    // The timer's tick empties panel 2 and the header's border.
    main->lblMainExpert_Click();
    // Clicking the header gives it a frame; the timer's tick below must take that frame away
    // again.
    EXPECT_NE(main->lblMainExpert->frameStyle(), QFrame::NoFrame);
    main->mnuView->hide();
    SetStatusPanel(2, "busy");
    EXPECT_EQ(Panel(2), "busy");
    EXPECT_EQ(main->tmrGlobal->interval(), 5000);
    EXPECT_TRUE(main->tmrGlobal->isActive());
    // Emitting timeout directly runs the tick at once instead of waiting the 5000 ms interval.
    QMetaObject::invokeMethod(main->tmrGlobal, "timeout");
    EXPECT_EQ(Panel(2), "");
    EXPECT_EQ(main->lblMainExpert->frameStyle(), QFrame::NoFrame);
}

// The window is released and loaded again after two pictures are deleted, to show that a missing
// file empties only its own control.
TEST_F(MainWindow, AMissingPictureLeavesItsControlEmptyAndTheLoadGoesOn) {
    frmMain::Release();
    QFile::remove(app.Path() + "/images/splash.png");
    QFile::remove(app.Path() + "/images/wizowl.ico");
    main = frmMain::Instance();
    EXPECT_FALSE(main->picMainContents->HasPicture());
    EXPECT_EQ(main->windowTitle(), "[HEAD11]");
    EXPECT_EQ(Panel(1), "[SBAR9]");
    main->mnuExpertView_Click();
    EXPECT_FALSE(main->imgMainExpertView->HasPicture());
    // Expert View still sets its header and status text even though its picture wizowl.ico is
    // gone.
    EXPECT_EQ(Header(), "[ML3]");
    EXPECT_EQ(Panel(1), "[SBAR6]");
}

TEST_F(MainWindow, ViewCommandsSetPageHeaderStatusEditMenuAndPrintPreview) {
    // One row per command: the page it selects, the header and status texts, the header picture,
    // whether the Edit menu shows, and whether Back is enabled.
    struct Case {
        void (*Command)(frmMain*);
        int Page;
        const char* Header;
        const char* Status;
        const char* Picture;
        bool Edit;
        bool Back;
    };
    const Case cases[] = {
        {[](frmMain* m) { m->mnuConWizard_Click(); }, 0, "[ML2]", "[SBAR5]", "wizhat.gif", false, true},
        {[](frmMain* m) { m->mnuExpertView_Click(); }, 1, "[ML3]", "[SBAR6]", "wizowl.ico", false, true},
        {[](frmMain* m) { m->mnuDiagnostics_Click(); }, 2, "[ML4]", "[SBAR7]", "wizball.ico", true, true},
        {[](frmMain* m) { m->mnuDeviceDrivers_Click(); }, 3, "[ML5]", "[SBAR8]", "devices.ico", false, true},
        {[](frmMain* m) { m->mnuCompleteContents_Click(); }, 4, "[ML1]", "[SBAR9]", "contents.ico", false,
         false},
        {[](frmMain* m) { m->lblContentsOne_Click(); }, 0, "[ML2]", "[SBAR5]", "wizhat.gif", false, true},
        {[](frmMain* m) { m->lblContentsTwo_Click(); }, 1, "[ML3]", "[SBAR6]", "wizowl.ico", false, true},
        {[](frmMain* m) { m->lblContentsThree_Click(); }, 2, "[ML4]", "[SBAR7]", "wizball.ico", true, true},
        {[](frmMain* m) { m->lblContentsFour_Click(); }, 3, "[ML5]", "[SBAR8]", "devices.ico", false, true},
    };
    // Every command, Contents included, adds one history entry, so the expected counter after the
    // n-th command is n. For example, Contents as the fifth command gives counter 5 and
    // GlobalScreenHistory[5] == 4, yet Back is disabled there.
    int counter = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Header);
        c.Command(main);
        ++counter;
        EXPECT_EQ(main->SSTabMain->Tab(), c.Page);
        EXPECT_EQ(Header(), c.Header);
        EXPECT_EQ(Panel(1), c.Status);
        EXPECT_EQ(HeaderPicture(), c.Picture);
        EXPECT_EQ(EditShown(), c.Edit);
        EXPECT_EQ(BackEnabled(), c.Back);
        // Print Preview is enabled only on Diagnostics, page 2.
        EXPECT_EQ(main->mnuPrintPreview->isEnabled(), c.Page == 2);
        EXPECT_EQ(main->PresentGlobalScreenCounter, counter);
        EXPECT_EQ(main->GlobalScreenHistory[size_t(counter)], c.Page);
    }
}

TEST_F(MainWindow, BackWalksTheHistoryToContents) {
    main->mnuExpertView_Click();
    main->mnuDiagnostics_Click();
    // History is Contents, Expert View, Diagnostics; Back from Diagnostics shows Expert View, page
    // 1.
    main->tbarMenu->Button(1)->click();
    EXPECT_EQ(main->SSTabMain->Tab(), 1);
    EXPECT_EQ(Header(), "[ML3]");
    EXPECT_EQ(Panel(1), "[SBAR6]");
    EXPECT_FALSE(main->mnuPrintPreview->isEnabled());
    EXPECT_TRUE(EditShown()); // Back leaves the Edit menu as it was
    // LoadGlobalScreen is the same step back that the toolbar's Back runs.
    main->LoadGlobalScreen();
    EXPECT_EQ(main->SSTabMain->Tab(), 4);
    EXPECT_EQ(main->PresentGlobalScreenCounter, 0);
    EXPECT_FALSE(BackEnabled());
    // At counter 0 there is nothing earlier, so the page and the counter both stay as they are.
    main->LoadGlobalScreen(); // nothing before Contents
    EXPECT_EQ(main->SSTabMain->Tab(), 4);
    EXPECT_EQ(main->PresentGlobalScreenCounter, 0);

    // Contents in between: Back from Diagnostics shows Contents, not Expert View.
    main->mnuExpertView_Click();
    // After this the history reads Contents, Expert View, Contents; Diagnostics then adds a fourth
    // entry.
    main->mnuCompleteContents_Click();
    EXPECT_FALSE(BackEnabled());
    main->mnuDiagnostics_Click();
    // One step back lands on Contents and the counter goes to 0, not 2, so Back is disabled again.
    main->LoadGlobalScreen();
    EXPECT_EQ(main->SSTabMain->Tab(), 4);
    EXPECT_EQ(Header(), "[ML1]");
    EXPECT_EQ(main->PresentGlobalScreenCounter, 0);
    EXPECT_FALSE(BackEnabled());
}

TEST_F(MainWindow, AFullHistoryDropsItsOldestPageAndBackStillEndsAtContents) {
    // 150 alternating page commands push more entries than the history holds.
    for (int i = 0; i < 150; ++i) (i % 2 ? main->mnuExpertView_Click() : main->mnuDiagnostics_Click());
    main->mnuDeviceDrivers_Click();
    // The history keeps indexes 0 to 100. The oldest visited page is dropped while entry 0 stays
    // Contents, so the newest command still lands at index 100.
    EXPECT_EQ(main->PresentGlobalScreenCounter, 100);
    EXPECT_EQ(main->GlobalScreenHistory[100], 3);
    EXPECT_EQ(main->GlobalScreenHistory[0], 4);
    EXPECT_EQ(Panel(1), "[SBAR8]"); // the command completed
    EXPECT_TRUE(BackEnabled());
    int steps = 0;
    // The 200 bound only stops the loop if Back never reaches Contents; the expected count is 100
    // steps.
    while (main->SSTabMain->Tab() != 4 && steps < 200) {
        main->LoadGlobalScreen();
        ++steps;
    }
    EXPECT_EQ(steps, 100);
    EXPECT_FALSE(BackEnabled());
}

// The topic follows the page: Diagnostics.html on Diagnostics and Index.htm on Contents, with
// Shift and Ctrl making no difference. A selected parameter sends its own help index as the
// anchor, and the Help menu's Contents and toolbar button 5 both open index.htm.
TEST_F(MainWindow, F1OpensThePagesTopicWhateverTheModifiers) {
    G.HelpFilePath = "/help/file.chm";
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    main->mnuDiagnostics_Click();
    main->rtbDiagnostics->setFocus();
    QTest::keyClick(main->rtbDiagnostics, Qt::Key_F1);
    main->mnuCompleteContents_Click();
    QTest::keyClick(main, Qt::Key_F1, Qt::ShiftModifier);
    QTest::keyClick(main, Qt::Key_F1, Qt::ControlModifier);
    main->ParameterSelected = true;
    main->SelectedHelpIndex = "P17";
    QTest::keyClick(main, Qt::Key_F1);
    main->mnuContents_Click();
    main->tbarMenu->Button(5)->click();
    EXPECT_EQ(help, QStringList({"/help/file.chm|Diagnostics.html", "/help/file.chm|Index.htm",
                                 "/help/file.chm|Index.htm", "/help/file.chm|VantorParameters.htm#P17",
                                 "/help/file.chm|index.htm", "/help/file.chm|index.htm"}));
}

// Ctrl+F runs Find only while the Edit menu shows. Find writes [SBAR7] into panel 1, so the "x"
// written before the press shows whether Find ran.
TEST_F(MainWindow, CtrlFWorksOnlyWhileTheEditMenuShows) {
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    QTest::keyClick(main, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(Panel(1), "[SBAR9]");
    main->lblContentsThree_Click();
    main->sbarMain->Panels(1).SetText("x");
    QTest::keyClick(main, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(Panel(1), "[SBAR7]");
    main->mnuExpertView_Click();
    // Back to Diagnostics leaves the Edit menu as Expert View had it, hidden, so the next Ctrl+F
    // leaves the "x".
    main->LoadGlobalScreen(); // back on Diagnostics, the Edit menu stays off
    main->sbarMain->Panels(1).SetText("x");
    QTest::keyClick(main, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(Panel(1), "x");
}

TEST_F(MainWindow, ContentsHoverAndIconsAsLinks) {
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    // Qt drops a move to where the pointer already is, and an earlier test may have left it there.
    QTest::mouseMove(main->lblContentsOne, QPoint(2, 2));
    QTest::mouseMove(main->lblContentsOne, QPoint(5, 5));
    EXPECT_TRUE(main->Line1->isVisible());
    EXPECT_EQ(main->lblContentsPopUp->text(), "[SBAR5]");
    QTest::mouseMove(main->lblContentsThree, QPoint(5, 5));
    EXPECT_FALSE(main->Line1->isVisible());
    EXPECT_TRUE(main->Line3->isVisible());
    EXPECT_EQ(main->lblContentsPopUp->text(), "[SBAR7]");
    // The Back label hides all four lines and shows its own pop-up text.
    QTest::mouseMove(main->lblContentsBack, QPoint(5, 5));
    for (Line* l : {main->Line1, main->Line2, main->Line3, main->Line4}) EXPECT_FALSE(l->isVisible());
    EXPECT_EQ(main->lblContentsPopUp->text(), "[SBAR25]");

    // The page icons act as links as well as the text labels.
    QTest::mouseClick(main->imgManageDeviceDrivers, Qt::LeftButton);
    EXPECT_EQ(main->SSTabMain->Tab(), 3);
    EXPECT_EQ(Panel(1), "[SBAR8]");
    main->mnuCompleteContents_Click();
    QTest::mouseClick(main->lblContentsThree, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(main->SSTabMain->Tab(), 2);
    EXPECT_TRUE(EditShown());
}

// The rule runs only for the name "Kv350" in exactly that case, and only on links One and Two.
// There it sets Aux_Temp to 1, Tree_Temp to 0 and the RSPInput node's caption.
TEST_F(MainWindow, TheDeviceFamilyRuleRunsOnLinksOneAndTwoForTheThreeNamesOnly) {
    RulesFixture d;
    d.Parameter("Aux_Option_Type", 3);
    d.Parameter("Aux_Option_Usage_A", 1);
    d.Parameter("Aux_Option_Usage_B", 2);
    d.Parameter("Aux_Temp", 0);
    d.Parameter("Tree_Temp", 5);
    QStringList captions;
    // Throws for any key but RSPInput, so a caption sent to any other node would surface. previous
    // is restored at the end.
    const auto previous = SetExpertNodeCaptionSetter([&](const QString& key, const QString& caption) {
        if (key != "RSPInput") throw std::runtime_error("no node");
        captions << caption;
    });
    // Searches the current recipe from item 1 to Count by base parameter ID; -1.0 means the ID was
    // not found.
    auto value = [](const char* id) {
        for (int i = 1; i <= Drivers().CurrentRecipe->Count(); ++i)
            if (Drivers().CurrentRecipe->Item(i).BaseParameterID == id)
                return Drivers().CurrentRecipe->Item(i).Value;
        return -1.0;
    };
    // With "kv350" none of the four commands below changes Aux_Temp or sets a caption.
    G.DeviceName = "kv350"; // letter case counts
    main->lblContentsOne_Click();
    main->lblContentsThree_Click();
    main->mnuConWizard_Click();
    main->mnuExpertView_Click();
    EXPECT_EQ(value("Aux_Temp"), 0);
    EXPECT_TRUE(captions.isEmpty());

    G.DeviceName = "Kv350";
    main->lblContentsTwo_Click();
    EXPECT_EQ(value("Aux_Temp"), 1);
    EXPECT_EQ(value("Tree_Temp"), 0);
    EXPECT_EQ(captions, QStringList{"Valve Position Input"});
    main->lblContentsOne_Click();
    // Link One runs the rule too and adds a second caption.
    EXPECT_EQ(captions.size(), 2);

    // Without a node to caption the link's other steps still run.
    SetExpertNodeCaptionSetter([](const QString&, const QString&) { throw std::runtime_error("no node"); });
    main->mnuCompleteContents_Click();
    value("Aux_Temp");
    main->lblContentsTwo_Click();
    // The caption setter's throw does not stop the page change, the status text, the history entry
    // or Back.
    EXPECT_EQ(main->SSTabMain->Tab(), 1);
    EXPECT_EQ(Panel(1), "[SBAR6]");
    EXPECT_EQ(main->GlobalScreenHistory[size_t(main->PresentGlobalScreenCounter)], 1);
    EXPECT_TRUE(BackEnabled());
    SetExpertNodeCaptionSetter(previous);
}

// The last index in the list always gives OperatorDisplay, whatever the name, as (4, 5) and (0, 1)
// show. A name found in rows with id WIZCalibration gives Calibration. An unknown name gives
// Configure, and so does "trim", because the name comparison counts case.
TEST(WizardList, TheWindowChosen) {
    coll_WIZ_Menu rows;
    auto add = [&](const QString& name, const QString& id) {
        rows.Add(QString::number(rows.Count() + 1), id, name, 1, -1);
    };
    add("Setup", "WIZSetup");
    add("Calibrate", "wizcalibration");
    add("Calibrate", "WIZCalibration");
    add("Trim", "WIZCalibration");
    EXPECT_EQ(WizardWindowFor(0, 5, "Setup", rows), WizardWindow::Configure);
    EXPECT_EQ(WizardWindowFor(1, 5, "Calibrate", rows), WizardWindow::Calibration);
    EXPECT_EQ(WizardWindowFor(2, 5, "Other", rows), WizardWindow::Configure);
    EXPECT_EQ(WizardWindowFor(3, 5, "trim", rows), WizardWindow::Configure);
    EXPECT_EQ(WizardWindowFor(4, 5, "Calibrate", rows), WizardWindow::OperatorDisplay); // the last entry
    EXPECT_EQ(WizardWindowFor(0, 1, "Setup", rows), WizardWindow::OperatorDisplay);
}

// MainOpenings is swapped for recorders so that each command's opening can be checked without
// showing the real windows. The real set is copied first and put back at the end.
TEST_F(MainWindow, CommandsOpenTheWindowsOfTheFloorsBelowByType) {
    // Stand-ins for the openings record each opening and its argument.
    QStringList opened;
    bool sendLoaded = true;
    const MainWindowOpenings real = MainOpenings();
    MainWindowOpenings& openings = MainOpenings();
    const auto record = [&opened](const QString& name) { return [&opened, name] { opened << name + "()"; }; };
    openings.ConfigureWizard = [&](const QString& wizard) { opened << "frmConfigureWizard(" + wizard + ")"; };
    openings.CalibrationWizard = record("frmCalibrationWizard");
    openings.OperatorDisplay = record("frmOperatorDisplay");
    openings.Properties = record("frmProperties");
    openings.TestConnection = record("frmTestConnection");
    openings.SendRecipe = record("frmSendRecipe");
    // Records an unload only while the send wizard counts as loaded; later calls record nothing.
    openings.UnloadSendRecipe = [&] {
        if (sendLoaded) opened << "unload frmSendRecipe";
        sendLoaded = false;
        return true;
    };

    Drivers().WIZ_MenuRows->Add("1", "WIZSetup", "Setup", 1, -1);
    Drivers().WIZ_MenuRows->Add("2", "WIZCalibration", "Calibrate", 1, -1);
    main->lstWizards->clear();
    main->lstWizards->addItems({"Setup", "Calibrate", "Operator"});
    for (int row : {0, 1, 2}) {
        main->lstWizards->setCurrentRow(row);
        main->lstWizards_DblClick();
    }
    main->mnuCommsProperties->trigger();
    main->cmdTestDiagnostics->click();
    // Menu Send Recipe opens the wizard without unloading it first, unlike toolbar button 3, which
    // unloads and then opens it.
    main->mnuRecipeSend_Click();   // a loaded send wizard is not closed first
    main->tbarMenu_ButtonClick(3); // the toolbar's Send Recipe starts it afresh
    main->tbarMenu_ButtonMenuClick("keySendRecipe");
    EXPECT_EQ(opened,
              QStringList({"frmConfigureWizard(Setup)", "frmCalibrationWizard()", "frmOperatorDisplay()",
                           "frmProperties()", "frmTestConnection()", "frmSendRecipe()",
                           "unload frmSendRecipe", "frmSendRecipe()", "frmSendRecipe()"}));

    MainOpenings() = real;
}

// Saving through keySave needs the selection window's Recipe File option and a recipe file name;
// it writes the file and sets panel 1 to [SBAR19].
TEST_F(MainWindow, DropDownEntriesRunTheirCommandsByKey) {
    auto* select = frmSelect::Instance();
    select->optRecipe->setChecked(true);
    G.RecipeFileName = app.Path() + "/simple.xml";
    G.RecipeXmlRootName = "Recipe";
    main->tbarMenu_ButtonMenuClick("keySave");
    EXPECT_TRUE(QFile::exists(G.RecipeFileName));
    EXPECT_EQ(Panel(1), "[SBAR19]");
    main->sbarMain->Panels(1).SetText("x");
    // The separator's empty key and "KEYSAVE" in other case both run nothing, so panel 1 keeps its
    // "x".
    main->tbarMenu_ButtonMenuClick(""); // the separator
    main->tbarMenu_ButtonMenuClick("KEYSAVE");
    EXPECT_EQ(Panel(1), "x");
    // An empty file answer stands for the user cancelling the dialog.
    boxes.AnswerFile(""); // Save As cancelled
    main->tbarMenu_ButtonMenuClick("keySaveAs");
    ASSERT_EQ(boxes.Records().size(), 1u);
    EXPECT_EQ(boxes.Records()[0].Kind, "Save");
}

TEST_F(MainWindow, GoToWebOpensOnlyAWebAddress) {
    UrlRecorder recorder;
    // The file scheme is caught as well, so a local path that got through would be recorded here
    // instead of opened on the machine.
    QDesktopServices::setUrlHandler("http", &recorder, "Open");
    QDesktopServices::setUrlHandler("https", &recorder, "Open");
    QDesktopServices::setUrlHandler("file", &recorder, "Open");
    for (const char* address :
         {"https://example.com/drivers", "file:///etc/passwd", "", "javascript:alert(1)", "http://",
          "http://example.org", " www.example.com/drivers "}) {
        G.WebSiteAddress = address;
        main->mnuGoToWeb_Click();
    }
    QDesktopServices::unsetUrlHandler("http");
    QDesktopServices::unsetUrlHandler("https");
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_EQ(recorder.Opened.size(), 3);
    EXPECT_EQ(recorder.Opened[0], QUrl("https://example.com/drivers"));
    EXPECT_EQ(recorder.Opened[1], QUrl("http://example.org"));
    EXPECT_EQ(recorder.Opened[2], QUrl("http://www.example.com/drivers")); // as the download dialog reads it
}

// The Help menu offers Go to web only while there is an address to go to.
TEST_F(MainWindow, GoToWebIsDisabledWhileNoWebAddressIsSet) {
    // The entry's state is set when the Help menu is about to show. An address of blanks counts as
    // none.
    for (const auto& [address, enabled] : {std::pair{"", false}, {"  ", false}, {"www.example.com", true}}) {
        G.WebSiteAddress = address;
        QMetaObject::invokeMethod(main->mnuHelp, "aboutToShow");
        EXPECT_EQ(main->mnuGoToWeb->isEnabled(), enabled) << address;
    }
}

TEST_F(MainWindow, DiagnosticsCommandsWriteTheirStatusTextsAndOpenTheirWindows) {
    AddKeyTexts({"HEAD6", "ME8", "PP1", "PP2", "PP3", "PP4", "PP5", "COMM6", "PRN1", "PRN2", "PRN3", "PRN4",
                 "SE1", "SE2", "SE3", "SE5", "COMM2"});
    // Records the names of modal windows as they show, so the print, options and about windows can
    // be checked without answering them.
    ModalWatcher modals;
    main->cmdSearch->click();
    EXPECT_EQ(Panel(1), "[SBAR7]");
    ASSERT_TRUE(IsWindowLoaded(WindowNames::frmSearch));
    QWidget* search = WindowNamed(WindowNames::frmSearch);
    EXPECT_TRUE(search->isVisible());
    // Search opens modeless, and a second Find shows the same window instead of a second one.
    EXPECT_FALSE(search->isModal());
    main->mnuDiagnostics_Click();
    main->sbarMain->Panels(1).SetText("x");
    main->mnuFind->trigger(); // the same window again, not a second one
    EXPECT_EQ(Panel(1), "[SBAR7]");
    EXPECT_EQ(WindowNamed(WindowNames::frmSearch), search);
    const QWidgetList windows = QApplication::topLevelWidgets();
    EXPECT_EQ(std::count_if(windows.begin(), windows.end(),
                            [](QWidget* w) { return w->objectName() == "frmSearch" && w->isVisible(); }),
              1);
    // Unloaded here so that the later commands start without a search window.
    UnloadWindow(WindowNames::frmSearch);

    main->sbarMain->Panels(1).SetText("x");
    main->cmdTestDiagnostics->click();
    EXPECT_EQ(Panel(1), "[SBAR7]");
    main->cmdPrint->click();
    EXPECT_EQ(Panel(1), "[SBAR12]");
    EXPECT_TRUE(modals.Seen.contains("frmPreview")) << modals.Seen.join(",").toStdString();
    // The preview is modal and is unloaded once it closes.
    EXPECT_FALSE(IsWindowLoaded(WindowNames::frmPreview));
    main->mnuOptions_Click();
    EXPECT_EQ(Panel(1), "[SBAR15]");
    main->mnuAbout->trigger();
    main->mnuRecipeSave_Click();
    EXPECT_EQ(Panel(1), "[SBAR16]");
    main->mnuPrintPreview->trigger();
    EXPECT_EQ(Panel(1), "[SBAR12]");
    EXPECT_EQ(modals.Seen.count("frmPreview"), 2);
    EXPECT_TRUE(modals.Seen.contains("frmOptionScreen")) << modals.Seen.join(",").toStdString();
    EXPECT_TRUE(modals.Seen.contains("frmAbout")) << modals.Seen.join(",").toStdString();
}

TEST_F(MainWindow, SaveLogWritesTextOrRtfAndCancelWritesNothing) {
    AddTextToBox(DiagnosticsLog(), "Read started", 0xCF0000);
    AddTextToBox(DiagnosticsLog(), "Port failed", 0x0000FF);
    const QString folder = app.Path() + "/Log_Reports/";
    // A name typed without an ending gets ".txt" from the first filter. The second answer keeps
    // ".rtf" and writes RTF; the empty third answer cancels and writes nothing.
    boxes.AnswerFile(folder + "log"); // typed without an ending
    boxes.AnswerFile(folder + "log.rtf");
    boxes.AnswerFile("");
    main->cmdSaveLog_Click();
    main->cmdSaveLog_Click();
    main->cmdSaveLog_Click();
    EXPECT_EQ(Panel(1), "[SBAR7]");
    ASSERT_EQ(boxes.Records().size(), 3u);
    EXPECT_EQ(boxes.Records()[0].Filter, "Text Files (*.txt)|*.txt|RTF Files (*.rtf)|*.rtf");
    QFile text(folder + "log.txt");
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    // The text file starts with CRLF and separates the lines with CRLF.
    EXPECT_EQ(text.readAll(), QByteArray("\r\nRead started\r\nPort failed"));
    QFile rtf(folder + "log.rtf");
    ASSERT_TRUE(rtf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(rtf.readAll().startsWith("{\\rtf1"));
    EXPECT_FALSE(QFile::exists(folder + "log.xml"));
    // (Beside the developer log that the window's traps may have written.)
    EXPECT_EQ(QDir(folder).entryList({"log*"}, QDir::Files).size(), 2);
    // The recipe's save dialog still gives ".xml".
    EXPECT_EQ(main->cdlgSaveRecipeFile->DefaultExt, "xml");
}

TEST_F(MainWindow, TheLogViewFollowsAClearedLog) {
    AddTextToBox(DiagnosticsLog(), "first", 0);
    // The cursor is set at position 2 of the old text before the log is cleared.
    QTextCursor c = main->rtbDiagnostics->textCursor();
    c.setPosition(2);
    main->rtbDiagnostics->setTextCursor(c);
    DiagnosticsLog()->clear(); // as a recipe send does
    AddTextToBox(DiagnosticsLog(), "second", 0);
    EXPECT_EQ(main->rtbDiagnostics->toPlainText(), "\nsecond");
    // The view shows only the new text and its cursor goes back to 0 instead of keeping a position
    // from the cleared text.
    EXPECT_EQ(main->rtbDiagnostics->textCursor().position(), 0);
}

// No keeps the window and does not count as a cancelled unload. Yes unloads the main, warning and
// selection windows and ends the program once.
TEST_F(MainWindow, ExitAsksToConfirmAndEnds) {
    boxes.AnswerMsgBox(vbNo);
    main->mnuExit_Click();
    EXPECT_TRUE(frmMain::IsLoaded());
    EXPECT_FALSE(main->UnloadCancelled);
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(boxes.MsgBoxPrompts(), QStringList{"[EXIT1]"});

    frmWarning::Instance();
    boxes.AnswerMsgBox(vbYes);
    main->mnuExit_Click();
    EXPECT_FALSE(frmMain::IsLoaded());
    EXPECT_FALSE(frmWarning::IsLoaded());
    EXPECT_FALSE(frmSelect::IsLoaded());
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(boxes.MsgBoxPrompts(), QStringList({"[EXIT1]", "[EXIT1]"}));
}

// With a modified recipe the exit question becomes the MA5 save question, preceded by a notice
// joined with CRLF. Cancel keeps the window and marks the unload cancelled. Edited category names
// are saved once even though that save returns false.
TEST_F(MainWindow, AModifiedRecipeIsOfferedForSavingInsteadOfTheExitQuestion) {
    G.RecipeModified = true;
    MainState.CategoriesEdited = true;
    int categorySaves = 0;
    main->Expert->SaveCategoryNames = [&] {
        ++categorySaves;
        return false;
    };
    boxes.AnswerMsgBox(vbOK);
    boxes.AnswerMsgBox(vbCancel);
    main->mnuExit_Click();
    EXPECT_TRUE(frmMain::IsLoaded());
    EXPECT_TRUE(main->UnloadCancelled);
    EXPECT_EQ(boxes.MsgBoxPrompts(), QStringList({"[MA3]\r\n[MA4]", "[MA5]"}));
    EXPECT_EQ(categorySaves, 1);

    // Yes with the save dialog cancelled keeps the window as Cancel does.
    boxes.Clear();
    main->UnloadCancelled = false;
    boxes.AnswerMsgBox(vbOK);
    boxes.AnswerMsgBox(vbYes);
    boxes.AnswerFile("");
    main->mnuExit_Click();
    EXPECT_TRUE(frmMain::IsLoaded());
    EXPECT_TRUE(main->UnloadCancelled);
    EXPECT_EQ(ended, 0);

    // No closes; category names written are not saved again.
    main->Expert->SaveCategoryNames = [&] {
        ++categorySaves;
        return true;
    };
    boxes.Clear();
    boxes.AnswerMsgBox(vbOK);
    boxes.AnswerMsgBox(vbNo);
    main->mnuExit_Click();
    EXPECT_FALSE(frmMain::IsLoaded());
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(MainState.CategoriesEdited);
    EXPECT_TRUE(G.RecipeModified);
}

// With nothing modified, File New asks nothing and unloads the main window without ending the
// program. It shows the selection window with its bar hidden and its load label reset, and empties
// the recipe and base parameter collections while keeping the same calibration collection.
TEST_F(MainWindow, FileNewReturnsToThePreparedSelectionWithNewCollections) {
    RulesFixture d;
    d.Parameter("Setpoint", 3);
    auto* select = frmSelect::Instance();
    QFrame* bar = select->shpBar;
    bar->show(); // as a Go before it left it
    QLabel* load = select->lblLoad;
    load->clear();
    const auto calibration = G.CALB_ParametersRows;
    main->mnuNew_Click();
    EXPECT_TRUE(boxes.MsgBoxPrompts().isEmpty()); // nothing modified: no question
    EXPECT_FALSE(frmMain::IsLoaded());
    EXPECT_EQ(ended, 0);
    EXPECT_FALSE(MainState.ReturnToSelect);
    EXPECT_TRUE(select->isVisible());
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(load->text(), "[SEL1]");
    EXPECT_EQ(Drivers().CurrentRecipe->Count(), 0);
    EXPECT_EQ(Drivers().PAR_BaseParameterRows->Count(), 0);
    EXPECT_EQ(G.CALB_ParametersRows, calibration);
    // The released window is deleted only when events run, so this must come before a new instance
    // is created.
    QApplication::processEvents(); // the released window goes

    // The next main window is a new one with a new history.
    main = frmMain::Instance();
    EXPECT_EQ(main->PresentGlobalScreenCounter, 0);
}

// Cancel at MA5 keeps the page, the recipe's one parameter and the window, and the selection
// window is not shown; it is not counted as a cancelled unload.
TEST_F(MainWindow, FileNewCancelledKeepsEverything) {
    RulesFixture d;
    d.Parameter("Setpoint", 3);
    G.RecipeModified = true;
    main->mnuDiagnostics_Click();
    boxes.AnswerMsgBox(vbCancel);
    main->mnuNew_Click();
    EXPECT_TRUE(frmMain::IsLoaded());
    EXPECT_FALSE(main->UnloadCancelled);
    EXPECT_FALSE(MainState.ReturnToSelect);
    EXPECT_EQ(main->SSTabMain->Tab(), 2);
    EXPECT_EQ(Drivers().CurrentRecipe->Count(), 1);
    EXPECT_FALSE(frmSelect::IsLoaded() && frmSelect::Instance()->isVisible());

    // A later Exit ends the program after its own question.
    boxes.AnswerMsgBox(vbNo);
    main->mnuExit_Click();
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(boxes.MsgBoxPrompts(), QStringList({"[MA5]", "[MA5]"}));
}

// The window's close box runs the same close questions as Exit: No leaves it visible and Yes
// unloads it and ends the program.
TEST_F(MainWindow, TheCloseBoxRunsTheClose) {
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    boxes.AnswerMsgBox(vbNo);
    main->close();
    EXPECT_TRUE(frmMain::IsLoaded());
    EXPECT_TRUE(main->isVisible());
    boxes.AnswerMsgBox(vbYes);
    main->close();
    EXPECT_FALSE(frmMain::IsLoaded());
    EXPECT_EQ(ended, 1);
}

TEST_F(MainWindow, LaterWindowsReadItsPlaceAndState) {
    main->move(150, 90);
    // Left and Top report 15 units per pixel, so 150 pixels reads 2250; a WindowState of 0 is the
    // normal state.
    EXPECT_EQ(main->Left(), 150 * 15);
    EXPECT_EQ(main->Top(), 90 * 15);
    EXPECT_EQ(main->WindowState(), 0);
}

} // namespace

#include "MainWindowTest.moc"
