#include "model/ExpertCategoryTree.h"

#include <gtest/gtest.h>

namespace {

struct Row {
    const char* name;
    int16_t level;
    const char* parent;
};

// Builds the categories (caption = name in lower case) and renders the tree as
// "key<parent@level" per node, in the order the nodes are made.
QStringList Tree(std::initializer_list<Row> rows) {
    coll_PAR_ExpertCategory categories;
    for (const Row& r : rows)
        categories.Add(QString::number(categories.Count() + 1), r.name, QString(r.name).toLower(), r.level,
                       r.parent, -1);
    QStringList out;
    for (const CategoryNode& n : ExpertCategoryTree(categories)) {
        EXPECT_EQ(n.Caption, n.Key.toLower());
        out << QStringLiteral("%1<%2@%3").arg(n.Key, n.ParentKey).arg(n.Level);
    }
    return out;
}

} // namespace

TEST(ExpertCategoryTree, BuildsLevelByLevelUnderExistingParents) {
    // Rows out of level order; children follow their parents in collection order within a
    // level; an unknown parent (or one differing in case) gives no node, nor for its children.
    EXPECT_EQ(Tree({{"Input", 1, "Main"},
                    {"Main", 0, ""},
                    {"Alarm", 2, "Input"},
                    {"Comms", 0, ""},
                    {"Lost", 1, "Nowhere"},
                    {"Orphan", 2, "Lost"},
                    {"Case", 1, "main"},
                    {"Serial", 1, "Comms"}}),
              QStringList({"Main<@0", "Comms<@0", "Input<Main@1", "Serial<Comms@1", "Alarm<Input@2"}));
}

TEST(ExpertCategoryTree, ALevelThatMakesNoNodeEndsTheTree) {
    struct Case {
        const char* what;
        QStringList tree;
        QStringList expected;
    };
    const Case cases[] = {
        {"no level 1: level 2 is never reached", Tree({{"Main", 0, ""}, {"Deep", 2, "Main"}}), {"Main<@0"}},
        {"level 1 makes no node: nothing below it",
         Tree({{"Main", 0, ""}, {"Lost", 1, "Nowhere"}, {"Deep", 2, "Main"}}),
         {"Main<@0"}},
        {"a level-2 child of a level-0 node, once level 1 made a node",
         Tree({{"Main", 0, ""}, {"Sub", 1, "Main"}, {"Deep", 2, "Main"}}),
         {"Main<@0", "Sub<Main@1", "Deep<Main@2"}},
        {"a parent made earlier on the same level",
         Tree({{"Main", 0, ""}, {"Sub", 1, "Main"}, {"Sibling", 1, "Sub"}}),
         {"Main<@0", "Sub<Main@1", "Sibling<Sub@1"}},
        {"no level 0: no tree", Tree({{"Sub", 1, "Main"}}), {}},
        {"no categories", Tree({}), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.tree, c.expected) << c.what;
}
