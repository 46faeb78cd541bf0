/*
 * Runs Save As and Save around the caller's steps. Save As first calls ChooseFile inside one error
 * trap and gives back an empty result on a cancel or a failure. Both commands then pass the path
 * to WriteSteps, which runs BeforeWrite, the recipe write, the flag updates and AfterWrite inside
 * a second trap. The result holds the path, whether the write finished and, only when it did not,
 * the trapped error.
 */
#include "state/RecipeSave.h"

#include "model/modRecipeFile.h"
#include "state/Drivers.h"
#include "state/Globals.h"

#include <tuple>

namespace {

// The two trap labels differ only in where the space sits, so the "Error In " box tells a Save As
// failure from a Save failure.
const QString SaveAsTrap = QStringLiteral("ErrReadRecipeSaveRecipeToFileHandler ");
const QString SaveTrap = QStringLiteral(" ErrReadRecipeSaveRecipeToFileHandler");

// BeforeWrite, the write, RecipeFileName (Save As), AfterWrite, under the trap.
RecipeSaveResult WriteSteps(const QString& path, const QString& fileTitle, const QString& trapLabel,
                            bool becomesRecipeFile, const RecipeSaveSteps& steps) {
    RecipeSaveResult result;
    result.Path = path;
    // Receives the trapped failure; it is copied into the result only when the write never
    // finished.
    AppError error(0, {}, {});
    const bool done = ErrorTrap(
        trapLabel,
        [&] {
            if (steps.BeforeWrite) steps.BeforeWrite(fileTitle);
            RecipeFile::Write(path, *Drivers().CurrentRecipe, G.RecipeComment, G.RecipeXmlRootName);
            // Set straight after the write, so a failure in AfterWrite still leaves Written true
            // and, by the check below, no Error.
            result.Written = true;
            G.RecipeModified = false; // what is shown is what the file holds
            if (becomesRecipeFile) G.RecipeFileName = path;
            if (steps.AfterWrite) steps.AfterWrite(path);
        },
        &error);
    if (!done && !result.Written) result.Error = error;
    return result;
}

} // namespace

QString RecipeSaveFolder() {
    return RecipeFile::RecipeFolder(G.LanguageName, G.DeviceName, G.DeviceName);
}

RecipeSaveResult SaveRecipeAs(const RecipeSaveSteps& steps) {
    QString target;
    QString fileTitle;
    if (!ErrorTrap(SaveAsTrap, [&] {
            if (steps.ChooseFile) std::tie(target, fileTitle) = steps.ChooseFile(RecipeSaveFolder());
        }))
        return {};
    // A cancelled dialog gives an empty path: nothing is written and Path stays "".
    if (target.isEmpty()) return {};
    return WriteSteps(target, fileTitle, SaveAsTrap, true, steps);
}

RecipeSaveResult SaveRecipe(const RecipeSaveSteps& steps) {
    // Save passes an empty file title and leaves RecipeFileName as it is.
    return WriteSteps(G.RecipeFileName, QString(), SaveTrap, false, steps);
}
