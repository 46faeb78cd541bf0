#include "rules/RuleLookups.h"

#include "app/Globals.h"
#include "rules/RulesCommon.h"

#include <QHash>

namespace Rules {

namespace {

// The identifiers of one collection as they stood when the index was built, and where each
// stands. Positions are 1-based and ascending.
struct IdIndex {
    std::vector<QString> ids;
    QHash<QString, std::vector<int32_t>> exact;
    QHash<QString, int32_t> firstIgnoringCase;

    // Whether the collection still holds the same identifiers at the same positions. The
    // stored texts share their data with the records', so an unchanged identifier compares at
    // the cost of a pointer comparison.
    template <class Rows> bool Describes(const Rows& rows) const {
        if (size_t(rows.Count()) != ids.size()) return false;
        size_t i = 0;
        for (const auto& row : rows)
            if (row.BaseParameterID != ids[i++]) return false;
        return true;
    }

    template <class Rows> void Build(const Rows& rows) {
        ids.clear();
        exact.clear();
        firstIgnoringCase.clear();
        ids.reserve(size_t(rows.Count()));
        int32_t position = 0;
        for (const auto& row : rows) {
            ++position;
            ids.push_back(row.BaseParameterID);
            exact[row.BaseParameterID].push_back(position);
            const QString upper = row.BaseParameterID.toUpper();
            if (!firstIgnoringCase.contains(upper)) firstIgnoringCase.insert(upper, position);
        }
    }

    template <class Rows> void Refresh(const Rows& rows) {
        if (!Describes(rows)) Build(rows);
    }

    const std::vector<int32_t>* Positions(const QString& id) const {
        const auto it = exact.constFind(id);
        return it == exact.cend() ? nullptr : &*it;
    }
    int32_t First(const QString& id) const {
        const std::vector<int32_t>* p = Positions(id);
        return p ? p->front() : 0;
    }
    int32_t FirstIgnoringCase(const QString& id) const { return firstIgnoringCase.value(id.toUpper(), 0); }
};

struct LookupState {
    int depth = 0;
    bool enabled = true;
    bool active = false; // the outermost scope opened with the index on
    IdIndex recipe;
    IdIndex options;
    IdIndex parameters;
};

LookupState& State() {
    static LookupState state;
    return state;
}

bool Indexed() {
    const LookupState& s = State();
    return s.active && s.depth > 0;
}

// The position of the first item that satisfies the test, walking from 1; 0 when none does.
template <class Rows, class Test> int32_t WalkFirst(const Rows& rows, Test test) {
    const int16_t count = WalkCount(rows);
    for (int32_t i = 1; i <= count; ++i)
        if (test(rows.Item(i))) return i;
    return 0;
}

template <class Rows> int32_t FirstExact(const Rows& rows, const IdIndex& index, const QString& id) {
    if (Indexed()) {
        WalkCount(rows);
        return index.First(id);
    }
    return WalkFirst(rows, [&](const auto& r) { return r.BaseParameterID == id; });
}

template <class Rows> int32_t FirstIgnoringCase(const Rows& rows, const IdIndex& index, const QString& id) {
    if (Indexed()) {
        WalkCount(rows);
        return index.FirstIgnoringCase(id);
    }
    const QString wanted = id.toUpper();
    return WalkFirst(rows, [&](const auto& r) { return r.BaseParameterID.toUpper() == wanted; });
}

} // namespace

clsRecipe* FirstRecipeItem(const QString& id) {
    const int32_t position = FirstRecipePosition(id);
    return position ? &G.CurrentRecipe->Item(position) : nullptr;
}

int32_t FirstRecipePosition(const QString& id) {
    return FirstExact(*G.CurrentRecipe, State().recipe, id);
}

int32_t LastRecipePosition(const QString& id) {
    const std::vector<int32_t> positions = RecipePositions(id);
    return positions.empty() ? 0 : positions.back();
}

std::vector<int32_t> RecipePositions(const QString& id) {
    const collRecipe& recipe = *G.CurrentRecipe;
    const int16_t count = WalkCount(recipe);
    if (Indexed()) {
        const std::vector<int32_t>* positions = State().recipe.Positions(id);
        return positions ? *positions : std::vector<int32_t>{};
    }
    std::vector<int32_t> positions;
    for (int32_t i = 1; i <= count; ++i)
        if (recipe.Item(i).BaseParameterID == id) positions.push_back(i);
    return positions;
}

clsRecipe* FirstRecipeItemIgnoringCase(const QString& id) {
    const int32_t position = FirstIgnoringCase(*G.CurrentRecipe, State().recipe, id);
    return position ? &G.CurrentRecipe->Item(position) : nullptr;
}

const cls_DAT_BaseParameter* FirstOptionRow(const QString& id) {
    const int32_t position = FirstExact(*G.DAT_BaseParameterRows, State().options, id);
    return position ? &G.DAT_BaseParameterRows->Item(position) : nullptr;
}

int32_t FirstOptionPositionIgnoringCase(const QString& id) {
    return FirstIgnoringCase(*G.DAT_BaseParameterRows, State().options, id);
}

const cls_DAT_BaseParameter*
FirstOptionRowWhere(const QString& id, const std::function<bool(const cls_DAT_BaseParameter&)>& test) {
    const coll_DAT_BaseParameter& rows = *G.DAT_BaseParameterRows;
    if (Indexed()) {
        WalkCount(rows);
        if (const std::vector<int32_t>* positions = State().options.Positions(id))
            for (int32_t position : *positions)
                if (test(rows.Item(position))) return &rows.Item(position);
        return nullptr;
    }
    const int32_t position =
        WalkFirst(rows, [&](const cls_DAT_BaseParameter& r) { return r.BaseParameterID == id && test(r); });
    return position ? &rows.Item(position) : nullptr;
}

const cls_DAT_BaseParameter* FirstOptionRowWithValue(const QString& id, int32_t value) {
    return FirstOptionRowWhere(id, [value](const cls_DAT_BaseParameter& r) { return r.Value == value; });
}

int32_t FirstParameterRowPosition(const QString& id) {
    return FirstExact(*G.PAR_BaseParameterRows, State().parameters, id);
}

LookupScope::LookupScope() {
    LookupState& s = State();
    if (s.depth == 0) {
        s.active = false;
        if (s.enabled) {
            s.recipe.Refresh(*G.CurrentRecipe);
            s.options.Refresh(*G.DAT_BaseParameterRows);
            s.parameters.Refresh(*G.PAR_BaseParameterRows);
            s.active = true;
        }
    }
    ++s.depth;
}

LookupScope::~LookupScope() {
    --State().depth;
}

void SetLookupIndexEnabled(bool enabled) {
    State().enabled = enabled;
}

bool LookupIndexEnabled() {
    return State().enabled;
}

} // namespace Rules
