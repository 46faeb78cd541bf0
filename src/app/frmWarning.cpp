/*
 * Shows the cable warning between the selection dialog and the chosen start. The constructor
 * builds the controls and puts the built-in warning text in place; Form_Load then sets the title,
 * captions and header picture, and the driver's warning text when one exists. OK and Esc both
 * leave through UnloadLater, whose m_closing flag makes a second press do nothing. OK goes on to
 * the read wizard or the main window, Esc returns to the selection dialog, and the close box is
 * ignored.
 */
#include "app/frmWarning.h"

#include "app/AppPictures.h"
#include "app/AppSettings.h"
#include "app/frmSelect.h"
#include "core/modErrorHandling.h"
#include "model/modDriverItems.h"
#include "platform/Display.h"
#include "platform/MsgBox.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "widgets/WindowKit.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace {} // namespace

QString frmWarning::DefaultWarningText() {
    return QStringLiteral(
        "If you are connectiong to a single-loop DIN controller via a Parvane cable, note that the cable "
        "does NOT "
        "provide isolation form the controller's inputs or the processor. Do not use this cable if the "
        "controller is connected to a live process");
}

// The window has a fixed size in twips and a title-only frame.
frmWarning::frmWarning() : FixedDialog(nullptr, "frmWarning", 7320, 4230, TitleOnlyFrame) {
    setModal(false);
    setFont(MakeFont("Tahoma", 8.25));

    imgHead = MakeControl<QLabel>(this, "imgHead", 0, 0, 7335, 1095);
    imgHead->setScaledContents(true);
    lblWarningYellow = MakeControl<QLabel>(this, "lblWarningYellow", 0, 1080, 7335, 375);
    lblWarningYellow->setFont(MakeFont("Tahoma", 12, true));
    lblWarningYellow->setAutoFillBackground(true);
    // The banner label fills its own background so the red-on-white colours show.
    QPalette pal = lblWarningYellow->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::red);
    lblWarningYellow->setPalette(pal);
    lblWarning = MakeControl<QLabel>(this, "lblWarning", 480, 1920, 6495, 855);
    lblWarning->setWordWrap(true);
    lblWarning->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The built-in text is set here so the window still has a warning when Form_Load stops early
    // or the driver gives none.
    lblWarning->setText(DefaultWarningText());
    Label2 = MakeControl<QLabel>(this, "Label2", 240, 3600, 3492, 252);
    cmdOK = MakeControl<QPushButton>(this, "cmdOK", 6120, 3600, 975, 375);
    cmdOK->setFont(MakeFont("Tahoma", 9));
    connect(cmdOK, &QPushButton::clicked, this,
            Trapped("ErrWarningcmdOKClickHandler", this, &frmWarning::cmdOK_Click));
}

void frmWarning::Form_Load() {
    // A failing step ends the load; the window shows what was set so far.
    ErrorTrap(QStringLiteral("ErrWarningFormLoadHandler"), [&] {
        setWindowTitle(AppTitle());
        lblWarningYellow->setText(QStringLiteral("  ") + Caption("WA1"));
        imgHead->setPixmap(SettingPicture(G.HeaderImagePath));
        Label2->setText(Caption("WA2"));
        cmdOK->setText(Caption("COMM1"));
        // The driver's text replaces the built-in one only when the general rows are loaded and
        // GeneralWarningText returns a text.
        if (Drivers().GEN_GeneralRows)
            if (const auto text = GeneralWarningText(*Drivers().GEN_GeneralRows)) lblWarning->setText(*text);
    });
}

// m_closing is set first so a repeated OK or Esc is ignored. The release waits for a zero-delay
// timer, so the window is not freed while its own handler runs. The check skips it when the window
// was already unloaded or a new instance has replaced it.
void frmWarning::UnloadLater() {
    m_closing = true;
    hide();
    QTimer::singleShot(0, this, [this] {
        if (IsLoaded() && Instance() == this) Unload();
    });
}

void frmWarning::cmdOK_Click() {
    if (m_closing) return;
    ErrorTrap(QStringLiteral("ErrWarningcmdOKClickHandler"), [&] {
        UnloadLater();
        if (frmSelect::IsLoaded()) frmSelect::Instance()->hide();
        // On a device-read start the flag is cleared only after OpenReadWizard returns. Otherwise
        // the main window is shown when one exists.
        if (AppConfig.StartWithDeviceRead) {
            frmSelect::OpenReadWizard();
            AppConfig.StartWithDeviceRead = false;
        } else {
            if (QWidget* main = MainWindow()) main->show();
        }
    });
}

void frmWarning::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        reject();
        return;
    }
    // Every other key is consumed, so no key reaches the dialog's default handling.
    event->accept();
}

void frmWarning::reject() {
    // Esc: back to the selection dialog, usable.
    if (m_closing) return;
    UnloadLater();
    // The device-read flag is cleared and the choices are re-enabled (Go had disabled them), so
    // the selection dialog is usable again.
    AppConfig.StartWithDeviceRead = false;
    frmSelect* select = frmSelect::Instance();
    select->SetChoicesEnabled(true);
    select->show();
}

void frmWarning::closeEvent(QCloseEvent* event) {
    // No close box.
    event->ignore();
}
