/*
 * Declares the record and collection for wizard screens from the column list
 * PARVANE_COLUMNS_WIZ_Screens. That list fixes both the field order of cls_WIZ_Screens and the
 * argument order of coll_WIZ_Screens's Add. Each screen names its wizard by WizardID, the same
 * text key that identifies a wizard in the menu rows. Its seven item slots are fixed triples of
 * parameter ID, text and hint. Add stores its relevance argument as given.
 */
#pragma once
// One screen of a wizard, a row of the driver table "_WIZ_Screens": heading, description
// and up to seven parameter items (ScreenID counts 1, 2, ... within its wizard). Held in
// WIZ_ScreensRows.

#include "model/ColumnTable.h"

// The table's columns in column order.
#define PARVANE_COLUMNS_WIZ_Screens(X)                                                                       \
    X(Text, WizardID)                                                                                        \
    X(Text, ScreenID)                                                                                        \
    X(Int16, NoOfItems)                                                                                      \
    X(Text, TopBarText)                                                                                      \
    X(Text, HeadingText)                                                                                     \
    X(Text, DescriptionText)                                                                                 \
    X(Text, GraphicLogo)                                                                                     \
    X(Text, ItemOneParameterID)                                                                              \
    X(Text, ItemOneText)                                                                                     \
    X(Text, ItemOneHint)                                                                                     \
    X(Text, ItemTwoParameterID)                                                                              \
    X(Text, ItemTwoText)                                                                                     \
    X(Text, ItemTwoHint)                                                                                     \
    X(Text, ItemThreeParameterID)                                                                            \
    X(Text, ItemThreeText)                                                                                   \
    X(Text, ItemThreeHint)                                                                                   \
    X(Text, ItemFourParameterID)                                                                             \
    X(Text, ItemFourText)                                                                                    \
    X(Text, ItemFourHint)                                                                                    \
    X(Text, ItemFiveParameterID)                                                                             \
    X(Text, ItemFiveText)                                                                                    \
    X(Text, ItemFiveHint)                                                                                    \
    X(Text, ItemSixParameterID)                                                                              \
    X(Text, ItemSixText)                                                                                     \
    X(Text, ItemSixHint)                                                                                     \
    X(Text, ItemSevenParameterID)                                                                            \
    X(Text, ItemSevenText)                                                                                   \
    X(Text, ItemSevenHint)

// All seven item triples exist in every record. NoOfItems is an Int16 column kept beside them, and
// the struct neither limits it to 0..7 nor clears the slots past it. ScreenID is Text, so screen 3
// is held as the string "3".
struct cls_WIZ_Screens {
    // Set from Add's first argument; the struct does not require it to be non-empty or unique.
    QString Key;
    // Taken from GetNextClassDebugID when the record is made. A copy gets a new number and an
    // assignment keeps the target's, so the value tells record objects apart, not screens.
    ClassDebugNumber ClassDebugID;
    // Expands to one field per column in the listed order, WizardID first and ItemSevenHint last.
    // Each item's fields sit together as ParameterID, Text, Hint, and Add takes them in that same
    // order.
    PARVANE_RECORD_COLUMNS(PARVANE_COLUMNS_WIZ_Screens)
    int16_t Relavence = 0;
};

// Add(Key, WizardID, ScreenID, NoOfItems, TopBarText, HeadingText, DescriptionText, GraphicLogo,
// ItemOneParameterID, ItemOneText, ItemOneHint, ItemTwoParameterID, ItemTwoText, ItemTwoHint,
// ItemThreeParameterID, ItemThreeText, ItemThreeHint, ItemFourParameterID, ItemFourText, ItemFourHint,
// ItemFiveParameterID, ItemFiveText, ItemFiveHint, ItemSixParameterID, ItemSixText, ItemSixHint,
// ItemSevenParameterID, ItemSevenText, ItemSevenHint, Relavence, sKey)
PARVANE_COLLECTION(coll_WIZ_Screens, cls_WIZ_Screens, PARVANE_COLUMNS_WIZ_Screens,
                   PARVANE_RELEVANCE_ARG(Relavence), PARVANE_RELEVANCE_STORE(Relavence));
