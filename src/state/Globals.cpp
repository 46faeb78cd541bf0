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
    G.DAT_BaseParameterRows = std::make_shared<coll_DAT_BaseParameter>();
    G.DAT_BitWiseRows = std::make_shared<coll_DAT_BitWise>();
    G.DAT_LinkedRelationsRows = std::make_shared<coll_DAT_LinkedRelations>();
    G.DAT_ProtocolsRows = std::make_shared<coll_DAT_Protocols>();
    G.DAT_ValueEquationsRows = std::make_shared<coll_DAT_ValueEquations>();
    G.GEN_GeneralRows = std::make_shared<coll_GEN_General>();
    G.KNK_ACTIONRows = std::make_shared<coll_KNK_ACTION>();
    G.KNK_BaseParameterRows = std::make_shared<coll_KNK_BaseParameter>();
    G.KNK_KnockIFRows = std::make_shared<coll_KNK_KnockIF>();
    G.PAR_BaseParameterRows = std::make_shared<coll_PAR_Baseparameter>();
    G.PAR_ExpertCategoryRows = std::make_shared<coll_PAR_ExpertCategory>();
    G.PRO_ProtocolsRows = std::make_shared<coll_PRO_Protocols>();
    G.WIZ_MenuRows = std::make_shared<coll_WIZ_Menu>();
    G.WIZ_ScreensRows = std::make_shared<coll_WIZ_Screens>();
    G.CurrentRecipe = std::make_shared<collRecipe>();
}
