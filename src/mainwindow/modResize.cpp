#include "mainwindow/modResize.h"

#include "core/modErrorHandling.h"
#include "mainwindow/frmMain.h"
#include "platform/Display.h"
#include "widgets/Shapes.h"
#include "widgets/StatusBar.h"
#include "widgets/TabControl.h"

#include <QLayout>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <cmath>

namespace {

std::vector<ResizeEntry> g_forms;
std::vector<ResizeEntry> g_controls;
bool g_busy = false;

struct OwnSize {
    QPointer<QWidget> Form;
    QSize Pixels;
};
std::vector<OwnSize> g_ownSizes;

// Sets the busy flag for the length of a pass and clears it on every path.
struct BusyPass {
    BusyPass() { g_busy = true; }
    ~BusyPass() { g_busy = false; }
};

// A step that goes on past its own failure.
void Step(const std::function<void()>& body) {
    try {
        body();
    } catch (...) {
    }
}

QRect Place(const QWidget* w) {
    const QRect g = w->geometry();
    return {PixelsToTwips(g.x()), PixelsToTwips(g.y()), PixelsToTwips(g.width()), PixelsToTwips(g.height())};
}

// A control is a named widget that its parent does not lay out.
bool IsControl(const QWidget* w) {
    const QString name = w->objectName();
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_"))) return false;
    if (w->isWindow()) return false;
    const QWidget* parent = w->parentWidget();
    if (!parent) return false;
    if (qobject_cast<const TabControl*>(parent)) return false; // its pages and tab strip
    if (parent->layout() && parent->layout()->indexOf(const_cast<QWidget*>(w)) >= 0) return false;
    if (const auto* main = qobject_cast<const QMainWindow*>(parent))
        if (w == main->centralWidget() || w == main->menuWidget() || w == main->statusBar()) return false;
    return true;
}

// Containers whose children are controls of the window.
bool HoldsControls(const QWidget* w) {
    if (qobject_cast<const TabControl*>(w)) return true;
    if (const auto* parent = qobject_cast<const TabControl*>(w->parentWidget()))
        for (int i = 0; i < parent->Tabs(); ++i)
            if (parent->Page(i) == w) return true;
    if (const auto* main = qobject_cast<const QMainWindow*>(w->parentWidget()))
        if (w == main->centralWidget()) return true;
    const QByteArray kind = w->metaObject()->className();
    return kind == "QWidget" || kind == "QFrame" || kind == "QGroupBox";
}

void Walk(QWidget* parent, std::vector<QWidget*>& out) {
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow()) continue;
        if (IsControl(w)) out.push_back(w);
        if (HoldsControls(w)) Walk(w, out);
    }
}

// The name a control is registered by: a control array's element "txtX_3" is "txtX".
QString ControlName(const QWidget* control) {
    static const QRegularExpression element(QStringLiteral("^(.+)_(\\d+)$"));
    const auto m = element.match(control->objectName());
    return m.hasMatch() ? m.captured(1) : control->objectName();
}

int32_t Percent(int32_t current, int32_t registered) {
    // A window registered without a size (never laid out) counts as unchanged.
    if (registered <= 0) return 100;
    return int32_t((int64_t(current) * 100) / registered);
}

// A tab control that lies on a page of another tab control (the expert view's two tabs, the
// summary's three) gets its size from the rules of the page it lies on, which run it down to
// the status bar rather than in proportion to the window. The controls on its pages follow
// that tab control: this answers it for a control on one of its pages.
const TabControl* InnerTabOf(const QWidget* control) {
    const QWidget* page = control->parentWidget();
    if (!page) return nullptr;
    const auto* tab = qobject_cast<const TabControl*>(page->parentWidget());
    if (!tab) return nullptr;
    const QWidget* outerPage = tab->parentWidget();
    if (!outerPage || !qobject_cast<const TabControl*>(outerPage->parentWidget())) return nullptr;
    return tab;
}

int32_t Even(double value) {
    return int32_t(std::nearbyint(value));
}

template <class T> T* ChildNamed(QWidget* form, const char* name) {
    return form->findChild<T*>(QLatin1String(name));
}

// Height and top of a control, in twips, as it stands now; fails when the window lacks it.
int32_t HeightOf(QWidget* form, const char* name) {
    QWidget* w = ChildNamed<QWidget>(form, name);
    if (!w) ThrowRuntimeError(91, QStringLiteral("ResizeControl"));
    return Place(w).height();
}
int32_t WidthOf(QWidget* form, const char* name) {
    QWidget* w = ChildNamed<QWidget>(form, name);
    if (!w) ThrowRuntimeError(91, QStringLiteral("ResizeControl"));
    return Place(w).width();
}
int32_t TopOf(QWidget* form, const char* name) {
    QWidget* w = ChildNamed<QWidget>(form, name);
    if (!w) ThrowRuntimeError(91, QStringLiteral("ResizeControl"));
    return Place(w).y();
}
int32_t LeftOf(QWidget* form, const char* name) {
    QWidget* w = ChildNamed<QWidget>(form, name);
    if (!w) ThrowRuntimeError(91, QStringLiteral("ResizeControl"));
    return Place(w).x();
}

frmMain* LoadedMainWindow() {
    return frmMain::IsLoaded() ? frmMain::Instance() : nullptr;
}

// The outer height of the main window, which the page rules count from.
int32_t MainHeight() {
    frmMain* main = LoadedMainWindow();
    if (!main) ThrowRuntimeError(91, QStringLiteral("ResizeControl"));
    return Resize::OuterSize(main).height();
}

int32_t StatusBarHeight(QWidget* form) {
    if (auto* main = qobject_cast<QMainWindow*>(form)) return PixelsToTwips(main->statusBar()->height());
    return HeightOf(form, "sbarMain");
}

// The fixed rules, in the order of the table; each replaces the proposed values it names.
void FixedRules(QWidget* control, QWidget* form, const ResizeEntry& r, ResizePlace& p) {
    const QString name = control->objectName();
    auto is = [&](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (name == QLatin1String(n)) return true;
        return false;
    };
    const QRect now = Place(control);
    if (is({"sbarMain"})) p.Height = r.Height;
    // The header band keeps its height; only its width follows the window.
    if (is({"lblMainMenu", "tbarMenu"})) p.Height = r.Height;
    if (is({"lblExpertOne", "lblExpertTwo", "lblDiagnostics1", "lblDiagnostics2", "lblDeviceDrivers",
            "lblConfigWizards1", "lblConfigWizards2"})) {
        p.Height = r.Height;
        p.Top = 60;
    }
    if (qobject_cast<QPushButton*>(control)) {
        p.Height = r.Height;
        p.Width = r.Width;
    }
    // The status label and the period list stand in the row of the watch grid's buttons and
    // keep their height, as the buttons do.
    if (is({"lblCurrentStatus", "cboTimePeriod"})) p.Height = r.Height;
    // The Work Online lamp keeps its size beside Send, which keeps its size too.
    if (is({"shpSendOnline"})) {
        p.Width = r.Width;
        p.Height = r.Height;
        p.Left = LeftOf(form, "cmdSend") - 480;
        p.Top = TopOf(form, "cmdSend") + 60;
    }
    if (is({"lblMainExpert"})) {
        p.Height = r.Height;
        p.Left = LeftOf(form, "imgMainExpertView") + WidthOf(form, "imgMainExpertView");
        p.Width = now.width();
    }
    if (is({"imgMainExpertView"})) {
        p.Height = r.Height;
        p.Width = now.width();
        p.Left = now.x();
    }
    if (is({"shpMainExpertView"})) {
        p.Height = r.Height;
        p.Left = LeftOf(form, "imgMainExpertView");
        p.Width = WidthOf(form, "imgMainExpertView") + WidthOf(form, "lblMainExpert");
    }
    if (is({"SSTabMain"})) {
        // The page container runs from below the header band to the status bar, so the page
        // rules below have the room they count on.
        p.Top = now.y();
        const QSize inner = Resize::InnerSize(form);
        p.Width = inner.width();
        p.Height = inner.height() - now.y();
    }
    if (is({"rtbDiagnostics"})) {
        const int32_t header = HeightOf(form, "lblDiagnostics2");
        p.Top = header + 95;
        p.Height = MainHeight() - header - StatusBarHeight(form) - 720 - 810;
    }
    if (is({"pctDiagnosticsLeft"})) {
        const int32_t header = HeightOf(form, "lblDiagnostics1");
        p.Top = header + 120;
        p.Height = MainHeight() - header - StatusBarHeight(form) - 720 - 850;
        p.Left = now.x();
    }
    if (is({"lstWizards"})) {
        const int32_t header = HeightOf(form, "lblConfigWizards1");
        p.Top = header + 100;
        p.Height = MainHeight() - 720 - header - StatusBarHeight(form) - 725;
    }
    if (is({"SSTabConfiguration"})) {
        const int32_t header = HeightOf(form, "lblConfigWizards2");
        p.Top = header + 100;
        p.Height = MainHeight() - 720 - header - StatusBarHeight(form) - 825;
    }
    if (is({"flxConfiguration", "FlxSetUp"})) p.Height = HeightOf(form, "SSTabConfiguration") - 800;
    if (is({"trvExpert", "SSTabExpertView"})) {
        const int32_t header = HeightOf(form, "lblExpertOne");
        p.Top = header + 90;
        p.Height = MainHeight() - 720 - header - StatusBarHeight(form) - 825;
    }
    if (is({"flxDrivers"})) p.Top = HeightOf(form, "lblDeviceDrivers") + 120;
    if (is({"lblContentsBack"})) {
        p.Top = 70;
        p.Height = MainHeight() - 1425 - StatusBarHeight(form);
    }
}

// Status panel 1 of the main window takes the room panels 2 and 3 leave.
void StatusPanelWidth() {
    frmMain* main = LoadedMainWindow();
    if (!main || !main->sbarMain) return;
    StatusBar* bar = main->sbarMain;
    const int32_t width = Resize::OuterSize(main).width() - PixelsToTwips(bar->Panels(2).width()) -
                          PixelsToTwips(bar->Panels(3).width());
    StatusBarPanel& panel = bar->Panels(1);
    panel.setMinimumWidth(0);
    panel.setMaximumWidth(std::max(0, Twips(width)));
}

} // namespace

// The main window's width from its expert-view header labels. Never loads the main window, and
// leaves one that is minimised, maximised or hidden alone.
void Resize::MainWidthStep() {
    frmMain* main = LoadedMainWindow();
    if (!main || main->isMinimized() || main->isMaximized() || !main->isVisible()) return;
    const int32_t width = WidthOf(main, "lblExpertOne") + 240 + WidthOf(main, "lblExpertTwo");
    const QSize target(std::max(Twips(width), main->minimumWidth()), main->height());
    if (target == main->size()) return;
    Resize::NoteOwnSize(main, target);
    main->resize(target);
}

namespace Resize {

const std::vector<ResizeEntry>& FormTable() {
    return g_forms;
}
const std::vector<ResizeEntry>& ControlTable() {
    return g_controls;
}
bool Busy() {
    return g_busy;
}

QSize OuterSize(const QWidget* form) {
    return {PixelsToTwips(form->width()), PixelsToTwips(form->height())};
}

QSize InnerSize(const QWidget* form) {
    if (const auto* main = qobject_cast<const QMainWindow*>(form))
        if (main->centralWidget())
            return {PixelsToTwips(main->centralWidget()->width()),
                    PixelsToTwips(main->centralWidget()->height())};
    return OuterSize(form);
}

std::vector<QWidget*> Controls(QWidget* form) {
    std::vector<QWidget*> out;
    Walk(form, out);
    return out;
}

int32_t ControlIndex(const QWidget* control) {
    static const QRegularExpression element(QStringLiteral("^(.+)_(\\d+)$"));
    const auto m = element.match(control->objectName());
    return m.hasMatch() ? m.captured(2).toInt() : 0;
}

void NoteOwnSize(QWidget* form, const QSize& pixels) {
    g_ownSizes.push_back({form, pixels});
}

bool TakeOwnSize(QWidget* form, const QSize& pixels) {
    for (auto it = g_ownSizes.begin(); it != g_ownSizes.end(); ++it) {
        if (it->Form == form && it->Pixels == pixels) {
            g_ownSizes.erase(it);
            return true;
        }
    }
    // An outside change: sizes noted before it will not come any more.
    std::erase_if(g_ownSizes, [form](const OwnSize& s) { return !s.Form || s.Form == form; });
    return false;
}

} // namespace Resize

int32_t AdjustNegativePosition(int32_t value) {
    return value < 0 ? value + 75000 : value;
}

int FindFormIndex(const QWidget* form) {
    for (size_t i = 0; i < g_forms.size(); ++i)
        if (g_forms[i].Name == form->objectName()) return int(i);
    return -1;
}

int RegisterForm(QWidget* form) {
    ResizeEntry e;
    e.Name = form->objectName();
    const QRect frame = form->frameGeometry();
    e.Top = PixelsToTwips(frame.y());
    e.Left = PixelsToTwips(frame.x());
    const QSize outer = Resize::OuterSize(form);
    e.Height = outer.height();
    e.Width = outer.width();
    const QSize inner = Resize::InnerSize(form);
    e.ScaleHeight = inner.height();
    e.ScaleWidth = inner.width();
    g_forms.push_back(e);
    const int index = int(g_forms.size()) - 1;
    for (QWidget* control : Resize::Controls(form))
        if (FindControlIndex(control, e.Name) == -1) RegisterControl(control, e.Name);
    return index;
}

int FindControlIndex(const QWidget* control, const QString& formName) {
    const QString name = ControlName(control);
    const int32_t index = Resize::ControlIndex(control);
    for (size_t i = 0; i < g_controls.size(); ++i) {
        const ResizeEntry& e = g_controls[i];
        if (e.FormName == formName && e.Name == name && e.Index == index) return int(i);
    }
    return -1;
}

int RegisterControl(QWidget* control, const QString& formName) {
    ResizeEntry e;
    e.Name = ControlName(control);
    e.Index = Resize::ControlIndex(control);
    e.FormName = formName;
    if (auto* line = qobject_cast<Line*>(control)) {
        e.Top = line->Y1();
        e.Left = AdjustNegativePosition(line->X1());
        e.Height = line->Y2();
        e.Width = AdjustNegativePosition(line->X2());
    } else {
        const QRect p = Place(control);
        e.Top = p.y();
        e.Left = AdjustNegativePosition(p.x());
        e.Height = p.height();
        e.Width = p.width();
    }
    g_controls.push_back(e);
    return int(g_controls.size()) - 1;
}

double WidthPercent(QWidget* form) {
    int index = FindFormIndex(form);
    if (index < 0) index = RegisterForm(form);
    const int64_t inner = Resize::InnerSize(form).width();
    return Percent(int32_t(inner), g_forms[size_t(index)].ScaleWidth);
}

double HeightPercent(QWidget* form) {
    int index = FindFormIndex(form);
    if (index < 0) index = RegisterForm(form);
    const int64_t inner = Resize::InnerSize(form).height();
    return Percent(int32_t(inner), g_forms[size_t(index)].ScaleHeight);
}

ResizePlace ProportionalPlace(const ResizeEntry& r, int32_t w, int32_t h, bool negativeLeft) {
    ResizePlace p;
    p.Left = int32_t((int64_t(r.Left) * w) / 100);
    if (negativeLeft) p.Left -= 75000;
    p.Top = int32_t((int64_t(r.Top) * h) / 100);
    p.Width = int32_t((int64_t(r.Width) * w) / 100);
    p.Height = int32_t((int64_t(r.Height) * h) / 100);
    return p;
}

void ResizeControl(QWidget* control, QWidget* form) {
    int32_t h = 0, w = 0;
    Step([&] { h = Even(HeightPercent(form)); });
    Step([&] { w = Even(WidthPercent(form)); });
    const int index = FindControlIndex(control, form->objectName());
    Step([] { StatusPanelWidth(); });
    if (index < 0) return;
    const ResizeEntry r = g_controls[size_t(index)];

    // On the page of an inner tab control: its page as it stands now (the pass has just placed
    // it, parents first) against its page at registration; its tab strip keeps its height.
    if (const TabControl* tab = InnerTabOf(control)) {
        const int tabIndex = FindControlIndex(tab, form->objectName());
        if (tabIndex >= 0) {
            const ResizeEntry& t = g_controls[size_t(tabIndex)];
            const QRect now = Place(tab);
            const int32_t strip = tab->TabHeight();
            w = Percent(now.width(), t.Width);
            h = Percent(now.height() - strip, t.Height - strip);
        }
    }

    if (auto* line = qobject_cast<Line*>(control)) {
        int32_t x1 = int32_t((int64_t(r.Left) * w) / 100);
        if (x1 < 0) x1 -= 75000;
        const int32_t y1 = int32_t((int64_t(r.Top) * h) / 100);
        int32_t x2 = int32_t((int64_t(r.Width) * w) / 100);
        if (x2 < 0) x2 -= 75000;
        const int32_t y2 = int32_t((int64_t(r.Height) * h) / 100);
        line->SetPoints(x1, y1, x2, y2);
        return;
    }

    ResizePlace p = ProportionalPlace(r, w, h, control->x() < 0);
    // Each rule reads what it needs; one that cannot leaves the values it had not yet set.
    Step([&] { FixedRules(control, form, r, p); });
    control->setGeometry(TwipsRect(p.Left, p.Top, std::max(0, p.Width), std::max(0, p.Height)));
}

void ResizeForm(QWidget* form) {
    if (g_busy) return;
    BusyPass busy;
    if (PixelsToTwips(form->frameGeometry().y()) < 30000) {
        for (QWidget* control : Resize::Controls(form)) Step([&] { ResizeControl(control, form); });
    }
    Step([] { Resize::MainWidthStep(); });
}
