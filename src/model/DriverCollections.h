#pragma once
// Every record type and collection of the device data model, and the replacement of the
// driver collections that the selection dialog's load, Go and the New commands perform.
// The globals that hold the collections are in Globals (app/Globals.h).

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

// NewDriverCollections, which makes the collections of the globals new, is in state/Globals.h.
