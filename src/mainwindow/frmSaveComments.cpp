#include "mainwindow/frmSaveComments.h"

#include "app/Globals.h"
#include "comms/Delay.h"
#include "mainwindow/frmMain.h"
#include "platform/Display.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>

frmSaveComments::frmSaveComments()
    : QDialog(frmMain::IsLoaded() ? frmMain::Instance() : nullptr,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                  Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmSaveComments"));
    setFixedSize(Twips(5400), Twips(2940));

    txtComments = new QTextEdit(this);
    txtComments->setObjectName(QStringLiteral("txtComments"));
    txtComments->setGeometry(TwipsRect(120, 120, 3855, 2655));

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(TwipsRect(4080, 120, 1215, 375));
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);

    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(TwipsRect(4080, 600, 1215, 375));
    cmdCancel->setAutoDefault(false);

    connect(cmdOK, &QPushButton::clicked, this, &frmSaveComments::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSaveComments::cmdCancel_Click);
}

void frmSaveComments::Form_Load() {
    setWindowTitle(G.LanguageTexts(QStringLiteral("MAIN5")));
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
    if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}
