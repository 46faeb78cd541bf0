#include "rules/RuleLookups.h"

#include "rules/RulesCommon.h"
#include "state/Globals.h"

#include <QHash>

namespace Rules {

namespace {

// The identifiers of one collection as they stood when the index was built, and where each
// stands. Positions are 1-based and ascending.
struct IdIndex {
    struct Matches {
        std::vector<int32_t> positions; // of this identifier exactly
        int32_t firstIgnoringCase = 0;  // the first of any identifier equal to it in capitals
    };
    std::vector<QString> ids;
    std::vector<int32_t> firstOfSame; // by position: the first position of the same identifier
    QHash<QString, Matches> exact;
    QHash<QString, int32_t> firstIgnoringCase; // by the identifier in capitals
    uint64_t builds = 0;                       // how often the index was built

    template <class Rows> void Build(const Rows& rows) {
        ++builds;
        ids.clear();
        firstOfSame.clear();
        exact.clear();
        firstIgnoringCase.clear();
        ids.reserve(size_t(rows.Count()));
        firstOfSame.reserve(size_t(rows.Count()));
        int32_t position = 0;
        for (const auto& row : rows) {
            ++position;
            ids.push_back(row.BaseParameterID);
            std::vector<int32_t>& positions = exact[row.BaseParameterID].positions;
            positions.push_back(position);
            firstOfSame.push_back(positions.front());
            const QString upper = row.BaseParameterID.toUpper();
            if (!firstIgnoringCase.contains(upper)) firstIgnoringCase.insert(upper, position);
        }
        for (auto it = exact.begin(); it != exact.end(); ++it)
            it->firstIgnoringCase = firstIgnoringCase.value(it.key().toUpper());
    }

    // Rebuilds the index unless the collection holds the same identifiers at the same positions.
    // The stored copies share the records' texts until either changes, so the same data means
    // the same identifier; an identifier held in another text (a new load of the same driver) is
    // compared once and then shared.
    template <class Rows> void Refresh(const Rows& rows) {
        if (size_t(rows.Count()) != ids.size()) return Build(rows);
        size_t i = 0;
        for (const auto& row : rows) {
            const QString& now = row.BaseParameterID;
            QString& then = ids[i++];
            if (now.constData() == then.constData() && now.size() == then.size()) continue;
            if (now != then) return Build(rows);
            then = now;
        }
    }

    const std::vector<int32_t>* Positions(const QString& id) const {
        const auto it = exact.constFind(id);
        return it == exact.cend() ? nullptr : &it->positions;
    }
    int32_t First(const QString& id) const {
        const std::vector<int32_t>* p = Positions(id);
        return p ? p->front() : 0;
    }
    int32_t FirstIgnoringCase(const QString& id) const {
        const auto it = exact.constFind(id); // a known identifier needs no conversion
        return it != exact.cend() ? it->firstIgnoringCase : firstIgnoringCase.value(id.toUpper(), 0);
    }
};

// For each recipe position, what the option index holds for its identifier: the option rows
// (exact; nullptr when none) and the first of them with letter case ignored. Made for the
// builds of the two indexes it was made from.
struct RecipeOptions {
    std::vector<const std::vector<int32_t>*> rows;
    std::vector<int32_t> firstIgnoringCase;
    uint64_t recipeBuilds = UINT64_MAX;
    uint64_t optionBuilds = UINT64_MAX;

    void Follow(const IdIndex& recipe, const IdIndex& options) {
        if (recipeBuilds == recipe.builds && optionBuilds == options.builds) return;
        recipeBuilds = recipe.builds;
        optionBuilds = options.builds;
        rows.assign(recipe.ids.size(), nullptr);
        firstIgnoringCase.assign(recipe.ids.size(), 0);
        for (size_t i = 0; i < recipe.ids.size(); ++i) {
            rows[i] = options.Positions(recipe.ids[i]);
            firstIgnoringCase[i] = options.FirstIgnoringCase(recipe.ids[i]);
        }
    }
};

struct LookupState {
    int depth = 0;
    bool enabled = true;
    bool active = false; // the outermost scope opened with the index on
    IdIndex recipe;
    IdIndex options;
    IdIndex parameters;
    IdIndex relations;
    RecipeOptions recipeOptions;
    // Locale numbers already read, and the number format they were read in.
    QHash<QString, std::optional<double>> numbers;
    QLocale numbersLocale;
    // Driver numbers already read (the same in every locale).
    QHash<QString, std::optional<double>> driverNumbers;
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

template <class Rows>
std::vector<int32_t> AllExact(const Rows& rows, const IdIndex& index, const QString& id) {
    const int16_t count = WalkCount(rows);
    if (Indexed()) {
        const std::vector<int32_t>* positions = index.Positions(id);
        return positions ? *positions : std::vector<int32_t>{};
    }
    std::vector<int32_t> positions;
    for (int32_t i = 1; i <= count; ++i)
        if (rows.Item(i).BaseParameterID == id) positions.push_back(i);
    return positions;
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
    return AllExact(*G.CurrentRecipe, State().recipe, id);
}

std::vector<int32_t> OptionPositions(const QString& id) {
    return AllExact(*G.DAT_BaseParameterRows, State().options, id);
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
    const coll_DAT_BaseParameter& rows = *G.DAT_BaseParameterRows;
    if (Indexed()) {
        WalkCount(rows);
        if (const std::vector<int32_t>* positions = State().options.Positions(id))
            for (int32_t position : *positions)
                if (rows.Item(position).Value == value) return &rows.Item(position);
        return nullptr;
    }
    return FirstOptionRowWhere(id, [value](const cls_DAT_BaseParameter& r) { return r.Value == value; });
}

int32_t FirstParameterRowPosition(const QString& id) {
    return FirstExact(*G.PAR_BaseParameterRows, State().parameters, id);
}

clsRecipe* FirstRecipeItemFor(int32_t position) {
    collRecipe& recipe = *G.CurrentRecipe;
    if (!Indexed()) return FirstRecipeItem(recipe.Item(position).BaseParameterID);
    WalkCount(recipe);
    return &recipe.Item(State().recipe.firstOfSame.at(size_t(position - 1)));
}

const cls_DAT_BaseParameter* FirstOptionRowWithValueFor(int32_t position, int32_t value) {
    if (!Indexed()) return FirstOptionRowWithValue(G.CurrentRecipe->Item(position).BaseParameterID, value);
    const coll_DAT_BaseParameter& rows = *G.DAT_BaseParameterRows;
    WalkCount(rows);
    if (const std::vector<int32_t>* positions = State().recipeOptions.rows.at(size_t(position - 1)))
        for (int32_t p : *positions)
            if (rows.Item(p).Value == value) return &rows.Item(p);
    return nullptr;
}

void PrefetchOptionRowsFor(int32_t position) {
    if (!Indexed()) return;
    const std::vector<const std::vector<int32_t>*>& rows = State().recipeOptions.rows;
    if (position < 1 || size_t(position) > rows.size() || !rows[size_t(position - 1)]) return;
    const coll_DAT_BaseParameter& options = *G.DAT_BaseParameterRows;
    for (int32_t p : *rows[size_t(position - 1)])
        if (p >= 1 && p <= options.Count()) __builtin_prefetch(&options.Item(p).Value);
}

int32_t FirstOptionPositionIgnoringCaseFor(int32_t position) {
    if (!Indexed()) return FirstOptionPositionIgnoringCase(G.CurrentRecipe->Item(position).BaseParameterID);
    WalkCount(*G.DAT_BaseParameterRows);
    return State().recipeOptions.firstIgnoringCase.at(size_t(position - 1));
}

std::vector<int32_t> RelationPositions(const QString& id) {
    return AllExact(*G.DAT_LinkedRelationsRows, State().relations, id);
}

LookupScope::LookupScope() {
    LookupState& s = State();
    if (s.depth == 0) {
        s.active = false;
        if (s.enabled) {
            s.recipe.Refresh(*G.CurrentRecipe);
            s.options.Refresh(*G.DAT_BaseParameterRows);
            s.parameters.Refresh(*G.PAR_BaseParameterRows);
            s.relations.Refresh(*G.DAT_LinkedRelationsRows);
            s.recipeOptions.Follow(s.recipe, s.options);
            const QLocale locale = Numbers::CurrentLocale();
            if (s.driverNumbers.size() > 10000) s.driverNumbers.clear();
            if (!(locale == s.numbersLocale) || s.numbers.size() > 10000) {
                s.numbers.clear();
                s.numbersLocale = locale;
            }
            s.active = true;
        }
    }
    ++s.depth;
}

LookupScope::~LookupScope() {
    --State().depth;
}

std::optional<double> TryLocaleNumber(const QString& text) {
    if (!Indexed()) return Numbers::TryLocaleNumber(text);
    QHash<QString, std::optional<double>>& numbers = State().numbers;
    const auto known = numbers.constFind(text);
    if (known != numbers.cend()) return *known;
    const std::optional<double> number = Numbers::TryLocaleNumber(text);
    numbers.insert(text, number);
    return number;
}

double LocaleNumber(const QString& text) {
    if (const std::optional<double> number = TryLocaleNumber(text)) return *number;
    ThrowRuntimeError(Err::TypeMismatch);
}

std::optional<double> TryDriverNumber(const QString& text) {
    if (!Indexed()) return Numbers::TryDriverNumber(text);
    QHash<QString, std::optional<double>>& numbers = State().driverNumbers;
    const auto known = numbers.constFind(text);
    if (known != numbers.cend()) return *known;
    const std::optional<double> number = Numbers::TryDriverNumber(text);
    numbers.insert(text, number);
    return number;
}

double DriverNumber(const QString& text) {
    if (const std::optional<double> number = TryDriverNumber(text)) return *number;
    ThrowRuntimeError(Err::TypeMismatch);
}

void SetLookupIndexEnabled(bool enabled) {
    State().enabled = enabled;
}

bool LookupIndexEnabled() {
    return State().enabled;
}

} // namespace Rules
