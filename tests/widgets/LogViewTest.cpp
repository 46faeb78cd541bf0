// The diagnostics log on the screen: the main window shows the log it does not own, a box of its
// own, and the log's Save As.
#include "widgets/LogView.h"
#include "comms/modFile.h"
#include "mainwindow/frmMain.h"
#include "platform/Display.h"
#include "platform/MsgBox.h"
#include "platform/RichTextBox.h"
#include "support/FileBytes.h"
#include "support/FileSizeLimit.h"
#include "support/KeyTexts.h"
#include "support/LogSample.h"
#include "support/TempAppFolder.h"
#include "widgets/CommonDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <cstring>
#include <gtest/gtest.h>

TEST(AddTextToBox, TheLogOutlivesTheMainWindowThatShowsItWithTheCaretAtTheStart) {
    TempAppFolder app; // the main window's driver list finds its folders and logs nothing
    AddTextToBox(DiagnosticsLog(), QStringLiteral("written before the window exists"), LogColour::Blue);
    QPlainTextEdit* view = frmMain::Instance()->rtbDiagnostics;
    ASSERT_EQ(view->document(), DiagnosticsLog());
    EXPECT_TRUE(view->toPlainText().contains(QStringLiteral("written before the window exists")));

    QTextCursor c = view->textCursor();
    c.setPosition(3);
    c.setPosition(10, QTextCursor::KeepAnchor);
    view->setTextCursor(c);
    AddTextToBox(DiagnosticsLog(), QStringLiteral("next"), LogColour::Red);
    EXPECT_EQ(view->textCursor().position(), 0);
    EXPECT_FALSE(view->textCursor().hasSelection());

    frmMain::Release();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    AddTextToBox(DiagnosticsLog(), QStringLiteral("after"), LogColour::Red);
    EXPECT_EQ(RichTextBoxText(*DiagnosticsLog()),
              QStringLiteral("\r\nwritten before the window exists\r\nnext\r\nafter"));

    // A box of its own (the recipe summary's) gets the same caret.
    QTextEdit own;
    own.setPlainText(QStringLiteral("x"));
    own.moveCursor(QTextCursor::End);
    AddTextToBox(&own, QStringLiteral("y"), LogColour::Black);
    EXPECT_EQ(own.textCursor().position(), 0);
    EXPECT_EQ(own.toPlainText(), QStringLiteral("x\ny"));
}

class LogFiles : public ::testing::Test, protected LogSample {
protected:
    LogFiles() {
        AddKeyTexts({"SBAR27", "SBAR28", "SBAR29"});
        AddTableTexts({"PV304", "PV305"});
    }

    TempAppFolder app;
    DialogResponder responder;
    CommonDialog dialog;
};

TEST_F(LogFiles, SaveAsWritesTextForTxtInAnyCaseAndRtfOtherwise) {
    const struct {
        const char* name;
        bool asText;
    } cases[] = {{"log.txt", true}, {"log2.TXT", true}, {"log.rtf", false}, {"log.doc", false}};
    for (const auto& c : cases) {
        const QString path = app.File(QStringLiteral("Log_Reports/") + QLatin1String(c.name));
        responder.AnswerFile(path);
        SaveFileAs(&doc, dialog);
        EXPECT_EQ(ReadAll(path), c.asText ? text : rtf) << c.name;
    }
    ASSERT_EQ(responder.Records().size(), 4u);
    const DialogRecord& r = responder.Records()[0];
    EXPECT_EQ(r.Kind, QStringLiteral("Save"));
    EXPECT_EQ(r.Title, QStringLiteral("Save As"));
    EXPECT_EQ(r.Default, app.Path() + QStringLiteral("/Log_Reports/"));
    EXPECT_EQ(r.Filter, QStringLiteral("Text Files (*.txt)|*.txt|RTF Files (*.rtf)|*.rtf"));
    EXPECT_TRUE(responder.MsgBoxPrompts().isEmpty());
}

// A text file is UTF-8, as the desktop's editors read it: letters of every language kept.
TEST_F(LogFiles, ALogSavedAsTextIsUtf8) {
    const QByteArray line =
        "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F \xC3\xA9\xC3\xA8 \xE2\x82\xAC \xE4\xB8\xAD"; // äöüß éè € 中
    QTextDocument box;
    AddTextToBox(&box, QString::fromUtf8(line), LogColour::Blue);
    const QString path = app.File(QStringLiteral("Log_Reports/log.txt"));
    responder.AnswerFile(path);
    SaveFileAs(&box, dialog);
    EXPECT_EQ(ReadAll(path), "\r\n" + line);
    EXPECT_EQ(QString::fromUtf8(ReadAll(path)), QStringLiteral("\r\näöüß éè € 中"));
}

TEST_F(LogFiles, TheDialogOffersNoEarlierNameAndAsksBeforeReplacing) {
    // A dialog that another save used (its folder, its file and ending) starts clean.
    const QString recipe = app.File(QStringLiteral("Recipes/rec2.xml"));
    WriteBytes(recipe, "<recipe/>");
    dialog.InitDir = QFileInfo(recipe).path();
    dialog.FileName = recipe;
    dialog.DefaultExt = QStringLiteral("xml");
    responder.AnswerFileAsPreset(); // Enter: nothing is preset, so nothing is chosen
    SaveFileAs(&doc, dialog);
    ASSERT_EQ(responder.Records().size(), 1u);
    EXPECT_EQ(responder.Records()[0].FileName, QString());
    EXPECT_EQ(responder.Records()[0].Default, app.Path() + QStringLiteral("/Log_Reports/"));
    EXPECT_EQ(ReadAll(recipe), QByteArray("<recipe/>"));

    // The recipe typed as the log's name: asked about; No shows the dialog again with it.
    responder.Clear();
    responder.AnswerFile(recipe);
    responder.AnswerMsgBox(vbNo);
    responder.AnswerFile(QString());
    SaveFileAs(&doc, dialog);
    QStringList kinds;
    for (const DialogRecord& r : responder.Records()) kinds << r.Kind;
    ASSERT_EQ(kinds, (QStringList{"Save", "MsgBox", "Save"}));
    EXPECT_EQ(responder.Records()[1].Buttons, vbYesNo);
    EXPECT_EQ(responder.Records()[2].FileName, recipe);
    EXPECT_EQ(ReadAll(recipe), QByteArray("<recipe/>"));

    // A name without an ending gets ".txt".
    responder.Clear();
    responder.AnswerFile(app.File(QStringLiteral("Log_Reports/today")));
    SaveFileAs(&doc, dialog);
    EXPECT_EQ(ReadAll(app.File(QStringLiteral("Log_Reports/today.txt"))), text);
}

TEST_F(LogFiles, CancelWritesNothingAndAFailedSaveSaysSo) {
    const QString earlier = app.File(QStringLiteral("Log_Reports/earlier.txt"));
    responder.AnswerFile(earlier);
    SaveFileAs(&doc, dialog);
    ASSERT_TRUE(QFile::remove(earlier));
    responder.AnswerFile(QString()); // cancelled, after a save through the same dialog
    SaveFileAs(&doc, dialog);
    EXPECT_FALSE(QFile::exists(earlier));
    EXPECT_TRUE(QDir(app.File(QStringLiteral("Log_Reports"))).isEmpty());

    for (const char* name : {"missing/log.txt", "missing/log.rtf"}) {
        responder.Clear();
        responder.AnswerFile(app.File(QLatin1String(name)));
        SaveFileAs(&doc, dialog);
        ASSERT_EQ(responder.MsgBoxPrompts().size(), 1) << name;
        EXPECT_TRUE(
            responder.MsgBoxPrompts()[0].startsWith(QStringLiteral("The log could not be saved to ")));
        EXPECT_FALSE(QFile::exists(app.File(QLatin1String(name))));
    }
}

TEST_F(LogFiles, AFailedSaveNamesTheSystemsReasonAndKeepsTheOldFile) {
    const QString path = app.File(QStringLiteral("Log_Reports/log.rtf"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    for (int i = 0; i < 200; ++i) AddTextToBox(&doc, QStringLiteral("a line of the log that fills it"), 0);
    responder.AnswerFile(path);
    responder.AnswerMsgBox(vbYes); // replace it
    {
        FileSizeLimit limit(1000); // fails as a full disk does, with the system's own reason
        SaveFileAs(&doc, dialog);
    }
    ASSERT_EQ(responder.MsgBoxPrompts().size(), 2);
    EXPECT_EQ(responder.MsgBoxPrompts()[1], QStringLiteral("The log could not be saved to %1: %2")
                                                .arg(path, QString::fromLocal8Bit(strerror(EFBIG))));
    EXPECT_EQ(ReadAll(path), QByteArray("old"));
    EXPECT_EQ(QDir(app.File(QStringLiteral("Log_Reports"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{"log.rtf"});
}

namespace {

// Counts the paint events of a widget.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// Runs the posted events, paints included.
void Settle() {
    for (int pass = 0; pass < 3; ++pass) QCoreApplication::processEvents();
}

bool HasRedText(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 150 && c.green() < 90 && c.blue() < 90) return true;
        }
    return false;
}

// Shows the box in a read-only view of 400 x 200 on the screen, settled.
void ShowIn(QPlainTextEdit& view, QTextDocument& box) {
    view.setReadOnly(true);
    ShowBoxIn(&view, &box);
    view.resize(400, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    Settle();
}

} // namespace

TEST(ShowBoxIn, ALineInViewIsPaintedInItsColourAndALineBelowItRepaintsNothing) {
    QTextDocument box;
    for (int i = 0; i < 3; ++i) AddTextToBox(&box, QStringLiteral("line %1").arg(i), LogColour::Black);
    QPlainTextEdit view;
    ShowIn(view, box);
    if (HasFatalFailure()) return;
    ASSERT_FALSE(HasRedText(view.viewport()->grab().toImage()));
    PaintCounter counter;
    view.viewport()->installEventFilter(&counter);

    // A line that comes into view is painted, in its colour.
    AddTextToBox(&box, QStringLiteral("in view"), LogColour::Red);
    Settle();
    EXPECT_GT(counter.paints, 0);
    EXPECT_TRUE(HasRedText(view.viewport()->grab().toImage()));

    // Once the box is longer than the view, which shows its beginning, a new coloured line at the
    // end changes nothing in view.
    for (int i = 0; i < 300; ++i) AddTextToBox(&box, QStringLiteral("line %1").arg(i), LogColour::Black);
    Settle();
    counter.paints = 0;
    AddTextToBox(&box, QStringLiteral("below the view"), LogColour::Blue);
    Settle();
    EXPECT_EQ(counter.paints, 0);
    EXPECT_EQ(box.lastBlock().text(), QStringLiteral("below the view"));
}

TEST(ShowBoxIn, TheScrollBarOnTheScreenIsTheOneItsRangeGivesAfterEveryLine) {
    QTextDocument box;
    for (int i = 0; i < 20; ++i) AddTextToBox(&box, QStringLiteral("line %1").arg(i), LogColour::Black);
    QPlainTextEdit view;
    ShowIn(view, box);
    if (HasFatalFailure()) return;
    QScrollBar* bar = view.verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    const auto onScreen = [&] {
        return view.screen()
            ->grabWindow(view.winId())
            .toImage()
            .copy(QRect(bar->mapTo(&view, QPoint(0, 0)), bar->size()))
            .convertToFormat(QImage::Format_RGB32);
    };
    // The handle shrinks with every line at first, then stands at its least length.
    const QImage first = onScreen();
    for (int i = 0; i < 200; ++i) {
        AddTextToBox(&box, QStringLiteral("more %1").arg(i), LogColour::Blue);
        Settle();
        ASSERT_EQ(onScreen(), bar->grab().toImage().convertToFormat(QImage::Format_RGB32))
            << "after line " << i;
    }
    EXPECT_NE(onScreen(), first);
}
