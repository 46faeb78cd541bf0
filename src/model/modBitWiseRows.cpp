/*
 * Lets callers reach bit n of a bit-wise row by number through two tables of member pointers. It
 * finds rows by their BitWiseID with a linear scan. Range checks happen in one place, BitOffset,
 * before any table is indexed.
 */
#include "model/modBitWiseRows.h"

#include "core/modErrorHandling.h"

#include <array>

namespace {

using FlagMember = int16_t cls_DAT_BitWise::*;
using DescriptionMember = QString cls_DAT_BitWise::*;

// Entry i points at Bit(i+1). BitDescriptions must keep the same order, so that one offset selects
// both a bit's flag and its description.
constexpr std::array<FlagMember, 16> BitFlags{
    &cls_DAT_BitWise::Bit1,  &cls_DAT_BitWise::Bit2,  &cls_DAT_BitWise::Bit3,  &cls_DAT_BitWise::Bit4,
    &cls_DAT_BitWise::Bit5,  &cls_DAT_BitWise::Bit6,  &cls_DAT_BitWise::Bit7,  &cls_DAT_BitWise::Bit8,
    &cls_DAT_BitWise::Bit9,  &cls_DAT_BitWise::Bit10, &cls_DAT_BitWise::Bit11, &cls_DAT_BitWise::Bit12,
    &cls_DAT_BitWise::Bit13, &cls_DAT_BitWise::Bit14, &cls_DAT_BitWise::Bit15, &cls_DAT_BitWise::Bit16};

constexpr std::array<DescriptionMember, 16> BitDescriptions{
    &cls_DAT_BitWise::Bit1Description,  &cls_DAT_BitWise::Bit2Description,
    &cls_DAT_BitWise::Bit3Description,  &cls_DAT_BitWise::Bit4Description,
    &cls_DAT_BitWise::Bit5Description,  &cls_DAT_BitWise::Bit6Description,
    &cls_DAT_BitWise::Bit7Description,  &cls_DAT_BitWise::Bit8Description,
    &cls_DAT_BitWise::Bit9Description,  &cls_DAT_BitWise::Bit10Description,
    &cls_DAT_BitWise::Bit11Description, &cls_DAT_BitWise::Bit12Description,
    &cls_DAT_BitWise::Bit13Description, &cls_DAT_BitWise::Bit14Description,
    &cls_DAT_BitWise::Bit15Description, &cls_DAT_BitWise::Bit16Description};

// Maps 1..16 to 0..15; for example, 16 gives 15, and 0 or 17 throws before either array is
// indexed.
size_t BitOffset(int n) {
    if (n < 1 || n > 16) ThrowRuntimeError(Err::SubscriptOutOfRange);
    return size_t(n - 1);
}

// The return type comes from the unevaluated &rows.Item(1), so const rows yield a const pointer
// and Item is never actually called.
template <class Rows> auto FindRow(Rows& rows, int32_t bitWiseID) -> decltype(&rows.Item(1)) {
    // Stops at the first match, so a later row sharing that BitWiseID is never returned.
    for (auto& row : rows)
        if (row.BitWiseID == bitWiseID) return &row;
    return nullptr;
}

} // namespace

cls_DAT_BitWise* FindBitWiseRow(coll_DAT_BitWise& rows, int32_t bitWiseID) {
    return FindRow(rows, bitWiseID);
}
const cls_DAT_BitWise* FindBitWiseRow(const coll_DAT_BitWise& rows, int32_t bitWiseID) {
    return FindRow(rows, bitWiseID);
}

// Returns a reference, so BitFlag(row, 3) = 1 writes row.Bit3 in place.
int16_t& BitFlag(cls_DAT_BitWise& row, int n) {
    return row.*BitFlags[BitOffset(n)];
}
int16_t BitFlag(const cls_DAT_BitWise& row, int n) {
    return row.*BitFlags[BitOffset(n)];
}
QString& BitDescription(cls_DAT_BitWise& row, int n) {
    return row.*BitDescriptions[BitOffset(n)];
}
const QString& BitDescription(const cls_DAT_BitWise& row, int n) {
    return row.*BitDescriptions[BitOffset(n)];
}

// Example: rows with IDs 1, 3, 2 give the mismatches {2, 3} and {3, 2}; an empty collection gives
// none.
std::vector<BitWiseMismatch> BitWiseNumberingMismatches(const coll_DAT_BitWise& rows) {
    std::vector<BitWiseMismatch> mismatches;
    int32_t position = 0;
    for (const cls_DAT_BitWise& row : rows) {
        ++position;
        if (row.BitWiseID != position) mismatches.push_back({position, row.BitWiseID});
    }
    return mismatches;
}

QString BitWiseMismatchWarning(const BitWiseMismatch& mismatch) {
    return QStringLiteral("Warning: bit-wise row %1 has BitWiseID %2; bit-wise words are taken by their "
                          "BitWiseID")
        .arg(mismatch.Position)
        .arg(mismatch.BitWiseID);
}
