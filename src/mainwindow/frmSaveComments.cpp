/*
 * Builds the comment dialog's text box and two buttons at fixed twip places and sends each click
 * through an error trap under its own handler name. The English button labels set here stand until
 * Form_Load replaces them and the title with language texts.
 */
#include "mainwindow/frmSaveComments.h"

#include "comms/Delay.h"
#include "core/modErrorHandling.h"
#include "state/Globals.h"
#include "widgets/WindowKit.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>

frmSaveComments::frmSaveComments() : FixedDialog(MainWindowOwner(), "frmSaveComments", 5400, 2940) {
    txtComments = MakeControl<QTextEdit>(this, "txtComments", 120, 120, 3855, 2655);

    cmdOK = MakeControl<QPushButton>(this, "cmdOK", 4080, 120, 1215, 375);
    cmdOK->setText(QStringLiteral("OK"));
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);

    cmdCancel = MakeControl<QPushButton>(this, "cmdCancel", 4080, 600, 1215, 375);
    cmdCancel->setText(QStringLiteral("Cancel"));
    // With autoDefault off, Cancel never takes the default role when it has focus, so OK stays the
    // default button.
    cmdCancel->setAutoDefault(false);
    SetCancelButton(cmdCancel);

    connect(cmdOK, &QPushButton::clicked, this,
            Trapped("ErrSaveCommentscmdOKClickHandler", this, &frmSaveComments::cmdOK_Click));
    connect(cmdCancel, &QPushButton::clicked, this,
            Trapped("ErrSaveCommentscmdCancelClickHandler", this, &frmSaveComments::cmdCancel_Click));
}

void frmSaveComments::Form_Load() {
    ErrorTrap(QStringLiteral("ErrSaveCommentsFormLoadHandler"), [&] {
        setWindowTitle(Caption("MAIN5"));
        cmdOK->setText(Caption("COMM1"));
        cmdCancel->setText(Caption("COMM2"));
    });
}

void frmSaveComments::cmdOK_Click() {
    G.RecipeComment = txtComments->toPlainText();
    accept();
    Delay(1);
}

void frmSaveComments::cmdCancel_Click() {
    reject();
}

void frmSaveComments::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // screen() can be null before the window is placed, so the primary screen is used instead.
    // Example: an available area centred at (960,520) and a 360x196 dialog (rect centre 179,97)
    // move to (781,423).
    if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}
