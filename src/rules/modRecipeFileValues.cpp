#include "rules/modRecipeFileValues.h"

#include "model/modRecipeFile.h"
#include "rules/modRecipePrint.h"
#include "state/Drivers.h"

#include <algorithm>
#include <optional>

std::vector<FileValueRefused> KeepFileValuesWithinLimits(const RecipeFile::Contents& contents,
                                                         const std::vector<clsRecipe>& driver) {
    collRecipe& recipe = *Drivers().CurrentRecipe;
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
        ReadRecipeChangeMaxMin();
        for (size_t i = 0; i < count; ++i) {
            if (refused[i] || contents.Items[i].State != RecipeFile::ItemState::Read) continue;
            const clsRecipe& item = recipe.Item(int32_t(i + 1));
            if (item.Value == driver[i].Value) continue;
            if (item.Value <= item.MaxValue && item.Value >= item.MinValue) continue;
            refused[i] = FileValueRefused{item.BaseParameterID, item.ParameterName, item.Value,
                                          item.MinValue,        item.MaxValue,      driver[i].Value};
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
    return result;
}

QString FileValueRefusedLine(const FileValueRefused& refused) {
    return QStringLiteral("%1 (%2) = %3 (%4 .. %5)")
        .arg(refused.ParameterName, refused.BaseParameterID, RecipeFile::ValueText(refused.FileValue))
        .arg(refused.MinValue)
        .arg(refused.MaxValue);
}
