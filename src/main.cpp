#include "mainwindow/frmMain.h"
#include "platform/AppFolder.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Parvane"));
    QApplication::setOrganizationName(QStringLiteral("Parvane"));
    AppFolder::SetPath(AppFolder::Locate());

    frmMain::Instance()->show();
    return app.exec();
}
