#pragma once
// Saving the current recipe to a recipe file, as Save As and Save of the main window do,
// without the window: the file asked for and asked about, the write whole or not at all, and
// RecipeFileName; a good write clears RecipeModified. What only a window can do (the save dialog, the comment
// dialog, the status bar, the caption, the confirmation) comes in as steps; the window tells the user of a
// failure.

#include "core/modErrorHandling.h"

#include <QString>
#include <functional>
#include <optional>
#include <utility>

// The steps a save runs beside the write. Each may be left empty.
struct RecipeSaveSteps {
    // Save As: the save dialog started in the folder; the chosen path and its file title, an
    // empty path when cancelled. An existing file comes back only when the user let it be
    // replaced.
    std::function<std::pair<QString, QString>(const QString& folder)> ChooseFile;
    // Runs once the file is known, before the write, with the file title (Save: "").
    std::function<void(const QString& fileTitle)> BeforeWrite;
    // Runs after a good write, with the file's path.
    std::function<void(const QString& path)> AfterWrite;
};

// What became of a save.
struct RecipeSaveResult {
    QString Path;                  // the file saved to; "" when none was chosen
    bool Written = false;          // the file was written
    std::optional<AppError> Error; // a failure after the file was known and before it was written
};

// The folder Save As starts in: the recipes folder of the device DeviceName (language
// LanguageName), the device name standing for the driver's folder.
QString RecipeSaveFolder();

// Save As: asks for the file (ChooseFile; the save dialog has already asked before it lets an
// existing file be replaced, see CommonDialog::ShowSave). Then BeforeWrite, the
// write of CurrentRecipe with RecipeComment under the root name RecipeXmlRootName, the path
// into RecipeFileName, and AfterWrite. Runs under the error trap
// "ErrReadRecipeSaveRecipeToFileHandler " (its debug box when ShowErrorBoxes is 1). Nothing is
// written or changed when the dialog is cancelled or fails; a failure before the write leaves
// the file as it was and is given back in Error; one after it (in AfterWrite) leaves Written
// true.
RecipeSaveResult SaveRecipeAs(const RecipeSaveSteps& steps);

// Save: BeforeWrite, the write to RecipeFileName as Save As writes, AfterWrite, under the
// error trap " ErrReadRecipeSaveRecipeToFileHandler". ChooseFile is not used.
RecipeSaveResult SaveRecipe(const RecipeSaveSteps& steps);
