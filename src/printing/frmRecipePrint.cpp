/*
 * Builds the recipe summary window from controls placed in twips and records their placements as
 * the base for every later layout. The Print press is held until no transfer holds the device. The
 * print path then runs in three steps: the margins, the print dialog, and the printout. Window
 * resizes and state changes both go through Form_Resize, which either scales the controls from the
 * recorded placements or resizes the window again. Every handler runs inside ErrorTrap, so a
 * failure becomes an error report instead of an escape from the event loop.
 */
#include "printing/frmRecipePrint.h"

#include "core/modErrorHandling.h"
#include "platform/Display.h"
#include "platform/MsgBox.h"
#include "printing/FormUnload.h"
#include "printing/PrintSettings.h"
#include "printing/RichTextPages.h"
#include "printing/frmPageSetup.h"
#include "printing/modPrint.h"
#include "widgets/CommonDialog.h"
#include "widgets/DeviceQueue.h"
#include "widgets/WindowKit.h"
#include "widgets/WindowNames.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>
#include <QTextEdit>
#include <cmath>

namespace {

// The design client size, in twips; ResizeControls divides the current client size by these to get
// its scale factors.
constexpr int kDesignWidth = 10065;
constexpr int kDesignHeight = 6705;
// The minimums and the snap height are compared with the outer size, which is the client size plus
// FrameWidthTwips and FrameHeightTwips.
constexpr int kMinWidth = 10000;
constexpr int kMinHeight = 7000;
constexpr int kSnapHeight = 7500;

} // namespace

frmRecipePrint::frmRecipePrint()
    : QDialog(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint) {
    Named(this, WindowNames::frmRecipePrint);
    setWindowTitle(QStringLiteral("Summary of The Current Recipe"));
    setFont(MakeFont("Tahoma", 8.25));

    rtbRecipe = MakeControl<QTextEdit>(this, "rtbRecipe");
    rtbRecipe->setGeometry(TwipsRect(0, 120, 10095, 6135));
    rtbRecipe->setLineWrapMode(QTextEdit::NoWrap);
    cmdPrint = Named(new QPushButton(QStringLiteral("Print"), this), QStringLiteral("cmdPrint"));
    cmdPrint->setGeometry(TwipsRect(1800, 6300, 1575, 375));
    cmdClose = Named(new QPushButton(QStringLiteral("Close"), this), QStringLiteral("cmdClose"));
    cmdClose->setGeometry(TwipsRect(6240, 6300, 1455, 375));
    for (QPushButton* b : {cmdPrint, cmdClose}) b->setAutoDefault(false);
    cdlgRecipePrint = MakeControl<CommonDialog>(this, "cdlgRecipePrint");

    // The placements are taken after the setGeometry calls, so ResizeControls always scales from
    // the design rectangles rather than from the last scaled ones, and rounding never builds up
    // over many resizes.
    for (QWidget* w :
         {static_cast<QWidget*>(rtbRecipe), static_cast<QWidget*>(cmdPrint), static_cast<QWidget*>(cmdClose)})
        m_design.push_back({w, w->geometry()});

    // The print dialog opens once no transfer holds the device; a press meanwhile waits for it.
    connect(cmdPrint, &QPushButton::clicked, this, [this] {
        // The QPointer lets the callback do nothing if the window is destroyed before the device
        // becomes free.
        KeepUntilDeviceFree(QStringLiteral("PrintSummary"), [self = QPointer<frmRecipePrint>(this)] {
            if (self) self->cmdPrint_Click();
        });
    });
    connect(cmdClose, &QPushButton::clicked, this,
            Trapped("ErrfrmRecipePrintcmdCloseClickHandler", this, &frmRecipePrint::cmdClose_Click));

    resize(Twips(kDesignWidth), Twips(kDesignHeight));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void frmRecipePrint::Form_Load() {
    // A failure inside the lambda fills error and makes ErrorTrap return false, which shows the
    // message and then the error under this handler's name.
    AppError error(0, {}, {});
    if (!ErrorTrap(
            QString(),
            [&] {
                rtbRecipe->clear();
                setWindowTitle(Caption("RP1"));
                cmdClose->setText(Caption("COMM6"));
                cmdPrint->setText(Caption("RP2"));
            },
            &error)) {
        MsgBox(QStringLiteral(" Error In Loading Temporary Files.."), vbOKOnly);
        ShowErrorInBox(QStringLiteral("ErrfrmRecipePrintFormLoadHandler"));
    }
}

void frmRecipePrint::AppendText(const QString& text) {
    QString shown = text;
    // The line ends are turned into newlines because setPlainText takes each newline as a
    // paragraph break.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The whole text is set again on every append, so AlignTabColumns lines up the columns over
    // everything shown, including the earlier appends.
    rtbRecipe->setPlainText(rtbRecipe->toPlainText() + shown);
    AlignTabColumns(*rtbRecipe->document());
}

void frmRecipePrint::cmdPrint_Click() {
    // The margins first: on the first print of the run this loads the page setup, hidden.
    if (!ErrorTrap(QStringLiteral("ErrfrmRecipePrintcmdPrintClickHandler"), [&] {
            frmPageSetup* setup = frmPageSetup::Instance();
            for (QLineEdit* box :
                 {setup->txtBottomMargin, setup->txtLeftMargin, setup->txtRightMargin, setup->txtTopMargin})
                box->setText(QStringLiteral("25"));
            cdlgRecipePrint->DialogTitle = QStringLiteral("Print");
            cdlgRecipePrint->Flags = 264;
            // The flags gain 1 only when the box has a selection.
            if (rtbRecipe->textCursor().hasSelection()) cdlgRecipePrint->Flags += 1;
        }))
        return;
    bool chosen = false;
    // A cancelled dialog and a failure inside ShowPrintDialog both leave chosen false, so either
    // one shows "PRN5" and prints nothing.
    if (!ErrorTrap(QStringLiteral("ErrfrmRecipePrintcmdPrintClickHandler"),
                   [&] { chosen = ShowPrintDialog(*cdlgRecipePrint); }) ||
        !chosen) {
        MsgBox(Caption("PRN5"), vbOKOnly);
        return;
    }
    // The margins are read from PrintSetup in millimetres and converted to twips.
    PrintRTF(*rtbRecipe->document(), MarginTwips(PrintSetup.LeftMarginMM),
             MarginTwips(PrintSetup.TopMarginMM), MarginTwips(PrintSetup.RightMarginMM),
             MarginTwips(PrintSetup.BottomMarginMM), TextFit::Columns);
}

void frmRecipePrint::cmdClose_Click() {
    UnloadFromHandler(this);
}

// Escape and the window's close go through the same unload as Close, not through QDialog's plain
// hide.
void frmRecipePrint::reject() {
    UnloadFromHandler(this);
}

void frmRecipePrint::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Form_Resize();
}

void frmRecipePrint::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Minimise, maximise and restore also run the resize rule; while minimised, Form_Resize
    // returns at once.
    if (event->type() == QEvent::WindowStateChange) Form_Resize();
}

void frmRecipePrint::Form_Resize() {
    ErrorTrap(QStringLiteral("ErrfrmRecipePrintFormResizeHandler"), [&] {
        if (isMinimized()) return;
        // For example, a client area of 9900 x 6700 twips gives an outer size of 10020 x 7105,
        // which passes. A client width of 9800 twips gives 9920, which snaps.
        const int outerWidth = width() * TwipsPerPixel + FrameWidthTwips;
        const int outerHeight = height() * TwipsPerPixel + FrameHeightTwips;
        if (outerHeight >= kMinHeight && outerWidth >= kMinWidth) {
            ResizeControls();
        } else {
            // Snaps back; the resize this raises then lays the controls out.
            resize(Twips(kMinWidth - FrameWidthTwips), Twips(kSnapHeight - FrameHeightTwips));
        }
    });
}

void frmRecipePrint::ResizeControls() {
    // The flag makes a nested call during the layout return at once.
    if (m_resizing) return;
    m_resizing = true;
    // At twice the design width, sx is 2: the text box doubles in width, and each button's left
    // edge doubles while its size stays the same.
    const double sx = double(width()) / Twips(kDesignWidth);
    const double sy = double(height()) / Twips(kDesignHeight);
    // The text box follows the window; command buttons keep their size and only move, as in
    // every window of the program.
    for (const Placed& p : m_design) {
        const bool button = qobject_cast<QPushButton*>(p.Control) != nullptr;
        p.Control->setGeometry(int(std::lround(p.Design.x() * sx)), int(std::lround(p.Design.y() * sy)),
                               button ? p.Design.width() : int(std::lround(p.Design.width() * sx)),
                               button ? p.Design.height() : int(std::lround(p.Design.height() * sy)));
    }
    m_resizing = false;
}
