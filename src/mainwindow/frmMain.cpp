#include "mainwindow/frmMain.h"

#include "app/frmAbout.h"
#include "app/frmHTTPTest.h"
#include "app/frmOptionScreen.h"
#include "app/frmSelect.h"
#include "app/frmWarning.h"
#include "comms/DeviceTransfer.h"
#include "comms/modFile.h"
#include "comms/modStatusPanel.h"
#include "commsui/frmProperties.h"
#include "commsui/frmReadRecipe.h"
#include "commsui/frmSendRecipe.h"
#include "commsui/frmTest.h"
#include "commsui/frmTestConnection.h"
#include "core/modErrorHandling.h"
#include "mainwindow/MainPageKit.h"
#include "mainwindow/MainWindowState.h"
#include "mainwindow/frmSaveComments.h"
#include "mainwindow/modResize.h"
#include "platform/AppFolder.h"
#include "platform/BusyCursor.h"
#include "platform/Display.h"
#include "platform/EndProgram.h"
#include "platform/HttpTransfer.h"
#include "platform/MsgBox.h"
#include "printing/PrintingWindows.h"
#include "printing/frmPreview.h"
#include "printing/frmRecipePrint.h"
#include "printing/frmSearch.h"
#include "printing/modPreview.h"
#include "rules/modDeviceFamilyRule.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "state/RecipeSave.h"
#include "widgets/ButtonBar.h"
#include "widgets/CellGrid.h"
#include "widgets/ClickLabel.h"
#include "widgets/CommonDialog.h"
#include "widgets/DeviceQueue.h"
#include "widgets/ImageBox.h"
#include "widgets/LogView.h"
#include "widgets/Shapes.h"
#include "widgets/StatusBar.h"
#include "widgets/TabControl.h"
#include "widgets/WindowKit.h"
#include "widgets/modHelp.h"
#include "wizards/frmCalibrationWizard.h"
#include "wizards/frmConfigureWizard.h"
#include "wizards/frmOperatorDisplay.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QSet>
#include <QStyle>
#include <QTextDocument>
#include <QTime>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <cmath>
#include <utility>

namespace {

// Releases each window when it is loaded, without its unload handler.
template <class... Window> void ReleaseEach() {
    (ErrorTrap(QStringLiteral("ErrMainFormUnloadHandler"), [] { Window::Release(); }), ...);
}

// The windows used beside the main window, released with it. Find and the recipe summary,
// which stay open beside it, go too.
void ReleaseWindowsUsedWithTheMainWindow() {
    ReleaseEach<frmAbout, frmCalibrationWizard, frmConfigureWizard, frmHTTPTest, frmOperatorDisplay,
                frmOptionScreen, frmPreview, frmProperties, frmReadRecipe, frmRecipePrint, frmSearch,
                frmSendRecipe, frmTest, frmTestConnection, frmWarning>();
}

struct PageLook {
    const char* Picture;
    const char* Caption;
    const char* Status;
    const char* Topic;
};
// Header picture, header title, status text and F1 topic of each page.
const PageLook Pages[5] = {
    {"/images/wizhat.gif", "ML2", "SBAR5", "WizardPage.html"},
    {"/images/wizowl.ico", "ML3", "SBAR6", "ExpertView.html"},
    {"/images/wizball.ico", "ML4", "SBAR7", "Diagnostics.html"},
    {"/images/devices.ico", "ML5", "SBAR8", "Devices.html"},
    {"/images/contents.ico", "ML1", "SBAR9", "Index.htm"},
};

// The page header's type size; a caption wider than its label is set smaller until it fits.
constexpr double HeaderPointSize = 18;
void FitToWidth(QLabel* label, double pointSize) {
    QFont f = label->font();
    const int room = label->contentsRect().width() - 2;
    for (; pointSize > 8; pointSize -= 0.5) {
        f.setPointSizeF(pointSize);
        if (QFontMetrics(f).horizontalAdvance(label->text()) <= room) break;
    }
    f.setPointSizeF(pointSize);
    label->setFont(f);
}

} // namespace

MainWindowOpenings& MainOpenings() {
    static MainWindowOpenings openings{[](const QString& wizard) { frmConfigureWizard::OpenWizard(wizard); },
                                       [] { frmCalibrationWizard::OpenWizard(); },
                                       [] { frmOperatorDisplay::OpenWizard(); },
                                       [] { frmProperties::Instance()->exec(); },
                                       [] { frmTestConnection::Instance()->exec(); },
                                       &ShowSearchWindow,
                                       [] { pPreview(); },
                                       [] { frmSendRecipe::Instance()->exec(); },
                                       [] { return frmSendRecipe::Unload(); }};
    return openings;
}

void OpenWhenDeviceFree(const QString& name, std::function<void()> open) {
    OpenWhenDeviceFree(name, QString(), std::move(open));
}

void OpenWhenDeviceFree(const QString& name, const QString& target, std::function<void()> open) {
    if (frmMain::IsLoaded())
        frmMain::Instance()->OpenWhenDeviceFree(name, target, std::move(open));
    else
        RunWhenDeviceFree(QCoreApplication::instance(), std::move(open));
}

void frmMain::OpenWhenDeviceFree(const QString& name, std::function<void()> open) {
    OpenWhenDeviceFree(name, QString(), std::move(open));
}

void frmMain::OpenWhenDeviceFree(const QString& name, const QString& target, std::function<void()> open) {
    // One command on one target waits once; the same command on another target waits in its turn.
    const QString key = target.isEmpty() ? name : name + QChar(0x1F) + target;
    if (m_keptOpenings.contains(key)) {
        // Pressed again: it already waits, and the status bar says so again.
        ShowWaitingForTheDevice();
        return;
    }
    QPointer<frmMain> self(this);
    const bool now = RunWhenDeviceFree(this, [self, key, open = std::move(open)] {
        if (self) self->KeptOpeningStarts(key);
        open();
    });
    if (now) return;
    m_keptOpenings.insert(key);
    ShowWaitingForTheDevice();
}

// The status bar's texts never stop a command: a failure is caught here. What the kept commands
// wait for: a transfer under way ("BUSY2"), or else the window that a command before them opened
// ("BUSY7"), which is open until that command ends.
void frmMain::ShowWaitingForTheDevice() {
    ErrorTrap(QStringLiteral("ErrMainStatusBarWaiting"), [&] {
        const QString waiting = Caption(TransferRunning() ? "BUSY2" : "BUSY7");
        const QString shown = sbarMain->Panels(1).Text();
        if (shown != Caption("BUSY2") && shown != Caption("BUSY7")) m_statusBeforeWait = shown;
        StatusText(waiting);
    });
}

void frmMain::EndWaitingForTheDevice() {
    ErrorTrap(QStringLiteral("ErrMainStatusBarWaiting"), [&] {
        const QString shown = sbarMain->Panels(1).Text();
        if (shown == Caption("BUSY2") || shown == Caption("BUSY7")) StatusText(m_statusBeforeWait);
    });
}

// The wait has ended: the status bar no longer says so, unless another opening still waits; that
// one now waits for the command that starts (the window it opens), not for a transfer.
void frmMain::KeptOpeningStarts(const QString& name) {
    if (!m_keptOpenings.remove(name)) return;
    if (m_keptOpenings.isEmpty())
        EndWaitingForTheDevice();
    else
        ShowWaitingForTheDevice();
}

frmMain::frmMain() {
    Named(this, QStringLiteral("frmMain"));
    SetMainWindowOwner(this);
    setMinimumSize(Twips(Resize::MinimumWidth), Twips(Resize::MinimumHeight));
    QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"));
    QFont::insertSubstitution(QStringLiteral("System"), QStringLiteral("DejaVu Sans"));

    auto* client = MakeControl<QWidget>(this, "frmMainClient");
    setCentralWidget(client);

    cdlgSaveRecipeFile = MakeControl<CommonDialog>(this, "cdlgSaveRecipeFile");
    cdlgSaveRecipeFile->DefaultExt = QStringLiteral("xml");

    // The page container and its pages, under the header band.
    SSTabMain = MakeControl<TabControl>(client, "SSTabMain", 0, 720, 12495, 8145);
    SSTabMain->SetTabs(5);
    SSTabMain->SetTabsShown(false);
    SSTabMain->setMouseTracking(true);
    SSTabMain->installEventFilter(this);
    QWidget* const pages[5] = {Wizards, Expert, Diagnostics, Drivers, Contents};
    for (int i = 0; i < 5; ++i) {
        SSTabMain->SetPage(i, pages[i]);
        pages[i]->setMouseTracking(true);
        pages[i]->installEventFilter(this);
    }
    connect(SSTabMain, &TabControl::Click, this,
            Trapped("ErrMainSSTabMainClickHandler", this, &frmMain::SSTabMain_Click));
    BuildHeader(client);
    // Each page makes its controls and connects them.
    Wizards->Build();
    lstWizards->installEventFilter(this);
    Expert->Build();
    Diagnostics->Build();
    Contents->Build();
    Drivers->Build();
    BuildMenus();

    // Status bar: panel 1 stretches, panel 2 the communication status, panel 3 the clock.
    sbarMain = Named(new StatusBar(3, this), QStringLiteral("sbarMain"));
    sbarMain->setSizeGripEnabled(false);
    sbarMain->setFont(MakeFont("Tahoma", 8.25));
    sbarMain->Panels(1).setMinimumWidth(Twips(6000));
    sbarMain->Panels(2).setFixedWidth(Twips(4500));
    sbarMain->Panels(3).setFixedWidth(Twips(1440));
    sbarMain->Panels(1).SetText(QStringLiteral("Device Driver Loaded"));
    sbarMain->Panels(2).SetText(QStringLiteral("Communication : Offline"));
    setStatusBar(sbarMain);
    m_clock = new QTimer(this);
    m_clock->setInterval(1000);
    auto tick = [this] {
        sbarMain->Panels(3).SetText(QLocale::system().toString(QTime::currentTime(), QLocale::ShortFormat));
    };
    connect(m_clock, &QTimer::timeout, this, tick);
    tick();
    m_clock->start();

    tmrGlobal = MakeControl<QTimer>(this, "tmrGlobal");
    tmrGlobal->setInterval(5000);
    connect(tmrGlobal, &QTimer::timeout, this,
            Trapped("ErrMaintmrGlobalTimerHandler", this, &frmMain::tmrGlobal_Timer));

    // The engines' texts for the status panels show here while the window lives.
    SetStatusPanelListener([this](int panel, const QString& text) {
        if (IsCurrent() && panel >= 1 && panel <= sbarMain->PanelCount())
            sbarMain->Panels(panel).SetText(text);
    });

    // F1, whatever the modifiers, reaches the window before the control with the focus.
    qApp->installEventFilter(this);
    resize(Twips(11880), Twips(8310));

    // The expert view's controls reach the menus.
    Expert->Connect();
}

frmMain::~frmMain() {
    qApp->removeEventFilter(this);
    Diagnostics->DetachLog();
    if (!frmMain::IsLoaded()) SetStatusPanelListener({});
}

// True while this window is the default instance (a released one waits for its deletion).
bool frmMain::IsCurrent() const {
    return frmMain::IsLoaded() && frmMain::Instance() == this;
}

void frmMain::BuildHeader(QWidget* client) {
    lblMainMenu = MakeControl<QLabel>(client, "lblMainMenu", 0, 0, 12255, 735);
    lblMainMenu->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    shpMainExpertView = MakeControl<Shape>(client, "shpMainExpertView", 60, 120, 4815, 495);
    shpMainExpertView->SetBorderColor(0xE0E0E0);
    imgMainExpertView = MakeControl<ImageBox>(client, "imgMainExpertView", 60, 120, 480, 480);
    imgMainExpertView->SetStretch(true);
    imgMainExpertView->LoadPicture(AppFolder::Join(QLatin1String(Pages[PageContents].Picture)));
    lblMainExpert = MakeControl<ClickLabel>(client, "lblMainExpert", 540, 120, 4335, 495);
    QFont titleFont = MakeFont("Tahoma", 18, true);
    // The narrow cut of the face, so that the longest page title fits the band as it does in
    // Tahoma.
    titleFont.setStretch(QFont::Condensed);
    lblMainExpert->setFont(titleFont);
    lblMainExpert->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(lblMainExpert, &ClickLabel::Click, this, &frmMain::lblMainExpert_Click);

    tbarMenu = MakeControl<ButtonBar>(client, "tbarMenu", 6480, 120, 5340, 330);
    QStyle* s = style();
    tbarMenu->AddButton(ButtonBar::tbrDefault, s->standardIcon(QStyle::SP_ArrowBack));
    tbarMenu->AddButton(ButtonBar::tbrSeparator);
    tbarMenu->AddButton(ButtonBar::tbrDropdown, s->standardIcon(QStyle::SP_DialogSaveButton));
    tbarMenu->AddButton(ButtonBar::tbrSeparator);
    tbarMenu->AddButton(ButtonBar::tbrDefault, s->standardIcon(QStyle::SP_DialogHelpButton));
    tbarMenu->Button(1)->setToolTip(QStringLiteral("Click To Go Back ->"));
    for (const char* key : {"keyNew", "keySave", "keySaveAs"}) tbarMenu->AddButtonMenu(3, QLatin1String(key));
    tbarMenu->AddButtonMenuSeparator(3);
    tbarMenu->AddButtonMenu(3, QStringLiteral("keySendRecipe"));
    tbarMenu->Button(1)->setEnabled(false);
    connect(tbarMenu, &ButtonBar::ButtonClick, this, &frmMain::tbarMenu_ButtonClick);
    connect(tbarMenu, &ButtonBar::ButtonMenuClick, this, &frmMain::tbarMenu_ButtonMenuClick);
    tbarMenu->raise();
}

void frmMain::BuildMenus() {
    QMenuBar* bar = menuBar();
    mnuFile = MakeMenu(bar, "mnuFile", QStringLiteral("&File"));
    mnuNew = MakeMenuItem(mnuFile, "mnuNew");
    mnuSave = MakeMenuItem(mnuFile, "mnuSave");
    mnuSaveAs = MakeMenuItem(mnuFile, "mnuSaveAs");
    MakeSeparator(mnuFile, "mnuSeparator");
    mnuPrintPreview = MakeMenuItem(mnuFile, "mnuPrintPreview");
    mnuPrintPreview->setEnabled(false);
    mnuPageSetUp = MakeMenuItem(mnuFile, "mnuPageSetUp");
    mnuPageSetUp->setVisible(false);
    mnuPageSetUp->setEnabled(false);
    MakeSeparator(mnuFile, "mnuSepTwo");
    mnuExit = MakeMenuItem(mnuFile, "mnuExit");

    mnuEdit = MakeMenu(bar, "mnuEdit", QStringLiteral("&Edit"));
    mnuFind = MakeMenuItem(mnuEdit, "mnuFind");
    mnuFind->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    // The shortcut works while the window or any of its controls has the focus.
    addAction(mnuFind);

    mnuView = MakeMenu(bar, "mnuView", QStringLiteral("&View"));
    mnuCompleteContents = MakeMenuItem(mnuView, "mnuCompleteContents");
    mnuConWizard = MakeMenuItem(mnuView, "mnuConWizard");
    mnuExpertView = MakeMenuItem(mnuView, "mnuExpertView");
    mnuDiagnostics = MakeMenuItem(mnuView, "mnuDiagnostics");
    mnuDeviceDrivers = MakeMenuItem(mnuView, "mnuDeviceDrivers");

    mnuSettings = MakeMenu(bar, "mnuSettings", QStringLiteral("&Settings"));
    mnuWorkOnline = MakeMenuItem(mnuSettings, "mnuWorkOnline");
    mnuWorkOnline->setCheckable(true);
    mnuWorkOnline->setChecked(true);
    mnuShowAll = MakeMenuItem(mnuSettings, "mnuShowAll");
    mnuShowAll->setCheckable(true);
    mnuShowAll->setChecked(true);
    mnuCommsProperties = MakeMenuItem(mnuSettings, "mnuCommsProperties");
    MakeSeparator(mnuSettings, "mnuSepSix");
    mnuOptions = MakeMenuItem(mnuSettings, "mnuOptions");
    mnuOptions->setShortcut(QKeySequence(Qt::Key_F12));
    addAction(mnuOptions);

    mnuHelp = MakeMenu(bar, "mnuHelp", QStringLiteral("&Help"));
    mnuContents = MakeMenuItem(mnuHelp, "mnuContents");
    MakeSeparator(mnuHelp, "mnuSepFour");
    mnuGoToWeb = MakeMenuItem(mnuHelp, "mnuGoToWeb");
    // There is nothing to open while no web address is set (the options can set one later).
    const auto webAddressSet = [this] { mnuGoToWeb->setEnabled(!G.WebSiteAddress.trimmed().isEmpty()); };
    webAddressSet();
    connect(mnuHelp, &QMenu::aboutToShow, this, webAddressSet);
    MakeSeparator(mnuHelp, "mnuSepFive");
    mnuAbout = MakeMenuItem(mnuHelp, "mnuAbout");

    mnuRecipe = MakeMenu(bar, "mnuRecipe", QStringLiteral("Recipe"));
    mnuRecipe->menuAction()->setVisible(false);
    mnuRecipeNew = MakeMenuItem(mnuRecipe, "mnuRecipeNew", QStringLiteral("&New"));
    mnuRecipeSave = MakeMenuItem(mnuRecipe, "mnuRecipeSave", QStringLiteral("&Save"));
    mnuRecipeSaveAs = MakeMenuItem(mnuRecipe, "mnuRecipeSaveAs", QStringLiteral("Save &As"));
    MakeSeparator(mnuRecipe, "mnuSep88");
    mnuRecipeSend = MakeMenuItem(mnuRecipe, "mnuRecipeSend", QStringLiteral("Send Recipe"));

    mnuStatus = MakeMenu(bar, "mnuStatus", QStringLiteral("Parameter Status"));
    mnuStatus->menuAction()->setVisible(false);
    mnuRemove = MakeMenuItem(mnuStatus, "mnuRemove", QStringLiteral("Remove Parameter"));
    MakeSeparator(mnuStatus, "mnuSep10");
    mnuClear = MakeMenuItem(mnuStatus, "mnuClear", QStringLiteral("Clear Grid"));

    // Each command runs inside its trap.
    struct Command {
        QAction* action;
        const char* label;
        void (frmMain::*handler)();
    };
    const Command commands[] = {
        {mnuNew, "ErrMainmnuNewClickHandler", &frmMain::mnuNew_Click},
        {mnuSave, "ErrMainmnuSaveClickHandler", &frmMain::mnuSave_Click},
        {mnuSaveAs, "ErrMainmnuSaveAsClickHandler", &frmMain::mnuSaveAs_Click},
        {mnuPrintPreview, "ErrMainmnuPrintPreviewClickHandler", &frmMain::mnuPrintPreview_Click},
        {mnuExit, "ErrMainmnuExitClickHandler", &frmMain::mnuExit_Click},
        {mnuFind, "ErrMainmnuFindClickHandler", &frmMain::mnuFind_Click},
        {mnuCompleteContents, "ErrMainmnuCompleteContentsClickHandler", &frmMain::mnuCompleteContents_Click},
        {mnuConWizard, "ErrMainmnuConWizardClickHandler", &frmMain::mnuConWizard_Click},
        {mnuExpertView, "ErrMainmnuExpertViewClickHandler", &frmMain::mnuExpertView_Click},
        {mnuDiagnostics, "ErrMainmnuDiagnosticsClickHandler", &frmMain::mnuDiagnostics_Click},
        {mnuDeviceDrivers, "ErrMainmnuDeviceDriversClickHandler", &frmMain::mnuDeviceDrivers_Click},
        {mnuCommsProperties, "ErrMainmnuCommsPropertiesClickHandler", &frmMain::mnuCommsProperties_Click},
        {mnuOptions, "ErrMainmnuOptionsClickHandler", &frmMain::mnuOptions_Click},
        {mnuContents, "ErrMainmnuContentsClickHandler", &frmMain::mnuContents_Click},
        {mnuGoToWeb, "ErrMainmnuGoToWebClickHandler", &frmMain::mnuGoToWeb_Click},
        {mnuAbout, "ErrMainmnuAboutClickHandler", &frmMain::mnuAbout_Click},
        {mnuRecipeNew, "ErrMainmnuRecipeNewClickHandler", &frmMain::mnuRecipeNew_Click},
        {mnuRecipeSave, "ErrMainmnuRecipeSaveClickHandler", &frmMain::mnuRecipeSave_Click},
        {mnuRecipeSaveAs, "ErrMainmnuRecipeSaveAsClickHandler", &frmMain::mnuRecipeSaveAs_Click},
        {mnuRecipeSend, "ErrMainmnuRecipeSendClickHandler", &frmMain::mnuRecipeSend_Click},
    };
    for (const auto& [action, label, handler] : commands)
        connect(action, &QAction::triggered, this, Trapped(label, this, handler));
}

void frmMain::SetCaptions() {
    const std::pair<QMenu*, const char*> menus[] = {
        {mnuFile, "ME1"}, {mnuEdit, "ME36"}, {mnuView, "ME11"}, {mnuSettings, "ME21"}, {mnuHelp, "ME26"}};
    for (const auto& [menu, key] : menus) menu->setTitle(Caption(key));
    const std::pair<QAction*, const char*> items[] = {
        {mnuNew, "ME2"},          {mnuSave, "ME4"},
        {mnuSaveAs, "ME5"},       {mnuPrintPreview, "ME6"},
        {mnuPageSetUp, "ME7"},    {mnuExit, "COMM7"},
        {mnuFind, "SE2"},         {mnuCompleteContents, "ME12"},
        {mnuConWizard, "ME13"},   {mnuExpertView, "ME14"},
        {mnuDiagnostics, "ME15"}, {mnuDeviceDrivers, "ME16"},
        {mnuWorkOnline, "ME22"},  {mnuCommsProperties, "ME23"},
        {mnuShowAll, "ME24"},     {mnuOptions, "ME25"},
        {mnuContents, "ME27"},    {mnuGoToWeb, "ME28"},
        {mnuAbout, "ME31"},
    };
    for (const auto& [item, key] : items) item->setText(Caption(key));
    tbarMenu->Button(1)->setText(Caption("COMM4"));
    tbarMenu->Button(3)->setText(Caption("MA1"));
    tbarMenu->Button(5)->setText(Caption("COMM5"));
    const std::pair<const char*, const char*> entries[] = {
        {"keyNew", "ME2"}, {"keySave", "ME4"}, {"keySaveAs", "ME5"}, {"keySendRecipe", "MA2"}};
    for (const auto& [entry, key] : entries)
        tbarMenu->ButtonMenu(3, QLatin1String(entry))->setText(Caption(key));

    lblMainExpert->setText(Caption("ME12"));
    FitToWidth(lblMainExpert, HeaderPointSize);
    Wizards->SetCaptions();
    Expert->SetCaptions();
    Diagnostics->SetCaptions();
    Contents->SetCaptions();
    Drivers->SetDriverPageCaptions();
}

void frmMain::Form_Load() {
    ErrorTrap(QStringLiteral("ErrMainFormLoadHandler"), [&] {
        // 1. The Edit menu starts off.
        mnuEdit->menuAction()->setEnabled(false);
        mnuEdit->menuAction()->setVisible(false);
        mnuFind->setVisible(false);
        // 2. Placement on the screen. Before it the window is registered for resizing with its
        // design layout, so that the placement, and every size after it, scales that layout.
        if (FindFormIndex(this) < 0) {
            if (layout()) layout()->activate();
            RegisterForm(this);
        }
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const double W = PixelsToTwips(screen.width());
        const double H = PixelsToTwips(screen.height());
        double left = W / 24, top = H / 16, width = W - W / 12, height = H - H / 8;
        if (G.ScreenSizeClass == 1) {
            left = 0;
            width = 11920;
            height = 9000;
        }
        move(Twips(int(left)), Twips(int(top)));
        resize(Twips(int(width)), Twips(int(height)));
        // 3. Work Online starts off.
        mnuWorkOnline->setChecked(false);
        // 4. The Contents page's picture; one that does not load leaves the control empty.
        picMainContents->LoadPicture(AppFolder::Join(G.SplashImagePath));
        // 5. Captions.
        SetCaptions();
        // 6. Back starts disabled.
        SetBack(false);
        // 7. Save without a dialog only in the Recipe File start mode.
        const bool recipeMode = frmSelect::RecipeFileChosen();
        if (!recipeMode) {
            mnuRecipeSave->setEnabled(false);
            tbarMenu->ButtonMenu(3, QStringLiteral("keySave"))->setEnabled(false);
        }
        // 8. The watch grid's periods.
        cboTimePeriod->clear();
        cboTimePeriod->addItem(QStringLiteral("1 min"));
        cboTimePeriod->addItem(Caption("DS12"));
        // 9. The views.
        LoadViewWizards();
        LoadViewExpert();
        SSTabExpertView->SetTab(1);
        SSTabExpertView->SetTab(0);
        LoadViewDriverManagement();
        // 10. Contents, the base of the history.
        SSTabMain->SetTab(PageContents);
        GlobalScreenHistory[0] = PageContents;
        // 11. - 13.
        sbarMain->Panels(1).SetText(Caption("SBAR9"));
        setWindowTitle(Caption("HEAD11"));
    });
    tmrGlobal->start();
}

// ---- Page commands -------------------------------------------------------------------------

void frmMain::SetPage(int page) {
    SSTabMain->SetTab(page);
}

// Records the page shown. With the history full, the oldest entry after Contents goes.
void frmMain::PushHistory() {
    const int16_t page = int16_t(SSTabMain->Tab());
    const int last = int(GlobalScreenHistory.size()) - 1;
    if (PresentGlobalScreenCounter >= last) {
        std::move(GlobalScreenHistory.begin() + 2, GlobalScreenHistory.end(),
                  GlobalScreenHistory.begin() + 1);
        PresentGlobalScreenCounter = int16_t(last);
    } else {
        ++PresentGlobalScreenCounter;
    }
    GlobalScreenHistory[size_t(PresentGlobalScreenCounter)] = page;
}

void frmMain::HeaderBorder(bool on) {
    lblMainExpert->setFrameStyle(on ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
}

void frmMain::HeaderPicture(int page) {
    imgMainExpertView->LoadPicture(AppFolder::Join(QLatin1String(Pages[page].Picture)));
}

void frmMain::HeaderCaption(int page) {
    lblMainExpert->setText(Caption(Pages[page].Caption));
    FitToWidth(lblMainExpert, HeaderPointSize);
}

void frmMain::StatusText(const QString& text) {
    QFont f = sbarMain->font();
    f.setBold(false);
    sbarMain->setFont(f);
    sbarMain->Panels(1).SetText(text);
}

void frmMain::StatusText(int page) {
    StatusText(Caption(Pages[page].Status));
}

void frmMain::SetBack(bool enabled) {
    tbarMenu->Button(1)->setEnabled(enabled);
}

void frmMain::EditMenu(bool on) {
    mnuEdit->menuAction()->setEnabled(on);
    mnuEdit->menuAction()->setVisible(on);
    mnuFind->setVisible(on);
}

// The device-family rule of links one and two, trapped on its own: without an "RSPInput" node
// the caption is skipped and the link's other steps run.
void frmMain::DeviceFamilyStep() {
    ErrorTrap(QStringLiteral("ErrMainDeviceFamilyRule"), [] { ApplyDeviceFamilyRule(); });
}

void frmMain::LoadGlobalScreen() {
    auto step = [](const std::function<void()>& body) {
        ErrorTrap(QStringLiteral("ErrMainLoadGlobalScreenHandler"), body);
    };
    step([&] {
        if (PresentGlobalScreenCounter >= 1) {
            const int index =
                std::min<int>(PresentGlobalScreenCounter - 1, int(GlobalScreenHistory.size()) - 1);
            SetPage(GlobalScreenHistory[size_t(index)]);
            --PresentGlobalScreenCounter;
        }
    });
    step([&] {
        if (SSTabMain->Tab() == PageContents) {
            SetBack(false);
            PresentGlobalScreenCounter = 0;
        }
    });
    const int page = SSTabMain->Tab();
    step([&] { HeaderPicture(page); });
    step([&] { HeaderCaption(page); });
    step([&] { StatusText(page); });
}

void frmMain::SSTabMain_Click(int) {
    mnuPrintPreview->setEnabled(false);
    mnuPageSetUp->setEnabled(false);
    if (SSTabMain->Tab() == PageDiagnostics) {
        mnuPrintPreview->setEnabled(true);
        mnuPageSetUp->setEnabled(true);
    }
}

void frmMain::tmrGlobal_Timer() {
    if (!IsCurrent()) return;
    HeaderBorder(false);
    SetStatusPanel(2, QString());
}

void frmMain::mnuCompleteContents_Click() {
    ErrorTrap(QStringLiteral("ErrMainmnuCompleteContentsClickHandler"), [&] {
        HeaderBorder(false);
        SetPage(PageContents);
        SetBack(false);
        PushHistory();
        StatusText(PageContents);
        HeaderPicture(PageContents);
        HeaderCaption(PageContents);
        EditMenu(false);
    });
}

void frmMain::mnuConWizard_Click() {
    ErrorTrap(QStringLiteral("ErrMainmnuConWizardClickHandler"), [&] {
        HeaderBorder(false);
        SetPage(PageWizards);
        PushHistory();
        StatusText(PageWizards);
        HeaderPicture(PageWizards);
        HeaderCaption(PageWizards);
        SetBack(true);
        Wizards->RefillWizardList();
        EditMenu(false);
    });
}

void frmMain::mnuExpertView_Click() {
    ErrorTrap(QStringLiteral("ErrMainmnuExpertViewClickHandler"), [&] {
        HeaderBorder(false);
        SetPage(PageExpert);
        LoadViewExpert();
        PushHistory();
        HeaderPicture(PageExpert);
        HeaderCaption(PageExpert);
        StatusText(PageExpert);
        SetBack(true);
        trvExpert_Click();
        EditMenu(false);
    });
}

void frmMain::mnuDiagnostics_Click() {
    ErrorTrap(QStringLiteral("ErrMainmnuDiagnosticsClickHandler"), [&] {
        SetPage(PageDiagnostics);
        HeaderBorder(false);
        PushHistory();
        HeaderPicture(PageDiagnostics);
        HeaderCaption(PageDiagnostics);
        StatusText(PageDiagnostics);
        SetBack(true);
        EditMenu(true);
    });
}

void frmMain::mnuDeviceDrivers_Click() {
    ErrorTrap(QStringLiteral("ErrMainmnuDeviceDriversClickHandler"), [&] {
        HeaderBorder(false);
        SetPage(PageDrivers);
        PushHistory();
        HeaderPicture(PageDrivers);
        HeaderCaption(PageDrivers);
        StatusText(PageDrivers);
        SetBack(true);
        EditMenu(false);
    });
}

// ---- Contents page -------------------------------------------------------------------------

void frmMain::lblContentsOne_Click() {
    ErrorTrap(QStringLiteral("ErrMainlblContentsOneClickHandler"), [&] {
        SetPage(PageWizards);
        HeaderPicture(PageWizards);
        HeaderCaption(PageWizards);
        SetBack(true);
        Wizards->RefillWizardList();
        StatusText(PageWizards);
        PushHistory();
        EditMenu(false);
        DeviceFamilyStep();
    });
}

void frmMain::lblContentsTwo_Click() {
    ErrorTrap(QStringLiteral("ErrMainlblContentsTwoClickHandler"), [&] {
        HeaderCaption(PageExpert);
        SetPage(PageExpert);
        LoadViewExpert();
        DeviceFamilyStep();
        HeaderPicture(PageExpert);
        SetBack(true);
        StatusText(PageExpert);
        PushHistory();
        trvExpert_Click();
        EditMenu(false);
    });
}

void frmMain::lblContentsThree_Click() {
    ErrorTrap(QStringLiteral("ErrMainlblContentsThreeClickHandler"), [&] {
        HeaderCaption(PageDiagnostics);
        SetPage(PageDiagnostics);
        HeaderPicture(PageDiagnostics);
        SetBack(true);
        StatusText(PageDiagnostics);
        PushHistory();
        EditMenu(true);
    });
}

void frmMain::lblContentsFour_Click() {
    ErrorTrap(QStringLiteral("ErrMainlblContentsFourClickHandler"), [&] {
        HeaderCaption(PageDrivers);
        SetPage(PageDrivers);
        HeaderPicture(PageDrivers);
        SetBack(true);
        StatusText(PageDrivers);
        PushHistory();
        EditMenu(false);
    });
}

// The header opens the View menu below itself.
void frmMain::lblMainExpert_Click() {
    ErrorTrap(QStringLiteral("ErrMainlblMainExpertClickHandler"), [&] {
        HeaderBorder(true);
        const QPoint corner(shpMainExpertView->x(), lblMainExpert->y() + lblMainExpert->height());
        mnuView->popup(centralWidget()->mapToGlobal(corner));
    });
}

// ---- Menus and toolbar ---------------------------------------------------------------------

void frmMain::mnuNew_Click() {
    if (KeptForTheDevice("FileNew", &frmMain::mnuNew_Click)) return;
    bool proceed = false;
    ErrorTrap(QStringLiteral("ErrMainmnuNewClickHandler"), [&] {
        MainState.ReturnToSelect = true;
        UnloadCancelled = false;
        close();
        if (UnloadCancelled) {
            UnloadCancelled = false;
            MainState.ReturnToSelect = false;
            return;
        }
        proceed = true;
    });
    if (!proceed) return;
    // The window is released: what follows uses none of its members.
    ErrorTrap(QStringLiteral("ErrMainmnuNewClickHandler"), [] {
        frmSelect::Instance()->show();
        NewDriverCollections();
        G.RecipeModified = false;
        G.RecipeXmlDocument = QDomDocument();
        MainState.CategoriesEdited = false;
    });
}

// A command that opens a window (a question, a file dialog, a box) runs once the device is free:
// pressed during a transfer it waits, with the status bar saying so, and runs as pressed when the
// transfer has ended.
void frmMain::RunKept(const char* name, const char* label, void (frmMain::*command)()) {
    QPointer<frmMain> self(this);
    OpenWhenDeviceFree(QLatin1String(name), [self, label, command] {
        if (self) ErrorTrap(QLatin1String(label), [&] { (self->*command)(); });
    });
}

void frmMain::mnuSave_Click() {
    RunKept("Save", "ErrMainmnuSaveClickHandler", &frmMain::SaveNow);
}

void frmMain::SaveNow() {
    QFont f = sbarMain->font();
    f.setBold(false);
    sbarMain->setFont(f);
    SaveRecipeToFileSimple();
}

void frmMain::mnuSaveAs_Click() {
    RunKept("SaveAs", "ErrMainmnuSaveAsClickHandler", &frmMain::SaveAsNow);
}

void frmMain::SaveAsNow() {
    StatusText(Caption("SBAR26"));
    SaveRecipeToFile();
    SetBusyPointer(false);
}

void frmMain::mnuPrintPreview_Click() {
    RunKept("Preview", "ErrMainmnuPrintPreviewClickHandler", &frmMain::cmdPrint_Click);
}

void frmMain::mnuExit_Click() {
    close();
}

void frmMain::mnuFind_Click() {
    cmdSearch_Click();
}

void frmMain::mnuCommsProperties_Click() {
    ErrorTrap(QStringLiteral("ErrMainmnuCommsPropertiesClickHandler"), [this] {
        OpenWhenDeviceFree(QStringLiteral("Properties"), [] { MainOpenings().Properties(); });
    });
}

void frmMain::mnuOptions_Click() {
    RunKept("Options", "ErrMainmnuOptionsClickHandler", &frmMain::OptionsNow);
}

void frmMain::OptionsNow() {
    StatusText(Caption("SBAR15"));
    frmOptionScreen::Instance()->exec();
}

void frmMain::mnuContents_Click() {
    ShowHelp(QStringLiteral("index.htm"));
}

// Opens the web address in the browser, read as the download dialog reads it: an address
// without a scheme is an http address, and only http and https addresses are opened.
void frmMain::mnuGoToWeb_Click() {
    ErrorTrap(QStringLiteral("ErrMainmnuGoToWebClickHandler"), [&] {
        QString why;
        const std::optional<QUrl> url = Http::AddressUrl(G.WebSiteAddress, &why);
        if (!url) {
            AddTextToBox(DiagnosticsLog(),
                         LogTime() + QStringLiteral(": ") + Caption("PV374") + QLatin1Char(' ') + why,
                         LogColour::Red);
            return;
        }
        QDesktopServices::openUrl(*url);
    });
}

void frmMain::mnuAbout_Click() {
    RunKept("About", "ErrMainmnuAboutClickHandler", &frmMain::AboutNow);
}

void frmMain::AboutNow() {
    frmAbout::Instance()->exec();
}

void frmMain::mnuRecipeNew_Click() {
    RunKept("RecipeNew", "ErrMainmnuRecipeNewClickHandler", &frmMain::RecipeNewNow);
}

void frmMain::RecipeNewNow() {
    const int answer = MsgBox(Caption("MA5"), vbYesNoCancel, Caption("MA6"));
    if (answer == vbCancel) return;
    if (answer == vbYes) {
        NewDriverCollections();
        G.RecipeXmlDocument = QDomDocument();
    }
    frmSelect::Instance()->show();
}

void frmMain::mnuRecipeSave_Click() {
    RunKept("RecipeSave", "ErrMainmnuRecipeSaveClickHandler", &frmMain::RecipeSaveNow);
}

void frmMain::RecipeSaveNow() {
    StatusText(Caption("SBAR16"));
    SaveRecipeToFileSimple();
}

void frmMain::mnuRecipeSaveAs_Click() {
    RunKept("RecipeSaveAs", "ErrMainmnuRecipeSaveAsClickHandler", &frmMain::RecipeSaveAsNow);
}

void frmMain::RecipeSaveAsNow() {
    SaveRecipeToFile();
}

void frmMain::mnuRecipeSend_Click() {
    SendRecipe(false);
}

// The send wizard; the toolbar's Send Recipe closes a loaded one first so that it starts afresh.
void frmMain::SendRecipe(bool closeFirst) {
    OpenWhenDeviceFree(QStringLiteral("SendRecipe"), [closeFirst] {
        if (closeFirst && !MainOpenings().UnloadSendRecipe()) return;
        MainOpenings().SendRecipe();
    });
}

void frmMain::tbarMenu_ButtonClick(int index) {
    ErrorTrap(QStringLiteral("ErrMaintbarMenuButtonClickHandler"), [&] {
        switch (index) {
        case 1:
            LoadGlobalScreen();
            break;
        case 3:
            SendRecipe(true);
            break;
        case 5:
            ShowHelp(QStringLiteral("index.htm"));
            break;
        default:
            break;
        }
    });
}

void frmMain::tbarMenu_ButtonMenuClick(const QString& key) {
    ErrorTrap(QStringLiteral("ErrMaintbarMenuButtonMenuClickHandler"), [&] {
        if (key == QLatin1String("keyNew"))
            mnuNew_Click();
        else if (key == QLatin1String("keySave"))
            RunKept("RecipeSave", "ErrMaintbarMenuButtonMenuClickHandler", &frmMain::SaveRecipeToFileSimple);
        else if (key == QLatin1String("keySaveAs"))
            RunKept("RecipeSaveAs", "ErrMaintbarMenuButtonMenuClickHandler", &frmMain::RecipeSaveAsNow);
        else if (key == QLatin1String("keySendRecipe"))
            SendRecipe(true);
    });
}

// ---- Help, place, events ---------------------------------------------------------------------

void frmMain::ShowHelp(const QString& topic) {
    ErrorTrap(QStringLiteral("ErrShowHtmlHelp"), [&] { OpenHelpTopic(topic); });
}

int frmMain::Left() const {
    return PixelsToTwips(frameGeometry().x());
}

int frmMain::Top() const {
    return PixelsToTwips(frameGeometry().y());
}

int frmMain::WindowState() const {
    if (isMinimized()) return 1;
    if (isMaximized()) return 2;
    return 0;
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        if (key->key() != Qt::Key_F1 || !widget || widget->window() != this) break;
        ErrorTrap(QStringLiteral("ErrMainFormKeyDownHandler"), [&] {
            ShowHelp(ParameterSelected ? QStringLiteral("VantorParameters.htm#") + SelectedHelpIndex
                                       : QLatin1String(Pages[SSTabMain->Tab()].Topic));
        });
        return true;
    }
    case QEvent::MouseMove:
        if (watched == SSTabMain || watched->parent() == SSTabMain) HeaderBorder(false);
        break;
    case QEvent::FocusOut:
        if (watched == lstWizards) HeaderBorder(false);
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- Resizing --------------------------------------------------------------------------------

void frmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

// Changes the pass makes itself (the width step, and a minimum-size correction after it) come
// back here without a pass of their own, so passes never chain.
void frmMain::Form_Resize() {
    if (isMinimized()) return;
    const bool own = Resize::TakeOwnSize(this, size());
    auto step = [](const std::function<void()>& body) {
        ErrorTrap(QStringLiteral("ErrMainFormResizeHandler"), body);
    };
    const QSize outer = Resize::OuterSize(this);
    if (outer.height() < Resize::MinimumHeight || outer.width() < Resize::MinimumWidth) {
        const QSize target(Twips(Resize::MinimumWidth), Twips(Resize::MinimumHeight));
        if (own) Resize::NoteOwnSize(this, target);
        step([&] { resize(target); });
        return;
    }
    step([&] { trvExpert_Click(); });
    if (!own) step([&] { ResizeForm(this); });
    if (!own && !isVisible()) {
        // The placement reaches a window that is being shown: its width follows once it shows.
        QTimer::singleShot(0, this, [this] {
            if (!Resize::Busy())
                ErrorTrap(QStringLiteral("ErrMainFormResizeHandler"), [] { Resize::MainWidthStep(); });
        });
    }
    // Column widths share the room inside the grid's frame, so that columns that add up to it
    // need no horizontal scroll bar. The summary grids keep the shares their fill gave them.
    step([&] { Drivers->ResizeColumns(); });
    step([&] { Expert->ResizeParameterColumns(); });
    step([&] { Expert->ResizeWatchColumns(); });
    step([&] { Wizards->ResizeColumns(); });
}

// ---- Closing ---------------------------------------------------------------------------------

// A close or File New pressed while a transfer holds the device (this window's own update or send,
// a send whose wizard was cancelled, a test tool), or while commands kept before it still wait, is
// kept in its turn: it runs once the commands pressed before it have ended, as they do.
bool frmMain::KeptForTheDevice(const char* name, void (frmMain::*command)()) {
    if (DeviceFree()) return false;
    QPointer<frmMain> self(this);
    OpenWhenDeviceFree(QLatin1String(name), [self, command] {
        if (self) (self->*command)();
    });
    return true;
}

void frmMain::DeviceWorkEnded() {
    DeviceBusy = false;
}

// The close box and File > Exit. The close hides and releases the window itself (or keeps it),
// so Qt's own closing, which would end the event loop with the last window, does not run.
void frmMain::CloseNow() {
    close();
}

void frmMain::closeEvent(QCloseEvent* event) {
    event->ignore();
    int cancel = 0;
    Form_Unload(cancel);
}

void frmMain::Form_Unload(int& cancel) {
    if (m_closing) { // a close while the close's questions are open
        cancel = 1;
        return;
    }
    if (KeptForTheDevice("Close", &frmMain::CloseNow)) {
        cancel = 1;
        return;
    }
    m_closing = true;
    bool modified = G.RecipeModified;
    // Up to the question a failure keeps a modified recipe's window; after it the close goes on.
    const bool asked = ErrorTrap(QStringLiteral("ErrMainFormUnloadHandler"), [&] {
        if (MainState.CategoriesEdited) {
            MsgBox(Caption("MA3") + QStringLiteral("\r\n") + Caption("MA4"), vbOKOnly);
            if (Expert->SaveCategoryNames && Expert->SaveCategoryNames()) MainState.CategoriesEdited = false;
        }
        if (G.RecipeModified) {
            const int answer = MsgBox(Caption("MA5"), vbYesNoCancel);
            if (answer == vbCancel || (answer == vbYes && !SaveRecipeToFile())) {
                cancel = 1;
                UnloadCancelled = true;
            }
        } else if (!MainState.ReturnToSelect) {
            if (MsgBox(Caption("EXIT1"), vbYesNo) == vbNo)
                cancel = 1;
            else
                frmSelect::Unload();
        }
    });
    if (!asked && modified) {
        cancel = 1;
        UnloadCancelled = true;
    }
    if (cancel != 0) {
        m_closing = false;
        return;
    }

    // From here on the close always ends in the prepared selection dialog or the end.
    tmrGlobal->stop();
    SetStatusPanelListener({});
    Diagnostics->DetachLog();
    ReleaseWindowsUsedWithTheMainWindow();
    frmMain::Release();
    if (MainState.ReturnToSelect) {
        MainState.ReturnToSelect = false;
        ErrorTrap(QStringLiteral("ErrMainFormUnloadHandler"),
                  [] { frmSelect::Instance()->PrepareForNewChoice(); });
        return;
    }
    frmSelect::Release();
    EndProgram();
}

// ---- Recipe files ----------------------------------------------------------------------------

// A save's window around the engine's: on a failure before the file was written, panel 1 and
// the caption are put back and the user is told, whatever ShowErrorBoxes holds.
bool frmMain::SaveSteps(const std::function<RecipeSaveResult()>& save) {
    StatusBarPanel& panel = sbarMain->Panels(1);
    const QString panelBefore = panel.Text();
    const auto bevelBefore = panel.Bevel();
    const QString captionBefore = windowTitle();
    const RecipeSaveResult result = save();
    if (!result.Error) return result.Written;
    panel.SetText(panelBefore);
    panel.SetBevel(bevelBefore);
    setWindowTitle(captionBefore);
    // The box's text is looked up outside the trap: a missing text must not hide the failure.
    const QString lead = G.LanguageTexts.Contains(QStringLiteral("PV190"))
                             ? G.LanguageTexts(QStringLiteral("PV190"))
                             : QStringLiteral("The recipe could not be saved to");
    MsgBox(lead + QLatin1Char(' ') + result.Path + QStringLiteral(": ") + result.Error->Description,
           vbExclamation);
    return false;
}

bool frmMain::SaveRecipeToFile() {
    struct DefaultPointer {
        bool armed = false;
        ~DefaultPointer() {
            if (armed) SetBusyPointer(false);
        }
    } pointer;
    StatusBarPanel& panel = sbarMain->Panels(1);
    RecipeSaveSteps steps;
    steps.ChooseFile = [&](const QString& folder) {
        cdlgSaveRecipeFile->InitDir = folder;
        cdlgSaveRecipeFile->Filter = QStringLiteral("XML Files(*.xml)|*.xml");
        cdlgSaveRecipeFile->ShowSave();
        return std::pair{cdlgSaveRecipeFile->FileName, cdlgSaveRecipeFile->FileTitle};
    };
    steps.BeforeWrite = [&](const QString& fileTitle) {
        pointer.armed = true;
        struct UnloadComments {
            ~UnloadComments() { frmSaveComments::Unload(); }
        } unload;
        frmSaveComments::Instance()->exec();
        panel.SetBevel(StatusBarPanel::sbrRaised);
        panel.SetText(Caption("SBAR18"));
        SetBusyPointer(true);
        setWindowTitle(Caption("ME35") + QStringLiteral("   - ") + fileTitle);
    };
    steps.AfterWrite = [&](const QString& path) {
        MsgBox(Caption("MA8") + QStringLiteral("\r\n") + path, vbInformation);
        SetBusyPointer(false);
        panel.SetText(Caption("SBAR19"));
        panel.SetBevel(StatusBarPanel::sbrInset);
    };
    return SaveSteps([&] { return SaveRecipeAs(steps); });
}

void frmMain::SaveRecipeToFileSimple() {
    if (!frmSelect::RecipeFileChosen() || G.RecipeFileName.isEmpty()) {
        SaveRecipeToFile(); // a save never does nothing unseen
        return;
    }
    StatusBarPanel& panel = sbarMain->Panels(1);
    RecipeSaveSteps steps;
    steps.BeforeWrite = [&](const QString&) {
        panel.SetBevel(StatusBarPanel::sbrRaised);
        panel.SetText(Caption("SBAR18"));
    };
    steps.AfterWrite = [&](const QString&) {
        panel.SetText(Caption("SBAR19"));
        panel.SetBevel(StatusBarPanel::sbrInset);
    };
    SaveSteps([&] { return SaveRecipe(steps); });
}

void InstallMainWindow() {
    // Commands and boxes of the windows below this one wait for the device as this window's do.
    SetCommandKeeper(
        [](const QString& name, std::function<void()> work) { OpenWhenDeviceFree(name, std::move(work)); });
    SetMainWindowInstance([]() -> QWidget* { return frmMain::Instance(); },
                          [] { return frmMain::IsLoaded(); });
    SetDiagnosticsLogViewReader([]() -> QPlainTextEdit* {
        return frmMain::IsLoaded() ? frmMain::Instance()->rtbDiagnostics : nullptr;
    });
    // What the windows beside each other below the main window need of one another.
    frmSelect::SetReadWizardOpener([] {
        // A read wizard cancelled during its read may still be returning from its run when the
        // device is free: the new start gets a wizard of its own, and the old one goes once its
        // run has returned.
        if (frmReadRecipe::IsLoaded() && frmReadRecipe::Instance()->IsClosed()) frmReadRecipe::Forget();
        frmReadRecipe::Instance()->exec();
    });
    frmSelect::SetSaveCommandSwitch([](frmSelect::SaveCommand command, bool enabled) {
        frmMain* main = frmMain::Instance();
        (command == frmSelect::SaveCommand::Save ? main->mnuSave : main->mnuRecipeSave)->setEnabled(enabled);
    });
    frmReadRecipe::SetSelectionDialogShower([](bool shown) {
        if (frmSelect::IsLoaded()) frmSelect::Instance()->setVisible(shown);
    });
    frmOperatorDisplay::SetPropertiesOpener([] { MainOpenings().Properties(); });
    // The valve-position rule captions the expert view's tree.
    SetExpertNodeCaptionSetter(CaptionExpertNode);
    // A downloaded package goes to Add Driver, its package dialog preset.
    frmHTTPTest::SetDriverInstaller([](const QString& initDir, const QString& title, const QString& package) {
        frmMain* main = frmMain::Instance();
        main->cdlgAddDriver->InitDir = initDir;
        main->cdlgAddDriver->DialogTitle = title;
        main->cdlgAddDriver->FileName = package;
        main->cmdAdd_Click();
    });
    // A finished configuration wizard has the wizard list and the summaries built again.
    frmConfigureWizard::SetWizardListRefresher([] {
        if (frmMain::IsLoaded()) frmMain::Instance()->Wizards->RefillWizardList();
    });
}
