// The main window's recipe writers as the user meets them: Save As with its save dialog,
// overwrite question, comment dialog, caption, status bar and confirmation; Save in the
// recipe-file start mode; failures that leave the old file and the window as they were.
#include "app/frmSelect.h"
#include "comms/modFile.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmSaveComments.h"
#include "model/modRecipeFile.h"
#include "platform/BusyCursor.h"
#include "platform/MsgBox.h"
#include "rules/modKnockOn.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "support/FileBytes.h"
#include "support/KeyTexts.h"
#include "support/RulesFixture.h"
#include "support/TempAppFolder.h"
#include "widgets/StatusBar.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <deque>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

namespace {

// The comment of a recipe file.
QString CommentOf(const QString& path) {
    const collRecipe none;
    return RecipeFile::ReadFile(path, none).Comment;
}

class SaveRecipe : public ::testing::Test {
protected:
    void SetUp() override {
        AddKeyTexts({"MAIN5", "SBAR18", "SBAR19", "SBAR26", "SBAR27", "SBAR28", "SBAR29", "ME35", "MA8",
                     "PV190", "SBAR7", "COMM1", "COMM2", "PV304", "PV305"});
        G.LanguageName = "English";
        frmSelect::Instance(); // its load makes the collections new and sets the main window's title
        G.DeviceName = "Dev100";
        G.RecipeXmlRootName = " Recipe ";
        d.Parameter("Input_Range", 3);
        d.Parameter("Setpoint", 12);
        folder = app.Path() + "/Device_Database/English/__Dev100_Database/__Dev100_Parvane/__Dev100_Recipes/";
        QDir().mkpath(folder);
        main = frmMain::Instance();
        Panel().SetText("before");
        Panel().SetBevel(StatusBarPanel::sbrNoBevel);
        main->setWindowTitle("caption");
        // Answers each comment dialog from the queue, and records what it showed.
        commentTimer = new QTimer;
        QObject::connect(commentTimer, &QTimer::timeout, [this] {
            if (!frmSaveComments::IsLoaded() || !frmSaveComments::Instance()->isVisible()) return;
            frmSaveComments* dlg = frmSaveComments::Instance();
            shown.push_back(dlg->windowTitle() + "|" + dlg->txtComments->toPlainText());
            std::optional<QString> answer;
            if (comments.empty())
                ADD_FAILURE() << "a comment dialog nobody expected";
            else
                answer = comments.front();
            if (!comments.empty()) comments.pop_front();
            if (answer) {
                dlg->txtComments->setPlainText(*answer);
                QTest::mouseClick(dlg->cmdOK, Qt::LeftButton);
            } else {
                QTest::keyClick(dlg, Qt::Key_Escape);
            }
        });
        commentTimer->start(5);
    }
    void TearDown() override {
        delete commentTimer;
        frmMain::Release();
        frmSelect::Unload();
        EXPECT_TRUE(comments.empty()) << "a comment dialog that did not show";
    }

    StatusBarPanel& Panel() { return main->sbarMain->Panels(1); }
    // The next comment dialog: type the text and press OK, or press Esc (nullopt).
    void AnswerComment(std::optional<QString> text) { comments.push_back(std::move(text)); }

    TempAppFolder app;
    DialogResponder boxes;
    RulesFixture d;
    QString folder;
    frmMain* main = nullptr;
    QTimer* commentTimer = nullptr;
    std::deque<std::optional<QString>> comments;
    QStringList shown; // "caption|text" of each comment dialog as it opened
};

TEST_F(SaveRecipe, SaveAsAsksWritesAndConfirms) {
    G.RecipeModified = true;
    G.RecipeComment = "old comment";
    boxes.AnswerFile(folder + "first"); // typed without an ending
    AnswerComment("My\ncomment");
    main->SaveRecipeToFile();

    const QString path = folder + "first.xml";
    ASSERT_EQ(boxes.Records().size(), 2u);
    const DialogRecord& save = boxes.Records()[0];
    EXPECT_EQ(save.Kind, "Save");
    EXPECT_EQ(save.Title, "");
    EXPECT_EQ(save.Default, folder); // the start folder
    EXPECT_EQ(save.Filter, "XML Files(*.xml)|*.xml");
    const DialogRecord& done = boxes.Records()[1];
    EXPECT_EQ(done.Prompt, "[MA8]\r\n" + path);
    EXPECT_EQ(done.Buttons, vbInformation);
    EXPECT_EQ(done.Title, AppTitle());

    EXPECT_EQ(shown, QStringList{"[MAIN5]|"}); // the held comment is not shown
    EXPECT_EQ(G.RecipeComment, "My\ncomment");
    EXPECT_EQ(CommentOf(path), "My\ncomment");
    EXPECT_EQ(main->windowTitle(), "[ME35]   - first.xml");
    EXPECT_EQ(Panel().Text(), "[SBAR19]");
    EXPECT_EQ(Panel().Bevel(), StatusBarPanel::sbrInset);
    EXPECT_FALSE(IsBusyPointer());
    EXPECT_EQ(G.RecipeFileName, path);
    EXPECT_FALSE(G.RecipeModified); // the file holds what is shown
}

// Closing asks to save a recipe with edits that no file holds, and only such a recipe.
TEST_F(SaveRecipe, TheSaveQuestionFollowsEditsAndGoodSaves) {
    AddKeyTexts({"MA5", "EXIT1"});
    // The close, answered so that the window stays: Cancel to MA5, No to EXIT1.
    const auto closeAsks = [&](int answer) {
        boxes.Clear();
        boxes.AnswerMsgBox(answer);
        main->mnuExit_Click();
        EXPECT_TRUE(frmMain::IsLoaded());
        return boxes.MsgBoxPrompts();
    };
    ApplyParameterChange("Setpoint", "5", "TEXT");
    EXPECT_EQ(closeAsks(vbCancel), QStringList{"[MA5]"});

    boxes.Clear();
    boxes.AnswerFile(folder + "kept.xml");
    AnswerComment("");
    ASSERT_TRUE(main->SaveRecipeToFile());
    EXPECT_EQ(closeAsks(vbNo), QStringList{"[EXIT1]"});

    // A save that fails keeps the edit to be saved.
    ApplyParameterChange("Setpoint", "6", "TEXT");
    QFile::remove(G.RecipeFileName);
    QDir().mkpath(G.RecipeFileName); // a folder where the file should be written
    frmSelect::Instance()->optRecipe->setChecked(true);
    boxes.Clear();
    main->SaveRecipeToFileSimple();
    ASSERT_EQ(boxes.MsgBoxPrompts().size(), 1);
    EXPECT_TRUE(boxes.MsgBoxPrompts()[0].startsWith("[PV190]"));
    EXPECT_EQ(closeAsks(vbCancel), QStringList{"[MA5]"});
}

TEST_F(SaveRecipe, AnExistingFileIsAskedAboutNoAsksAgainYesReplaces) {
    const QString path = folder + "a.xml";
    WriteBytes(path, "old");
    boxes.AnswerFile(path);
    boxes.AnswerMsgBox(vbNo);
    boxes.AnswerFile(path);
    boxes.AnswerMsgBox(vbYes);
    AnswerComment("c");
    main->SaveRecipeToFile();

    QStringList kinds;
    for (const DialogRecord& r : boxes.Records()) kinds << r.Kind;
    ASSERT_EQ(kinds, (QStringList{"Save", "MsgBox", "Save", "MsgBox", "MsgBox"}))
        << kinds.join(", ").toStdString();
    const DialogRecord& question = boxes.Records()[1];
    EXPECT_EQ(question.Prompt, "[SBAR27]a.xml[SBAR28]\r\n[SBAR29]");
    EXPECT_EQ(question.Buttons, vbYesNo);
    EXPECT_EQ(question.Title, AppTitle());
    EXPECT_EQ(boxes.Records()[2].Default, folder);
    EXPECT_EQ(CommentOf(path), "c");
    EXPECT_EQ(shown.size(), 1u);
}

// A file chosen through a chain of links (each target relative to its link's folder) is written
// at the chain's end, the links kept; a chain that ends nowhere is refused with the reason, and
// nothing is written.
TEST_F(SaveRecipe, SaveAsThroughAChainOfLinksWritesTheFileAtItsEnd) {
    const QString real = folder + "real/r.xml";
    WriteBytes(real, "old");
    const auto link = [](const QString& target, const QString& name) {
        return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(name).constData()) == 0;
    };
    ASSERT_TRUE(link("mid.xml", folder + "chosen.xml"));
    ASSERT_TRUE(link("real/r.xml", folder + "mid.xml"));
    boxes.AnswerFile(folder + "chosen.xml");
    boxes.AnswerMsgBox(vbYes); // it exists: replace it
    AnswerComment("through links");
    main->SaveRecipeToFile();
    EXPECT_EQ(CommentOf(real), "through links");
    EXPECT_TRUE(QFileInfo(folder + "chosen.xml").isSymLink());
    EXPECT_TRUE(QFileInfo(folder + "mid.xml").isSymLink());
    ASSERT_EQ(boxes.MsgBoxPrompts().size(), 2);
    EXPECT_EQ(boxes.MsgBoxPrompts()[1], "[MA8]\r\n" + folder + "chosen.xml");

    ASSERT_TRUE(link("gone/missing.xml", folder + "mid2.xml"));
    ASSERT_TRUE(link("mid2.xml", folder + "dangling.xml"));
    boxes.Clear();
    boxes.AnswerFile(folder + "dangling.xml");
    AnswerComment("nowhere");
    main->SaveRecipeToFile();
    ASSERT_EQ(boxes.MsgBoxPrompts().size(), 1);
    const QString refused = boxes.MsgBoxPrompts()[0];
    EXPECT_TRUE(refused.startsWith("[PV190] " + folder + "dangling.xml")) << refused.toStdString();
    EXPECT_TRUE(
        refused.endsWith(QString::fromLocal8Bit(strerror(ENOENT)) + ": " + folder + "gone/missing.xml"))
        << refused.toStdString();
    EXPECT_TRUE(QFileInfo(folder + "mid2.xml").isSymLink());
    EXPECT_FALSE(QFileInfo::exists(folder + "gone"));
}

// A folder of the chosen name is refused at once with the reason, never offered for replacing;
// the dialog shows again with the name.
TEST_F(SaveRecipe, AFolderNamedAsTheFileIsRefusedAtOnce) {
    AddTableTexts({"PV191"});
    const QString taken = folder + "taken.xml";
    QDir().mkpath(taken + "/inside");
    boxes.AnswerFile(taken);
    boxes.AnswerFile(folder + "free.xml");
    AnswerComment("c");
    main->SaveRecipeToFile();

    QStringList kinds;
    for (const DialogRecord& r : boxes.Records()) kinds << r.Kind;
    ASSERT_EQ(kinds, (QStringList{"Save", "MsgBox", "Save", "MsgBox"}));
    const DialogRecord& refused = boxes.Records()[1];
    EXPECT_EQ(refused.Prompt, taken + "\r\n" + TextTableEnglish()["PV191"]);
    EXPECT_EQ(refused.Buttons, vbExclamation);
    EXPECT_EQ(boxes.Records()[2].FileName, taken);
    EXPECT_EQ(boxes.Records()[3].Prompt, "[MA8]\r\n" + folder + "free.xml");
    EXPECT_EQ(CommentOf(folder + "free.xml"), "c");
    EXPECT_TRUE(QFileInfo(taken + "/inside").isDir());
}

TEST_F(SaveRecipe, SaveLogFileAfterSaveAsLeavesTheRecipeAlone) {
    // The template saved as rec2.xml, then Diagnostics > Save Log File and Enter.
    const QString recipe = folder + "rec2.xml";
    boxes.AnswerFile(recipe);
    AnswerComment("c");
    main->SaveRecipeToFile();
    ASSERT_TRUE(QFile::exists(recipe));
    const QByteArray saved = ReadAll(recipe);
    AddTextToBox(DiagnosticsLog(), "a line of the log", LogColour::Blue);

    boxes.Clear();
    boxes.AnswerFileAsPreset();
    QTest::mouseClick(main->cmdSaveLog, Qt::LeftButton);
    ASSERT_EQ(boxes.Records().size(), 1u);
    const DialogRecord& logDialog = boxes.Records()[0];
    EXPECT_EQ(logDialog.Kind, "Save");
    EXPECT_EQ(logDialog.Default, app.Path() + "/Log_Reports/");
    EXPECT_EQ(logDialog.FileName, ""); // nothing of the recipe's save is offered
    EXPECT_EQ(ReadAll(recipe), saved);

    // The recipe chosen on purpose: asked about, and No keeps it.
    boxes.Clear();
    boxes.AnswerFile(recipe);
    boxes.AnswerMsgBox(vbNo);
    boxes.AnswerFile("");
    QTest::mouseClick(main->cmdSaveLog, Qt::LeftButton);
    ASSERT_EQ(boxes.Records().size(), 3u);
    EXPECT_EQ(boxes.Records()[1].Prompt, "[SBAR27]rec2.xml[SBAR28]\r\n[SBAR29]");
    EXPECT_EQ(ReadAll(recipe), saved);
    EXPECT_EQ(CommentOf(recipe), "c");

    // The recipe's own Save As still starts in its folder.
    boxes.Clear();
    boxes.AnswerFile("");
    main->SaveRecipeToFile();
    ASSERT_EQ(boxes.Records().size(), 1u);
    EXPECT_EQ(boxes.Records()[0].Default, folder);
}

TEST_F(SaveRecipe, CancelledDialogs) {
    // The save dialog: nothing is written, asked or shown.
    boxes.AnswerFile("");
    main->SaveRecipeToFile();
    EXPECT_EQ(boxes.Records().size(), 1u);
    EXPECT_TRUE(QDir(folder).isEmpty());
    EXPECT_EQ(Panel().Text(), "before");
    EXPECT_EQ(Panel().Bevel(), StatusBarPanel::sbrNoBevel);
    EXPECT_EQ(main->windowTitle(), "caption");
    EXPECT_TRUE(shown.isEmpty());

    // The comment dialog: the file is written with the comment held before.
    G.RecipeComment = "held";
    boxes.AnswerFile(folder + "b.xml");
    AnswerComment(std::nullopt);
    main->SaveRecipeToFile();
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(G.RecipeComment, "held");
    EXPECT_EQ(CommentOf(folder + "b.xml"), "held");
}

TEST_F(SaveRecipe, AFailedSaveAsKeepsTheOldFileCaptionAndStatus) {
    struct Case {
        const char* what;
        QString file;
        std::function<void()> breakIt;
    };
    const Case cases[] = {
        {"an identifier that is no XML name", "bad.xml",
         [] { Drivers().CurrentRecipe->Item(1).BaseParameterID = "2 x"; }},
        {"a file that cannot be written", QString(250, 'a') + ".xml", [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RulesFixture fresh;
        fresh.Parameter("P", 1);
        c.breakIt();
        const QString path = folder + c.file;
        WriteBytes(path, "old");
        G.RecipeFileName = "opened.xml";
        G.ShowErrorBoxes = 1;
        boxes.Clear();
        boxes.AnswerFile(path);
        boxes.AnswerMsgBox(vbYes);
        AnswerComment("new");
        main->SaveRecipeToFile();

        EXPECT_EQ(ReadAll(path), "old");
        const QStringList prompts = boxes.MsgBoxPrompts();
        ASSERT_EQ(prompts.size(), 3);
        EXPECT_EQ(prompts[1], "Error In ErrReadRecipeSaveRecipeToFileHandler ");
        EXPECT_TRUE(prompts[2].startsWith(KeyText("PV190") + " " + path)) << prompts[2].toStdString();
        EXPECT_EQ(boxes.Records().back().Buttons, vbExclamation);
        EXPECT_EQ(main->windowTitle(), "caption");
        EXPECT_EQ(Panel().Text(), "before");
        EXPECT_EQ(Panel().Bevel(), StatusBarPanel::sbrNoBevel);
        EXPECT_FALSE(IsBusyPointer());
        EXPECT_EQ(G.RecipeFileName, "opened.xml");
    }
    // Without the debug switch the user still hears of it.
    G.ShowErrorBoxes = 0;
    G.RecipeXmlRootName = "";
    boxes.Clear();
    boxes.AnswerFile(folder + "c.xml");
    AnswerComment("x");
    main->SaveRecipeToFile();
    EXPECT_FALSE(QFile::exists(folder + "c.xml"));
    ASSERT_EQ(boxes.MsgBoxPrompts().size(), 1);
    EXPECT_TRUE(boxes.MsgBoxPrompts()[0].startsWith(KeyText("PV190")));
}

TEST_F(SaveRecipe, SaveWritesInTheRecipeFileModeToTheFileLastSaved) {
    const QString opened = folder + "opened.xml";
    G.RecipeFileName = opened;
    G.RecipeComment = "current";

    // Another start mode: the file name is not the recipe's; the save dialog asks (cancelled).
    frmSelect::Instance()->optRecipe->setChecked(false);
    boxes.AnswerFile("");
    main->SaveRecipeToFileSimple();
    EXPECT_FALSE(QFile::exists(opened));
    EXPECT_EQ(Panel().Text(), "before");
    ASSERT_EQ(boxes.Records().size(), 1u);
    EXPECT_EQ(boxes.Records()[0].Kind, "Save");

    // The recipe-file mode: written back without any dialog; the caption stays.
    frmSelect::Instance()->optRecipe->setChecked(true);
    boxes.Clear();
    main->SaveRecipeToFileSimple();
    EXPECT_EQ(CommentOf(opened), "current");
    EXPECT_EQ(Panel().Text(), "[SBAR19]");
    EXPECT_EQ(Panel().Bevel(), StatusBarPanel::sbrInset);
    EXPECT_EQ(main->windowTitle(), "caption");
    EXPECT_TRUE(boxes.Records().empty());
    EXPECT_TRUE(shown.isEmpty());

    // After Save As, Save writes the file last saved.
    boxes.AnswerFile(folder + "saved.xml");
    AnswerComment("as");
    main->SaveRecipeToFile();
    const QByteArray openedBefore = ReadAll(opened);
    G.RecipeComment = "later";
    main->SaveRecipeToFileSimple();
    EXPECT_EQ(CommentOf(folder + "saved.xml"), "later");
    EXPECT_EQ(ReadAll(opened), openedBefore);

    // A failed Save keeps the old file and the status bar.
    Panel().SetText("before");
    G.RecipeXmlRootName = "no root";
    boxes.Clear();
    main->SaveRecipeToFileSimple();
    EXPECT_EQ(CommentOf(folder + "saved.xml"), "later");
    EXPECT_EQ(Panel().Text(), "before");
    ASSERT_EQ(boxes.MsgBoxPrompts().size(), 1);
    EXPECT_TRUE(boxes.MsgBoxPrompts()[0].startsWith(KeyText("PV190") + " " + folder + "saved.xml"));
}

TEST_F(SaveRecipe, MenuCommands) {
    QFont bold = main->sbarMain->font();
    bold.setBold(true);
    main->sbarMain->setFont(bold);
    boxes.AnswerFile("");
    main->mnuSaveAs->trigger();
    EXPECT_EQ(Panel().Text(), "[SBAR26]");
    EXPECT_FALSE(main->sbarMain->font().bold());
    EXPECT_EQ(boxes.Records().size(), 1u);

    G.RecipeFileName = folder + "m.xml";
    frmSelect::Instance()->optRecipe->setChecked(true);
    main->mnuSave->trigger();
    EXPECT_TRUE(QFile::exists(folder + "m.xml"));
}

// Save while no file name is known (a start from the device or a template, or a recipe-file
// start whose file was not chosen) asks for one as Save As does: it never does nothing unseen.
TEST_F(SaveRecipe, SaveWithoutAFileNameAsksForOne) {
    frmSelect::Instance()->optConnectedDevice->setChecked(true);
    G.RecipeFileName = folder + "left from an earlier start.xml";
    boxes.AnswerFile(folder + "named.xml");
    AnswerComment("c");
    main->mnuSave_Click();
    ASSERT_EQ(boxes.Records().size(), 2u); // the save dialog, then the confirmation
    EXPECT_EQ(boxes.Records()[0].Kind, "Save");
    EXPECT_TRUE(QFile::exists(folder + "named.xml"));
    EXPECT_FALSE(QFile::exists(folder + "left from an earlier start.xml"));

    boxes.Clear();
    frmSelect::Instance()->optRecipe->setChecked(true);
    G.RecipeFileName.clear();
    boxes.AnswerFile(""); // cancelled: nothing written, but the user saw the dialog
    main->SaveRecipeToFileSimple();
    ASSERT_EQ(boxes.Records().size(), 1u);
    EXPECT_EQ(boxes.Records()[0].Kind, "Save");
}

TEST_F(SaveRecipe, CommentDialog) {
    commentTimer->stop(); // this test answers the dialog itself
    G.RecipeComment = "held";
    frmSaveComments* dlg = frmSaveComments::Instance();
    EXPECT_EQ(dlg->windowTitle(), "[MAIN5]");
    EXPECT_EQ(dlg->size(), QSize(360, 196));
    EXPECT_EQ(dlg->minimumSize(), dlg->maximumSize());
    EXPECT_FALSE(dlg->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(dlg->txtComments->size(), QSize(257, 177));
    EXPECT_EQ(dlg->txtComments->toPlainText(), "");
    EXPECT_EQ(dlg->cmdOK->text(), "[COMM1]");
    EXPECT_TRUE(dlg->cmdOK->isDefault());
    EXPECT_EQ(dlg->cmdCancel->text(), "[COMM2]");
    EXPECT_GT(dlg->cmdOK->x(), dlg->txtComments->geometry().right());
    EXPECT_GT(dlg->cmdCancel->y(), dlg->cmdOK->geometry().bottom());

    dlg->show();
    dlg->txtComments->setPlainText("typed");
    QTest::keyClick(dlg, Qt::Key_Escape);
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_EQ(G.RecipeComment, "held");
    dlg->show();
    QTest::mouseClick(dlg->cmdOK, Qt::LeftButton);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(G.RecipeComment, "typed");
    frmSaveComments::Unload();
}

} // namespace
