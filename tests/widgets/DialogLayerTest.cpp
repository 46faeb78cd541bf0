/*
 * Tests the layer that answers the program's dialogs instead of a user, plus a few platform
 * helpers. A DialogResponder made in a test answers message boxes, input boxes and file dialogs
 * from answers queued in order, and records every box shown. The other tests cover ErrorTrap's
 * turning of failures into an AppError, the language text table's keys, twip and BGR colour
 * conversion, and the busy cursor's restore on unwinding.
 */
#include "core/modErrorHandling.h"
#include "platform/BusyCursor.h"
#include "platform/Display.h"
#include "platform/MsgBox.h"
#include "state/Globals.h"
#include "widgets/CommonDialog.h"

#include <QCursor>
#include <QGuiApplication>
#include <gtest/gtest.h>

TEST(DialogResponder, AnswersInOrderAndRecordsEveryBox) {
    DialogResponder r;
    r.AnswerMsgBox(vbNo);
    r.AnswerInput(QStringLiteral("typed"));
    EXPECT_EQ(MsgBox(QStringLiteral("Save?"), vbYesNoCancel + vbQuestion, QStringLiteral("Title")), vbNo);
    EXPECT_EQ(InputBox(QStringLiteral("Name"), {}, QStringLiteral("def")), QStringLiteral("typed"));
    // Script used up: the default button, the default text.
    EXPECT_EQ(MsgBox(QStringLiteral("Sure?"), vbYesNo + vbDefaultButton2), vbNo);
    // With the queued answers used up, a box with one OK button returns vbOK.
    EXPECT_EQ(MsgBox(QStringLiteral("Done")), vbOK);
    EXPECT_EQ(InputBox(QStringLiteral("Again"), {}, QStringLiteral("def")), QStringLiteral("def"));

    // Three message boxes and two input boxes, kept in call order; MsgBoxPrompts lists only the
    // message boxes.
    ASSERT_EQ(r.Records().size(), 5u);
    EXPECT_EQ(r.Records()[0].Title, QStringLiteral("Title"));
    EXPECT_EQ(r.Records()[0].Buttons, vbYesNoCancel + vbQuestion);
    EXPECT_EQ(r.Records()[3].Title, AppTitle()); // no title: the application's
    EXPECT_EQ(r.MsgBoxPrompts(), (QStringList{"Save?", "Sure?", "Done"}));
}

TEST(DialogResponder, FileDialogsTakeTheScriptedPathOrCancel) {
    DialogResponder r;
    r.AnswerFile(QStringLiteral("/tmp/recipes/mine"));
    // An empty queued path stands for Cancel, so ShowOpen returns false and clears FileName and
    // FileTitle.
    r.AnswerFile(QString());
    CommonDialog dlg;
    dlg.DefaultExt = QStringLiteral("xml");
    dlg.Filter = QStringLiteral("Recipe Files (*.xml)|*.xml");
    dlg.InitDir = QStringLiteral("/tmp/recipes");
    EXPECT_TRUE(dlg.ShowSave());
    // The queued path "mine" has no extension, so DefaultExt is added; FileTitle is the name
    // without its folder.
    EXPECT_EQ(dlg.FileName, QStringLiteral("/tmp/recipes/mine.xml"));
    EXPECT_EQ(dlg.FileTitle, QStringLiteral("mine.xml"));
    EXPECT_FALSE(dlg.ShowOpen());
    EXPECT_EQ(dlg.FileName, QString());
    EXPECT_EQ(dlg.FileTitle, QString());
    ASSERT_EQ(r.Records().size(), 2u);
    EXPECT_EQ(r.Records()[0].Kind, QStringLiteral("Save"));
    // The record's Default holds InitDir.
    EXPECT_EQ(r.Records()[0].Default, QStringLiteral("/tmp/recipes"));
    EXPECT_EQ(r.Records()[1].Kind, QStringLiteral("Open"));
    // Pipe-separated label and pattern pairs become ";;"-joined entries; "Text" gets " (*.txt)"
    // added, while "Rich Text (*.rtf)" already shows its pattern and is kept as it is.
    EXPECT_EQ(CommonDialog::QtFilter(QStringLiteral("Text|*.txt|Rich Text (*.rtf)|*.rtf")),
              QStringLiteral("Text (*.txt);;Rich Text (*.rtf)"));
}

TEST(ErrorTrap, ShowsTheDebugBoxOnlyWhenSwitchedOn) {
    DialogResponder r;
    AppError err(0, {}, {});
    EXPECT_FALSE(ErrorTrap(
        QStringLiteral("ErrTestHandler"), [] { RaiseError(9999, QStringLiteral("cls_X:Y Property Let")); },
        &err));
    // The raised number is not kept: the trap reports this number with a generic description, and
    // the source passes through; with ShowErrorBoxes off, no box appears.
    EXPECT_EQ(err.Number, -2147211505);
    EXPECT_EQ(err.Source, QStringLiteral("cls_X:Y Property Let"));
    EXPECT_EQ(err.Description, QStringLiteral("An unknown error has occurred!"));
    EXPECT_TRUE(r.Records().empty());

    // Once ShowErrorBoxes is on, the trap shows "Error In " plus the handler's name, trailing
    // space kept; std::bad_alloc becomes Err::OutOfMemory.
    G.ShowErrorBoxes = 1;
    EXPECT_FALSE(ErrorTrap(
        QStringLiteral("ErrTestHandler "), [] { throw std::bad_alloc(); }, &err));
    EXPECT_EQ(err.Number, Err::OutOfMemory);
    EXPECT_EQ(r.MsgBoxPrompts(), QStringList{QStringLiteral("Error In ErrTestHandler ")});
    EXPECT_TRUE(ErrorTrap(QStringLiteral("x"), [] {}));
}

TEST(LanguageTexts, KeysIgnoreCaseAndAMissingKeyFails) {
    G.LanguageTexts.Add(QStringLiteral("Save changes?"), QStringLiteral("MA5"));
    EXPECT_EQ(G.LanguageTexts.Item(QStringLiteral("ma5")), QStringLiteral("Save changes?"));
    // Keys ignore case, so "Ma5" repeats "MA5" and Add throws.
    EXPECT_THROW(G.LanguageTexts.Add(QStringLiteral("again"), QStringLiteral("Ma5")), AppError);
    try {
        G.LanguageTexts.Item(QStringLiteral("MA6"));
        FAIL();
    } catch (const AppError& e) {
        EXPECT_EQ(e.Number, Err::InvalidProcedureCall);
    }
}

TEST(Display, TwipsAndColours) {
    // 1440 twips per inch over 96 pixels per inch gives 15 twips per pixel.
    EXPECT_EQ(Twips(1440), 96);
    EXPECT_EQ(Twips(15), 1);
    // Colours are stored as 0xBBGGRR, so 0xCF0000 is blue 207.
    EXPECT_EQ(BgrColor(0xCF0000), QColor(0, 0, 207));
    EXPECT_EQ(BgrColor(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(ToBgr(QColor(0, 0, 207)), 0xCF0000u);
}

TEST(BusyCursor, RestoresOnEveryPath) {
    ASSERT_FALSE(IsBusyPointer());
    try {
        BusyCursor busy;
        EXPECT_TRUE(IsBusyPointer());
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        { BusyCursor nested; }
        EXPECT_TRUE(IsBusyPointer());
        throw std::runtime_error("x");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(IsBusyPointer());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
