#include "mainwindow/frmMain.h"

#include "app/frmAbout.h"
#include "app/frmHTTPTest.h"
#include "app/frmOptionScreen.h"
#include "app/frmSelect.h"
#include "app/frmWarning.h"
#include "comms/modFile.h"
#include "comms/modStatusPanel.h"
#include "commsui/frmProperties.h"
#include "commsui/frmReadRecipe.h"
#include "commsui/frmSendRecipe.h"
#include "commsui/frmTest.h"
#include "commsui/frmTestConnection.h"
#include "core/modErrorHandling.h"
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

// Light yellow of the page header labels (&H00C0FFFF).
constexpr uint32_t HeaderYellow = 0xC0FFFF;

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

// A bordered, bold, centred page header label on light yellow.
QLabel* HeaderLabel(QWidget* page, const char* name, int left, int top, int width, int height,
                    bool centred = true) {
    auto* l = MakeControl<QLabel>(page, name, left, top, width, height);
    l->setFrameStyle(QFrame::Box | QFrame::Plain);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, BgrColor(HeaderYellow));
    l->setPalette(p);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setAlignment((centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
    return l;
}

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

// A grid that fills its page with its buttons in a row below.
void FillPage(QWidget* page, QWidget* grid, const std::vector<QWidget*>& buttons, int buttonHeight = 375) {
    const int gap = 120;
    const int w = PixelsToTwips(page->width());
    const int h = PixelsToTwips(page->height());
    const int gridHeight = buttons.empty() ? h - 2 * gap : h - buttonHeight - 3 * gap;
    grid->setGeometry(TwipsRect(gap, gap, w - 2 * gap, std::max(0, gridHeight)));
    int right = w - gap;
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
        const int bw = PixelsToTwips((*it)->width());
        right -= bw;
        (*it)->setGeometry(TwipsRect(right, h - buttonHeight - gap, bw, buttonHeight));
        right -= gap;
    }
}

} // namespace

WizardWindow WizardWindowFor(int selectedIndex, int entryCount, const QString& entryText,
                             const coll_WIZ_Menu& rows) {
    if (selectedIndex + 1 == entryCount) return WizardWindow::OperatorDisplay;
    for (int i = 1; i <= rows.Count(); ++i) {
        const auto& row = rows.Item(i);
        if (row.WizardName == entryText && row.WizardID == QLatin1String("WIZCalibration"))
            return WizardWindow::Calibration;
    }
    return WizardWindow::Configure;
}

MainWindowViews& MainViews() {
    static MainWindowViews views;
    return views;
}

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

frmMain::frmMain() {
    setObjectName(QStringLiteral("frmMain"));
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
    for (int i = 0; i < 5; ++i) {
        SSTabMain->Page(i)->setMouseTracking(true);
        SSTabMain->Page(i)->installEventFilter(this);
    }
    connect(SSTabMain, &TabControl::Click, this,
            Trapped("ErrMainSSTabMainClickHandler", this, &frmMain::SSTabMain_Click));
    BuildHeader(client);
    BuildPageWizards(SSTabMain->Page(PageWizards));
    BuildPageExpert(SSTabMain->Page(PageExpert));
    BuildPageDiagnostics(SSTabMain->Page(PageDiagnostics));
    BuildPageContents(SSTabMain->Page(PageContents));
    lblDeviceDrivers =
        HeaderLabel(SSTabMain->Page(PageDrivers), "lblDeviceDrivers", 0, 60, 12015, 375, false);
    BuildDriverPage(SSTabMain->Page(PageDrivers));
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

    // The views connect their controls.
    for (const auto& attach : MainViews().Attach) attach(*this);
}

namespace {
// The log view of the main window that shows the log now. Only one view shows it at a time: a
// released window that waits for its deletion lets go of it.
QPointer<QPlainTextEdit> g_logView;
} // namespace

void frmMain::DetachLog(QPlainTextEdit* view) {
    if (!view) return;
    QObject::disconnect(DiagnosticsLog(), nullptr, view, nullptr);
    if (view->document() == DiagnosticsLog()) view->setDocument(nullptr);
    if (g_logView == view) g_logView = nullptr;
}

frmMain::~frmMain() {
    qApp->removeEventFilter(this);
    // The helpers that watch the controls' events go before the controls: a control being
    // destroyed still sends events to its filters.
    for (const char* helper : {"ExpertViewEvents", "GridResizeWatch"})
        for (QObject* o : findChildren<QObject*>(QLatin1String(helper), Qt::FindDirectChildrenOnly)) delete o;
    DetachLog(rtbDiagnostics);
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
    tbarMenu->AddButtonMenu(3, QString(), QStringLiteral("-"))->setSeparator(true);
    tbarMenu->AddButtonMenu(3, QStringLiteral("keySendRecipe"));
    tbarMenu->Button(1)->setEnabled(false);
    connect(tbarMenu, &ButtonBar::ButtonClick, this, &frmMain::tbarMenu_ButtonClick);
    connect(tbarMenu, &ButtonBar::ButtonMenuClick, this, &frmMain::tbarMenu_ButtonMenuClick);
    tbarMenu->raise();
}

void frmMain::BuildPageWizards(QWidget* page) {
    lblConfigWizards1 = HeaderLabel(page, "lblConfigWizards1", 0, 60, 8120, 375);
    lblConfigWizards2 = HeaderLabel(page, "lblConfigWizards2", 8160, 60, 3855, 375);
    SSTabConfiguration = MakeControl<TabControl>(page, "SSTabConfiguration", 0, 480, 8100, 6855);
    SSTabConfiguration->SetTabs(3);
    lstWizards = MakeControl<QListWidget>(page, "lstWizards", 8160, 480, 3855, 6780);
    lstWizards->setFont(MakeFont("Tahoma", 9, true));
    lstWizards->installEventFilter(this);
    connect(lstWizards, &QListWidget::itemDoubleClicked, this, [this] { lstWizards_DblClick(); });

    QWidget* summary = SSTabConfiguration->Page(0);
    summary->resize(Twips(8100), Twips(6855) - Twips(SSTabConfiguration->TabHeight()));
    Label4 = MakeControl<QLabel>(summary, "Label4", 240, 480, 7560, 495);
    lblConfigurationWizard = MakeControl<QLabel>(summary, "lblConfigurationWizard", 240, 1080, 7560, 495);
    for (QLabel* l : {Label4, lblConfigurationWizard}) {
        QFont f = MakeFont("Tahoma", 14.25, true);
        l->setFont(f);
    }
    cmdSaveSummary = MakeControl<QPushButton>(summary, "cmdSaveSummary", 240, 1920, 2400, 495);
    cmdShowSummary = MakeControl<QPushButton>(summary, "cmdShowSummary", 2880, 1920, 2400, 495);
    for (int tab : {1, 2}) {
        QWidget* p = SSTabConfiguration->Page(tab);
        p->resize(summary->size());
        auto* grid = MakeControl<CellGrid>(p, QLatin1String(tab == 1 ? "flxConfiguration" : "FlxSetUp"));
        grid->SetCols(4);
        grid->SetBackColor(0xE0E0E0);
        grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        FillPage(p, grid, {});
        (tab == 1 ? flxConfiguration : FlxSetUp) = grid;
    }
}

void frmMain::BuildPageExpert(QWidget* page) {
    lblExpertOne = HeaderLabel(page, "lblExpertOne", 0, 60, 3255, 375);
    lblExpertTwo = HeaderLabel(page, "lblExpertTwo", 3300, 60, 8640, 375);
    trvExpert = MakeControl<QTreeWidget>(page, "trvExpert", 0, 480, 3255, 6735);
    trvExpert->setHeaderHidden(true);
    SSTabExpertView = MakeControl<TabControl>(page, "SSTabExpertView", 3300, 480, 8640, 6735);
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
    shpSendOnline = MakeControl<Shape>(params, "shpSendOnline");
    shpSendOnline->SetShapeKind(Shape::Circle);
    shpSendOnline->SetFill(true, 0x0000FF);
    shpSendOnline->setGeometry(cmdSend->x() - Twips(480), cmdSend->y() + Twips(60), Twips(255), Twips(255));

    // The in-place editors lie on the page, over the grid's cells.
    txtValue = MakeControl<QLineEdit>(page, "txtValue");
    txtValue->setMaxLength(8);
    cboValue = MakeControl<QComboBox>(page, "cboValue");
    cboValue->setEditable(false);
    chkValue = MakeControl<QCheckBox>(page, "chkValue");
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
    QFont statusFont = lblCurrentStatus->font();
    statusFont.setPointSizeF(7.5);
    lblCurrentStatus->setFont(statusFont);
    lblCurrentStatus->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    cboTimePeriod = MakeControl<QComboBox>(watch, "cboTimePeriod", periodLeft, rowTop, periodWidth, 375);
    cboTimePeriod->hide();
    tmrUpdate = MakeControl<QTimer>(this, "tmrUpdate");
}

void frmMain::BuildPageDiagnostics(QWidget* page) {
    lblDiagnostics1 = HeaderLabel(page, "lblDiagnostics1", 0, 60, 2475, 375);
    lblDiagnostics2 = HeaderLabel(page, "lblDiagnostics2", 2520, 60, 9495, 375);
    pctDiagnosticsLeft = MakeControl<QLabel>(page, "pctDiagnosticsLeft", 0, 480, 2475, 6735);
    pctDiagnosticsLeft->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pctDiagnosticsLeft->setAutoFillBackground(true);
    cmdSearch = MakeControl<QPushButton>(page, "cmdSearch", 600, 1860, 1335, 375);
    cmdTestDiagnostics = MakeControl<QPushButton>(page, "cmdTestDiagnostics", 600, 2400, 1335, 375);
    cmdSaveLog = MakeControl<QPushButton>(page, "cmdSaveLog", 600, 2940, 1335, 375);
    cmdPrint = MakeControl<QPushButton>(page, "cmdPrint", 600, 3480, 1335, 375);
    connect(cmdSearch, &QPushButton::clicked, this, &frmMain::cmdSearch_Click);
    connect(cmdTestDiagnostics, &QPushButton::clicked, this, &frmMain::cmdTestDiagnostics_Click);
    connect(cmdSaveLog, &QPushButton::clicked, this, &frmMain::cmdSaveLog_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmMain::cmdPrint_Click);
    rtbDiagnostics = MakeControl<QPlainTextEdit>(page, "rtbDiagnostics", 2510, 480, 9495, 6500);
    DetachLog(g_logView);
    ShowBoxIn(rtbDiagnostics, DiagnosticsLog());
    g_logView = rtbDiagnostics;
    rtbDiagnostics->setReadOnly(true);
}

void frmMain::BuildPageContents(QWidget* page) {
    lblContentsBack = MakeControl<ClickLabel>(page, "lblContentsBack", 15, 0, 11985, 7275);
    lblContentsBack->setFrameStyle(QFrame::Box | QFrame::Plain);
    lblContentsBack->setAutoFillBackground(true);
    QPalette white = lblContentsBack->palette();
    white.setColor(QPalette::Window, Qt::white);
    lblContentsBack->setPalette(white);
    connect(lblContentsBack, &ClickLabel::MouseMove, this, &frmMain::lblContentsBack_MouseMove);

    picMainContents = MakeControl<ImageBox>(page, "picMainContents", 8040, 480, 2775, 2775);
    picMainContents->SetStretch(true);

    struct LinkPlace {
        const char* Image;
        const char* Label;
        const char* Line;
        const char* Picture;
        int Top;
        int Height;
    };
    const LinkPlace links[4] = {
        {"imgConfigWizard", "lblContentsOne", "Line1", "/images/wizhat.gif", 3120, 435},
        {"imgExpertView", "lblContentsTwo", "Line2", "/images/wizowl.ico", 3840, 615},
        {"imgDiagnostics", "lblContentsThree", "Line3", "/images/wizball.ico", 4560, 615},
        {"imgManageDeviceDrivers", "lblContentsFour", "Line4", "/images/devices.ico", 5280, 435},
    };
    ImageBox** images[4] = {&imgConfigWizard, &imgExpertView, &imgDiagnostics, &imgManageDeviceDrivers};
    ClickLabel** labels[4] = {&lblContentsOne, &lblContentsTwo, &lblContentsThree, &lblContentsFour};
    Line** lines[4] = {&Line1, &Line2, &Line3, &Line4};
    using Handler = void (frmMain::*)();
    const Handler clicks[4] = {&frmMain::lblContentsOne_Click, &frmMain::lblContentsTwo_Click,
                               &frmMain::lblContentsThree_Click, &frmMain::lblContentsFour_Click};
    QFont linkFont = MakeFont("Tahoma", 18, true);
    for (int i = 0; i < 4; ++i) {
        const LinkPlace& l = links[i];
        auto* image = MakeControl<ImageBox>(page, l.Image, 720, l.Top, 480, 480);
        image->SetStretch(true);
        image->LoadPicture(AppFolder::Join(QLatin1String(l.Picture)));
        image->setCursor(Qt::PointingHandCursor);
        auto* label = MakeControl<ClickLabel>(page, l.Label, 1440, l.Top, 6000, l.Height);
        label->setFont(linkFont);
        label->setCursor(Qt::PointingHandCursor);
        auto* line = MakeControl<Line>(page, QLatin1String(l.Line));
        line->SetPoints(1440, l.Top + 480, 5400, l.Top + 480);
        line->SetBorderColor(0x0000FF);
        line->SetBorderWidth(3);
        line->hide();
        connect(label, &ClickLabel::Click, this, clicks[i]);
        connect(image, &ImageBox::Click, this, clicks[i]);
        connect(label, &ClickLabel::MouseMove, this, [this, i] { lblContentsLink_MouseMove(i + 1); });
        *images[i] = image;
        *labels[i] = label;
        *lines[i] = line;
    }

    lblContentsPopUp = MakeControl<QLabel>(page, "lblContentsPopUp", 240, 6240, 11535, 375);
    lblContentsPopUp->setAutoFillBackground(true);
    QPalette yellow = lblContentsPopUp->palette();
    yellow.setColor(QPalette::Window, QColor(255, 255, 192));
    lblContentsPopUp->setPalette(yellow);
    lblContentsPopUp->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblContentsPopUp->setFont(MakeFont("System", 9.75, true));
    lblContentsPopUp->setText(QStringLiteral(" "));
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

    const std::pair<QLabel*, const char*> labels[] = {
        {Label4, "ME37"},           {lblExpertOne, "DV1"},    {lblExpertTwo, "DV3"},
        {lblDiagnostics1, "ML4"},   {lblDiagnostics2, "DV2"}, {lblConfigWizards1, "WZ1"},
        {lblConfigWizards2, "WZ4"}, {lblMainExpert, "ME12"},  {lblCurrentStatus, "DS9"},
        {lblContentsOne, "ML2"},    {lblContentsTwo, "ML3"},  {lblContentsThree, "ML4"},
        {lblContentsFour, "ML5"},
    };
    for (const auto& [label, key] : labels) label->setText(Caption(key));
    FitToWidth(lblMainExpert, HeaderPointSize);
    for (QLabel* link : {static_cast<QLabel*>(lblContentsOne), static_cast<QLabel*>(lblContentsTwo),
                         static_cast<QLabel*>(lblContentsThree), static_cast<QLabel*>(lblContentsFour)}) {
        link->setToolTip(link->text());
        link->adjustSize();
    }
    const std::pair<QPushButton*, const char*> buttons[] = {
        {cmdSaveSummary, "ME33"},    {cmdShowSummary, "ME34"}, {cmdPrint, "ME8"},  {cmdSearch, "DG22"},
        {cmdTestDiagnostics, "ML4"}, {cmdSaveLog, "ME4"},      {cmdUpdate, "DS3"}, {cmdAutoUpdate, "DS4"},
        {cmdRemove, "DS11"},         {cmdSend, "COMM8"},
    };
    for (const auto& [button, key] : buttons) button->setText(Caption(key));
    SSTabExpertView->SetTabCaption(0, Caption("EX1"));
    SSTabExpertView->SetTabCaption(1, Caption("EX2"));
    SSTabConfiguration->SetTabCaption(0, Caption("WZ2"));
    SSTabConfiguration->SetTabCaption(1, Caption("MP37"));
    SSTabConfiguration->SetTabCaption(2, Caption("WZ3"));
    SetDriverPageCaptions();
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

void frmMain::RefillWizardList() {
    lstWizards->clear();
    LoadViewWizards();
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
        RefillWizardList();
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
        RefillWizardList();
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

void frmMain::lblContentsLink_MouseMove(int link) {
    ErrorTrap(QStringLiteral("ErrMainlblContentsMouseMoveHandler"), [&] {
        Line* lines[4] = {Line1, Line2, Line3, Line4};
        for (int i = 0; i < 4; ++i) lines[i]->setVisible(i + 1 == link);
        static const char* keys[4] = {"SBAR5", "SBAR6", "SBAR7", "SBAR8"};
        lblContentsPopUp->setText(Caption(keys[link - 1]));
    });
}

void frmMain::lblContentsBack_MouseMove() {
    ErrorTrap(QStringLiteral("ErrMainlblContentsBackMouseMoveHandler"), [&] {
        for (Line* line : {Line1, Line2, Line3, Line4}) line->hide();
        lblContentsPopUp->setText(Caption("SBAR25"));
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
    if (DeviceBusy) { // runs when the device work ends
        m_pendingClose = PendingClose::FileNew;
        return;
    }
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

void frmMain::mnuSave_Click() {
    ErrorTrap(QStringLiteral("ErrMainmnuSaveClickHandler"), [&] {
        QFont f = sbarMain->font();
        f.setBold(false);
        sbarMain->setFont(f);
        SaveRecipeToFileSimple();
    });
}

void frmMain::mnuSaveAs_Click() {
    ErrorTrap(QStringLiteral("ErrMainmnuSaveAsClickHandler"), [&] {
        StatusText(Caption("SBAR26"));
        SaveRecipeToFile();
        SetBusyPointer(false);
    });
}

void frmMain::mnuPrintPreview_Click() {
    ErrorTrap(QStringLiteral("ErrMainmnuPrintPreviewClickHandler"), [&] { cmdPrint_Click(); });
}

void frmMain::mnuExit_Click() {
    close();
}

void frmMain::mnuFind_Click() {
    cmdSearch_Click();
}

void frmMain::mnuCommsProperties_Click() {
    ErrorTrap(QStringLiteral("ErrMainmnuCommsPropertiesClickHandler"), [] { MainOpenings().Properties(); });
}

void frmMain::mnuOptions_Click() {
    ErrorTrap(QStringLiteral("ErrMainmnuOptionsClickHandler"), [&] {
        StatusText(Caption("SBAR15"));
        frmOptionScreen::Instance()->exec();
    });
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
    ErrorTrap(QStringLiteral("ErrMainmnuAboutClickHandler"), [] { frmAbout::Instance()->exec(); });
}

void frmMain::mnuRecipeNew_Click() {
    ErrorTrap(QStringLiteral("ErrMainmnuRecipeNewClickHandler"), [&] {
        const int answer = MsgBox(Caption("MA5"), vbYesNoCancel, Caption("MA6"));
        if (answer == vbCancel) return;
        if (answer == vbYes) {
            NewDriverCollections();
            G.RecipeXmlDocument = QDomDocument();
        }
        frmSelect::Instance()->show();
    });
}

void frmMain::mnuRecipeSave_Click() {
    ErrorTrap(QStringLiteral("ErrMainmnuRecipeSaveClickHandler"), [&] {
        StatusText(Caption("SBAR16"));
        SaveRecipeToFileSimple();
    });
}

void frmMain::mnuRecipeSaveAs_Click() {
    SaveRecipeToFile();
}

void frmMain::mnuRecipeSend_Click() {
    SendRecipe(false);
}

// The send wizard; the toolbar's Send Recipe closes a loaded one first so that it starts afresh.
void frmMain::SendRecipe(bool closeFirst) {
    if (closeFirst && !MainOpenings().UnloadSendRecipe()) return;
    MainOpenings().SendRecipe();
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
            SaveRecipeToFileSimple();
        else if (key == QLatin1String("keySaveAs"))
            SaveRecipeToFile();
        else if (key == QLatin1String("keySendRecipe"))
            SendRecipe(true);
    });
}

void frmMain::lstWizards_DblClick() {
    ErrorTrap(QStringLiteral("ErrMainlstWizardsDblClickHandler"), [&] {
        const int index = lstWizards->currentRow();
        if (index < 0) return;
        const QString text = lstWizards->item(index)->text();
        QFont f = sbarMain->font();
        f.setBold(false);
        sbarMain->setFont(f);
        if (index + 1 == lstWizards->count()) {
            MainOpenings().OperatorDisplay();
            return;
        }
        sbarMain->Panels(1).SetText(Caption("SBAR5"));
        switch (WizardWindowFor(index, lstWizards->count(), text, *Drivers().WIZ_MenuRows)) {
        case WizardWindow::Calibration:
            MainOpenings().CalibrationWizard();
            break;
        default:
            MainOpenings().ConfigureWizard(text);
            break;
        }
    });
}

// ---- Diagnostics page ----------------------------------------------------------------------

void frmMain::cmdSearch_Click() {
    ErrorTrap(QStringLiteral("ErrMaincmdSearchClickHandler"), [&] {
        sbarMain->Panels(1).SetText(Caption("SBAR7"));
        MainOpenings().Search();
    });
}

void frmMain::cmdTestDiagnostics_Click() {
    ErrorTrap(QStringLiteral("ErrMaincmdTestDiagnosticsClickHandler"), [&] {
        StatusText(Caption("SBAR7"));
        MainOpenings().TestConnection();
    });
}

// Saves the log as text or RTF. A name typed without an ending gets ".txt".
void frmMain::cmdSaveLog_Click() {
    ErrorTrap(QStringLiteral("ErrMaincmdSaveLogClickHandler"), [&] {
        sbarMain->Panels(1).SetText(Caption("SBAR7"));
        // The log's own dialog: nothing of the recipe's save (its folder, its file) is offered.
        CommonDialog dialog(this);
        dialog.setObjectName(QStringLiteral("cdlgSaveLog"));
        SaveFileAs(DiagnosticsLog(), dialog);
    });
}

void frmMain::cmdPrint_Click() {
    ErrorTrap(QStringLiteral("ErrMaincmdPrintClickHandler"), [&] {
        StatusText(Caption("SBAR12"));
        MainOpenings().Preview();
    });
}

// ---- Views -----------------------------------------------------------------------------------

void frmMain::LoadViewWizards() {
    if (MainViews().LoadViewWizards) MainViews().LoadViewWizards();
}

void frmMain::LoadViewExpert() {
    if (MainViews().LoadViewExpert) MainViews().LoadViewExpert();
}

void frmMain::trvExpert_Click() {
    if (MainViews().trvExpert_Click) MainViews().trvExpert_Click();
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
            ShowHelp(G.ParameterSelected ? QStringLiteral("VantorParameters.htm#") + G.SelectedHelpIndex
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
    // need no horizontal scroll bar.
    auto room = [](const CellGrid* grid) { return double(grid->ColumnRoom()); };
    step([&] {
        if (auto* drivers = findChild<CellGrid*>(QStringLiteral("flxDrivers"))) {
            const double W = room(drivers);
            for (int c = 0; c < 3; ++c) drivers->SetColWidth(c, int(std::nearbyint(W / 4)));
            drivers->SetColWidth(3, int(std::nearbyint(W / 4 - 35)));
        }
    });
    step([&] {
        const double W = room(MSFlexExpertData);
        if (!mnuShowAll->isChecked()) {
            const double widths[3] = {W / 3 - 800, W / 3 + 500, W / 3 + 300};
            for (int c = 0; c < 3; ++c) MSFlexExpertData->SetColWidth(c, int(std::nearbyint(widths[c])));
            for (int c = 3; c <= 7; ++c) MSFlexExpertData->SetColWidth(c, 2);
        } else {
            const double widths[4] = {W / 4 - 1000, W / 4 + 1000, W / 4 + 600, W / 4 - 600};
            for (int c = 0; c < 4; ++c) MSFlexExpertData->SetColWidth(c, int(std::nearbyint(widths[c])));
            for (int c = 4; c <= 7; ++c) MSFlexExpertData->SetColWidth(c, 2);
        }
    });
    step([&] {
        const double W = room(flxDeviceStatus);
        const double widths[3] = {W / 4, W / 2, W / 4};
        for (int c = 0; c < 3; ++c) flxDeviceStatus->SetColWidth(c, int(std::nearbyint(widths[c])));
    });
    // The summary grids keep the shares their fill gave them.
    step([&] {
        for (CellGrid* grid : {flxConfiguration, FlxSetUp}) {
            const double W = room(grid);
            const double widths[4] = {W / 6, W / 6, W / 3, W / 3};
            for (int c = 0; c < 4; ++c) grid->SetColWidth(c, int(std::nearbyint(widths[c])));
        }
    });
}

// ---- Closing ---------------------------------------------------------------------------------

void frmMain::DeviceWorkEnded() {
    DeviceBusy = false;
    const PendingClose pending = std::exchange(m_pendingClose, PendingClose::None);
    if (pending == PendingClose::FileNew)
        mnuNew_Click();
    else if (pending == PendingClose::Close)
        close();
}

// The close box and File > Exit. The close hides and releases the window itself (or keeps it),
// so Qt's own closing, which would end the event loop with the last window, does not run.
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
    if (DeviceBusy) { // runs when the device work ends
        cancel = 1;
        if (m_pendingClose == PendingClose::None) m_pendingClose = PendingClose::Close;
        return;
    }
    m_closing = true;
    bool modified = G.RecipeModified;
    // Up to the question a failure keeps a modified recipe's window; after it the close goes on.
    const bool asked = ErrorTrap(QStringLiteral("ErrMainFormUnloadHandler"), [&] {
        if (MainState.CategoriesEdited) {
            MsgBox(Caption("MA3") + QStringLiteral("\r\n") + Caption("MA4"), vbOKOnly);
            if (MainViews().TreeViewSave && MainViews().TreeViewSave()) MainState.CategoriesEdited = false;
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
    DetachLog(rtbDiagnostics);
    ReleaseWindowsUsedWithTheMainWindow();
    frmMain::Release();
    if (MainState.ReturnToSelect) {
        MainState.ReturnToSelect = false;
        ErrorTrap(QStringLiteral("ErrMainFormUnloadHandler"), [] {
            frmSelect* select = frmSelect::Instance();
            for (const char* name : {"shpBar", "shpBase"})
                if (auto* w = select->findChild<QWidget*>(QLatin1String(name))) w->hide();
            if (auto* load = select->findChild<QLabel*>(QStringLiteral("lblLoad")))
                load->setText(Caption("SEL1"));
            if (select->isVisible()) select->cmbDrivers->setFocus();
        });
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
    if (!frmSelect::RecipeFileChosen()) return;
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
    SetMainWindowInstance([]() -> QWidget* { return frmMain::Instance(); },
                          [] { return frmMain::IsLoaded(); });
    SetDiagnosticsLogViewReader([]() -> QPlainTextEdit* {
        return frmMain::IsLoaded() ? frmMain::Instance()->rtbDiagnostics : nullptr;
    });
    // What the windows beside each other below the main window need of one another.
    frmSelect::SetReadWizardOpener([] { frmReadRecipe::Instance()->exec(); });
    frmReadRecipe::SetSelectionDialogShower([](bool shown) {
        if (frmSelect::IsLoaded()) frmSelect::Instance()->setVisible(shown);
    });
    frmOperatorDisplay::SetPropertiesOpener([] { MainOpenings().Properties(); });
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
        if (!frmMain::IsLoaded()) return;
        frmMain::Instance()->lstWizards->clear();
        frmMain::Instance()->LoadViewWizards();
    });
}
