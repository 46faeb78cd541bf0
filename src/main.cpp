#include "app/StartUp.h"
#include "platform/AppFolder.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Parvane"));
    QApplication::setOrganizationName(QStringLiteral("Parvane"));
    AppFolder::SetPath(AppFolder::Locate());

    if (const auto exitCode = StartUp::Run()) return *exitCode;
    return app.exec();
}
