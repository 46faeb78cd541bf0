#include "model/modBitWiseRows.h"
#include "rules/modRecalculatedValues.h"
#include "state/Drivers.h"
#include "support/NumberFormats.h"
#include "support/RulesFixture.h"

#include <gtest/gtest.h>
#include <optional>
#include <set>

namespace {

// The bits (1..16) whose flag is set, each flag checked to be -1 or 0.
std::set<int> SetBits(const cls_DAT_BitWise& row) {
    std::set<int> bits;
    for (int n = 1; n <= 16; ++n) {
        EXPECT_TRUE(BitFlag(row, n) == -1 || BitFlag(row, n) == 0) << n;
        if (BitFlag(row, n) != 0) bits.insert(n);
    }
    return bits;
}

// Sets the odd bits, so that a fill must both set and clear.
void Checkerboard(cls_DAT_BitWise& row) {
    for (int n = 1; n <= 16; ++n) BitFlag(row, n) = n % 2 ? -1 : 0;
}

const std::set<int> OddBits{1, 3, 5, 7, 9, 11, 13, 15};

} // namespace

class BitWiseValues : public UnderEachNumberFormat {};
INSTANTIATE_UNDER_EACH_NUMBER_FORMAT(BitWiseValues);

TEST_P(BitWiseValues, FillSplitsTheLow16BitsIntoTheFlags) {
    RulesFixture d;
    d.BitWise(1, {});
    cls_DAT_BitWise& word = d.BitWise(2, {});
    d.Option("Status", 0, "", 1, 2);
    d.Option("Status", 1, "", 1, 1); // only the parameter's first row names its word

    const std::pair<int32_t, std::set<int>> cases[] = {
        {4660, {3, 5, 6, 10, 13}}, // 0x1234
        {10, {2, 4}},
        {0, {}},
        {1, {1}},
        {-1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {65535, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {-32768, {16}},
        {65536 + 5, {1, 3}}, // bits above the word are dropped
    };
    for (const auto& [value, bits] : cases) {
        Checkerboard(word);
        FillValuesIntoBitWise("Status", value);
        EXPECT_EQ(SetBits(word), bits) << value;
    }
    EXPECT_EQ(SetBits(Drivers().DAT_BitWiseRows->Item(1)), std::set<int>{});
}

TEST_P(BitWiseValues, FillChangesNothingWithoutItsWord) {
    RulesFixture d;
    cls_DAT_BitWise& word = d.BitWise(1, {});
    cls_DAT_BitWise& seven = d.BitWise(7, {}); // word 7, second in the table
    d.Option("Status", 0, "", 1, 1);
    d.Option("Far", 0, "", 1, 7);
    d.Option("NoWord", 0, "", 1, 3);
    d.Option("Wide", 0, "", 1, 70000);

    for (const char* id : {"status", "Status ", "Missing", "NoWord", "Wide"}) {
        Checkerboard(word);
        Checkerboard(seven);
        FillValuesIntoBitWise(id, 0);
        EXPECT_EQ(SetBits(word), OddBits) << id;
        EXPECT_EQ(SetBits(seven), OddBits) << id;
    }
    // Words are found by their number, not their position.
    FillValuesIntoBitWise("Far", 3);
    EXPECT_EQ(SetBits(seven), (std::set<int>{1, 2}));
    EXPECT_EQ(SetBits(word), OddBits);
}

TEST_P(BitWiseValues, ComposeTheWordFromTheBitDescriptions) {
    RulesFixture d;
    d.Option("Alarm", 1, "On");
    d.Option("Alarm", 0, "Off"); // only the first row of a parameter counts
    d.Option("Relay", 0, "Off");
    d.Option("Relay", 1, "On");
    d.Option("Fault", -5, "Odd");
    d.Option("Zero", 0, "Zero");
    d.BitWise(1, {"Alarm", "Relay", "Fault"});          // 1 + 4
    d.BitWise(2, {"alarm", "RELAY", "fault", "Alarm"}); // letter case ignored: 1 + 4 + 8
    d.BitWise(3, {"Alarm", "Missing"});
    QStringList all;
    for (int n = 0; n < 20; ++n) all << "Alarm";
    d.BitWise(4, all).BitLast = 20; // bits above 16 are skipped
    d.BitWise(5, {"Alarm", "Alarm"}).BitLast = 0;
    d.BitWise(6, {"Zero", "Zero", "Zero", "Zero", "Zero", "Zero", "Zero", "Zero", "Zero", "Zero", "Zero",
                  "Zero", "Zero", "Zero", "Zero", "Alarm"});
    d.BitWise(70, {"Relay", "Alarm"}); // word 70, seventh in the table

    const std::pair<int16_t, std::optional<int32_t>> cases[] = {
        {1, 5}, {2, 13}, {3, std::nullopt}, {4, 65535}, {5, 0}, {6, 32768}, {70, 2}, {8, 0},
    };
    for (const auto& [id, word] : cases) EXPECT_EQ(CalculateBitValues(id), word) << id;
}

TEST(BitWiseText, ConvertToBinary) {
    EXPECT_EQ(ConvertToBinary("1a"), "00011010");
    EXPECT_EQ(ConvertToBinary("F0"), "11110000");
    EXPECT_EQ(ConvertToBinary("G-1"), "0001");
    EXPECT_EQ(ConvertToBinary(""), "");
    EXPECT_EQ(ConvertToBinary("xyz"), "");
}
