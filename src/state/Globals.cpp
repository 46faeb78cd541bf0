/*
 * Defines the single Globals instance G and its reset: Reset rebuilds G from its constructor,
 * empties the driver collections, then calls every function registered through ResetWithGlobals,
 * in the order they were registered. LanguageText and the error-box hook read G each time they
 * run, so they follow the current language table and the current ShowErrorBoxes.
 */
#include "state/Globals.h"

#include "core/modErrorHandling.h"
#include "model/cls_OPD_BaseParameter.h"
#include "model/cls_WIZ_Calibration.h"
#include "platform/MsgBox.h"
#include "state/Drivers.h"

#include <vector>

Globals G;

namespace {

// Built on first use, so static ResetWithGlobals objects in other files can register whatever
// order their files are initialised in.
std::vector<void (*)()>& Resets() {
    static std::vector<void (*)()> resets;
    return resets;
}

} // namespace

Globals::Globals()
    : CALB_ParametersRows(std::make_shared<coll_WIZ_Calibration>()),
      OPD_BaseParameterRows(std::make_shared<coll_OPD_BaseParameter>()) {}

void Globals::Reset() {
    G = Globals{};
    NewDriverCollections();
    for (void (*reset)() : Resets()) reset();
}

ResetWithGlobals::ResetWithGlobals(void (*reset)()) {
    Resets().push_back(reset);
}

QString LanguageText(const char* key) {
    return G.LanguageTexts.Item(QString::fromLatin1(key));
}

void InstallErrorBoxes() {
    SetErrorBoxHook([](const QString& label) {
        if (G.ShowErrorBoxes == 1) MsgBox(QStringLiteral("Error In ") + label);
    });
}
