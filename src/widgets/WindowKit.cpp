#include "widgets/WindowKit.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPointer>

namespace {
QPointer<QWidget> g_mainWindow;
}

QWidget* MainWindowOwner() {
    return g_mainWindow.data();
}

void SetMainWindowOwner(QWidget* mainWindow) {
    g_mainWindow = mainWindow;
}

FixedDialog::FixedDialog(QWidget* owner, const char* name, int widthTwips, int heightTwips)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QString::fromLatin1(name));
    setFixedSize(Twips(widthTwips), Twips(heightTwips));
}

void FixedDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && m_cancel) {
        if (m_cancel->isEnabled()) m_cancel->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
