#pragma once
// Every record type and collection of the device data model, and the replacement of the
// driver collections that the selection dialog's load, Go and the New commands perform.
// The set the program works on is Drivers() (state/Drivers.h).

#include "model/clsRecipe.h"
#include "model/cls_DAT_BaseParameter.h"
#include "model/cls_DAT_BitWise.h"
#include "model/cls_DAT_LinkedRelations.h"
#include "model/cls_DAT_Protocols.h"
#include "model/cls_DAT_ValueEquations.h"
#include "model/cls_GEN_General.h"
#include "model/cls_KNK_ACTION.h"
#include "model/cls_KNK_BaseParameter.h"
#include "model/cls_KNK_KnockIF.h"
#include "model/cls_OPD_BaseParameter.h"
#include "model/cls_PAR_Baseparameter.h"
#include "model/cls_PAR_ExpertCategory.h"
#include "model/cls_PRO_Protocols.h"
#include "model/cls_WIZ_Calibration.h"
#include "model/cls_WIZ_Menu.h"
#include "model/cls_WIZ_Screens.h"

#include <memory>

// The fourteen collections a driver fills and the recipe, each new and empty as made. The
// program works on one set (Drivers()); the driver reader appends to the set it is given.
struct DriverCollectionSet {
    std::shared_ptr<coll_DAT_BaseParameter> DAT_BaseParameterRows =
        std::make_shared<coll_DAT_BaseParameter>();
    std::shared_ptr<coll_DAT_BitWise> DAT_BitWiseRows = std::make_shared<coll_DAT_BitWise>();
    std::shared_ptr<coll_DAT_LinkedRelations> DAT_LinkedRelationsRows =
        std::make_shared<coll_DAT_LinkedRelations>();
    std::shared_ptr<coll_DAT_Protocols> DAT_ProtocolsRows = std::make_shared<coll_DAT_Protocols>();
    std::shared_ptr<coll_DAT_ValueEquations> DAT_ValueEquationsRows =
        std::make_shared<coll_DAT_ValueEquations>();
    std::shared_ptr<coll_GEN_General> GEN_GeneralRows = std::make_shared<coll_GEN_General>();
    std::shared_ptr<coll_KNK_ACTION> KNK_ACTIONRows = std::make_shared<coll_KNK_ACTION>();
    std::shared_ptr<coll_KNK_BaseParameter> KNK_BaseParameterRows =
        std::make_shared<coll_KNK_BaseParameter>();
    std::shared_ptr<coll_KNK_KnockIF> KNK_KnockIFRows = std::make_shared<coll_KNK_KnockIF>();
    std::shared_ptr<coll_PAR_Baseparameter> PAR_BaseParameterRows =
        std::make_shared<coll_PAR_Baseparameter>();
    std::shared_ptr<coll_PAR_ExpertCategory> PAR_ExpertCategoryRows =
        std::make_shared<coll_PAR_ExpertCategory>();
    std::shared_ptr<coll_PRO_Protocols> PRO_ProtocolsRows = std::make_shared<coll_PRO_Protocols>();
    std::shared_ptr<coll_WIZ_Menu> WIZ_MenuRows = std::make_shared<coll_WIZ_Menu>();
    std::shared_ptr<coll_WIZ_Screens> WIZ_ScreensRows = std::make_shared<coll_WIZ_Screens>();
    std::shared_ptr<collRecipe> CurrentRecipe = std::make_shared<collRecipe>();
};

// NewDriverCollections, which makes the program's set new, is in state/Drivers.h.
