#include "comms/modFile.h"
#include "platform/Display.h"
#include "platform/MsgBox.h"
#include "platform/RichTextBox.h"
#include "support/FileBytes.h"
#include "support/LogSample.h"
#include "support/TempAppFolder.h"

#include <QDir>
#include <QFile>
#include <QTextBlock>
#include <QTextDocument>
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

class LogFiles : public ::testing::Test, protected LogSample {
protected:
    TempAppFolder app;
    DialogResponder responder;
};

TEST_F(LogFiles, SaveTextFileReplacesAFileWhole) {
    const QString path = app.File(QStringLiteral("summary.txt"));
    ASSERT_TRUE(SaveTextFile(QStringLiteral("first version, longer\r\n"), path));
    // UTF-8 without a byte-order mark, every character kept.
    const QByteArray second =
        "second: \xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F \xC3\xA9\xC3\xA8 \xE2\x82\xAC \xE4\xB8\xAD\r\n";
    ASSERT_TRUE(SaveTextFile(QString::fromUtf8(second), path));
    EXPECT_EQ(ReadAll(path), second);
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

// The date of a log line keeps its whole year in every language, where the short form of the
// language (Italian, German, American English) has only its last two digits; the order of day,
// month and year and their separators stay the language's.
TEST(LogDateText, KeepsTheWholeYearInTheLanguagesOrder) {
    const QDate date(2026, 12, 16);
    const struct {
        QLocale locale;
        const char* text;
    } cases[] = {
        {QLocale(QLocale::Italian, QLocale::Italy), "16/12/2026"},
        {QLocale(QLocale::German, QLocale::Germany), "16.12.2026"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "12/16/2026"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "16/12/2026"},
        {QLocale(QLocale::French, QLocale::France), "16/12/2026"},
        {QLocale(QLocale::Spanish, QLocale::Spain), "16/12/2026"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LogDateText(date, c.locale), c.text) << c.locale.name().toStdString();
}
