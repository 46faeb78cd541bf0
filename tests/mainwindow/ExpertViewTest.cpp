// The expert view as the user meets it, on the fixture driver loaded by FillCollections: the
// category tree and its leaves, the parameter grid's fill, Show All, the tab change, renaming a
// category, the in-place editors and their commits, and the valve-position caption.
#include "mainwindow/ExpertView.h"
#include "ViewKeys.h"
#include "app/frmSelect.h"
#include "comms/DriverLoad.h"
#include "comms/modFile.h"
#include "comms/modStatusPanel.h"
#include "core/modNumbers.h"
#include "mainwindow/MainWindowState.h"
#include "mainwindow/frmMain.h"
#include "platform/Display.h"
#include "platform/MsgBox.h"
#include "rules/modBaseparam.h"
#include "rules/modDeviceFamilyRule.h"
#include "rules/modRecalculatedValues.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "support/FixtureDriver.h"
#include "support/LanguageTable.h"
#include "support/NumberFormats.h"
#include "support/SampleDriver.h"
#include "support/SampleDriverStart.h"
#include "support/TempAppFolder.h"
#include "widgets/CellGrid.h"
#include "widgets/StatusBar.h"
#include "widgets/TabControl.h"
#include "widgets/WindowKit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QTextDocument>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// The fixture driver reshaped for the view. Categories: Setup > (Inputs, Alarms > Limits) and
// Comms > RSPInput. Parameters in recipe order (address, category, kind, units):
//  1 Input_Range   100  Setup   COMBO   options Type J (0), Type K (1; only while Alarm_Enable is 1)
//  2 Setpoint_1      2  Inputs  TEXT    °C, master category "... FixedDecimal", value 250
//  3 Alarm_Enable   40  Alarms  CHECK   options Off (0), On (1), value 2
//  4 P300          300  Setup   TEXT    units "NA", value 3
//  5 P20            20  setup   text    units "na", value 7
//  6 P1000        1000  SETUP   Text    units "mm", value -3, no-edit
//  7 P5              5  Setup   GAUGE   units "mm", shows "Type K"
//  8 Hidden          7  Setup   TEXT    out while Setpoint_1 is above 0
//  9 Aux_Option_Usage_A 600 Comms COMBO value 1
const char* const ViewShape = R"sql(
DELETE FROM "Dev100_PAR_ExpertCategory";
INSERT INTO "Dev100_PAR_ExpertCategory" VALUES ('Setup', 'Setup', 0, ''), ('Inputs', 'Input Settings', 1, 'Setup'),
  ('Alarms', 'Alarms', 1, 'Setup'), ('Limits', 'Limits', 2, 'Alarms'), ('Comms', 'Comms', 0, ''),
  ('RSPInput', 'RSPInput', 1, 'Comms');
UPDATE "Dev100_PAR_BaseParameter" SET "ExpertCategory" = 'Inputs', "ScreenNoEdit" = 0 WHERE "BaseParameterID" = 'Setpoint_1';
INSERT INTO "Dev100_DAT_BaseParameter" VALUES ('Alarm_Enable', 0, 2, 2, 'Off', -1);
INSERT INTO "Dev100_PAR_BaseParameter" VALUES
  ('P300', 300, 'Param 300', 'TRUE', 'FALSE', 3, '3', '0', 'NA', 0, '', 'Setup', 'Configuration', '-1', 0, 9999, -9999, 'h300', '', 'TEXT'),
  ('P20', 20, 'Param 20', 'TRUE', 'FALSE', 7, '7', '0', 'na', 0, '', 'setup', 'Configuration', '-1', 0, 9999, -9999, 'h20', '', 'text'),
  ('P1000', 1000, 'Param 1000', 'TRUE', 'FALSE', -3, '-3', '0', 'mm', 0, '', 'SETUP', 'Configuration', '-1', -1, 9999, -9999, 'h1000', '', 'Text'),
  ('P5', 5, 'Param 5', 'TRUE', 'FALSE', 1, 'Type K', '0', 'mm', 0, '', 'Setup', 'Configuration', '-1', 0, 20, 0, 'h5', '', 'GAUGE'),
  ('Hidden', 7, 'Hidden', 'TRUE', 'FALSE', 0, '0', '0', '', 0, '', 'Setup', 'Configuration', '-1', 0, 9, 0, 'h7', '', 'TEXT'),
  ('Aux_Option_Usage_A', 600, 'Aux usage A', 'TRUE', 'FALSE', 1, '1', '0', '', 0, '', 'Comms', 'Configuration', '-1', 0, 9, 0, 'aux', '', 'COMBO');
INSERT INTO "Dev100_DAT_LinkedRelations" VALUES (4, 'Hidden', 'NULL', 0, 'Setpoint_1', '>', 0, 'PARAMETER');
)sql";

class ExpertView : public ::testing::Test {
protected:
    void SetUp() override {
        AddTableTexts({"PV369"});
        AddMainWindowKeyTexts();
        G.LanguageName = "English";
        G.DeviceName = FixtureDriver::DeviceName;
        previousHelp =
            SetHelpOpener([this](const QString& file, const QString& topic) { help << file + "|" + topic; });
    }
    void TearDown() override {
        frmMain::Release();
        SetHelpOpener(previousHelp);
        QApplication::processEvents();
    }

    // Builds the driver with the extra SQL, loads it as Go does and opens the main window on
    // Expert View, shown and active.
    void Open(const QString& extraSql = QString::fromLatin1(ViewShape)) {
        FixtureDriver::Build(app.Path(), {}, extraSql);
        NewDriverCollections();
        ASSERT_TRUE(FillCollections(FixtureDriver::DriverName));
        main = frmMain::Instance();
        main->show();
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
        main->mnuExpertView_Click();
        tree = main->trvExpert;
        grid = main->MSFlexExpertData;
    }

    // The tree as keys: "A(B,C),D".
    static QString Shape(QTreeWidgetItem* parent) {
        QStringList parts;
        for (int i = 0; i < parent->childCount(); ++i) {
            QTreeWidgetItem* node = parent->child(i);
            QString part = ExpertNodeKey(node);
            if (node->childCount() > 0) part += "(" + Shape(node) + ")";
            parts << part;
        }
        return parts.join(',');
    }
    QString Shape() { return Shape(tree->invisibleRootItem()); }

    QTreeWidgetItem* Node(const QString& key) {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if (ExpertNodeKey(*it) == key) return *it;
        return nullptr;
    }

    void ClickNode(const QString& key) {
        QTreeWidgetItem* node = Node(key);
        ASSERT_TRUE(node) << key.toStdString();
        tree->scrollToItem(node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
    }

    // The grid's rows, one text per row of the given columns joined by "|".
    QStringList Rows(std::initializer_list<int> cols = {0, 1, 2}) {
        QStringList rows;
        for (int r = 1; r < grid->Rows(); ++r) {
            QStringList cells;
            for (int c : cols) cells << grid->TextMatrix(r, c);
            rows << cells.join('|');
        }
        return rows;
    }

    int RowOf(const QString& id) {
        for (int r = 1; r < grid->Rows(); ++r)
            if (grid->TextMatrix(r, 4) == id) return r;
        return -1;
    }

    void ClickRow(const QString& id) {
        const int r = RowOf(id);
        ASSERT_GT(r, 0) << id.toStdString();
        grid->Sync();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(r, 1).center());
    }

    // Moves the keyboard focus to another control of the window, as a click there would.
    void FocusElsewhere() {
        tree->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
    }

    clsRecipe& Item(const QString& id) {
        for (clsRecipe& item : *Drivers().CurrentRecipe)
            if (item.BaseParameterID == id) return item;
        throw std::runtime_error("no such parameter");
    }

    TempAppFolder app;
    DialogResponder boxes;
    frmMain* main = nullptr;
    QTreeWidget* tree = nullptr;
    CellGrid* grid = nullptr;
    QStringList help;
    HelpOpener previousHelp;
};

// ---- The tree --------------------------------------------------------------------------------

struct TreeCase {
    const char* Name;
    const char* Categories; // rows of _PAR_ExpertCategory
    const char* Shape;
};

void PrintTo(const TreeCase& c, std::ostream* os) {
    *os << c.Name;
}

class ExpertTreeShapes : public ExpertView, public ::testing::WithParamInterface<TreeCase> {};

TEST_P(ExpertTreeShapes, BuildLevelByLevel) {
    QString sql = "DELETE FROM \"Dev100_PAR_ExpertCategory\";";
    if (*GetParam().Categories)
        sql += QString("INSERT INTO \"Dev100_PAR_ExpertCategory\" VALUES %1;").arg(GetParam().Categories);
    Open(sql);
    EXPECT_EQ(Shape(), GetParam().Shape);
}

INSTANTIATE_TEST_SUITE_P(
    , ExpertTreeShapes,
    ::testing::Values(
        TreeCase{"None", "", ""}, TreeCase{"Flat", "('A','a',0,''),('B','b',0,''),('C','c',0,'')", "A,B,C"},
        TreeCase{
            "Nested",
            "('A','a',0,''),('B','b',1,'A'),('C','c',2,'B'),('D','d',1,'A'),('E','e',0,''),('F','f',1,'E')",
            "A(B(C),D),E(F)"},
        // Levels 0 and 2 only: the tree ends at the first level that adds nothing.
        TreeCase{"MissingLevel", "('A','a',0,''),('B','b',2,'A')", "A"},
        // A parent that is no node: that category and all below it are missing.
        TreeCase{"Orphan", "('A','a',0,''),('B','b',1,'X'),('C','c',2,'B'),('D','d',1,'A')", "A(D)"},
        // Parent letter case counts; a category may hang under one made earlier in its level.
        TreeCase{"ParentCaseAndSameLevel", "('A','a',0,''),('B','b',1,'a'),('C','c',1,'A'),('D','d',1,'C')",
                 "A(C(D))"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ExpertView, ARepeatedCategoryGetsOneNodeAndALogLine) {
    Open("DELETE FROM \"Dev100_PAR_ExpertCategory\"; INSERT INTO \"Dev100_PAR_ExpertCategory\" VALUES "
         "('A','a',0,''),('B','b',0,''),('A','again',0,''),('C','c',1,'B'),('D','d',1,'A'),('E','e',2,'D');");
    EXPECT_EQ(Shape(), "A(D(E)),B(C)");
    EXPECT_EQ(Node("A")->text(0), "a");
    EXPECT_TRUE(DiagnosticsLog()->toPlainText().contains("\"A\""));
}

TEST_F(ExpertView, CategoryNodesShowTheirDisplayTextAndRoots) {
    Open();
    EXPECT_EQ(Shape(), "Setup(Inputs,Alarms(Limits)),Comms(RSPInput)");
    EXPECT_EQ(Node("Inputs")->text(0), "Input Settings");
    EXPECT_FALSE(IsParameterLeaf(Node("Inputs")));
}

TEST_F(ExpertView, TheSecondTabAddsLeavesWhoseCategoryMatchesExactly) {
    Open();
    main->SSTabExpertView->SetTab(1);
    // P20 ("setup") and P1000 ("SETUP") get no leaf; a parameter that does not apply (Hidden) does.
    EXPECT_EQ(Shape(),
              "Setup(Inputs(2Setpoint_1),Alarms(Limits,3Alarm_Enable),1Input_Range,4P300,7P5,8Hidden),"
              "Comms(RSPInput,9Aux_Option_Usage_A)");
    EXPECT_TRUE(IsParameterLeaf(Node("4P300")));
    EXPECT_EQ(Node("4P300")->text(0), "Param 300");
    EXPECT_EQ(ParameterLeafKey(4, "P300"), "4P300");
    main->SSTabExpertView->SetTab(0);
    EXPECT_EQ(Shape(), "Setup(Inputs,Alarms(Limits)),Comms(RSPInput)");
}

TEST_F(ExpertView, LoadingTheViewAgainKeepsTheTreeAndItsSelection) {
    Open();
    ClickNode("Alarms");
    const QString before = Shape();
    main->LoadViewExpert();
    main->mnuExpertView_Click();
    EXPECT_EQ(Shape(), before);
    EXPECT_EQ(ExpertNodeKey(tree->currentItem()), "Alarms");
    EXPECT_TRUE(tree->currentItem()->isSelected());
    EXPECT_EQ(Rows(), QStringList{"40|Alarm Enable|On"});
    EXPECT_TRUE(DiagnosticsLog()->toPlainText().trimmed().isEmpty());
}

// ---- The fill --------------------------------------------------------------------------------

TEST_F(ExpertView, ACategoryListsItsApplicableParametersByAddress) {
    Open();
    EXPECT_FALSE(grid->isVisible()); // hidden until the first fill
    ClickNode("Setup");
    EXPECT_TRUE(grid->isVisible());
    // Category letter case does not count here; units follow the display kind and "NA".
    EXPECT_EQ(
        Rows({0, 1, 2, 4, 5, 6, 7}),
        (QStringList{"5|Param 5|Type K|P5|GAUGE|False|h5", "20|Param 20|7 na|P20|text|False|h20",
                     "100|Input Range|Type K|Input_Range|COMBO|False|input_range",
                     "300|Param 300|3|P300|TEXT|False|h300", "1000|Param 1000|-3 mm|P1000|Text|True|h1000"}));
    EXPECT_EQ(Item("Hidden").Relavence, 0);
    EXPECT_EQ(Item("P300").Relavence, -1);
    EXPECT_EQ(grid->Col(), 0);

    // The parameter comes back once its relation no longer holds.
    Item("Setpoint_1").Value = 0;
    main->trvExpert_Click();
    EXPECT_EQ(RowOf("Hidden"), 2);
    EXPECT_EQ(Item("Hidden").Relavence, -1);

    ClickNode("Limits");
    EXPECT_EQ(grid->Rows(), 1); // a category with no parameters: the header alone
    EXPECT_EQ(grid->TextMatrix(0, 0), "[EXG4]");
    EXPECT_EQ(grid->TextMatrix(0, 3), "[EXG7]");
}

TEST_F(ExpertView, AKeyboardSelectionFillsToo) {
    Open();
    tree->setFocus();
    tree->setCurrentItem(Node("Setup"));
    tree->expandAll();
    QTest::keyClick(tree, Qt::Key_Down);
    EXPECT_EQ(ExpertNodeKey(tree->currentItem()), "Inputs");
    EXPECT_EQ(Rows(), QStringList{"2|Setpoint 1|25.0 °C"});
}

TEST_F(ExpertView, WithoutASelectedNodeNothingIsListed) {
    Open();
    EXPECT_EQ(tree->currentItem() ? tree->currentItem()->isSelected() : false, false);
    main->trvExpert_Click();
    EXPECT_EQ(grid->Rows(), 1);
    EXPECT_FALSE(grid->isVisible());
}

// The view under each of the two number formats.
class ExpertUnderEachFormat : public ExpertView, public ::testing::WithParamInterface<NumberFormat> {
protected:
    void SetUp() override {
        ExpertView::SetUp();
        Numbers::SetLocale(GetParam().Locale);
    }
    static QString Text(double value) {
        QLocale locale = GetParam().Locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        return locale.toString(value, 'g', 15);
    }
    static bool CommaDecimal() { return GetParam().Locale.decimalPoint() == QLatin1String(","); }
};

class ExpertValueColumn : public ExpertUnderEachFormat {};

TEST_P(ExpertValueColumn, ShowsTheValueInTheUsersFormatWithoutGrouping) {
    Open();
    Item("P300").Value = 12345.5;
    Item("P1000").Value = -3;
    ClickNode("Setup");
    EXPECT_EQ(grid->TextMatrix(RowOf("P300"), 3), Text(12345.5));
    EXPECT_EQ(grid->TextMatrix(RowOf("P1000"), 3), "-3");
}

TEST_F(ExpertView, ShowAllDecidesTheWidths) {
    Open();
    ClickNode("Setup");
    const QStringList rows = Rows({0, 1, 2, 3});
    const double W = grid->ColumnRoom();
    auto widths = [&] {
        std::array<int, 8> w{};
        for (int c = 0; c < 8; ++c) w[size_t(c)] = grid->ColWidth(c);
        return w;
    };
    EXPECT_TRUE(main->mnuShowAll->isChecked());
    EXPECT_EQ(widths(), ExpertColumnWidths(W, true));
    main->mnuShowAll->trigger();
    EXPECT_FALSE(main->mnuShowAll->isChecked());
    EXPECT_EQ(widths(), ExpertColumnWidths(W, false));
    EXPECT_EQ(grid->ColWidth(3), 2);
    main->mnuShowAll->trigger();
    EXPECT_EQ(widths(), ExpertColumnWidths(W, true));
    EXPECT_EQ(Rows({0, 1, 2, 3}), rows);
    EXPECT_EQ(grid->ColWidth(8), 2); // the empty columns take no room
    EXPECT_EQ(grid->ColWidth(9), 2);
    // Off: columns 0 to 2 fill the width; on: columns 0 to 3.
    const auto off = ExpertColumnWidths(9000, false);
    EXPECT_EQ(off[0] + off[1] + off[2], 9000);
    const auto on = ExpertColumnWidths(9000, true);
    EXPECT_EQ(on[0] + on[1] + on[2] + on[3], 9000);
    EXPECT_EQ(off[0], 2200);
    EXPECT_EQ(on[3], 1650);
}

TEST_F(ExpertView, TheTabChangeRebuildsTheTreeAndEmptiesTheGrid) {
    Open();
    ClickNode("Setup");
    const QStringList rows = Rows();
    main->PresentSendRow = 3;
    main->sbarMain->Panels(1).SetText("x");
    main->SSTabExpertView->SetTab(1);
    EXPECT_EQ(main->PresentSendRow, 0);
    EXPECT_EQ(main->sbarMain->Panels(1).Text(), "[SBAR6]");
    main->SSTabExpertView->SetTab(0);
    EXPECT_EQ(grid->Rows(), 1);
    EXPECT_TRUE(tree->selectedItems().isEmpty());
    EXPECT_EQ(main->flxDeviceStatus->TextMatrix(0, 1), "[EXG5]");
    ClickNode("Setup");
    EXPECT_EQ(Rows(), rows);
}

// ---- Renaming ----------------------------------------------------------------------------------

// Edits the current node's label by F2 and ends the edit with the key.
void EditLabel(QTreeWidget* tree, const QString& text, Qt::Key end) {
    QTest::keyClick(tree, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor) << "no label editor";
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, end);
    QApplication::processEvents();
}

TEST_F(ExpertView, ARenameChangesTheCategoryOfTheEditedNode) {
    Open("DELETE FROM \"Dev100_PAR_ExpertCategory\"; INSERT INTO \"Dev100_PAR_ExpertCategory\" VALUES "
         "('A','Same',0,''),('B','Same',0,'');");
    ClickNode("B");
    tree->setFocus();
    EditLabel(tree, "Renamed", Qt::Key_Return);
    EXPECT_EQ(Node("B")->text(0), "Renamed");
    EXPECT_EQ(Drivers().PAR_ExpertCategoryRows->Item(1).DisplayText, "Same");
    EXPECT_EQ(Drivers().PAR_ExpertCategoryRows->Item(2).DisplayText, "Renamed");
    EXPECT_TRUE(MainState.CategoriesEdited);
}

TEST_F(ExpertView, EscAndTheSameTextChangeNothing) {
    Open();
    ClickNode("Alarms");
    tree->setFocus();
    EditLabel(tree, "Other", Qt::Key_Escape);
    EXPECT_EQ(Node("Alarms")->text(0), "Alarms");
    EditLabel(tree, "Alarms", Qt::Key_Return);
    EXPECT_EQ(Drivers().PAR_ExpertCategoryRows->Item(3).DisplayText, "Alarms");
    EXPECT_FALSE(MainState.CategoriesEdited);
}

TEST_F(ExpertView, LeavesCannotBeRenamedNorCategoriesByDoubleClick) {
    Open();
    main->SSTabExpertView->SetTab(1);
    tree->setFocus();
    tree->setCurrentItem(Node("4P300"));
    QTest::keyClick(tree, Qt::Key_F2);
    EXPECT_EQ(QApplication::focusWidget(), tree);
    QTreeWidgetItem* setup = Node("Setup");
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(setup).center());
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    EXPECT_FALSE(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
    EXPECT_FALSE(MainState.CategoriesEdited);
}

// ---- The editors -------------------------------------------------------------------------------

TEST_F(ExpertView, AClickRecordsTheRowAndOpensTheTextEditorOverTheCell) {
    Open();
    ClickNode("Setup");
    G.FixedDecimalEdit = false;
    ClickRow("P300");
    const int r = RowOf("P300");
    EXPECT_EQ(main->SelectedRow, r);
    EXPECT_EQ(main->PresentSendRow, r);
    EXPECT_EQ(main->SelectedHelpIndex, "h300");
    EXPECT_TRUE(main->ParameterSelected);
    EXPECT_EQ(main->PresentParameterID, "P300");
    EXPECT_EQ(main->sbarMain->Panels(1).Text(), "[SBAR6]");
    ASSERT_TRUE(main->txtValue->isVisible());
    EXPECT_FALSE(main->cboValue->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), main->txtValue);
    EXPECT_EQ(main->txtValue->text(), "3");
    EXPECT_EQ(main->txtValue->maxLength(), 8);
    EXPECT_FALSE(main->PresentValueChanged);
    EXPECT_FALSE(G.FixedDecimalEdit);
    const QRect cell = grid->CellRect(r, 2);
    EXPECT_EQ(main->txtValue->pos(), grid->viewport()->mapTo(main->txtValue->parentWidget(), cell.topLeft()));
    EXPECT_EQ(main->txtValue->width(), cell.width());

    QTest::keyClick(main->txtValue, Qt::Key_F1);
    EXPECT_EQ(help.value(0).section('|', 1), "VantorParameters.htm#h300");
}

TEST_F(ExpertView, ANoEditRowIsGreyedAndOpensNoEditor) {
    Open();
    ClickNode("Setup");
    ClickRow("P1000");
    const int r = RowOf("P1000");
    EXPECT_EQ(main->PresentParameterID, "P1000");
    EXPECT_EQ(main->SelectedHelpIndex, "h1000");
    EXPECT_EQ(grid->CellBackColor(r, 2), 0xE0E0E0);
    EXPECT_EQ(grid->CellForeColor(r, 2), 0x808080);
    EXPECT_FALSE(main->txtValue->isVisible() || main->cboValue->isVisible() || main->chkValue->isVisible());
}

TEST_F(ExpertView, TheDisplayKindCountsInAnyCaseAndAnUnknownKindOpensNothing) {
    Open();
    ClickNode("Setup");
    ClickRow("P20"); // "text"
    EXPECT_TRUE(main->txtValue->isVisible());
    ClickRow("P5"); // "GAUGE"
    EXPECT_FALSE(main->txtValue->isVisible() || main->cboValue->isVisible() || main->chkValue->isVisible());
    EXPECT_EQ(main->PresentParameterID, "P5");
}

TEST(ExpertKeyFilter, TypesOnlyWhatANumberNeeds) {
    struct Case {
        int Key;
        const char* Text;
        bool RangeHasDecimal, FixedDecimal, Temperature;
        ExpertKey Result;
    };
    const Case cases[] = {
        {13, "12", false, false, false, ExpertKey::Refill},
        {'1', "", false, false, false, ExpertKey::Accept},
        {'.', "1", false, false, false, ExpertKey::Accept},
        {'.', "1.2", true, false, false, ExpertKey::Discard}, // a second point
        {'.', "1", false, false, true, ExpertKey::Discard},   // temperature range without a decimal
        {'.', "1", false, true, true, ExpertKey::Accept},     // ... unless fixed decimal
        {'.', "1", true, false, true, ExpertKey::Accept},     // ... or the range has one
        {'-', "12", false, false, false, ExpertKey::Accept},  // anywhere
        {'-', "-1", false, false, false, ExpertKey::Discard}, // once
        {',', "1", false, false, false, ExpertKey::Accept},
        {'/', "1", false, false, false, ExpertKey::Accept},
        {8, "1", false, false, false, ExpertKey::Accept}, // Backspace
        {'a', "", false, false, false, ExpertKey::Discard},
        {' ', "", false, false, false, ExpertKey::Discard},
        {'+', "", false, false, false, ExpertKey::Discard},
        {':', "", false, false, false, ExpertKey::Discard},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpertKeyFilter(c.Key, c.Text, c.RangeHasDecimal, c.FixedDecimal, c.Temperature), c.Result)
            << "key " << c.Key << " after \"" << c.Text << "\"";
}

TEST_F(ExpertView, TypingGoesThroughTheKeyFilter) {
    Open();
    ClickNode("Setup");
    ClickRow("P300");
    main->txtValue->clear();
    QTest::keyClicks(main->txtValue, "1.2.3a -4");
    EXPECT_EQ(main->txtValue->text(), "1.23-4");
    EXPECT_TRUE(main->PresentValueChanged);
}

// The editor opens with the value selected: what the user types replaces it, and the key filter
// judges what is typed against the text that stays (a sign or point in the old value does not
// keep the new one from having its own).
TEST_F(ExpertView, TypingIntoTheOpenedEditorReplacesTheValue) {
    Open();
    ClickNode("Setup");
    ClickRow("P300");
    EXPECT_EQ(main->txtValue->selectedText(), "3");
    QTest::keyClicks(main->txtValue, "250");
    EXPECT_EQ(main->txtValue->text(), "250");
    QTest::keyClick(main->txtValue, Qt::Key_Return);
    EXPECT_EQ(Item("P300").Value, 250);
    // Over a negative value, a new negative one.
    ClickRow("P20");
    main->txtValue->clear();
    QTest::keyClicks(main->txtValue, "-8");
    QTest::keyClick(main->txtValue, Qt::Key_Return);
    ClickRow("P20");
    EXPECT_EQ(main->txtValue->selectedText(), main->txtValue->text());
    QTest::keyClicks(main->txtValue, "-3");
    EXPECT_EQ(main->txtValue->text(), "-3");
    QTest::keyClick(main->txtValue, Qt::Key_Return);
    EXPECT_EQ(Item("P20").Value, -3);
}

// For a look under a real display (SHOT_DIR names the folder of the screenshot):
//   DISPLAY=:67 QT_QPA_PLATFORM=xcb SHOT_DIR=/tmp/shots parvane_tests --gtest_also_run_disabled_tests
//       --gtest_filter='*DISABLED_ShowTheOpenedEditor*'
TEST_F(ExpertView, DISABLED_ShowTheOpenedEditor) {
    Open();
    ClickNode("Setup");
    ClickRow("P300");
    for (int i = 0; i < 10; ++i) QTest::qWait(50);
    QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                 qEnvironmentVariable("SHOT_DIR", QStringLiteral("/tmp")) +
                                                     QStringLiteral("/expert-editor.png")});
}

TEST_F(ExpertView, TextCommitsOnlyAChangedNumber) {
    Open();
    ClickNode("Setup");
    // Left unchanged: nothing is applied.
    ClickRow("P300");
    FocusElsewhere();
    EXPECT_FALSE(main->txtValue->isVisible());
    EXPECT_FALSE(main->ParameterSelected);
    EXPECT_FALSE(G.RecipeModified);
    // Emptied: nothing either.
    ClickRow("P300");
    main->txtValue->clear();
    FocusElsewhere();
    EXPECT_FALSE(G.RecipeModified);
    EXPECT_EQ(Item("P300").Value, 3);
    // Not a number: a box names it; recipe and grid stay.
    ClickRow("P300");
    main->txtValue->clear();
    QTest::keyClicks(main->txtValue, "1-2");
    FocusElsewhere();
    EXPECT_EQ(boxes.MsgBoxPrompts(), QStringList{"[PV200] \"1-2\""});
    EXPECT_FALSE(G.RecipeModified);
    EXPECT_EQ(grid->TextMatrix(RowOf("P300"), 2), "3");
    // A number: applied, and the refilled grid shows it.
    ClickRow("P300");
    main->txtValue->clear();
    QTest::keyClicks(main->txtValue, "42");
    FocusElsewhere();
    EXPECT_TRUE(G.RecipeModified);
    EXPECT_EQ(Item("P300").Value, 42);
    EXPECT_EQ(grid->TextMatrix(RowOf("P300"), 2), "42");
    EXPECT_FALSE(main->txtValue->isVisible());
}

TEST_F(ExpertView, EnterRefillsAndCommits) {
    Open();
    ClickNode("Setup");
    ClickRow("P20");
    main->txtValue->clear();
    QTest::keyClicks(main->txtValue, "-8");
    QTest::keyClick(main->txtValue, Qt::Key_Return);
    EXPECT_FALSE(main->txtValue->isVisible());
    EXPECT_EQ(Item("P20").Value, -8);
    EXPECT_EQ(grid->TextMatrix(RowOf("P20"), 2), "-8 na");
}

// The text editor as a French user meets it, with the program's own texts and the comma as the
// decimal sign.
class ExpertEditorInFrench : public ExpertView {
protected:
    void SetUp() override {
        ExpertView::SetUp();
        G.LanguageTexts = {};
        UseLanguage(QStringLiteral("French"));
        G.LanguageName = "English"; // the fixture driver's folder
        Numbers::SetLocale(QLocale(QLocale::French, QLocale::France));
    }
    // A double-click on a row's value cell, through the window as the pointer gives it: the first
    // click opens the editor over the cell, the second lands on the editor.
    void DoubleClickValue(const QString& id) {
        const int r = RowOf(id);
        ASSERT_GT(r, 0) << id.toStdString();
        grid->Sync();
        const QPoint at = grid->viewport()->mapTo(main, grid->CellRect(r, 2).center());
        QTest::mouseDClick(main->windowHandle(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
};

// For a look under a real display (SHOT_DIR names the folder of the screenshot): the editor opened
// by a double-click.
//   DISPLAY=:67 QT_QPA_PLATFORM=xcb SHOT_DIR=/tmp/shots parvane_tests --gtest_also_run_disabled_tests
//       --gtest_filter='*DISABLED_ShowTheEditorOpenedByADoubleClick*'
TEST_F(ExpertEditorInFrench, DISABLED_ShowTheEditorOpenedByADoubleClick) {
    Open();
    ClickNode("Inputs");
    DoubleClickValue("Setpoint_1");
    for (int i = 0; i < 10; ++i) QTest::qWait(50);
    QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                 qEnvironmentVariable("SHOT_DIR", QStringLiteral("/tmp")) +
                                                     QStringLiteral("/expert-editor-double-click.png")});
}

// For a look under a real display: status panel 2 after a transfer on a busy line, and after one
// whose last exchange got no good reply, in each language, saved in SHOT_DIR (default /tmp).
TEST_F(ExpertView, DISABLED_ShowTheTransferEndsInStatusPanelTwo) {
    Open();
    for (const char* language : {"English", "French", "German", "Italian", "Spanish"}) {
        G.LanguageTexts = {};
        UseLanguage(QLatin1String(language));
        const auto text = [](const char* key) { return G.LanguageTexts.Item(QLatin1String(key)); };
        for (const QString& shown : {text("PV430"), text("PV426"), text("SBAR32")}) {
            SetStatusPanel(2, shown);
            QTest::qWait(100);
            main->grab().save(
                qEnvironmentVariable("SHOT_DIR", QStringLiteral("/tmp")) +
                QStringLiteral("/panel2-%1-%2.png").arg(QLatin1String(language)).arg(shown.size()));
        }
    }
}

// However it opens, the editor holds the whole value selected: what is typed replaces it, and a
// double-click does not leave the value's other digits around what is typed ("7,5" over "25.0"
// gives 7.5, not "25.7,5").
TEST_F(ExpertEditorInFrench, ADoubleClickOpensTheEditorWithTheWholeValueSelected) {
    Open();
    ClickNode("Inputs");
    DoubleClickValue("Setpoint_1");
    ASSERT_TRUE(main->txtValue->isVisible());
    EXPECT_EQ(main->txtValue->text(), "25.0");
    EXPECT_EQ(main->txtValue->selectedText(), "25.0");
    QTest::keyClicks(main->txtValue, "7,5");
    EXPECT_EQ(main->txtValue->text(), "7,5");
    QTest::keyClick(main->txtValue, Qt::Key_Return);
    EXPECT_TRUE(boxes.MsgBoxPrompts().isEmpty()) << boxes.MsgBoxPrompts().join('|').toStdString();
    EXPECT_EQ(Item("Setpoint_1").Value, 75);
    // A single click, as before.
    ClickNode("Setup");
    ClickRow("P300");
    EXPECT_EQ(main->txtValue->selectedText(), main->txtValue->text());
}

// Esc abandons what was typed: the editor closes, the value stays as it was and nothing is stored,
// then or at the next click elsewhere.
TEST_F(ExpertEditorInFrench, EscClosesTheEditorAndKeepsTheValue) {
    Open();
    ClickNode("Setup");
    ClickRow("P300");
    QTest::keyClicks(main->txtValue, "99");
    QTest::keyClick(main->txtValue, Qt::Key_Escape);
    EXPECT_FALSE(main->txtValue->isVisible());
    EXPECT_EQ(Item("P300").Value, 3);
    EXPECT_EQ(grid->TextMatrix(RowOf("P300"), 2), "3");
    FocusElsewhere();
    ClickRow("P20");
    FocusElsewhere();
    EXPECT_EQ(Item("P300").Value, 3);
    EXPECT_FALSE(G.RecipeModified);
    EXPECT_TRUE(boxes.MsgBoxPrompts().isEmpty());
    // The next opening edits afresh.
    ClickRow("P300");
    EXPECT_EQ(main->txtValue->text(), "3");
    QTest::keyClicks(main->txtValue, "42");
    QTest::keyClick(main->txtValue, Qt::Key_Return);
    EXPECT_EQ(Item("P300").Value, 42);
}

// After Enter the grid's highlight stays on the row edited, the one Work Online's Send writes, also
// where the refill puts it elsewhere.
TEST_F(ExpertEditorInFrench, EnterLeavesTheHighlightOnTheRowEdited) {
    Open();
    ClickNode("Setup");
    const int r = RowOf("P300");
    ASSERT_GT(r, 1);
    ClickRow("P300");
    QTest::keyClicks(main->txtValue, "42");
    QTest::keyClick(main->txtValue, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(Item("P300").Value, 42);
    EXPECT_EQ(grid->Row(), RowOf("P300"));
    grid->Sync();
    EXPECT_EQ(grid->currentIndex().row(), RowOf("P300") - 1);
    EXPECT_EQ(grid->TextMatrix(grid->Row(), 4), main->Expert->PresentSendID);
}

class ExpertTextCommit : public ExpertUnderEachFormat {};

// The screen text shows the point in every number format; typed so, it is the decimal sign.
TEST_P(ExpertTextCommit, APointIsTheDecimalSignInEveryFormat) {
    Open();
    ClickNode("Inputs");
    ClickRow("Setpoint_1");
    EXPECT_EQ(main->txtValue->text(), "25.0");
    EXPECT_TRUE(G.FixedDecimalEdit);
    main->txtValue->clear();
    QTest::keyClicks(main->txtValue, "2.5");
    FocusElsewhere();
    EXPECT_FALSE(G.FixedDecimalEdit);
    EXPECT_EQ(Item("Setpoint_1").Value, 25);
    EXPECT_EQ(grid->TextMatrix(RowOf("Setpoint_1"), 3), "25");
    EXPECT_TRUE(boxes.MsgBoxPrompts().isEmpty());

    // The user's grouping sign is refused ("1,5" under the point format, "1.2,5" under the comma one).
    EXPECT_EQ(ExpertCommitNumber("2.5"), Text(2.5));
    EXPECT_EQ(ExpertCommitNumber(" -7 "), QString("-7"));
    EXPECT_FALSE(ExpertCommitNumber(CommaDecimal() ? "1.2,5" : "1,5"));
    EXPECT_FALSE(ExpertCommitNumber("1/2"));
    EXPECT_FALSE(ExpertCommitNumber(""));
}

TEST_F(ExpertView, TheOptionListOffersWhatTheRelationsAllow) {
    Open();
    ClickNode("Setup");
    ClickRow("Input_Range");
    ASSERT_TRUE(main->cboValue->isVisible());
    // Type K is out while Alarm_Enable is not 1; the current entry is then none.
    EXPECT_EQ(main->cboValue->count(), 1);
    EXPECT_EQ(main->cboValue->itemText(0), "Type J");
    EXPECT_EQ(main->cboValue->currentIndex(), -1);
    FocusElsewhere();
    EXPECT_FALSE(G.RecipeModified);

    Item("Alarm_Enable").Value = 1;
    ClickRow("Input_Range");
    EXPECT_EQ(main->cboValue->count(), 2);
    EXPECT_EQ(main->cboValue->currentText(), "Type K"); // selected on opening: no change
    EXPECT_FALSE(main->PresentValueChanged);
    FocusElsewhere();
    EXPECT_FALSE(G.RecipeModified);

    // The list's popup takes the focus for a while: no commit until the focus leaves for good.
    ClickRow("Input_Range");
    main->cboValue->showPopup();
    QApplication::processEvents();
    EXPECT_TRUE(main->cboValue->isVisible());
    QTest::keyClick(main->cboValue->view(), Qt::Key_Up);
    QTest::keyClick(main->cboValue->view(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(main->cboValue->currentText(), "Type J");
    EXPECT_TRUE(main->cboValue->isVisible());
    EXPECT_FALSE(G.RecipeModified);
    FocusElsewhere();
    EXPECT_TRUE(G.RecipeModified);
    EXPECT_EQ(Item("Input_Range").Value, 0);
    EXPECT_EQ(grid->TextMatrix(RowOf("Input_Range"), 2), "Type J");
    // The committed list is gone: nothing of it stays drawn over the grid's rows.
    EXPECT_FALSE(main->cboValue->isVisible());
}

TEST_F(ExpertView, TheCheckBoxCommitsOnlyAfterAClick) {
    Open();
    ClickNode("Alarms");
    ClickRow("Alarm_Enable");
    ASSERT_TRUE(main->chkValue->isVisible());
    EXPECT_FALSE(main->chkValue->isChecked()); // value 2
    EXPECT_EQ(main->chkValue->text(), "On");
    FocusElsewhere();
    EXPECT_FALSE(main->chkValue->isVisible());
    EXPECT_FALSE(G.RecipeModified);
    EXPECT_EQ(Item("Alarm_Enable").Value, 2);

    ClickRow("Alarm_Enable");
    QTest::mouseClick(main->chkValue, Qt::LeftButton, {}, QPoint(5, main->chkValue->height() / 2));
    EXPECT_TRUE(main->chkValue->isChecked());
    EXPECT_EQ(main->chkValue->text(), "On");
    FocusElsewhere();
    EXPECT_TRUE(G.RecipeModified);
    EXPECT_EQ(Item("Alarm_Enable").Value, 1);
    EXPECT_EQ(grid->TextMatrix(RowOf("Alarm_Enable"), 3), "1");

    ClickRow("Alarm_Enable");
    EXPECT_TRUE(main->chkValue->isChecked());
    QTest::keyClick(main->chkValue, Qt::Key_Space);
    EXPECT_EQ(main->chkValue->text(), "Off");
    FocusElsewhere();
    EXPECT_EQ(Item("Alarm_Enable").Value, 0);
    EXPECT_EQ(grid->TextMatrix(RowOf("Alarm_Enable"), 2), "Off");
}

TEST_F(ExpertView, LosingTheWindowsActivationCommitsNothing) {
    Open();
    ClickNode("Setup");
    ClickRow("P300");
    main->txtValue->clear();
    QTest::keyClicks(main->txtValue, "5");
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_TRUE(main->txtValue->isVisible());
    EXPECT_FALSE(G.RecipeModified);
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    FocusElsewhere();
    EXPECT_EQ(Item("P300").Value, 5);
}

// ---- The valve-position caption ----------------------------------------------------------------

TEST_F(ExpertView, TheRuleCaptionsTheValvePositionNodeUntilARebuild) {
    Open();
    G.DeviceName = "Kv350";
    ApplyDeviceFamilyRule();
    EXPECT_EQ(Node("RSPInput")->text(0), "Valve Position Input");
    main->SSTabExpertView->SetTab(1);
    main->SSTabExpertView->SetTab(0);
    EXPECT_EQ(Node("RSPInput")->text(0), "RSPInput");
    // Without the node the rule fails to its caller.
    tree->clear();
    EXPECT_ANY_THROW(ApplyDeviceFamilyRule());
}

// ---- Commits on the sample driver --------------------------------------------------------------

// The sample driver in English, started from its template and shown on Expert View.
class ExpertOnSampleDriver : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(LoadSampleDriver(app.Path()));
        ApplyRangeRules();
        ReCalculationValues();
        main = frmMain::Instance();
        main->show();
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
        main->mnuExpertView_Click();
        grid = main->MSFlexExpertData;
    }
    void TearDown() override {
        frmMain::Release();
        frmSelect::Release();
        QApplication::processEvents();
    }

    void ClickNode(const QString& key) {
        QTreeWidget* tree = main->trvExpert;
        tree->expandAll();
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            if (ExpertNodeKey(*it) != key) continue;
            tree->scrollToItem(*it);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(*it).center());
            return;
        }
        FAIL() << "no node " << key.toStdString();
    }
    int RowOf(const QString& id) {
        for (int r = 1; r < grid->Rows(); ++r)
            if (grid->TextMatrix(r, 4) == id) return r;
        return -1;
    }
    // A point of the grid's viewport in the parameter column of the row, or below the last row.
    QPoint RowPoint(int row) {
        grid->Sync();
        if (row > 0) return grid->CellRect(row, 1).center();
        const QRect last = grid->CellRect(grid->Rows() - 1, 1);
        return QPoint(last.center().x(), last.bottom() + 3 * last.height());
    }
    QWidget* ShownEditor() {
        for (QWidget* editor :
             std::initializer_list<QWidget*>{main->txtValue, main->cboValue, main->chkValue})
            if (editor->isVisible()) return editor;
        return nullptr;
    }

    TempAppFolder app;
    DialogResponder boxes;
    frmMain* main = nullptr;
    CellGrid* grid = nullptr;
};

// A list value chosen by key and committed by a click on the grid where no row is (after the
// commit): the list goes and no other row's editor opens in its place.
TEST_F(ExpertOnSampleDriver, AListCommittedByAClickBesideTheRowsLeavesNoEditorShown) {
    struct Case {
        const char* Category;
        const char* Parameter;
        Qt::Key Key;           // pressed on the open list, or
        const char* Typed;     // typed into it
        const char* ClickedOn; // the row clicked to commit; "" for the blank below the rows
        const char* Shown;     // the committed option
        const char* Gone;      // a row that the commit takes out of the grid; "" for none
    };
    const Case cases[] = {
        {"Outputs", "Output2_Usage", Qt::Key_Down, "", "", "Alarm 2", ""},
        // Pt100 has no cold junction: the clicked row is gone when the click lands.
        {"Input_Range", "Universal_Input_Range", Qt::Key_unknown, "P", "CJC_Enable",
         "Pt100 -199.9..800.0 \u00b0C", "CJC_Enable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Parameter);
        ClickNode(QString::fromUtf8(c.Category));
        const QString id = QString::fromUtf8(c.Parameter);
        ASSERT_GT(RowOf(id), 0);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, RowPoint(RowOf(id)));
        ASSERT_EQ(ShownEditor(), main->cboValue);
        if (c.Key != Qt::Key_unknown) QTest::keyClick(main->cboValue, c.Key);
        QTest::keyClicks(main->cboValue, QString::fromUtf8(c.Typed));
        ASSERT_EQ(main->cboValue->currentText(), QString::fromUtf8(c.Shown));
        const int clicked = *c.ClickedOn ? RowOf(QString::fromUtf8(c.ClickedOn)) : 0;
        const QPoint at = RowPoint(clicked);
        ASSERT_TRUE(grid->viewport()->rect().contains(at));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();

        EXPECT_EQ(grid->TextMatrix(RowOf(id), 2), QString::fromUtf8(c.Shown));
        EXPECT_TRUE(G.RecipeModified);
        if (*c.Gone) {
            EXPECT_EQ(RowOf(QString::fromUtf8(c.Gone)), -1);
        }
        QWidget* shown = ShownEditor();
        EXPECT_EQ(shown, nullptr) << "left shown: " << (shown ? shown->objectName().toStdString() : "")
                                  << " over row " << grid->Row() << " \""
                                  << grid->TextMatrix(grid->Row(), 1).toStdString() << "\"";
        EXPECT_TRUE(boxes.MsgBoxPrompts().isEmpty());
    }

    // A click on a row still opens its list, over its own cell.
    const int r = RowOf("Universal_Input_Range");
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, RowPoint(r));
    ASSERT_EQ(ShownEditor(), main->cboValue);
    const QRect cell = grid->CellRect(r, 2);
    EXPECT_EQ(main->cboValue->pos(), grid->viewport()->mapTo(main->cboValue->parentWidget(), cell.topLeft()));
    EXPECT_EQ(main->cboValue->width(), cell.width());
}

} // namespace

INSTANTIATE_UNDER_EACH_NUMBER_FORMAT(ExpertValueColumn);
INSTANTIATE_UNDER_EACH_NUMBER_FORMAT(ExpertTextCommit);
