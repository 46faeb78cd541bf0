/*
 * Keeps the window kit's shared state: the help opener and the last topic, the main window and the
 * functions that reach its default instance, and a table of named windows. Each name function
 * looks up that table and calls what was registered, answering for an unknown name without calling
 * anything.
 */
#include "widgets/WindowKit.h"

#include "state/Globals.h"
#include "widgets/modHelp.h"

#include <QAbstractButton>
#include <QAction>
#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace {
HelpOpener g_helpOpener;
QString g_lastHelpTopic;
// Goes null by itself when the main window is deleted.
QPointer<QWidget> g_mainWindow;
std::function<QWidget*()> g_mainInstance;
std::function<bool()> g_mainLoaded;
QHash<QString, RegisteredWindow>& Registered() {
    // Made on first use, so a registration made at any time finds it.
    static QHash<QString, RegisteredWindow> windows;
    return windows;
}
} // namespace

QFont MakeFont(const char* face, qreal points, bool bold, bool underline) {
    QFont font(QString::fromLatin1(face));
    font.setPointSizeF(points);
    if (bold) font.setBold(true);
    if (underline) font.setUnderline(true);
    return font;
}

void ChangeFont(QWidget* control, qreal points, bool bold) {
    QFont font = control->font();
    if (points > 0) font.setPointSizeF(points);
    // A false bold leaves the weight as it is; it never clears bold.
    if (bold) font.setBold(true);
    control->setFont(font);
}

QMenu* MakeMenu(QMenuBar* bar, const char* name, const QString& caption) {
    return Named(bar->addMenu(caption), QLatin1String(name));
}

QAction* MakeMenuItem(QMenu* menu, const char* name, const QString& caption) {
    return Named(menu->addAction(caption), QLatin1String(name));
}

QAction* MakeSeparator(QMenu* menu, const char* name) {
    return Named(menu->addSeparator(), QLatin1String(name));
}

HelpOpener SetHelpOpener(HelpOpener opener) {
    std::swap(opener, g_helpOpener);
    // The swap hands back the old opener; an empty one makes OpenHelpTopic use the viewer.
    return opener;
}

void OpenHelpTopic(const QString& topic) {
    // Recorded even when an opener is installed.
    g_lastHelpTopic = topic;
    if (g_helpOpener)
        g_helpOpener(G.HelpFilePath, topic);
    else
        ShowHtmlHelp(G.HelpFilePath, topic);
}

QString LastHelpTopic() {
    return g_lastHelpTopic;
}

QWidget* MainWindowOwner() {
    // A released main window waits hidden for its deletion: it owns nothing any more.
    if (g_mainWindow && g_mainLoaded && !g_mainLoaded()) return nullptr;
    return g_mainWindow.data();
}

void SetMainWindowOwner(QWidget* mainWindow) {
    g_mainWindow = mainWindow;
}

void SetMainWindowInstance(std::function<QWidget*()> instance, std::function<bool()> isLoaded) {
    g_mainInstance = std::move(instance);
    g_mainLoaded = std::move(isLoaded);
}

QWidget* MainWindow() {
    return g_mainInstance ? g_mainInstance() : nullptr;
}

void RegisterWindow(const QString& name, RegisteredWindow window) {
    // A second registration under a name replaces the first.
    Registered().insert(name, std::move(window));
}

QStringList RegisteredWindowNames() {
    // The names come in QHash order, not in registration order.
    return Registered().keys();
}

void UnregisterWindow(const QString& name) {
    Registered().remove(name);
}

QWidget* WindowNamed(const QString& name) {
    const auto it = Registered().constFind(name);
    return it == Registered().constEnd() ? nullptr : it->Instance();
}

bool ShowWindowNamed(const QString& name, const QString& argument) {
    const auto it = Registered().constFind(name);
    if (it == Registered().constEnd() || !it->Show) return false;
    // A copy: the opening may register or unregister windows while it runs.
    const auto show = it->Show;
    show(argument);
    return true;
}

bool IsWindowLoaded(const QString& name) {
    const auto it = Registered().constFind(name);
    return it != Registered().constEnd() && it->IsLoaded();
}

bool UnloadWindow(const QString& name) {
    const auto it = Registered().constFind(name);
    // An unknown name counts as unloaded.
    return it == Registered().constEnd() || it->Unload();
}

void ReleaseWindow(const QString& name) {
    const auto it = Registered().constFind(name);
    if (it != Registered().constEnd() && it->IsLoaded() && it->Release) it->Release();
}

FixedDialog::FixedDialog(QWidget* owner, const char* name, int widthTwips, int heightTwips,
                         Qt::WindowFlags frame)
    : QDialog(owner, frame) {
    setObjectName(QString::fromLatin1(name));
    // Twips turns twips into pixels, so 5400 x 2940 gives 360 x 196.
    setFixedSize(Twips(widthTwips), Twips(heightTwips));
}

void FixedDialog::keyPressEvent(QKeyEvent* event) {
    // Only a bare Esc with a cancel button set is handled here; if that button is disabled, Esc is
    // swallowed and nothing happens. Every other key, and Esc with no button set, goes to QDialog,
    // which rejects on Esc.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && m_cancel) {
        if (m_cancel->isEnabled()) m_cancel->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
