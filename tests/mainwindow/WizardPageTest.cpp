// The Configuration Wizards page: the two summary grids filled from the recipe, the wizard list
// and what its entries open, and the device summary saved as a file and shown in the recipe
// print window.
#include "mainwindow/WizardPage.h"
#include "app/frmSelect.h"
#include "mainwindow/frmMain.h"
#include "platform/Display.h"
#include "platform/MsgBox.h"
#include "printing/frmRecipePrint.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "support/KeyTexts.h"
#include "support/RulesFixture.h"
#include "support/TempAppFolder.h"
#include "widgets/CellGrid.h"
#include "widgets/TabControl.h"
#include "wizards/frmConfigureWizard.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Language keys the page and the summary read. SetUp registers them all, and the expectations
// below spell each such text as its key in brackets, as in "[WZ8]" or "[SUM2]".
const std::initializer_list<const char*> PageKeys = {
    "EXG4", "EXG8",  "EXG5",  "EXG6",  "WZ1",    "WZ2",   "WZ3",    "WZ4",    "WZ8",   "MP37",
    "ME33", "ME34",  "ME37",  "SUM1",  "SUM2",   "SUM3",  "SUM4",   "SUM5",   "SUM6",  "RP1",
    "RP2",  "COMM6", "SBAR5", "SBAR9", "HEAD11", "PV210", "SBAR27", "SBAR28", "SBAR29"};

// Starts at row 1, so the header row is never included. A grid holding only its header gives an
// empty list.
QStringList Column(const CellGrid& grid, int col) {
    QStringList out;
    for (int row = 1; row < grid.Rows(); ++row) out << grid.TextMatrix(row, col);
    return out;
}

QStringList Entries(const QListWidget& list) {
    QStringList out;
    for (int i = 0; i < list.count(); ++i) out << list.item(i)->text();
    return out;
}

// Returns an empty array when the file cannot be opened, so a missing file fails the comparison
// instead of throwing.
QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each test gets its own temporary application folder, scripted dialog answers and rule data.
// SetUp's device name is the text expected in the wizard label.
class WizardPage : public ::testing::Test {
protected:
    void SetUp() override {
        AddKeyTexts(PageKeys);
        G.DeviceName = "Dev100";
    }
    // The three forms are singletons. Releasing them makes the next test build fresh forms, and
    // processing events afterwards lets queued work finish before that test starts.
    void TearDown() override {
        frmMain::Release();
        frmRecipePrint::Release();
        frmSelect::Release();
        QCoreApplication::processEvents();
    }

    // Returns the item by reference so a test can set further fields such as Word or units. The
    // name defaults to the id.
    clsRecipe& Parameter(const QString& id, int address, const QString& category, const QString& name = {}) {
        clsRecipe& item = d.Parameter(id, 1);
        item.ParameterAddress = address;
        item.MasterCategory = category;
        item.ParameterName = name.isEmpty() ? id : name;
        return item;
    }
    // The list is cleared before every load, as the tests below also do, so the expectations see
    // the entries of a single fill.
    frmMain* Main() {
        frmMain* main = frmMain::Instance();
        main->lstWizards->clear();
        main->LoadViewWizards();
        return main;
    }
    void Wizard(const QString& id, const QString& name) {
        // The key is the next row number, so the first wizard added gets "1" and the second "2".
        Drivers().WIZ_MenuRows->Add(QString::number(Drivers().WIZ_MenuRows->Count() + 1), id, name, 3, -1);
    }

    TempAppFolder app;
    DialogResponder boxes;
    RulesFixture d;
};

// Category matching ignores case and looks for the word anywhere. A, C and E go to the
// configuration grid, and B and C go to the setup grid.
TEST_F(WizardPage, GridsListTheirCategoryByWordInAddressOrder) {
    Parameter("A", 40001, "configuration");
    Parameter("B", 9000, "xxSETUPxx");
    Parameter("C", 5, "ConfigurationSetUp"); // both words
    Parameter("D", 7, "General");            // neither
    clsRecipe& bit = Parameter("E", 9000, "MyConfigurationRows");
    bit.Word = 0;
    frmMain* main = Main();

    // The order is numeric: compared as text, "40001" would come before "5" and "9000". E has Word
    // 0 and so reads BIT.
    EXPECT_EQ(Column(*main->flxConfiguration, 0), QStringList({"5", "9000", "40001"}));
    EXPECT_EQ(Column(*main->flxConfiguration, 1), QStringList({"WORD", "BIT", "WORD"}));
    EXPECT_EQ(Column(*main->flxConfiguration, 2), QStringList({"C", "E", "A"}));
    EXPECT_EQ(Column(*main->FlxSetUp, 0), QStringList({"5", "9000"}));
    for (int c = 0; c < 4; ++c) {
        const char* headings[4] = {"EXG4", "EXG8", "EXG5", "EXG6"};
        // Only the setup grid's header row is checked against the four headings, and each heading
        // cell must be left-top aligned.
        EXPECT_EQ(main->FlxSetUp->TextMatrix(0, c), KeyText(headings[c]));
        EXPECT_EQ(main->FlxSetUp->ColAlignment(c), CellGrid::flexAlignLeftTop);
    }
    // The columns share the room inside the grid's frame, so no horizontal scroll bar shows.
    const CellGrid* grid = main->flxConfiguration;
    // With W = 600, column 0 gets 100 and column 3 gets 200. The sum of all four widths must stay
    // within the frame's inner width.
    const int W = grid->ColumnRoom();
    EXPECT_EQ(grid->ColWidth(0), int(std::nearbyint(W / 6.0)));
    EXPECT_EQ(grid->ColWidth(3), int(std::nearbyint(W / 3.0)));
    int pixels = 0;
    for (int c = 0; c < 4; ++c) pixels += grid->columnWidth(c);
    EXPECT_LE(pixels, grid->contentsRect().width());

    // A refill starts on tab 0 and shows the rows afresh; a recipe without the category leaves
    // the header row alone.
    main->SSTabConfiguration->SetTab(2);
    // As the setup check below shows, this removal takes out B, the setup row at 9000.
    Drivers().CurrentRecipe->Remove(2);
    main->lstWizards->clear();
    main->LoadViewWizards();
    // The refill resets the tab even though tab 2 was selected just before.
    EXPECT_EQ(main->SSTabConfiguration->Tab(), 0);
    EXPECT_EQ(Column(*main->FlxSetUp, 0), QStringList({"5"}));
    EXPECT_EQ(main->lblConfigurationWizard->text(), "Dev100");
    // An empty recipe still leaves the grid with its header row.
    Drivers().CurrentRecipe = std::make_shared<collRecipe>();
    main->lstWizards->clear();
    main->LoadViewWizards();
    EXPECT_EQ(main->flxConfiguration->Rows(), 1);
}

TEST_F(WizardPage, ShownValueFollowsTheDisplayKind) {
    struct Case {
        const char* Kind;
        const char* Units;
        const char* Expected;
    };
    // Units follow the text after one space only for the kind TEXT, in any case but with no blanks
    // around it. Units equal to NA after trimming and in capitals are dropped, so "  NA " gives
    // "12" while "na" gives "12 na". Other units are used untrimmed: "" gives "12 " and " mA"
    // gives "12  mA".
    const Case cases[] = {
        {"TEXT", "mA", "12 mA"}, {"TEXT", "  NA ", "12"}, {"TEXT", "", "12 "},
        {"text", "mA", "12 mA"}, {" TEXT", "mA", "12"},   {"TEXT", " mA", "12  mA"},
        {"COMBO", "mA", "12"},   {"CHECK", "NA", "12"},   {"TEXT", "na", "12 na"},
    };
    for (const Case& c : cases) {
        clsRecipe item;
        item.DisplayType = c.Kind;
        item.ParameterUnits = c.Units;
        item.ScreenText = "12";
        EXPECT_EQ(SummaryShownValue(item), c.Expected) << c.Kind << "|" << c.Units;
    }
}

TEST_F(WizardPage, WizardListEndsWithTheOperatorEntryAndAFinishRefillsIt) {
    {
        frmMain* main = Main();
        // With no menu rows, the operator entry is the only one, and it always comes last.
        EXPECT_EQ(Entries(*main->lstWizards), QStringList({"[WZ8]"})); // a driver without wizards
        // The form is released so the next Main builds a fresh one that reads the two rows added
        // below.
        frmMain::Release();
    }
    Wizard("WIZSetup", "Set up inputs");
    Wizard("WIZCalibration", "Calibrate");
    frmMain* main = Main();
    EXPECT_EQ(Entries(*main->lstWizards), QStringList({"Set up inputs", "Calibrate", "[WZ8]"}));

    // A finished configuration wizard refills the list without doubling it.
    Wizard("WIZMore", "More");
    auto refresher = frmConfigureWizard::SetWizardListRefresher({});
    ASSERT_TRUE(refresher);
    refresher();
    frmConfigureWizard::SetWizardListRefresher(refresher);
    EXPECT_EQ(Entries(*main->lstWizards), QStringList({"Set up inputs", "Calibrate", "More", "[WZ8]"}));
}

// ---- The device summary ------------------------------------------------------------------------

class DeviceSummary : public WizardPage {
protected:
    // P2 (address 10) sorts before P1 (20), and P3 (30) is the only setup row. P2 carries
    // non-ASCII name and units text, and P3 carries non-ASCII screen text. P1 and P3 have the
    // units NA, so only their screen text is shown.
    void SetUp() override {
        WizardPage::SetUp();
        const QString forty(40, 'n');
        const QString fortyOne = QString(41, 'w');
        Parameter("P1", 20, "Configuration", forty).ParameterUnits = "NA";
        clsRecipe& text = Parameter("P2", 10, "Configuration", QStringLiteral("Température"));
        text.ScreenText = "5";
        text.ParameterUnits = QStringLiteral("°C");
        clsRecipe& symbols = Parameter("P3", 30, "Setup", fortyOne);
        symbols.ScreenText = QStringLiteral("€ Ω");
        symbols.ParameterUnits = "NA";
        G.RecipeComment = "";
    }

    // leftJustified pads with blanks and does not cut, so a name longer than length comes back
    // unchanged.
    static QString Padded(const QString& name, int length) { return name.leftJustified(length, ' '); }
};

// An older file at the path makes the save ask before replacing it. The scripted answers give the
// path to the save dialog and Yes to the question.
TEST_F(DeviceSummary, SavedFileBytes) {
    frmMain* main = Main();
    const QString path = app.File("summary.txt");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older summary that is longer than nothing");
    old.close();
    boxes.AnswerFile(path);
    boxes.AnswerMsgBox(vbYes); // replace the older summary
    QTest::mouseClick(main->cmdSaveSummary, Qt::LeftButton);

    ASSERT_EQ(boxes.Records().size(), 2u); // the dialog and the question about the older file
    EXPECT_EQ(boxes.Records()[1].Prompt, "[SBAR27]summary.txt[SBAR28]\r\n[SBAR29]");
    EXPECT_EQ(boxes.Records()[0].Kind, "Save");
    EXPECT_EQ(boxes.Records()[0].Title, "[SUM1]");
    EXPECT_EQ(boxes.Records()[0].Filter, "Summary Files(*.txt)|*.txt");
    const QByteArray bytes = FileBytes(path);
    const QByteArray rule(99, '_');
    const QByteArray firstLine = "[SUM2] : ";
    ASSERT_TRUE(bytes.startsWith(firstLine)) << bytes.left(40).constData();
    // Everything from the first line break on is compared exactly. The text after the title on the
    // first line is not checked.
    const QByteArray rest = bytes.mid(bytes.indexOf("\r\n"));
    // The save pads names to 40: "Température" has 11 characters and gets 29 blanks, 40 n's get
    // none and 41 w's are not cut. Non-ASCII text is written as UTF-8, for example é as C3 A9 and
    // € as E2 82 AC.
    const QByteArray expected = "\r\n\r\n\r\n" + rule + "\r\n[SUM3]\r\n\r\n[SUM4]\r\n\r\n" + rule +
                                "\r\n\r\n" + "10\tWORD\tTemp\xC3\xA9rature" + QByteArray(29, ' ') +
                                "\t5 \xC2\xB0"
                                "C\r\n" +
                                rule + "\r\n" + "20\tWORD\t" + QByteArray(40, 'n') + "\t1\r\n" + rule +
                                "\r\n" + " \r\n\r\n\r\n" + rule + "\r\n[SUM5]\r\n\r\n[SUM6]\r\n\r\n" + rule +
                                "\r\n\r\n" + "30\tWORD\t" + QByteArray(41, 'w') +
                                "\t\xE2\x82\xAC \xCE\xA9\r\n" + rule + "\r\n";
    EXPECT_EQ(rest, expected);
    // The padding stays in the grid.
    EXPECT_EQ(main->flxConfiguration->TextMatrix(1, 2), Padded(QStringLiteral("Température"), 40));

    // Cancelling later writes nothing.
    QFile::remove(path);
    // An empty file answer stands for a cancelled dialog.
    boxes.AnswerFile("");
    QTest::mouseClick(main->cmdSaveSummary, Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(path));
}

// Grids with only their header rows still produce every section line. Both the saved text and the
// shown text are split on CRLF and checked line by line.
TEST_F(DeviceSummary, EmptyGridsKeepTheirSectionLines) {
    CellGrid configuration, setup;
    configuration.SetCols(4);
    setup.SetCols(4);
    configuration.SetRows(1);
    setup.SetRows(1);
    const QString file = SummaryFileText(configuration, setup, "T");
    const QStringList lines = file.split("\r\n");
    ASSERT_GE(lines.size(), 12);
    EXPECT_EQ(lines[9], "");
    EXPECT_EQ(lines[10], " "); // line 10 is followed directly by the line holding one space
    EXPECT_TRUE(file.endsWith(QString(99, '_') + "\r\n\r\n"));
    const QStringList shown = ShownSummaryText(configuration, setup, "T", "").split("\r\n");
    ASSERT_GE(shown.size(), 14);
    // The shown text starts with the title directly followed by a 65-character rule.
    EXPECT_EQ(shown[0], "T" + QString(65, '_'));
    EXPECT_EQ(shown[2], ""); // the empty comment
    EXPECT_EQ(shown[11], "");
    EXPECT_EQ(shown[12], ""); // directly the empty line before the next long rule
    EXPECT_EQ(shown[13], QString(99, '_'));
}

// Shown rows drop the trailing blank, and showing pads the grid cell to 45. With length 50 the
// cell holds 51 characters, which Padded leaves as it is.
TEST_F(DeviceSummary, ShownRowsAndHeadingsAreFieldsApartByOneTab) {
    // Rows: the four cells apart by one tab, the name without the blanks around it (in the grid
    // it is still padded to 45 for a later save).
    const struct {
        bool Setup;
        int Length;
    } cases[] = {{false, 22}, {false, 23}, {true, 29}, {true, 30}, {false, 50}};
    for (const auto& c : cases) {
        CellGrid configuration, setup;
        for (CellGrid* g : {&configuration, &setup}) {
            g->SetCols(4);
            g->SetRows(1);
        }
        CellGrid& grid = c.Setup ? setup : configuration;
        grid.SetRows(2);
        const QString name = QString(c.Length, 'x') + " ";
        grid.SetTextMatrix(1, 0, "7");
        grid.SetTextMatrix(1, 1, "BIT");
        grid.SetTextMatrix(1, 2, name);
        grid.SetTextMatrix(1, 3, "On");
        const QString text = ShownSummaryText(configuration, setup, "T", "");
        EXPECT_TRUE(text.contains("\r\n7\tBIT\t" + QString(c.Length, 'x') + "\tOn\r\n"))
            << c.Setup << " " << c.Length;
        EXPECT_EQ(grid.TextMatrix(1, 2), Padded(name, 45));
    }

    // Headings: words apart by two blanks or more become fields; a text of another shape stays.
    const struct {
        const char* Text;
        const char* Shown;
    } headings[] = {{"Adresse    Typ    Parameter    Einstellung", "Adresse\tTyp\tParameter\tEinstellung"},
                    {"Address  Type\tParameter name   Setting ", "Address\tType\tParameter name\tSetting"},
                    {"Address Type Parameter Setting", "Address Type Parameter Setting"},
                    {"Address    Type    Setting", "Address    Type    Setting"}};
    for (const auto& h : headings) {
        G.LanguageTexts.Clear();
        // SUM3 and SUM5 are mapped to their own key text, so only the two heading keys vary per
        // case.
        for (const char* key : {"SUM3", "SUM5"}) G.LanguageTexts.Add(QLatin1String(key), QLatin1String(key));
        for (const char* key : {"SUM4", "SUM6"})
            G.LanguageTexts.Add(QString::fromUtf8(h.Text), QLatin1String(key));
        CellGrid configuration, setup;
        for (CellGrid* g : {&configuration, &setup}) {
            g->SetCols(4);
            g->SetRows(1);
        }
        const QStringList lines = ShownSummaryText(configuration, setup, "T", "").split("\r\n");
        ASSERT_GT(lines.size(), 20);
        EXPECT_EQ(lines[9], QString::fromUtf8(h.Shown));
        EXPECT_EQ(lines[17], QString::fromUtf8(h.Shown));
    }
}

// The comment's CRLFs show as line breaks in the print window. The plain text read back uses "\n"
// only.
TEST_F(DeviceSummary, ShowsAppendAndASaveAfterAShowKeepsTheLongerPadding) {
    G.RecipeComment = "first line\r\nsecond line";
    frmMain* main = Main();
    QTest::mouseClick(main->cmdShowSummary, Qt::LeftButton);
    ASSERT_TRUE(frmRecipePrint::IsLoaded());
    frmRecipePrint* print = frmRecipePrint::Instance();
    EXPECT_TRUE(print->isVisible());
    const QString once = print->rtbRecipe->toPlainText();
    EXPECT_TRUE(once.startsWith("[SUM2] : ")) << once.left(30).toStdString();
    EXPECT_TRUE(once.contains("\n\nfirst line\nsecond line\n" + QString(65, '_') + "\n"));
    EXPECT_TRUE(once.contains("\n10\tWORD\tTempérature\t5 °C\n"));
    EXPECT_TRUE(once.endsWith("\n30\tWORD\t" + QString(41, 'w') + "\t€ Ω\n"));

    // A second show appends a full second summary instead of replacing the first, which is why the
    // comment block is counted twice.
    QTest::mouseClick(main->cmdShowSummary, Qt::LeftButton);
    const QString twice = print->rtbRecipe->toPlainText();
    ASSERT_EQ(twice.count(QString(65, '_') + "\n\nfirst line"), 2);
    // The second title follows the last row line of the first directly.
    EXPECT_TRUE(twice.mid(once.size()).startsWith("[SUM2] : "));

    const QString path = app.File("after-show.txt");
    boxes.AnswerFile(path);
    // The earlier show padded names to 45. The save keeps that width, so "Température" is followed
    // by 34 blanks here instead of 29.
    QTest::mouseClick(main->cmdSaveSummary, Qt::LeftButton);
    // UTF-8, as the desktop's editors read a text file.
    EXPECT_TRUE(FileBytes(path).contains("10\tWORD\tTemp\xC3\xA9rature" + QByteArray(34, ' ') +
                                         "\t5 \xC2\xB0"
                                         "C\r\n"))
        << FileBytes(path).toStdString();
}

TEST_F(DeviceSummary, AFileThatCannotBeWrittenIsNamedInABox) {
    frmMain* main = Main();
    // The folder does not exist, so the file cannot be created. Exactly one box appears, starting
    // with PV210's text, a line break and the path.
    const QString path = app.File("no-such-folder/summary.txt");
    boxes.AnswerFile(path);
    QTest::mouseClick(main->cmdSaveSummary, Qt::LeftButton);
    const QStringList prompts = boxes.MsgBoxPrompts();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].startsWith("[PV210]\r\n" + path)) << prompts[0].toStdString();
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
