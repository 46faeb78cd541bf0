/*
 * Builds the expert tree's nodes in passes, one pass per hierarchy level, and each pass scans the
 * whole collection.
 */
#include "model/ExpertCategoryTree.h"

#include <QSet>
#include <limits>

std::vector<CategoryNode> ExpertCategoryTree(const coll_PAR_ExpertCategory& categories) {
    std::vector<CategoryNode> nodes;
    QSet<QString> madeKeys;
    auto addNode = [&](const cls_PAR_ExpertCategory& c, const QString& parentKey) {
        nodes.push_back(CategoryNode{c.CategoryName, c.DisplayText, parentKey, c.HierarchyLevel});
        // Keys from every earlier pass stay here, so a child may hang under a node of any lower
        // level, not only the one just above.
        madeKeys.insert(c.CategoryName);
    };

    // The bound is the largest value HierarchyLevel can hold.
    for (int level = 0; level <= std::numeric_limits<int16_t>::max(); ++level) {
        const size_t before = nodes.size();
        for (const cls_PAR_ExpertCategory& c : categories) {
            if (c.HierarchyLevel != level) continue;
            if (level == 0)
                addNode(c, QString());
            else if (madeKeys.contains(c.ParentCategory))
                addNode(c, c.ParentCategory);
        }
        if (nodes.size() == before) break;
    }
    return nodes;
}
