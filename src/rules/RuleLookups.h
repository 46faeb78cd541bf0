#pragma once
// The identifier lookups of the rules engine. Each gives what a walk from position 1 would
// give: the first (or last, or every) match in collection order, by one of two matching rules:
//  - exact: equal character for character, letter case counting, nothing trimmed;
//  - letter case ignored: both texts converted to upper case, then compared exactly.
// Positions are 1-based; 0 means no match. Every lookup first checks that the collection fits
// a 16-bit walk (more than 32767 items fail with an overflow error, as the walks do).
//
// Outside a LookupScope every lookup walks its collection. Inside one, the lookups answer from
// an index of the identifiers that the outermost scope checks against the collections when it
// opens (rebuilding what changed), so an edit on a large driver does not walk the recipe and
// the option rows for every item. The rules engine never changes an identifier, adds or removes
// a row while it runs, which is what keeps the index true for the scope's lifetime: code that
// does either must not run inside a scope.

#include "model/DriverCollections.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace Rules {

// CurrentRecipe, exact: the first item, its position, the last position, and every position in
// ascending order.
clsRecipe* FirstRecipeItem(const QString& id);
int32_t FirstRecipePosition(const QString& id);
int32_t LastRecipePosition(const QString& id);
std::vector<int32_t> RecipePositions(const QString& id);

// CurrentRecipe, letter case ignored: the first item.
clsRecipe* FirstRecipeItemIgnoringCase(const QString& id);

// DAT_BaseParameterRows: every position of the parameter's rows (exact), ascending.
std::vector<int32_t> OptionPositions(const QString& id);

// DAT_BaseParameterRows: the first row of the parameter (exact), the position of its first row
// with letter case ignored, its first row (exact) that passes a test, and its first row whose
// Value is the code (exact).
const cls_DAT_BaseParameter* FirstOptionRow(const QString& id);
int32_t FirstOptionPositionIgnoringCase(const QString& id);
const cls_DAT_BaseParameter*
FirstOptionRowWhere(const QString& id, const std::function<bool(const cls_DAT_BaseParameter&)>& test);
const cls_DAT_BaseParameter* FirstOptionRowWithValue(const QString& id, int32_t value);

// PAR_BaseParameterRows, exact: the position of the first row.
int32_t FirstParameterRowPosition(const QString& id);

// The same lookups for the identifier of recipe item `position` (1-based, within the recipe):
// FirstRecipeItem, FirstOptionRowWithValue and FirstOptionPositionIgnoringCase of that
// identifier. Inside a scope they answer without reading the identifier again.
clsRecipe* FirstRecipeItemFor(int32_t position);
const cls_DAT_BaseParameter* FirstOptionRowWithValueFor(int32_t position, int32_t value);
int32_t FirstOptionPositionIgnoringCaseFor(int32_t position);
// Asks the processor to fetch the option rows of recipe item `position` ahead of their use by
// FirstOptionRowWithValueFor (a walk over the recipe reads them a few items later). Changes
// nothing; outside a scope or beyond the recipe it does nothing.
void PrefetchOptionRowsFor(int32_t position);

// FirstOptionPositionIgnoringCase for a stored text that the caller asks for again and again
// from the same place (a bit of a bit-wise word, say): `place`, a number below 2^20 of the
// caller's choosing, names it. Inside a scope the answer is kept there while the text keeps its
// data and the option index stands.
int32_t FirstOptionPositionIgnoringCaseAt(const QString& id, size_t place);
// Asks the processor to fetch the Value of the option row that FirstOptionPositionIgnoringCaseAt
// gives. Changes nothing; outside a scope it does nothing.
void PrefetchOptionRowAt(const QString& id, size_t place);

// DAT_BitWiseRows: the position of the first row with the number, 0 when none has it. No
// 16-bit walk (the caller makes its own).
int32_t FirstBitWisePosition(int32_t BitWiseID);

// KNK_BaseParameterRows: every position of the parameter's knock-on rules (exact), ascending.
// No 16-bit walk: an edit counts its rules in 32 bits.
std::vector<int32_t> KnockOnRulePositions(const QString& id);

// KNK_KnockIFRows: the position of the last row with the number, 0 when none has it. No 16-bit
// walk (the caller makes its own).
int32_t LastKnockIFPosition(int32_t KnockIFID);

// DAT_LinkedRelationsRows: every position of the relations that govern the parameter (exact),
// ascending.
std::vector<int32_t> RelationPositions(const QString& id);

// The locale number of a text (Numbers::TryLocaleNumber / Numbers::LocaleNumber, which fails
// with a type mismatch). Inside a scope the result is remembered, also for later scopes in the
// same number format: the same rule texts are read again and again.
// For texts the program itself wrote in the user's format.
std::optional<double> TryLocaleNumber(const QString& text);
double LocaleNumber(const QString& text);

// The driver number of a text (Numbers::TryDriverNumber / Numbers::DriverNumber), remembered in
// the same way: for the numbers that driver texts hold (rule targets and compare values,
// equation constants), read alike in every locale.
std::optional<double> TryDriverNumber(const QString& text);
double DriverNumber(const QString& text);

// While at least one scope is open, the lookups above use the index. Scopes nest; only the
// outermost one checks and rebuilds the index (the knock-on rules and conditional rules when
// first asked for in it).
class LookupScope {
public:
    LookupScope();
    ~LookupScope();
    LookupScope(const LookupScope&) = delete;
    LookupScope& operator=(const LookupScope&) = delete;
};

// Turns the index off (every lookup walks, scope or not) or back on; on by default. For
// benchmarks and tests that compare both ways.
void SetLookupIndexEnabled(bool enabled);
bool LookupIndexEnabled();

} // namespace Rules
