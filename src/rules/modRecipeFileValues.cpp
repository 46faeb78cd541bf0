/*
 * Holds a recipe loaded from a file to the limits that the driver and its knock-on rules give, and
 * then makes each loaded item's shown text stand for its value. Each round rebuilds the limits
 * from the driver copy and the rules, and every file value outside them goes back to the driver's
 * value; rounds repeat until one refuses nothing. The shown texts are then checked against the
 * option rows or, for TEXT items, against the number at the decimals that the input range and
 * decimal point position give. All of this works in place on the current recipe.
 */
#include "rules/modRecipeFileValues.h"

#include "core/modNumbers.h"
#include "model/modRecipeFile.h"
#include "rules/modRecalculatedValues.h"
#include "rules/modRecipePrint.h"
#include "state/Drivers.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <optional>

std::vector<FileValueRefused> KeepFileValuesWithinLimits(const RecipeFile::Contents& contents,
                                                         const std::vector<clsRecipe>& driver) {
    collRecipe& recipe = *Drivers().CurrentRecipe;
    // Items past the shortest of the recipe, the driver copy and the file contents are never
    // reset, tested or restored.
    const size_t count = std::min({size_t(recipe.Count()), driver.size(), contents.Items.size()});
    std::vector<std::optional<FileValueRefused>> refused(count);
    // A refusal can change the limits of another item (a rule names the refused one), so the
    // limits are derived again after each round that refused something.
    for (bool again = true; again;) {
        again = false;
        for (size_t i = 0; i < count; ++i) {
            clsRecipe& item = recipe.Item(int32_t(i + 1));
            item.MaxValue = driver[i].MaxValue;
            item.MinValue = driver[i].MinValue;
        }
        // The driver's limits come back before the rules run, so a limit narrowed by a rule that
        // stops holding after a refusal does not linger.
        ReadRecipeChangeMaxMin();
        for (size_t i = 0; i < count; ++i) {
            if (refused[i] || contents.Items[i].State != RecipeFile::ItemState::Read) continue;
            const clsRecipe& item = recipe.Item(int32_t(i + 1));
            // A file value equal to the driver's is never refused, even when it lies outside
            // limits the rules have narrowed.
            if (item.Value == driver[i].Value) continue;
            if (item.Value <= item.MaxValue && item.Value >= item.MinValue) continue;
            refused[i] = FileValueRefused{item.BaseParameterID, item.ParameterName, item.Value,
                                          item.MinValue,        item.MaxValue,      driver[i].Value};
            // A round repeats only after it refuses a new item, so at most count + 1 rounds run.
            // Example: A loads 120 against 0..100 and is refused; A's restored driver value can
            // make a rule give B 0..50, so B's loaded 80 is refused in the next round.
            again = true;
        }
        for (size_t i = 0; i < count; ++i) {
            if (!refused[i]) continue;
            clsRecipe& item = recipe.Item(int32_t(i + 1));
            item.Value = driver[i].Value;
            item.ScreenText = driver[i].ScreenText;
        }
    }
    std::vector<FileValueRefused> result;
    for (const std::optional<FileValueRefused>& r : refused)
        if (r) result.push_back(*r);
    KeepShownTextsTrue(contents);
    return result;
}

namespace {

bool SameId(const QString& a, const QLatin1String b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// What the read's shown texts depend on, taken from the recipe as a read leaves it.
struct ShownTextRules {
    bool RangeHasDecimal = false;
    bool TemperatureRange = false;
    int DecimalPointPosition = 0;

    int Decimals(const clsRecipe& item) const {
        if (item.MasterCategory.contains(QLatin1String("FixedDecimal"))) return 1;
        if (item.DecimalPoint == 0) return 0;
        if (RangeHasDecimal) return 1;
        return TemperatureRange ? 0 : DecimalPointPosition;
    }
};

// The option row's text for the value: the last row of the parameter with it, as a read takes it.
const QString* OptionText(const std::vector<const cls_DAT_BaseParameter*>* rows, int32_t value) {
    const QString* text = nullptr;
    if (rows)
        for (const cls_DAT_BaseParameter* row : *rows)
            if (row->Value == value) text = &row->ScreenText;
    return text;
}

// Lets a file text match any option row with the value, so that text is kept instead of being
// swapped for the last row's text.
bool AnyOptionText(const std::vector<const cls_DAT_BaseParameter*>* rows, int32_t value,
                   const QString& text) {
    if (rows)
        for (const cls_DAT_BaseParameter* row : *rows)
            if (row->Value == value && row->ScreenText == text) return true;
    return false;
}

// The number a shown text stands for, with the point or the user's decimal sign.
std::optional<double> ShownNumber(const QString& text) {
    if (const std::optional<double> n = Numbers::TryDriverNumber(text)) return n;
    return Numbers::TryLocaleNumber(text);
}

} // namespace

void KeepShownTextsTrue(const RecipeFile::Contents& contents) {
    collRecipe& recipe = *Drivers().CurrentRecipe;
    const size_t count = std::min(size_t(recipe.Count()), contents.Items.size());
    QHash<QString, std::vector<const cls_DAT_BaseParameter*>> options;
    for (const cls_DAT_BaseParameter& row : *Drivers().DAT_BaseParameterRows)
        options[row.BaseParameterID].push_back(&row);
    const auto read = [&](size_t i) { return contents.Items[i].State == RecipeFile::ItemState::Read; };

    // The input range's option first: whether it shows a decimal decides the numbers' decimals.
    ShownTextRules rules;
    // Every item counts in this pass, read or not; when identifiers repeat, the last such item
    // sets the rule.
    for (size_t i = 0; i < count; ++i) {
        clsRecipe& item = recipe.Item(int32_t(i + 1));
        if (item.BaseParameterID == QLatin1String("Universal_Input_Range")) {
            const int32_t value = Numbers::WholeNumber32(item.Value);
            const auto rows = options.constFind(item.BaseParameterID);
            const auto* found = rows == options.constEnd() ? nullptr : &*rows;
            if (read(i) && !AnyOptionText(found, value, item.ScreenText))
                if (const QString* text = OptionText(found, value)) item.ScreenText = *text;
            // Tested on the unrounded Value, so 31 is a temperature range and 31.4 is not.
            rules.TemperatureRange = item.Value <= 31;
            // Taken after the fix above, so the option's text, not a wrong file text, decides
            // whether numbers show a decimal.
            rules.RangeHasDecimal = item.ScreenText.contains(QLatin1Char('.'));
        } else if (item.BaseParameterID == QLatin1String("Decimal_Point_Position")) {
            rules.DecimalPointPosition = Numbers::WholeNumber16(item.Value);
        }
    }
    for (size_t i = 0; i < count; ++i) {
        if (!read(i)) continue;
        clsRecipe& item = recipe.Item(int32_t(i + 1));
        const int32_t value = Numbers::WholeNumber32(item.Value);
        const auto rows = options.constFind(item.BaseParameterID);
        const auto* found = rows == options.constEnd() ? nullptr : &*rows;
        // An option row for the value settles the text whatever the display type.
        if (const QString* text = OptionText(found, value)) {
            if (!AnyOptionText(found, value, item.ScreenText)) item.ScreenText = *text;
            continue;
        }
        // Other kinds, and Engineering_units, keep the file's text when no option row has their
        // value.
        if (!SameId(item.DisplayType, QLatin1String("TEXT")) ||
            SameId(item.BaseParameterID, QLatin1String("Engineering_units")))
            continue;
        const int decimals = rules.Decimals(item);
        const std::optional<double> shown = ShownNumber(item.ScreenText);
        // The text is kept when its number, scaled by the decimals, lies within 0.5 of the rounded
        // value. With 1 decimal and value 125, "12.5" and "12.54" are kept, while "12.4" becomes
        // "12.5". A text that reads as no number is always rebuilt.
        if (shown && std::abs(*shown * std::pow(10.0, decimals) - value) < 0.5) continue;
        // With 0 decimals the text is made from the unrounded Value.
        item.ScreenText = decimals == 0 ? Numbers::NumberText(item.Value) : ShownNumberText(value, decimals);
    }
}

QString FileValueRefusedLine(const FileValueRefused& refused) {
    // For a value refused against 0 and 100 the line ends "(0 .. 100)". The three texts fill %1 to
    // %3 in one call, and then the limits fill %4 and %5.
    return QStringLiteral("%1 (%2) = %3 (%4 .. %5)")
        .arg(refused.ParameterName, refused.BaseParameterID, RecipeFile::ValueText(refused.FileValue))
        .arg(refused.MinValue)
        .arg(refused.MaxValue);
}
