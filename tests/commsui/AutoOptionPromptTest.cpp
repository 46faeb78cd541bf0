// The option-type prompt: its texts, size, place and the flag each way of closing it sets.
#include "commsui/PromptClicks.h"
#include "commsui/frmAutoOption.h"
#include "commsui/frmSendRecipe.h"
#include "mainwindow/frmMain.h"
#include "state/Globals.h"
#include "support/KeyTexts.h"
#include "support/TempAppFolder.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

using Answer = PromptClicks::Answer;

// Each test gets its own prompt: the constructor registers the prompt's text keys and the
// parameter name, and the destructor unloads the prompt so the next Instance() loads it again. The
// expectations show that each registered key reads back as the key in brackets.
class AutoOptionPrompt : public ::testing::Test {
protected:
    AutoOptionPrompt() {
        AddKeyTexts({"AuO1", "AuO2", "AuO3", "AuO4", "AuO5", "HEAD14"});
        // This name leads the first label's text, so lblMessage1 reads "Input Type [AuO2]".
        G.AutoOptionParameterName = QStringLiteral("Input Type");
    }
    ~AutoOptionPrompt() override { frmAutoOption::Unload(); }
};

TEST_F(AutoOptionPrompt, ShowsTheParameterAndTheQuestionWithThreeButtonsInARow) {
    frmAutoOption* prompt = frmAutoOption::Instance();
    EXPECT_EQ(prompt->windowTitle(), "[HEAD14]");
    EXPECT_EQ(prompt->lblMessage1->text(), "Input Type [AuO2]");
    EXPECT_EQ(prompt->lblMessage2->text(), "[AuO1]");
    EXPECT_EQ(prompt->cmdYes->text(), "[AuO3]");
    EXPECT_EQ(prompt->cmdNo->text(), "[AuO4]");
    EXPECT_EQ(prompt->cmdYesToAll->text(), "[AuO5]");
    // At 15 twips per pixel, 5295 / 15 = 353 and 1755 / 15 = 117.
    EXPECT_EQ(prompt->size(), QSize(353, 117)); // 5295 x 1755 twips
    // Equal minimum and maximum sizes mean the prompt cannot be resized.
    EXPECT_EQ(prompt->minimumSize(), prompt->maximumSize());
    EXPECT_GT(prompt->lblMessage2->y(), prompt->lblMessage1->y());
    // The buttons sit below the second label's bottom edge, not merely below its top.
    EXPECT_GT(prompt->cmdYes->y(), prompt->lblMessage2->geometry().bottom());
    EXPECT_EQ(prompt->cmdNo->y(), prompt->cmdYes->y());
    EXPECT_EQ(prompt->cmdYesToAll->y(), prompt->cmdYes->y());
    EXPECT_GT(prompt->cmdNo->x(), prompt->cmdYes->geometry().right());
    EXPECT_GT(prompt->cmdYesToAll->x(), prompt->cmdNo->geometry().right());
    // The rightmost button must end inside the prompt's width.
    EXPECT_LE(prompt->cmdYesToAll->geometry().right(), prompt->width());
}

TEST_F(AutoOptionPrompt, StandsByTheMainWindowOffsetByTheSendWizardsSizeKeptOnTheScreen) {
    TempAppFolder app;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    frmMain* main = frmMain::Instance();
    // The main window starts 300 pixels left of the screen, so the expected position is relative
    // to it, even partly off-screen.
    main->move(screen.topLeft() + QPoint(-300, 10));
    // 8970 - 2000 and 5295 - 200 twips to the right of and below the main window's corner.
    EXPECT_EQ(frmAutoOption::Instance()->pos(), main->pos() + QPoint(465, 340));
    frmAutoOption::Unload();

    // The send wizard's own size when it is there.
    AddKeyTexts({"RR1", "RR2", "RR4", "RR5", "RR6", "RR7", "RR8", "RR13", "ME21", "COMM2", "COMM5", "COMM9",
                 "COMM10", "MA2", "SR1", "HEAD3", "PV302", "PV303", "PV448"});
    frmSendRecipe* wizard = frmSendRecipe::Instance();
    // With the wizard loaded, its frame size replaces the fixed offset: 2000 / 15 ≈ 133 and 200 /
    // 15 ≈ 13 pixels are taken off its width and height.
    EXPECT_EQ(frmAutoOption::Instance()->pos(), main->pos() + QPoint(wizard->frameGeometry().width() - 133,
                                                                     wizard->frameGeometry().height() - 13));
    frmAutoOption::Unload();
    frmSendRecipe::Unload();

    // Never beyond the screen's right or bottom edge.
    main->move(screen.bottomRight());
    const QRect prompt = frmAutoOption::Instance()->geometry();
    EXPECT_TRUE(screen.contains(prompt)) << prompt.x() << "," << prompt.y();
    frmAutoOption::Unload();
    // Release the main window so later tests start without it.
    frmMain::Release();
}

// The texts load in a fixed order: AuO2 (first label), AuO4 (No), then AuO3 (Yes). AuO3 is
// missing, so loading stops there, and Yes, Yes To All, the second label and the title keep their
// designed texts.
TEST_F(AutoOptionPrompt, AMissingTextEndsTheLoadingAndLeavesTheRestAsDesigned) {
    // Clear the texts so the AuO3 registered by the constructor is gone.
    G.LanguageTexts.Clear();
    AddKeyTexts({"AuO1", "AuO2", "AuO4", "AuO5", "HEAD14"}); // no "AuO3"
    frmAutoOption* prompt = frmAutoOption::Instance();
    EXPECT_EQ(prompt->lblMessage1->text(), "Input Type [AuO2]");
    EXPECT_EQ(prompt->cmdNo->text(), "[AuO4]");
    EXPECT_EQ(prompt->cmdYes->text(), "Yes");
    EXPECT_EQ(prompt->cmdYesToAll->text(), "Yes To All");
    EXPECT_EQ(prompt->lblMessage2->text(), "Proceed with Sending the recipe?");
    EXPECT_EQ(prompt->windowTitle(), "Warning");
}

TEST_F(AutoOptionPrompt, EachAnswerSetsItsOwnFlagAndClosesThePrompt) {
    struct Case {
        Answer answer;
        bool yes, no, yesToAll;
    };
    // Escape and the close box close the prompt without setting any of the three flags.
    const Case cases[] = {
        {Answer::Yes, true, false, false},       {Answer::No, false, true, false},
        {Answer::YesToAll, false, false, true},  {Answer::Escape, false, false, false},
        {Answer::CloseBox, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.answer));
        // The flags outlive each iteration, so they are cleared first; a true flag then comes only
        // from this answer.
        G.AutoOptionYes = G.AutoOptionNo = G.AutoOptionYesToAll = false;
        PromptClicks answers;
        answers.Add(c.answer);
        frmAutoOption::Ask();
        // Exactly one prompt was shown, known by its first label's text.
        EXPECT_EQ(answers.Shown(), QStringList{"Input Type [AuO2]"});
        EXPECT_EQ(G.AutoOptionYes, c.yes);
        EXPECT_EQ(G.AutoOptionNo, c.no);
        EXPECT_EQ(G.AutoOptionYesToAll, c.yesToAll);
        // Every way of answering also unloads the prompt.
        EXPECT_FALSE(frmAutoOption::IsLoaded());
    }
}

} // namespace
