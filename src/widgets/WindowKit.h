#pragma once
// The window kit: what every window uses to build its controls in code.
//
//   auto* cmdOK = MakeControl<QPushButton>(this, "cmdOK", 4080, 120, 1215, 375);
//       makes a control of the given Qt type as a child of parent, with its documented name as
//       objectName (so tests find it with findChild) and its place and size in twips (15 twips
//       to a pixel, through Twips()). The overload without geometry is for controls that a
//       layout places or that are not widgets (a CommonDialog, a timer).
//
//   cmdOK->setText(Caption("MAIN5"));
//       the interface text of the current language with that key (G.LanguageTexts); a key the
//       table lacks raises error 5 in the caller, as every text lookup does.
//
//   class frmX : public FixedDialog, public DefaultInstance<frmX> {
//       frmX() : FixedDialog(MainWindowOwner(), "frmX", 5400, 2940) { ... }
//   };
//       a fixed dialog: its owner (shown over it, or centred on the screen without one), a title
//       bar with only the close box, a fixed size in twips and its own name as objectName. Esc
//       closes it as Cancel: it clicks the button given to SetCancelButton, or rejects the dialog
//       when there is none.
//
//   MainWindowOwner()
//       the main window when it is loaded, else none: the owner of the program's dialogs. The
//       main window registers itself (SetMainWindowOwner), so windows below its floor need not
//       include it.
//   MainWindow()
//       the main window's default instance, for the windows below its floor that show it (the
//       selection dialog, the cable warning, the read wizard); the main window's floor installs
//       it (SetMainWindowInstance, see InstallMainWindow in mainwindow/frmMain.h).
//   WindowNamed(WindowNames::frmSearch), ShowWindowNamed(...), IsWindowLoaded(...), UnloadWindow(...)
//       windows by name: the floor that holds a window registers it at start with
//       RegisterWindow<frmX>(WindowNames::frmX) (see widgets/WindowNames.h and InstallCommsWindows,
//       commsui). WindowNamed gives the
//       default instance (loading it); nullptr when nothing is registered by the name. Windows
//       open one another by their types; the names are for what has only a name to go by.

#include "platform/Display.h"
#include "state/LanguageText.h"
#include "widgets/FormInstance.h"

#include <QDialog>
#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>
#include <type_traits>

class QAbstractButton;
class QAction;
class QKeyEvent;
class QMenu;
class QMenuBar;

// Names a control or object that is made by hand because its constructor takes more than its
// parent (a status bar's panel count, a scroll bar's orientation); returns it.
template <class T> T* Named(T* object, const QString& name) {
    object->setObjectName(name);
    return object;
}

// Makes a control of type W, child of parent, named name, with no geometry set.
template <class W> W* MakeControl(QObject* parent, const QString& name) {
    W* control;
    if constexpr (std::is_base_of_v<QWidget, W>)
        control = new W(qobject_cast<QWidget*>(parent));
    else
        control = new W(parent);
    return Named(control, name);
}

// Makes a control of type W, child of parent, named name, at left/top with width/height, all in
// twips.
template <class W>
W* MakeControl(QWidget* parent, const QString& name, int left, int top, int width, int height) {
    static_assert(std::is_base_of_v<QWidget, W>, "only a widget has a place and a size");
    W* control = MakeControl<W>(static_cast<QObject*>(parent), name);
    control->setGeometry(TwipsRect(left, top, width, height));
    return control;
}

// The interface text of the current language with that key.
inline QString Caption(const char* key) {
    return LanguageText(key);
}

// A font of the face at the size in points, bold and underlined when asked. The dialogs' own is
// MakeFont("Tahoma", 8.25).
QFont MakeFont(const char* face, qreal points, bool bold = false, bool underline = false);
// Changes a control's own font: to the size in points (0 keeps its size), and bold when asked.
void ChangeFont(QWidget* control, qreal points, bool bold = false);

// A menu of the menu bar, an item of a menu and a separator of a menu, each named.
QMenu* MakeMenu(QMenuBar* bar, const char* name, const QString& caption);
QAction* MakeMenuItem(QMenu* menu, const char* name, const QString& caption = QString());
QAction* MakeSeparator(QMenu* menu, const char* name);

// Help topics of the program's help file: every window opens its topics through OpenHelpTopic,
// which shows the topic in the help viewer (ShowHtmlHelp with G.HelpFilePath) unless an opener
// is installed. Tests install one to see which topic a window opens; an empty opener restores
// the viewer. Returns the opener that was installed before.
using HelpOpener = std::function<void(const QString& helpFile, const QString& topic)>;
HelpOpener SetHelpOpener(HelpOpener opener);
void OpenHelpTopic(const QString& topic);
// The topic last asked for (tests read it).
QString LastHelpTopic();

// The main window while it is loaded, else nullptr.
QWidget* MainWindowOwner();
// Called by the main window when it is made.
void SetMainWindowOwner(QWidget* mainWindow);
// How the windows below the main window's floor reach it: its default instance (loading it) and
// whether it is loaded. The main window's floor installs them (InstallMainWindow).
void SetMainWindowInstance(std::function<QWidget*()> instance, std::function<bool()> isLoaded);
// The main window's default instance, loaded when it is not; nullptr while none is installed.
QWidget* MainWindow();
// A window of a higher floor, registered by its name.
struct RegisteredWindow {
    std::function<QWidget*()> Instance; // the default instance, loaded when it is not
    std::function<bool()> IsLoaded;
    std::function<bool()> Unload;  // false when its unload handler cancelled
    std::function<void()> Release; // without its unload handler, deleted later
    // Opens it the way its floor documents (modal or not); the argument is what that opening
    // takes (the configuration wizard's wizard name), else empty. None: ShowWindowNamed does nothing.
    std::function<void(const QString& argument)> Show;
};
void RegisterWindow(const QString& name, RegisteredWindow window);
// Forgets the window registered by the name.
void UnregisterWindow(const QString& name);
// The names registered now.
QStringList RegisteredWindowNames();
// Registers a default-instance window class.
template <class T> void RegisterWindow(const QString& name) {
    RegisterWindow(name, {[]() -> QWidget* { return T::Instance(); },
                          [] { return T::IsLoaded(); },
                          [] { return T::Unload(); },
                          [] { T::Release(); },
                          {}});
}
// Registers a default-instance window class with the way it is opened.
template <class T> void RegisterWindow(const QString& name, std::function<void(const QString&)> show) {
    RegisterWindow(name, {[]() -> QWidget* { return T::Instance(); }, [] { return T::IsLoaded(); },
                          [] { return T::Unload(); }, [] { T::Release(); }, std::move(show)});
}
// Opens the registered window the way it was registered with; false when no window is
// registered by the name or it has no opening.
bool ShowWindowNamed(const QString& name, const QString& argument = QString());
// The registered window's default instance (loaded when it is not); nullptr when none is registered.
QWidget* WindowNamed(const QString& name);
bool IsWindowLoaded(const QString& name);
// True when it was not loaded or unloaded; false when its unload handler cancelled.
bool UnloadWindow(const QString& name);
// Releases the registered window's default instance when it is loaded, without its unload
// handler (the main window's close releases the windows used beside it so).
void ReleaseWindow(const QString& name);

// The base of the fixed dialogs.
class FixedDialog : public QDialog {
    Q_OBJECT
public:
    // The frames a fixed dialog may have.
    // A title bar with only the close box (the default).
    static constexpr Qt::WindowFlags CloseBoxFrame = Qt::Dialog | Qt::CustomizeWindowHint |
                                                     Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                                     Qt::MSWindowsFixedSizeDialogHint;
    // The same as a tool window (no task-bar entry of its own).
    static constexpr Qt::WindowFlags ToolCloseBoxFrame = Qt::Tool | Qt::CustomizeWindowHint |
                                                         Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                                         Qt::MSWindowsFixedSizeDialogHint;
    // A title bar without buttons: the dialog closes only through its own buttons.
    static constexpr Qt::WindowFlags TitleOnlyFrame =
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    // The window manager's own dialog frame, with its close box.
    static constexpr Qt::WindowFlags SystemFrame =
        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    // The window manager's own dialog frame with its system menu and close box.
    static constexpr Qt::WindowFlags SystemMenuFrame = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                                                       Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                                       Qt::WindowCloseButtonHint;

    // A dialog owned by owner (may be nullptr), named name, widthTwips x heightTwips, that cannot
    // be resized, with the frame given (no minimise and maximise buttons by default).
    FixedDialog(QWidget* owner, const char* name, int widthTwips, int heightTwips,
                Qt::WindowFlags frame = CloseBoxFrame);

    // The button that Esc clicks; none (the default) makes Esc reject the dialog.
    void SetCancelButton(QAbstractButton* button) { m_cancel = button; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QAbstractButton* m_cancel = nullptr;
};
