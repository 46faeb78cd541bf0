#include "rules/RuleLookups.h"

#include "rules/RulesCommon.h"
#include "state/Drivers.h"

#include <QHash>
#include <stdexcept>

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
    std::vector<const void*> records; // by position: the record, so that a replaced one rebuilds
    std::vector<int32_t> firstOfSame; // by position: the first position of the same identifier
    QHash<QString, Matches> exact;
    QHash<QString, int32_t> firstIgnoringCase; // by the identifier in capitals
    uint64_t builds = 0;                       // how often the index was built
    bool checked = false;                      // against its collection, in the outermost scope

    template <class Rows> void Build(const Rows& rows) {
        ++builds;
        ids.clear();
        records.clear();
        firstOfSame.clear();
        exact.clear();
        firstIgnoringCase.clear();
        ids.reserve(size_t(rows.Count()));
        records.reserve(size_t(rows.Count()));
        firstOfSame.reserve(size_t(rows.Count()));
        int32_t position = 0;
        for (const auto& row : rows) {
            ++position;
            ids.push_back(row.BaseParameterID);
            records.push_back(&row);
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
    // The records lie apart in memory: the walk asks for a few ahead of the one it reads.
    template <class Rows> void Refresh(const Rows& rows) {
        const int32_t count = rows.Count();
        if (size_t(count) != ids.size()) return Build(rows);
        constexpr int32_t ahead = 8;
        for (int32_t i = 1; i <= count; ++i) {
            if (i + ahead <= count) __builtin_prefetch(&rows.Item(i + ahead).BaseParameterID);
            const auto& record = rows.Item(i);
            if (static_cast<const void*>(&record) != records[size_t(i - 1)]) return Build(rows);
            const QString& now = record.BaseParameterID;
            QString& then = ids[size_t(i - 1)];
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

// The rows of a table by a whole-number identifier (the conditional rules by KnockIFID): the
// last position of each, as they stood when the index was built.
struct NumberIndex {
    std::vector<int32_t> ids;
    QHash<int32_t, int32_t> last;
    QHash<int32_t, int32_t> first;
    bool checked = false;

    template <class Rows, class Id> void Refresh(const Rows& rows, Id id) {
        bool same = size_t(rows.Count()) == ids.size();
        for (size_t i = 0; same && i < ids.size(); ++i) same = id(rows.Item(int32_t(i) + 1)) == ids[i];
        if (same) return;
        ids.clear();
        last.clear();
        first.clear();
        int32_t position = 0;
        for (const auto& row : rows) {
            ids.push_back(id(row));
            last.insert(ids.back(), ++position);
            if (!first.contains(ids.back())) first.insert(ids.back(), position);
        }
    }
};

// For each recipe position, what the option index holds for its identifier: the positions of
// its option rows (exact), laid out one after another (rows of position i at [start[i - 1],
// start[i]); none when the identifier has no rows), and the first of them with letter case
// ignored. Made for the builds of the two indexes it was made from.
struct RecipeOptions {
    std::vector<int32_t> start;
    std::vector<int32_t> rows;
    std::vector<const cls_DAT_BaseParameter*> records; // the records of `rows`
    std::vector<int32_t> firstIgnoringCase;
    uint64_t recipeBuilds = UINT64_MAX;
    uint64_t optionBuilds = UINT64_MAX;

    void Follow(const IdIndex& recipe, const IdIndex& options) {
        if (recipeBuilds == recipe.builds && optionBuilds == options.builds) return;
        recipeBuilds = recipe.builds;
        optionBuilds = options.builds;
        start.assign(1, 0);
        rows.clear();
        firstIgnoringCase.assign(recipe.ids.size(), 0);
        for (size_t i = 0; i < recipe.ids.size(); ++i) {
            if (const std::vector<int32_t>* positions = options.Positions(recipe.ids[i]))
                rows.insert(rows.end(), positions->begin(), positions->end());
            start.push_back(int32_t(rows.size()));
            firstIgnoringCase[i] = options.FirstIgnoringCase(recipe.ids[i]);
        }
        records.clear();
        for (const int32_t p : rows)
            records.push_back(static_cast<const cls_DAT_BaseParameter*>(options.records[size_t(p - 1)]));
    }
    // The option rows of recipe position `position` (1-based, within the recipe).
    const cls_DAT_BaseParameter* const* BeginRecord(int32_t position) const {
        return records.data() + start[size_t(position - 1)];
    }
    const cls_DAT_BaseParameter* const* EndRecord(int32_t position) const {
        return records.data() + start[size_t(position)];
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
    IdIndex knockOns;
    NumberIndex knockIFs;
    NumberIndex bitWords;
    // FirstOptionPositionIgnoringCaseAt: by place, the text asked for, its answer and the build
    // of the option index it came from.
    struct PlaceAnswer {
        QString id;
        int32_t position = 0;
        uint64_t build = 0;
    };
    std::vector<PlaceAnswer> places;
    // Locale numbers already read, and the number format they were read in.
    QHash<QString, std::optional<double>> numbers;
    QLocale numbersLocale;
    // Driver numbers already read (the same in every locale).
    QHash<QString, std::optional<double>> driverNumbers;
};

LookupState TheState; // the rules engine's only state of its lookups, used from the main thread

LookupState& State() {
    return TheState;
}

bool Indexed() {
    const LookupState& s = State();
    return s.active && s.depth > 0;
}

// The index of a collection, checked against it once in the outermost scope (inside a scope only).
template <class Rows> IdIndex& Checked(IdIndex& index, const Rows& rows) {
    if (Indexed() && !index.checked) {
        index.Refresh(rows);
        index.checked = true;
    }
    return index;
}

IdIndex& RecipeIndex() {
    return Checked(State().recipe, *Drivers().CurrentRecipe);
}
IdIndex& OptionIndex() {
    return Checked(State().options, *Drivers().DAT_BaseParameterRows);
}

// The option rows by recipe position, following both indexes.
const RecipeOptions& RecipeOptionRows() {
    LookupState& s = State();
    s.recipeOptions.Follow(RecipeIndex(), OptionIndex());
    return s.recipeOptions;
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
    return position ? &Drivers().CurrentRecipe->Item(position) : nullptr;
}

int32_t FirstRecipePosition(const QString& id) {
    return FirstExact(*Drivers().CurrentRecipe, RecipeIndex(), id);
}

int32_t LastRecipePosition(const QString& id) {
    const std::vector<int32_t> positions = RecipePositions(id);
    return positions.empty() ? 0 : positions.back();
}

std::vector<int32_t> RecipePositions(const QString& id) {
    return AllExact(*Drivers().CurrentRecipe, RecipeIndex(), id);
}

std::vector<int32_t> OptionPositions(const QString& id) {
    return AllExact(*Drivers().DAT_BaseParameterRows, OptionIndex(), id);
}

clsRecipe* FirstRecipeItemIgnoringCase(const QString& id) {
    const int32_t position = FirstIgnoringCase(*Drivers().CurrentRecipe, RecipeIndex(), id);
    return position ? &Drivers().CurrentRecipe->Item(position) : nullptr;
}

const cls_DAT_BaseParameter* FirstOptionRow(const QString& id) {
    const int32_t position = FirstExact(*Drivers().DAT_BaseParameterRows, OptionIndex(), id);
    return position ? &Drivers().DAT_BaseParameterRows->Item(position) : nullptr;
}

int32_t FirstOptionPositionIgnoringCase(const QString& id) {
    return FirstIgnoringCase(*Drivers().DAT_BaseParameterRows, OptionIndex(), id);
}

const cls_DAT_BaseParameter*
FirstOptionRowWhere(const QString& id, const std::function<bool(const cls_DAT_BaseParameter&)>& test) {
    const coll_DAT_BaseParameter& rows = *Drivers().DAT_BaseParameterRows;
    if (Indexed()) {
        WalkCount(rows);
        if (const std::vector<int32_t>* positions = OptionIndex().Positions(id))
            for (int32_t position : *positions)
                if (test(rows.Item(position))) return &rows.Item(position);
        return nullptr;
    }
    const int32_t position =
        WalkFirst(rows, [&](const cls_DAT_BaseParameter& r) { return r.BaseParameterID == id && test(r); });
    return position ? &rows.Item(position) : nullptr;
}

const cls_DAT_BaseParameter* FirstOptionRowWithValue(const QString& id, int32_t value) {
    const coll_DAT_BaseParameter& rows = *Drivers().DAT_BaseParameterRows;
    if (Indexed()) {
        WalkCount(rows);
        if (const std::vector<int32_t>* positions = OptionIndex().Positions(id))
            for (int32_t position : *positions)
                if (rows.Item(position).Value == value) return &rows.Item(position);
        return nullptr;
    }
    return FirstOptionRowWhere(id, [value](const cls_DAT_BaseParameter& r) { return r.Value == value; });
}

int32_t FirstParameterRowPosition(const QString& id) {
    return FirstExact(*Drivers().PAR_BaseParameterRows,
                      Checked(State().parameters, *Drivers().PAR_BaseParameterRows), id);
}

clsRecipe* FirstRecipeItemFor(int32_t position) {
    collRecipe& recipe = *Drivers().CurrentRecipe;
    if (!Indexed()) return FirstRecipeItem(recipe.Item(position).BaseParameterID);
    WalkCount(recipe);
    return &recipe.Item(RecipeIndex().firstOfSame.at(size_t(position - 1)));
}

const cls_DAT_BaseParameter* FirstOptionRowWithValueFor(int32_t position, int32_t value) {
    if (!Indexed())
        return FirstOptionRowWithValue(Drivers().CurrentRecipe->Item(position).BaseParameterID, value);
    WalkCount(*Drivers().DAT_BaseParameterRows);
    const RecipeOptions& options = RecipeOptionRows();
    if (position < 1 || size_t(position) >= options.start.size()) throw std::out_of_range("recipe position");
    for (auto p = options.BeginRecord(position), end = options.EndRecord(position); p != end; ++p)
        if ((*p)->Value == value) return *p;
    return nullptr;
}

void PrefetchOptionRowsFor(int32_t position) {
    if (!Indexed()) return;
    const RecipeOptions& options = RecipeOptionRows();
    if (position < 1 || size_t(position) >= options.start.size()) return;
    for (auto p = options.BeginRecord(position), end = options.EndRecord(position); p != end; ++p) {
        __builtin_prefetch(&(*p)->Value);
        __builtin_prefetch(&(*p)->ScreenText);
    }
}

int32_t FirstOptionPositionIgnoringCaseFor(int32_t position) {
    if (!Indexed())
        return FirstOptionPositionIgnoringCase(Drivers().CurrentRecipe->Item(position).BaseParameterID);
    WalkCount(*Drivers().DAT_BaseParameterRows);
    return RecipeOptionRows().firstIgnoringCase.at(size_t(position - 1));
}

std::vector<int32_t> KnockOnRulePositions(const QString& id) {
    const coll_KNK_BaseParameter& rules = *Drivers().KNK_BaseParameterRows;
    if (Indexed()) {
        const std::vector<int32_t>* positions = Checked(State().knockOns, rules).Positions(id);
        return positions ? *positions : std::vector<int32_t>{};
    }
    std::vector<int32_t> positions;
    const int32_t count = rules.Count();
    for (int32_t i = 1; i <= count; ++i)
        if (rules.Item(i).BaseParameterID == id) positions.push_back(i);
    return positions;
}

int32_t LastKnockIFPosition(int32_t KnockIFID) {
    const coll_KNK_KnockIF& rules = *Drivers().KNK_KnockIFRows;
    if (Indexed()) {
        NumberIndex& index = State().knockIFs;
        if (!index.checked) {
            index.Refresh(rules, [](const cls_KNK_KnockIF& r) { return r.KnockIFID; });
            index.checked = true;
        }
        return index.last.value(KnockIFID, 0);
    }
    int32_t found = 0;
    const int32_t count = rules.Count();
    for (int32_t i = 1; i <= count; ++i)
        if (rules.Item(i).KnockIFID == KnockIFID) found = i;
    return found;
}

int32_t FirstBitWisePosition(int32_t BitWiseID) {
    const coll_DAT_BitWise& rows = *Drivers().DAT_BitWiseRows;
    if (Indexed()) {
        NumberIndex& index = State().bitWords;
        if (!index.checked) {
            index.Refresh(rows, [](const cls_DAT_BitWise& r) { return r.BitWiseID; });
            index.checked = true;
        }
        return index.first.value(BitWiseID, 0);
    }
    const int32_t count = rows.Count();
    for (int32_t i = 1; i <= count; ++i)
        if (rows.Item(i).BitWiseID == BitWiseID) return i;
    return 0;
}

int32_t FirstOptionPositionIgnoringCaseAt(const QString& id, size_t place) {
    if (!Indexed() || place >= (size_t(1) << 20) || !const_cast<QString&>(id).data_ptr().d_ptr())
        return FirstOptionPositionIgnoringCase(id);
    WalkCount(*Drivers().DAT_BaseParameterRows);
    IdIndex& index = OptionIndex();
    std::vector<LookupState::PlaceAnswer>& places = State().places;
    if (place >= places.size()) places.resize(place + 1);
    LookupState::PlaceAnswer& answer = places[place];
    // The answer holds a copy of the text it was given for, so that data stays alive and
    // unchanged (a write to a shared text copies it first): the same data is the same text.
    if (answer.build == index.builds && answer.id.constData() == id.constData() &&
        answer.id.size() == id.size())
        return answer.position;
    answer.position = index.FirstIgnoringCase(id);
    answer.id = id;
    answer.build = index.builds;
    return answer.position;
}

void PrefetchOptionRowAt(const QString& id, size_t place) {
    const coll_DAT_BaseParameter& rows = *Drivers().DAT_BaseParameterRows;
    if (!Indexed() || rows.Count() > INT16_MAX) return;
    const int32_t position = FirstOptionPositionIgnoringCaseAt(id, place);
    if (position >= 1 && position <= rows.Count()) __builtin_prefetch(&rows.Item(position).Value);
}

std::vector<int32_t> RelationPositions(const QString& id) {
    return AllExact(*Drivers().DAT_LinkedRelationsRows,
                    Checked(State().relations, *Drivers().DAT_LinkedRelationsRows), id);
}

LookupScope::LookupScope() {
    LookupState& s = State();
    if (s.depth == 0) {
        s.active = false;
        if (s.enabled) {
            // Each index is checked against its collection when first asked for in the scope.
            for (IdIndex* index : {&s.recipe, &s.options, &s.parameters, &s.relations, &s.knockOns})
                index->checked = false;
            s.knockIFs.checked = false;
            s.bitWords.checked = false;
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
