#include "state/Globals.h"

#include "core/modErrorHandling.h"
#include "platform/MsgBox.h"

Globals G;

void Globals::Reset() {
    G = Globals{};
}

QString LanguageText(const char* key) {
    return G.LanguageTexts.Item(QString::fromLatin1(key));
}

void InstallErrorBoxes() {
    SetErrorBoxHook([](const QString& label) {
        if (G.ShowErrorBoxes == 1) MsgBox(QStringLiteral("Error In ") + label);
    });
}

void NewDriverCollections() {
    static_cast<DriverCollectionSet&>(G) = DriverCollectionSet{};
}
