#pragma once
// The category tree of the expert view, built from the expert categories level by level.
// The expert view draws the nodes; this builds them.

#include "model/cls_PAR_ExpertCategory.h"

#include <QString>
#include <cstdint>
#include <vector>

struct CategoryNode {
    QString Key;       // the category's CategoryName
    QString Caption;   // its DisplayText
    QString ParentKey; // the key of the node it hangs under; empty for a top-level node
    int16_t Level = 0; // its HierarchyLevel
};

// The nodes in the order they are made:
//  1. every category of level 0, in collection order, becomes a top-level node;
//  2. for level n = 1, 2, ...: every category of level n, in collection order, becomes a child
//     of the node made so far whose key equals its ParentCategory exactly; a category whose
//     parent matches no node gets no node;
//  3. the first level that makes no node ends the tree, so nothing below it is shown.
// A category of a negative level gets no node. A repeated CategoryName gives a node each time
// its level is reached; what the tree does with a repeated key is the view's to decide.
std::vector<CategoryNode> ExpertCategoryTree(const coll_PAR_ExpertCategory& categories);
