/*
 * Checks that bit-wise rows are found by their BitWiseID rather than by their 1-based position,
 * and that rows whose ID differs from their position are reported. Also checks that BitFlag and
 * BitDescription reach the sixteen bit fields by bit number and raise SubscriptOutOfRange outside
 * 1 to 16.
 */
#include "core/modErrorHandling.h"
#include "model/modBitWiseRows.h"

#include <gtest/gtest.h>

namespace {

// A bit-wise row with the given number whose bit n carries the description "P<n>".
void AddRow(coll_DAT_BitWise& rows, int32_t bitWiseID) {
    // The key is the next position as text, which keeps the keys unique across calls.
    cls_DAT_BitWise& row =
        rows.Add(QString::number(rows.Count() + 1), bitWiseID, 16, 1, 16, 0, "", 0, "", 0, "", 0, "", 0, "",
                 0, "", 0, "", 0, "", 0, "", 0, "", 0, "", 0, "", 0, "", 0, "", 0, "", 0, "", -1);
    for (int n = 1; n <= 16; ++n) BitDescription(row, n) = QStringLiteral("P%1").arg(n);
}

} // namespace

TEST(BitWiseRows, WordsAreFoundByTheirNumberNotTheirPosition) {
    coll_DAT_BitWise rows;
    // Positions 1 to 5 hold IDs 1, 2, 5, 4, 2, so only positions 3 and 5 carry an ID other than
    // their position. A search for the duplicated ID 2 gives its first row, at position 2.
    for (int32_t id : {1, 2, 5, 4, 2}) AddRow(rows, id);

    EXPECT_EQ(FindBitWiseRow(rows, 5), &rows.Item(3));
    EXPECT_EQ(FindBitWiseRow(rows, 4), &rows.Item(4));
    EXPECT_EQ(FindBitWiseRow(rows, 2), &rows.Item(2)); // the first of two
    EXPECT_EQ(FindBitWiseRow(rows, 3), nullptr);

    const std::vector<BitWiseMismatch> mismatches = BitWiseNumberingMismatches(rows);
    ASSERT_EQ(mismatches.size(), 2u);
    EXPECT_EQ(mismatches[0].Position, 3);
    EXPECT_EQ(mismatches[0].BitWiseID, 5);
    EXPECT_EQ(mismatches[1].Position, 5);
    EXPECT_EQ(BitWiseMismatchWarning(mismatches[0]),
              "Warning: bit-wise row 3 has BitWiseID 5; bit-wise words are taken by their BitWiseID");

    coll_DAT_BitWise inOrder;
    for (int32_t id : {1, 2, 3}) AddRow(inOrder, id);
    EXPECT_TRUE(BitWiseNumberingMismatches(inOrder).empty());
}

TEST(BitWiseRows, BitsByNumber) {
    coll_DAT_BitWise rows;
    AddRow(rows, 1);
    cls_DAT_BitWise& row = rows.Item(1);
    BitFlag(row, 1) = -1;
    BitFlag(row, 16) = -1;
    EXPECT_EQ(row.Bit1, -1);
    EXPECT_EQ(row.Bit16, -1);
    // The sum checks in one expectation that the untouched neighbours Bit2 and Bit15 are both
    // still 0.
    EXPECT_EQ(row.Bit2 + row.Bit15, 0);
    EXPECT_EQ(row.Bit9Description, "P9");
    EXPECT_EQ(BitDescription(std::as_const(row), 16), "P16");
    // 0 and 17 lie just outside 1 to 16. ADD_FAILURE runs only when the call returns instead of
    // throwing AppError.
    for (int bad : {0, 17}) {
        try {
            BitFlag(row, bad);
            ADD_FAILURE() << bad;
        } catch (const AppError& e) {
            EXPECT_EQ(e.Number, Err::SubscriptOutOfRange);
        }
    }
}
