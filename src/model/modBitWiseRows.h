#pragma once
// Bit-wise words. The word numbered k is always the row of DAT_BitWiseRows whose BitWiseID is
// k, both when a word is built and when a value read from the device is unpacked into it, so
// a driver whose rows are not numbered 1, 2, 3, ... in table order still works; the loader
// notes such rows in the diagnostics log (BitWiseNumberingMismatches).

#include "model/cls_DAT_BitWise.h"

#include <QString>
#include <cstdint>
#include <vector>

// The first row whose BitWiseID is bitWiseID, or nullptr when there is none.
cls_DAT_BitWise* FindBitWiseRow(coll_DAT_BitWise& rows, int32_t bitWiseID);
const cls_DAT_BitWise* FindBitWiseRow(const coll_DAT_BitWise& rows, int32_t bitWiseID);

// Bit n (1..16, weight 2^(n-1)) of a row: its flag Bit<n> and its description
// Bit<n>Description. Another n fails with error 9 (subscript out of range).
int16_t& BitFlag(cls_DAT_BitWise& row, int n);
int16_t BitFlag(const cls_DAT_BitWise& row, int n);
QString& BitDescription(cls_DAT_BitWise& row, int n);
const QString& BitDescription(const cls_DAT_BitWise& row, int n);

// A row whose BitWiseID differs from its position.
struct BitWiseMismatch {
    int32_t Position;
    int32_t BitWiseID;
};
// Every row n (1-based, in collection order) whose BitWiseID is not n.
std::vector<BitWiseMismatch> BitWiseNumberingMismatches(const coll_DAT_BitWise& rows);
// The diagnostics-log line for one such row.
QString BitWiseMismatchWarning(const BitWiseMismatch& mismatch);
