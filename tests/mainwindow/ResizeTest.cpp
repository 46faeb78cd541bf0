// Proportional resizing: the arithmetic over registered entries, a pass over a small window of
// its own (first pass, 150 per cent, command buttons, lines, a window off the screen, no main
// window), and the main window as the user resizes it (the minimum size, the page rules, the
// width step, maximised, settling).
#include "mainwindow/frmMain.h"
#include "mainwindow/modResize.h"
#include "platform/Display.h"
#include "platform/MsgBox.h"
#include "support/KeyTexts.h"
#include "support/TempAppFolder.h"
#include "widgets/ButtonBar.h"
#include "widgets/CellGrid.h"
#include "widgets/ClickLabel.h"
#include "widgets/ImageBox.h"
#include "widgets/Shapes.h"
#include "widgets/StatusBar.h"
#include "widgets/TabControl.h"
#include "widgets/WindowKit.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Places in twips of a widget, as the tables keep them.
QRect TwipsPlace(const QWidget* w) {
    return {PixelsToTwips(w->x()), PixelsToTwips(w->y()), PixelsToTwips(w->width()),
            PixelsToTwips(w->height())};
}

TEST(ResizeArithmetic, ProportionalPlaces) {
    struct Case {
        ResizeEntry Entry;
        int W, H;
        bool NegativeLeft;
        ResizePlace Expected;
    };
    auto entry = [](int left, int top, int width, int height) {
        ResizeEntry e;
        e.Left = left;
        e.Top = top;
        e.Width = width;
        e.Height = height;
        return e;
    };
    const Case cases[] = {
        {entry(1000, 600, 2000, 400), 100, 100, false, {1000, 600, 2000, 400}},
        {entry(1000, 600, 2000, 400), 150, 150, false, {1500, 900, 3000, 600}},
        // A control on a hidden page, registered at -74000 (stored 1000).
        {entry(AdjustNegativePosition(-74000), 0, 2000, 400), 150, 100, true, {-73500, 0, 3000, 400}},
        // Integer division truncates.
        {entry(1001, 333, 999, 7), 99, 50, false, {990, 166, 989, 3}},
    };
    for (const Case& c : cases) {
        const ResizePlace p = ProportionalPlace(c.Entry, c.W, c.H, c.NegativeLeft);
        EXPECT_EQ(p.Left, c.Expected.Left);
        EXPECT_EQ(p.Top, c.Expected.Top);
        EXPECT_EQ(p.Width, c.Expected.Width);
        EXPECT_EQ(p.Height, c.Expected.Height);
    }
    EXPECT_EQ(AdjustNegativePosition(-1), 74999);
    EXPECT_EQ(AdjustNegativePosition(0), 0);
}

// A window of its own with a label, a command button, a line and a tab control holding a label.
struct SmallWindow {
    explicit SmallWindow(const char* name) {
        form.setObjectName(QLatin1String(name));
        form.resize(Twips(6000), Twips(4500));
        label = MakeControl<QLabel>(&form, "lblOne", 1005, 600, 1995, 405);
        button = MakeControl<QPushButton>(&form, "cmdOK", 3000, 3000, 1200, 375);
        line = new Line(&form);
        line->setObjectName(QStringLiteral("Line9"));
        line->SetPoints(300, 150, 1500, 150);
        tabs = MakeControl<TabControl>(&form, "tabInner", 0, 1500, 3000, 1500);
        inner = MakeControl<QLabel>(tabs->Page(0), "lblInner", 300, 300, 1200, 300);
    }
    QWidget form;
    QLabel* label;
    QPushButton* button;
    Line* line;
    TabControl* tabs;
    QLabel* inner;
};

TEST(ResizeForm, RegistersNamedControlsParentsFirstAndScalesThem) {
    SmallWindow w("frmResizeScale");
    std::vector<QString> names;
    for (QWidget* c : Resize::Controls(&w.form)) names.push_back(c->objectName());
    // The tab control's pages and strip, and Qt's own widgets, are not controls.
    EXPECT_EQ(names, (std::vector<QString>{"lblOne", "cmdOK", "Line9", "tabInner", "lblInner"}));

    ResizeForm(&w.form); // the first pass registers and gives 100 per cent
    EXPECT_FALSE(Resize::Busy());
    ASSERT_GE(FindFormIndex(&w.form), 0);
    EXPECT_EQ(WidthPercent(&w.form), 100);
    EXPECT_EQ(TwipsPlace(w.label), QRect(1005, 600, 1995, 405));

    w.form.resize(Twips(9000), Twips(6750)); // 150 per cent
    ResizeForm(&w.form);
    EXPECT_EQ(WidthPercent(&w.form), 150);
    EXPECT_EQ(TwipsPlace(w.label), QRect(1500, 900, 2985, 600));   // 1507 etc., to whole pixels
    EXPECT_EQ(TwipsPlace(w.button), QRect(4500, 4500, 1200, 375)); // moves, keeps its size
    EXPECT_EQ(w.line->X1(), 450);
    EXPECT_EQ(w.line->X2(), 2250);
    EXPECT_EQ(w.line->Y2(), 225);
    EXPECT_EQ(TwipsPlace(w.inner), QRect(450, 450, 1800, 450)); // relative to its page

    // One pixel narrower than registered: 99 per cent (truncated).
    w.form.resize(Twips(6000) - 1, Twips(4500));
    EXPECT_EQ(WidthPercent(&w.form), 99);

    // A window opened again keeps its first registration.
    const size_t entries = Resize::ControlTable().size();
    SmallWindow again("frmResizeScale");
    again.form.resize(Twips(12000), Twips(9000));
    ResizeForm(&again.form);
    EXPECT_EQ(Resize::ControlTable().size(), entries);
    EXPECT_EQ(TwipsPlace(again.label), QRect(2010, 1200, 3990, 810));
}

TEST(ResizeForm, AWindowOffTheScreenIsLeftAloneAndNoMainWindowIsMade) {
    ASSERT_FALSE(frmMain::IsLoaded());
    SmallWindow w("frmResizeOff");
    ResizeForm(&w.form);
    w.form.move(0, 2100); // 31500 twips down
    w.form.resize(Twips(9000), Twips(6750));
    ResizeForm(&w.form);
    EXPECT_EQ(TwipsPlace(w.label), QRect(1005, 600, 1995, 405));
    EXPECT_FALSE(frmMain::IsLoaded());
    EXPECT_FALSE(Resize::Busy());
}

class MainResize : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* key : {"SBAR5", "SBAR9", "HEAD11", "DS9", "DS12", "WZ8"}) AddKeyTexts({key});
        main = frmMain::Instance();
        main->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        frmMain::Release();
        QCoreApplication::processEvents();
    }
    // Outer width the width step gives.
    int StepWidth() {
        return Twips(PixelsToTwips(main->lblExpertOne->width()) + 240 +
                     PixelsToTwips(main->lblExpertTwo->width()));
    }
    void Settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }

    TempAppFolder app;
    DialogResponder boxes;
    frmMain* main = nullptr;
};

TEST_F(MainResize, PagesFollowTheHeightAndTheWidthFollowsTheHeaderLabels) {
    EXPECT_EQ(main->minimumSize(), QSize(804, 600));
    main->resize(1100, 900);
    Settle();
    const QSize settled = main->size();
    EXPECT_EQ(settled.height(), 900);
    EXPECT_EQ(settled.width(), StepWidth());
    Settle();
    EXPECT_EQ(main->size(), settled); // no pass chains another

    const int H = PixelsToTwips(main->height());
    const int bar = PixelsToTwips(main->sbarMain->height());
    struct Rule {
        QWidget* Control;
        int Top;
        int Height;
    };
    const Rule rules[] = {
        {main->lstWizards, 375 + 100, H - 720 - 375 - bar - 725},
        {main->SSTabConfiguration, 375 + 100, H - 720 - 375 - bar - 825},
        {main->trvExpert, 375 + 90, H - 720 - 375 - bar - 825},
        {main->rtbDiagnostics, 375 + 95, H - 375 - bar - 720 - 810},
        {main->lblContentsBack, 70, H - 1425 - bar},
        {main->lblExpertOne, 60, 375},
        {main->lblConfigWizards2, 60, 375},
    };
    for (const Rule& r : rules) {
        EXPECT_NEAR(PixelsToTwips(r.Control->y()), r.Top, 8) << r.Control->objectName().toStdString();
        EXPECT_NEAR(PixelsToTwips(r.Control->height()), r.Height, 8) << r.Control->objectName().toStdString();
    }
    // The page container runs from below the header band down to the status bar.
    EXPECT_EQ(main->SSTabMain->y() + main->SSTabMain->height(), main->centralWidget()->height());
    EXPECT_NEAR(PixelsToTwips(main->flxConfiguration->height()),
                PixelsToTwips(main->SSTabConfiguration->height()) - 800, 8);
    // Command buttons keep their size; the header keeps its layout.
    EXPECT_EQ(TwipsPlace(main->cmdSearch).size(), QSize(1335, 375));
    EXPECT_EQ(main->lblMainExpert->x(), main->imgMainExpertView->x() + main->imgMainExpertView->width());
    // Grid columns (in the room inside the grid's frame) and status panel 1.
    const double W = main->flxDeviceStatus->ColumnRoom();
    EXPECT_EQ(main->flxDeviceStatus->ColWidth(1), int(std::nearbyint(W / 2)));
    EXPECT_EQ(main->MSFlexExpertData->ColWidth(4), 2);
    // Panel 1 takes what panels 2 and 3 leave of the width the pass saw (before its width step).
    EXPECT_EQ(main->sbarMain->Panels(1).maximumWidth(),
              Twips(PixelsToTwips(1100) - PixelsToTwips(main->sbarMain->Panels(2).width()) -
                    PixelsToTwips(main->sbarMain->Panels(3).width())));
}

// The window is registered with its design layout before it is placed, and the controls on the
// pages of the expert view's and the summary's tabs follow their tab, which the page rules run
// down to the status bar: at every size the grids fill their page above their buttons.
TEST_F(MainResize, InnerTabPagesFollowTheirTabAtEverySize) {
    const auto entry = [](const char* name) {
        for (const ResizeEntry& e : Resize::ControlTable())
            if (e.FormName == "frmMain" && e.Name == QLatin1String(name))
                return QRect(e.Left, e.Top, e.Width, e.Height);
        return QRect();
    };
    EXPECT_EQ(entry("trvExpert"), QRect(0, 480, 3255, 6735));
    EXPECT_EQ(entry("SSTabExpertView"), QRect(3300, 480, 8640, 6735));

    struct Page {
        TabControl* Tab;
        CellGrid* Grid;
        int Columns;                 // the columns the resizing shares the width among
        std::vector<QWidget*> Below; // the controls under the grid
    };
    const Page pages[] = {
        {main->SSTabExpertView, main->MSFlexExpertData, 3, {main->cmdSend}},
        {main->SSTabExpertView,
         main->flxDeviceStatus,
         3,
         {main->cmdUpdate, main->cmdAutoUpdate, main->cmdRemove}},
        {main->SSTabConfiguration, main->flxConfiguration, 4, {}},
        {main->SSTabConfiguration, main->FlxSetUp, 4, {}},
    };
    const auto check = [&](const char* size) {
        SCOPED_TRACE(size);
        for (const Page& p : pages) {
            SCOPED_TRACE(p.Grid->objectName().toStdString());
            // The page as its tab lays it out (a hidden tab learns its size when it shows).
            const QRect page(0, 0, p.Tab->width(), p.Tab->height() - Twips(p.Tab->TabHeight()));
            const QRect grid = p.Grid->geometry();
            EXPECT_TRUE(page.contains(grid));
            EXPECT_GE(grid.width(), page.width() - 2 * Twips(240)); // fills the width
            int bottom = grid.bottom();
            for (QWidget* w : p.Below) {
                EXPECT_TRUE(page.contains(w->geometry())) << w->objectName().toStdString();
                EXPECT_GT(w->y(), grid.bottom()) << w->objectName().toStdString();
                EXPECT_EQ(TwipsPlace(w).size(), QSize(PixelsToTwips(w->width()), 375));
                bottom = std::max(bottom, w->geometry().bottom());
            }
            EXPECT_LE(page.height() - bottom, Twips(1200)); // no empty band below
            // The columns fit inside the grid's frame: no horizontal scroll bar.
            int pixels = 0;
            for (int c = 0; c < p.Columns; ++c) pixels += p.Grid->columnWidth(c);
            EXPECT_LE(pixels, p.Grid->contentsRect().width());
        }
        // The lamp keeps its size beside Send; the header band keeps its height.
        EXPECT_EQ(main->shpSendOnline->x(), main->cmdSend->x() - Twips(480));
        EXPECT_EQ(TwipsPlace(main->shpSendOnline).size(), QSize(255, 255));
        EXPECT_EQ(main->lblCurrentStatus->y(), main->cmdUpdate->y());
        EXPECT_EQ(main->lblCurrentStatus->height(), main->cmdUpdate->height());
        EXPECT_EQ(PixelsToTwips(main->lblMainMenu->height()), 735);
        EXPECT_EQ(PixelsToTwips(main->tbarMenu->height()), 330);
    };
    main->resize(804, 600);
    Settle();
    check("minimum");
    main->resize(1000, 950);
    Settle();
    check("taller");
    main->showMaximized();
    Settle();
    check("maximised");
}

TEST_F(MainResize, BelowTheMinimumTheWindowBecomesExactlyTheMinimum) {
    main->setMinimumSize(0, 0); // as a platform that ignores the hint would
    main->resize(1333, 599);
    Settle();
    EXPECT_EQ(main->height(), 600);
    EXPECT_GE(main->width(), 804);
}

TEST_F(MainResize, MaximisedKeepsItsWidth) {
    main->showMaximized();
    Settle();
    ASSERT_TRUE(main->isMaximized());
    const int width = main->width();
    main->Form_Resize();
    Settle();
    EXPECT_EQ(main->width(), width);
    EXPECT_FALSE(Resize::Busy());
}

TEST_F(MainResize, APassOverAnotherWindowAlsoSetsTheMainWidth) {
    main->resize(1100, 800);
    Settle();
    main->lblExpertTwo->resize(main->lblExpertTwo->width() + 20, main->lblExpertTwo->height());
    ASSERT_NE(main->width(), StepWidth());
    SmallWindow w("frmResizeOther");
    w.form.move(0, 2100); // off the screen: its controls stay, the main window's width follows
    ResizeForm(&w.form);
    Settle();
    EXPECT_EQ(main->width(), StepWidth());
    EXPECT_EQ(TwipsPlace(w.label), QRect(1005, 600, 1995, 405));
}

} // namespace
