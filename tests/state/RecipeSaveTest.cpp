// Save As and Save of the current recipe without any window: the file asked for, the write,
// RecipeFileName, and a failure given back with the old file kept.
#include "state/RecipeSave.h"
#include "model/modRecipeFile.h"
#include "platform/MsgBox.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "support/FileBytes.h"
#include "support/RulesFixture.h"
#include "support/TempAppFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <deque>
#include <gtest/gtest.h>

namespace {

QString CommentOf(const QString& path) {
    const collRecipe none;
    return RecipeFile::ReadFile(path, none).Comment;
}

class RecipeSave : public ::testing::Test {
protected:
    RecipeSave() {
        G.LanguageName = "English";
        G.DeviceName = "Dev100";
        G.RecipeXmlRootName = "Recipe";
        G.RecipeComment = "comment";
        G.RecipeFileName = "opened.xml";
        d.Parameter("Input_Range", 3);
        folder = app.Path() + "/Device_Database/English/__Dev100_Database/__Dev100_Parvane/__Dev100_Recipes/";
        QDir().mkpath(folder);
    }

    // Steps that answer the save dialog from `files` and record what the save ran.
    RecipeSaveSteps Steps() {
        RecipeSaveSteps steps;
        steps.ChooseFile = [this](const QString& start) {
            ran << "choose " + start;
            const QString path = files.empty() ? QString() : files.front();
            if (!files.empty()) files.pop_front();
            return std::pair{path, QFileInfo(path).fileName()};
        };
        steps.BeforeWrite = [this](const QString& title) { ran << "before " + title; };
        steps.AfterWrite = [this](const QString& path) { ran << "after " + path + " " + G.RecipeFileName; };
        return steps;
    }

    TempAppFolder app;
    DialogResponder boxes;
    RulesFixture d;
    QString folder;
    std::deque<QString> files;
    QStringList ran;
};

} // namespace

TEST_F(RecipeSave, SaveAsWritesTheChosenFileAndNamesTheRecipeFile) {
    // The save dialog asks before it gives back an existing file; the save writes what it got.
    const QString path = folder + "a.xml";
    WriteBytes(path, "old");
    files = {path};
    const RecipeSaveResult result = SaveRecipeAs(Steps());

    EXPECT_TRUE(result.Written);
    EXPECT_FALSE(result.Error);
    EXPECT_EQ(result.Path, path);
    EXPECT_EQ(ran, (QStringList{"choose " + folder, "before a.xml", "after " + path + " " + path}));
    EXPECT_TRUE(boxes.Records().empty());
    EXPECT_EQ(CommentOf(path), "comment");
    EXPECT_EQ(G.RecipeFileName, path);

    // Save writes the file last saved, and leaves its name.
    G.RecipeComment = "later";
    ran.clear();
    EXPECT_TRUE(SaveRecipe(Steps()).Written);
    EXPECT_EQ(ran, (QStringList{"before ", "after " + path + " " + path}));
    EXPECT_EQ(CommentOf(path), "later");
}

TEST_F(RecipeSave, ACancelledDialogWritesAndChangesNothing) {
    const RecipeSaveResult result = SaveRecipeAs(Steps());
    EXPECT_FALSE(result.Written);
    EXPECT_FALSE(result.Error);
    EXPECT_EQ(result.Path, QString());
    EXPECT_EQ(ran, QStringList{"choose " + folder});
    EXPECT_TRUE(QDir(folder).isEmpty());
    EXPECT_EQ(G.RecipeFileName, "opened.xml");
    EXPECT_TRUE(boxes.Records().empty());
}

TEST_F(RecipeSave, AFailedWriteKeepsTheOldFileAndIsGivenBack) {
    // Save As and Save, with the debug switch on: its box is the only one the engine shows.
    G.ShowErrorBoxes = 1;
    Drivers().CurrentRecipe->Item(1).BaseParameterID = "2 x"; // no XML name
    const QString path = folder + "b.xml";
    WriteBytes(path, "old");
    files = {path};
    const RecipeSaveResult asResult = SaveRecipeAs(Steps());
    ASSERT_TRUE(asResult.Error);
    EXPECT_FALSE(asResult.Written);
    EXPECT_EQ(asResult.Path, path);
    EXPECT_EQ(ReadAll(path), "old");
    EXPECT_EQ(G.RecipeFileName, "opened.xml");
    ASSERT_FALSE(ran.isEmpty());
    EXPECT_EQ(ran.last(), "before b.xml"); // AfterWrite did not run

    G.RecipeFileName = path;
    const RecipeSaveResult saveResult = SaveRecipe(Steps());
    ASSERT_TRUE(saveResult.Error);
    EXPECT_EQ(saveResult.Error->Description, asResult.Error->Description);
    EXPECT_EQ(ReadAll(path), "old");
    EXPECT_EQ(boxes.MsgBoxPrompts(), (QStringList{"Error In ErrReadRecipeSaveRecipeToFileHandler ",
                                                  "Error In  ErrReadRecipeSaveRecipeToFileHandler"}));

    // A failure after the write (in AfterWrite) leaves the file written.
    Drivers().CurrentRecipe->Item(1).BaseParameterID = "Input_Range";
    RecipeSaveSteps steps = Steps();
    steps.AfterWrite = [](const QString&) { throw AppError(5, {}, "late"); };
    const RecipeSaveResult late = SaveRecipe(steps);
    EXPECT_TRUE(late.Written);
    EXPECT_FALSE(late.Error);
    EXPECT_EQ(CommentOf(path), "comment");
}
