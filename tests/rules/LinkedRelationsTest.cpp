/*
 * Tests LinkedRelations, which tells whether parameter A is shown, and LinkedValueRelations, which
 * tells whether an option value is offered for it, against relation rows linking A to B. Rows
 * whose type contains PARAMETER hide A, and rows of type DATA withhold option values. A row acts
 * when both its conditions hold, NULL meaning no test.
 */
#include "rules/modWarning.h"
#include "support/NumberFormats.h"
#include "support/RulesFixture.h"

#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

// One relation row of A: a test by conditionalBase against value, and a test of B's value by
// conditionalLinked against linkedValue; NULL skips that test.
struct RelationRow {
    const char* conditionalBase;
    int32_t value;
    const char* conditionalLinked;
    int32_t linkedValue;
    const char* linkType;
};

struct Case {
    const char* name;
    std::vector<RelationRow> relations; // all of parameter A, linked to parameter B
    double a;
    std::optional<double> b; // no value: B is not in the recipe
    bool applies;            // LinkedRelations("A")
    bool offers4;            // LinkedValueRelations("A", 4)
    bool offers5;            // LinkedValueRelations("A", 5)
};

} // namespace

class LinkedRelationsRules : public UnderEachNumberFormat {};
INSTANTIATE_UNDER_EACH_NUMBER_FORMAT(LinkedRelationsRules);

TEST_P(LinkedRelationsRules, ParameterAndOptionRelations) {
    // Values are rounded half to even before testing, so a linked 2.5 tests as 2 and 3.5 as 4. The
    // operator <> never holds, and a single excluding row among several is enough.
    const Case cases[] = {
        {"no relation rows", {}, 3, 1, true, true, true},
        {"NULL and NULL hides unconditionally",
         {{"NULL", 0, "NULL", 0, "PARAMETER"}},
         3,
         1,
         false,
         true,
         true},
        {"a lower-case type does nothing", {{"NULL", 0, "NULL", 0, "parameter"}}, 3, 1, true, true, true},
        {"PARAMETER inside a longer type counts",
         {{"NULL", 0, "NULL", 0, "XPARAMETERS"}},
         3,
         1,
         false,
         true,
         true},
        {"DATA with a blank is no kind", {{"NULL", 0, "NULL", 0, "DATA "}}, 3, 1, true, true, true},
        {"hidden while B holds 0", {{"NULL", 0, "=", 0, "PARAMETER"}}, 3, 0, false, true, true},
        {"shown while B holds 1", {{"NULL", 0, "=", 0, "PARAMETER"}}, 3, 1, true, true, true},
        {"a missing B compares as 0", {{"NULL", 0, "=", 0, "PARAMETER"}}, 3, std::nullopt, false, true, true},
        {"both conditions hold", {{">", 2, "=", 1, "PARAMETER"}}, 3, 1, false, true, true},
        {"the first condition fails", {{">", 2, "=", 1, "PARAMETER"}}, 2, 1, true, true, true},
        {"a linked 2.5 tests as 2", {{"NULL", 0, "=", 2, "PARAMETER"}}, 3, 2.5, false, true, true},
        {"a linked 3.5 tests as 4", {{"NULL", 0, "=", 4, "PARAMETER"}}, 3, 3.5, false, true, true},
        {"an own 2.5 tests as 2", {{"=", 2, "NULL", 0, "PARAMETER"}}, 2.5, 0, false, true, true},
        {"an unknown operator never holds", {{"NULL", 0, "<>", 0, "PARAMETER"}}, 3, 1, true, true, true},
        {"one excluding row is enough",
         {{"=", 9, "NULL", 0, "PARAMETER"}, {"NULL", 0, "NULL", 0, "PARAMETER"}},
         3,
         1,
         false,
         true,
         true},
        {"DATA withholds one option value", {{"=", 4, "!=", 0, "DATA"}}, 4, 1, true, false, true},
        {"DATA offers it again while B holds 0", {{"=", 4, "!=", 0, "DATA"}}, 4, 0, true, true, true},
        {"DATA NULL and NULL withholds every value",
         {{"NULL", 0, "NULL", 0, "DATA"}},
         3,
         1,
         true,
         false,
         false},
        {"lower-case data is no kind", {{"NULL", 0, "NULL", 0, "data"}}, 3, 1, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own fixture, so no relation rows carry over between cases.
        RulesFixture d;
        d.Parameter("A", c.a);
        if (c.b) d.Parameter("B", *c.b);
        d.Parameter("C", 0);
        for (const RelationRow& r : c.relations)
            d.Relation("A", r.conditionalBase, r.value, "B", r.conditionalLinked, r.linkedValue, r.linkType);
        // A relation of another parameter never touches A, and a relation of A never touches C.
        d.Relation("C2", "NULL", 0, "B", "NULL", 0, "PARAMETER");
        d.Relation("C2", "NULL", 0, "B", "NULL", 0, "DATA");

        EXPECT_EQ(LinkedRelations("A"), c.applies);
        EXPECT_EQ(LinkedValueRelations("A", 4), c.offers4);
        EXPECT_EQ(LinkedValueRelations("A", 5), c.offers5);
        // C has no relation rows of its own, and the C2 rows above must not count for it.
        EXPECT_TRUE(LinkedRelations("C"));
        EXPECT_TRUE(LinkedValueRelations("C", 4));
        EXPECT_TRUE(LinkedRelations("a")); // identifiers are matched exactly
    }
}

// A table of 32768 rows of another parameter makes the scan fail. A failed scan makes both calls
// answer false, hiding A and withholding its values.
TEST(LinkedRelationsWalk, AFailedScanHidesTheParameter) {
    RulesFixture d;
    d.Parameter("A", 1);
    for (int i = 0; i < 32768; ++i) d.Relation("Other", "NULL", 0, "B", "NULL", 0, "PARAMETER");
    EXPECT_FALSE(LinkedRelations("A"));
    EXPECT_FALSE(LinkedValueRelations("A", 1));
}
