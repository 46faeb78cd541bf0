#include "comms/modFile.h"
#include "mainwindow/frmMain.h"
#include "platform/CommonDialog.h"
#include "platform/Display.h"
#include "platform/MsgBox.h"
#include "platform/RichTextBox.h"
#include "support/FileSizeLimit.h"
#include "support/TempAppFolder.h"

#include <QDir>
#include <QFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// The box as text with its colours: each coloured run as <BBGGRR>text</>, lines joined by CR LF.
QString Styled(const QTextDocument& doc) {
    QStringList lines;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QString line;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.foreground().style() == Qt::NoBrush)
                line += it.fragment().text();
            else
                line += QStringLiteral("<%1>%2</>")
                            .arg(QString::number(ToBgr(f.foreground().color()), 16)
                                     .rightJustified(6, u'0')
                                     .toUpper(),
                                 it.fragment().text());
        }
        lines << line;
    }
    return lines.join(QStringLiteral("\r\n"));
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(AddTextToBox, EachTextGoesOnALineOfItsOwnWithItsColourOnTheTrimmedLength) {
    const struct {
        QString text;
        uint32_t colour;
        QString expected; // the whole box afterwards
    } steps[] = {
        {QStringLiteral("ABC"), LogColour::Red, QStringLiteral("\r\n<0000FF>ABC</>")},
        {QStringLiteral("DEF"), LogColour::Blue, QStringLiteral("\r\n<0000FF>ABC</>\r\n<CF0000>DEF</>")},
        // A leading CR LF leaves an empty line.
        {QStringLiteral("\r\nGH"), LogColour::Black,
         QStringLiteral("\r\n<0000FF>ABC</>\r\n<CF0000>DEF</>\r\n\r\n<000000>GH</>")},
        // Only the last n characters take the colour (n without the blanks at both ends), so
        // trailing blanks take it in place of the text's first characters.
        {QStringLiteral("  X  "), LogColour::Purple,
         QStringLiteral(
             "\r\n<0000FF>ABC</>\r\n<CF0000>DEF</>\r\n\r\n<000000>GH</>\r\n<000000>  X </><CC3299> </>")},
        {QStringLiteral(" Y"), LogColour::Blue,
         QStringLiteral("\r\n<0000FF>ABC</>\r\n<CF0000>DEF</>\r\n\r\n<000000>GH</>\r\n<000000>  X "
                        "</><CC3299> </>\r\n<CC3299> </><CF0000>Y</>")},
        // Blanks only: the line is added and nothing is coloured.
        {QStringLiteral("   "), LogColour::Green,
         QStringLiteral("\r\n<0000FF>ABC</>\r\n<CF0000>DEF</>\r\n\r\n<000000>GH</>\r\n<000000>  X "
                        "</><CC3299> </>\r\n<CC3299> </><CF0000>Y</>\r\n<CF0000>   </>")},
    };
    QTextDocument doc;
    for (const auto& s : steps) {
        AddTextToBox(&doc, s.text, s.colour);
        EXPECT_EQ(Styled(doc).toStdString(), s.expected.toStdString());
    }
    EXPECT_EQ(RichTextBoxText(doc), QStringLiteral("\r\nABC\r\nDEF\r\n\r\nGH\r\n  X  \r\n Y\r\n   "));

    // In an empty box the leading blanks take the box's default colour.
    QTextDocument fresh;
    AddTextToBox(&fresh, QStringLiteral(" a"), LogColour::Magenta);
    EXPECT_EQ(Styled(fresh), QStringLiteral("\r\n <990099>a</>"));
}

TEST(AddTextToBox, TheLogOutlivesTheMainWindowThatShowsItWithTheCaretAtTheStart) {
    TempAppFolder app; // the main window's driver list finds its folders and logs nothing
    AddTextToBox(DiagnosticsLog(), QStringLiteral("written before the window exists"), LogColour::Blue);
    QTextEdit* view = frmMain::Instance()->rtbDiagnostics;
    ASSERT_EQ(view->document(), DiagnosticsLog());
    EXPECT_TRUE(view->toPlainText().contains(QStringLiteral("written before the window exists")));

    QTextCursor c = view->textCursor();
    c.setPosition(3);
    c.setPosition(10, QTextCursor::KeepAnchor);
    view->setTextCursor(c);
    AddTextToBox(DiagnosticsLog(), QStringLiteral("next"), LogColour::Red);
    EXPECT_EQ(view->textCursor().position(), 0);
    EXPECT_FALSE(view->textCursor().hasSelection());

    ASSERT_TRUE(frmMain::Unload());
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

class LogFiles : public ::testing::Test {
protected:
    LogFiles() {
        doc.setDefaultFont(QFont(QStringLiteral("Courier New"), 10));
        AddTextToBox(&doc, QStringLiteral("abc"), LogColour::Red);
        AddTextToBox(&doc, QString::fromUtf8("x\\{}\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), LogColour::Blue);
    }
    TempAppFolder app;
    QTextDocument doc;
    DialogResponder responder;
    CommonDialog dialog;
    // Plain text in the single-byte code page: é is one byte, € has none and becomes '?'.
    const QByteArray text = QByteArray("\r\nabc\r\nx\\{}\xE9???");
    const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fnil Courier New;}}\r\n"
                           "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue207;}\r\n"
                           "\\pard\\f0\\fs20 \\par\r\n"
                           "\\cf1 abc\\par\r\n"
                           "\\cf2 x\\\\\\{\\}\\u233?\\u8364?\\u-10179?\\u-8704?}\r\n";
};

TEST_F(LogFiles, SaveAsWritesTextForTxtInAnyCaseAndRtfOtherwise) {
    const struct {
        const char* name;
        bool asText;
    } cases[] = {{"log.txt", true}, {"log2.TXT", true}, {"log.rtf", false}, {"log", false}};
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
    {
        FileSizeLimit limit(1000); // fails as a full disk does, with the system's own reason
        SaveFileAs(&doc, dialog);
    }
    ASSERT_EQ(responder.MsgBoxPrompts().size(), 1);
    EXPECT_EQ(responder.MsgBoxPrompts()[0], QStringLiteral("The log could not be saved to %1: %2")
                                                .arg(path, QString::fromLocal8Bit(strerror(EFBIG))));
    EXPECT_EQ(ReadAll(path), QByteArray("old"));
    EXPECT_EQ(QDir(app.File(QStringLiteral("Log_Reports"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{"log.rtf"});
}

TEST_F(LogFiles, SaveTextFileReplacesAFileWhole) {
    const QString path = app.File(QStringLiteral("summary.txt"));
    ASSERT_TRUE(SaveTextFile(QStringLiteral("first version, longer\r\n"), path));
    ASSERT_TRUE(SaveTextFile(QStringLiteral("second\r\n"), path));
    EXPECT_EQ(ReadAll(path), QByteArray("second\r\n"));
    EXPECT_FALSE(SaveTextFile(QStringLiteral("x"), app.File(QStringLiteral("no/such/folder/x.txt"))));
    EXPECT_TRUE(responder.MsgBoxPrompts().isEmpty()); // silent unless debug boxes are on
}

TEST(DirExists, AnswersAlikeWithOrWithoutTheClosingSeparator) {
    TempAppFolder app;
    QFile(app.File(QStringLiteral("file.txt"))).open(QIODevice::WriteOnly);
    const QString base = app.Path();
    const struct {
        QString path;
        bool exists;
    } cases[] = {
        {base + QStringLiteral("/Log_Reports"), true},    {base + QStringLiteral("/Log_Reports/"), true},
        {base + QStringLiteral("\\Log_Reports\\"), true}, // an empty folder
        {base + QStringLiteral("\\log_reports"), true},   // letter case of a component
        {base + QStringLiteral("/Nothing"), false},       {base + QStringLiteral("/Nothing\\"), false},
        {base + QStringLiteral("/file.txt"), false},      {QString(), false},
    };
    for (const auto& c : cases) EXPECT_EQ(DirExists(c.path), c.exists) << c.path.toStdString();
}
