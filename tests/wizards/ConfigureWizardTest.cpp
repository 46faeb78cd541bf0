// The configuration wizard driven as a user drives it: screens and navigation, the packing of
// items into slots, and the editors, over the fixture driver's wizard variant.
#include "core/modNumbers.h"
#include "model/DriverCollections.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "state/modDriverLoader.h"
#include "support/FixtureDriver.h"
#include "support/KeyTexts.h"
#include "support/TempAppFolder.h"
#include "support/TestDeadline.h"
#include "widgets/WindowKit.h"
#include "widgets/WindowNames.h"
#include "wizards/frmConfigureWizard.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Wizard = frmConfigureWizard;

// Each test builds a fixture driver with the wizard variant in its own temporary app folder and
// loads it. It also swaps the wizard-list refresher and the help opener for recorders, so tests
// can count refreshes and collect help topics. TearDown puts back whatever was installed before
// and unloads the wizard.
class ConfigureWizard : public ::testing::Test {
protected:
    void SetUp() override {
        // Registering these keys makes the buttons show their key in brackets, which is why the
        // tests compare captions such as "[COMM10]" and "[COMM13]".
        AddKeyTexts({"COMM2", "COMM5", "COMM9", "COMM10", "COMM13"});
        // English (US) number format, so "." is the decimal point every numeric entry below is
        // typed with; NumbersFollowTheUsersFormat switches locale per case.
        Numbers::SetLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        // The driver is written into the temporary folder before the globals name it and
        // DriverLoader::Load reads it.
        FixtureDriver::Build(app.Path(), {QStringLiteral("variant_config_wizard")});
        G.LanguageName = QStringLiteral("English");
        G.DeviceName = FixtureDriver::DeviceName;
        NewDriverCollections();
        DriverLoader::Load(FixtureDriver::DriverName);
        // The setter hands back the refresher it replaces, kept so TearDown can restore it; the
        // recorder just counts calls, and tests expect 1 after finishing and 0 after Cancel or
        // Esc.
        m_refresher = Wizard::SetWizardListRefresher([this] { ++refreshes; });
        // Only the topic argument is kept, in call order.
        m_help = SetHelpOpener([this](const QString&, const QString& topic) { helpTopics << topic; });
    }
    // Restores the saved hooks before unloading, so the recorders that capture this fixture do not
    // outlive it.
    void TearDown() override {
        Wizard::SetWizardListRefresher(m_refresher);
        SetHelpOpener(m_help);
        Wizard::Unload();
    }

    // Opens the wizard; `user` acts while it is open. A wizard still open afterwards is closed
    // with Esc.
    void Run(const QString& name, const std::function<void(Wizard&)>& user) {
        // OpenWizard does not return until the wizard closes, so the zero-delay timer fires inside
        // its loop once the window exists, and the locals captured by reference are still alive.
        // `ran` proves the user callback actually ran.
        bool ran = false;
        QTimer::singleShot(0, [&] {
            Wizard* w = Wizard::Instance();
            w->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(w));
            user(*w);
            ran = true;
            // A key click goes to the focused widget, so Esc is sent there and only to the window
            // itself when nothing has focus.
            if (w->isVisible())
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w,
                                Qt::Key_Escape);
        });
        Wizard::OpenWizard(name);
        EXPECT_TRUE(ran);
        // Closing the wizard by any route is expected to unload it.
        EXPECT_FALSE(Wizard::IsLoaded());
    }

    // Returns the first recipe item whose BaseParameterID matches. Throwing on a miss makes the
    // test fail loudly instead of handing back an invalid reference.
    static clsRecipe& Item(const QString& id) {
        for (clsRecipe& item : *Drivers().CurrentRecipe)
            if (item.BaseParameterID == id) return item;
        throw std::runtime_error("no recipe item " + id.toStdString());
    }
    static void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
    // A click on a check box's box.
    static void Tick(QCheckBox* box) {
        // x = 7 lands on the indicator at the box's left edge, halfway down.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(7, box->height() / 2));
    }
    static void FocusBox(QLineEdit* box) {
        Click(box);
        // An ASSERT in a void helper returns only from the helper. The later keystrokes would then
        // go elsewhere, but the failure is still recorded.
        ASSERT_TRUE(box->hasFocus());
    }
    // The slots that show something, as "id:editor" from slot 1 down.
    static QStringList Slots(Wizard& w) {
        // Each entry reads "slot label id:editors". For example, a slot with label Mode, id Mode
        // and a visible combo gives "1 Mode Mode:Combo", and a caption with no editor gives "3
        // Caps Caps:". A hidden label prints "-". The id is read even when its label is hidden.
        QStringList shown;
        for (int k = 1; k <= Wizard::SlotCount; ++k) {
            QStringList editors;
            if (w.Text[k]->isVisible()) editors << QStringLiteral("Text");
            if (w.Combo[k]->isVisible()) editors << QStringLiteral("Combo");
            if (w.Check[k]->isVisible()) editors << QStringLiteral("Check");
            // A slot is left out only when both its label and every editor are hidden.
            if (!w.Label[k]->isVisible() && editors.isEmpty()) continue;
            shown << QStringLiteral("%1 %2 %3:%4")
                         .arg(k)
                         .arg(w.Label[k]->isVisible() ? w.Label[k]->text() : QStringLiteral("-"),
                              w.LabelId[k]->text(), editors.join(QLatin1Char('+')));
        }
        return shown;
    }
    static void GoTo(Wizard& w, int screen) {
        // Focusing the list first makes the click a plain row pick; rows are 0-based, screens
        // 1-based, so screen 3 is row 2.
        w.lstScreens->setFocus(Qt::MouseFocusReason);
        QTest::mouseClick(w.lstScreens->viewport(), Qt::LeftButton, {},
                          w.lstScreens->visualItemRect(w.lstScreens->item(screen - 1)).center());
        // Asserting here stops a caller from checking slots of the wrong screen after a missed
        // click.
        ASSERT_EQ(w.CurrentScreen, screen);
    }

    TempAppFolder app;
    int refreshes = 0;
    QStringList helpTopics;

private:
    Wizard::WizardListRefresher m_refresher;
    HelpOpener m_help;
};

// ---------------------------------------------------------------------------------------------
// Screens and navigation

TEST_F(ConfigureWizard, PagesThroughTheScreensAndFinishesOnTheLastPage) {
    // Process has four screens: a start page, two item screens and a last page.
    Run(QStringLiteral("Process"), [&](Wizard& w) {
        // The title is taken from the wizard's last row, per the trailing note.
        EXPECT_EQ(w.windowTitle(), "Process Wizard Last"); // the wizard's last row
        ASSERT_EQ(w.lstScreens->count(), 4);
        EXPECT_EQ(w.lstScreens->item(1)->text(), "Process values");
        EXPECT_EQ(w.lstScreens->currentRow(), 0);
        EXPECT_TRUE(w.lblStartText->isVisible());
        EXPECT_EQ(w.lblStartText->text(), "Process start");
        EXPECT_EQ(w.lblDescText->text(), "Set up the process.");
        EXPECT_FALSE(w.cmdPrevious->isEnabled());
        EXPECT_EQ(w.cmdNext->text(), "[COMM10]");
        EXPECT_EQ(w.cmdCancel->text(), "[COMM2]");
        EXPECT_EQ(w.cmdHelp->text(), "[COMM5]");
        EXPECT_EQ(w.cmdPrevious->text(), "[COMM9]");
        // The start page shows its start text and no item slots.
        EXPECT_TRUE(Slots(w).isEmpty());

        Click(w.cmdNext);
        EXPECT_EQ(w.CurrentScreen, 2);
        EXPECT_EQ(w.lstScreens->currentRow(), 1);
        EXPECT_FALSE(w.lblStartText->isVisible());
        EXPECT_EQ(w.lblDescription->text(), "Process values");
        EXPECT_TRUE(w.cmdPrevious->isEnabled());
        EXPECT_EQ(Slots(w).size(), 7);

        Click(w.cmdNext);
        Click(w.cmdNext);
        EXPECT_EQ(w.CurrentScreen, 4);
        // On the last page Next takes the COMM13 caption and finishes instead of paging.
        EXPECT_EQ(w.cmdNext->text(), "[COMM13]");
        EXPECT_TRUE(w.lblStartText->isVisible());
        EXPECT_EQ(w.lblStartText->text(), "The process is set.");
        EXPECT_EQ(w.lblDescription->text(), "Process done");
        EXPECT_TRUE(w.cmdPrevious->isEnabled()); // reached from an item screen
        EXPECT_TRUE(Slots(w).isEmpty());

        Click(w.cmdPrevious);
        EXPECT_EQ(w.CurrentScreen, 3);
        EXPECT_EQ(w.cmdNext->text(), "[COMM10]");
        Click(w.cmdNext);
        // On the last page this Next closes the wizard, and that is the only route that calls the
        // refresher.
        Click(w.cmdNext); // finish
        EXPECT_FALSE(w.isVisible());
    });
    // One refresh for the finish; nothing was edited, so the recipe stays unmodified.
    EXPECT_EQ(refreshes, 1);
    EXPECT_FALSE(G.RecipeModified);
}

// Same check as Run but through the main window's name lookup; the timer is set first because
// ShowWindowNamed blocks while the wizard is open.
TEST_F(ConfigureWizard, TheMainWindowOpensItByNameWithTheChosenWizard) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
        Wizard* w = Wizard::Instance();
        // Either form counts as modal, whichever way the wizard is shown.
        EXPECT_TRUE(w->isModal() || QApplication::activeModalWidget() == w);
        EXPECT_EQ(w->PresentWizard, "Process");
        EXPECT_EQ(w->windowTitle(), "Process Wizard Last");
        ran = true;
        QTest::keyClick(w, Qt::Key_Escape);
    });
    EXPECT_TRUE(ShowWindowNamed(WindowNames::frmConfigureWizard, QStringLiteral("Process")));
    EXPECT_TRUE(ran);
    EXPECT_FALSE(Wizard::IsLoaded());
}

TEST_F(ConfigureWizard, TheLastPageReachedFromScreenOneKeepsPreviousDisabled) {
    Run(QStringLiteral("Process"), [&](Wizard& w) {
        GoTo(w, 4);
        EXPECT_EQ(w.cmdNext->text(), "[COMM13]");
        // Unlike the step-by-step walk, jumping from screen 1 straight to the last page leaves
        // Previous disabled.
        EXPECT_FALSE(w.cmdPrevious->isEnabled());
        GoTo(w, 3);
        EXPECT_TRUE(w.cmdPrevious->isEnabled());
        EXPECT_EQ(w.cmdNext->text(), "[COMM10]");
        // A pick made with the keys on the list.
        QTest::keyClick(w.lstScreens, Qt::Key_Up);
        // Up from row 2 selects row 1, that is, screen 2.
        EXPECT_EQ(w.CurrentScreen, 2);
        EXPECT_EQ(Slots(w).size(), 7);
    });
    // Closing with Esc never refreshes the list.
    EXPECT_EQ(refreshes, 0);
}

TEST_F(ConfigureWizard, FinishIsTheLastPageNotTheCaption) {
    // Both Next and Finish captions become the same word. The wizard must therefore recognise the
    // last page by its number, not by the caption.
    G.LanguageTexts.Clear();
    G.LanguageTexts.Add(QStringLiteral("Next"), QStringLiteral("COMM10"));
    G.LanguageTexts.Add(QStringLiteral("Next"), QStringLiteral("COMM13"));
    AddKeyTexts({"COMM2", "COMM5", "COMM9"});
    Run(QStringLiteral("Process"), [&](Wizard& w) {
        Click(w.cmdNext);
        Click(w.cmdNext);
        EXPECT_EQ(w.CurrentScreen, 3);
        EXPECT_TRUE(w.isVisible());
        // Two more clicks: 3 to 4, then finish on 4.
        Click(w.cmdNext);
        Click(w.cmdNext);
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_EQ(refreshes, 1);
}

TEST_F(ConfigureWizard, CancelKeepsTheEditsAndLeavesTheMainWindowAlone) {
    Run(QStringLiteral("Process"), [&](Wizard& w) {
        Click(w.cmdNext);
        w.Combo[1]->setFocus(Qt::MouseFocusReason);
        // Auto is the second of the options and Off the first, so Up picks Off; the choice is
        // written to the item at once.
        QTest::keyClick(w.Combo[1], Qt::Key_Up); // Auto -> Off
        EXPECT_EQ(Item("Mode").Value, 0);
        Click(w.cmdCancel);
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_EQ(Item("Mode").ScreenText, "Off");
    // Cancel closes without undoing an edit already applied, so the recipe stays marked modified.
    EXPECT_TRUE(G.RecipeModified);
    // Cancel, like Esc, skips the refresh that finishing does.
    EXPECT_EQ(refreshes, 0);
}

TEST_F(ConfigureWizard, TheLaterOfTwoWizardsWithTheSameNameRuns) {
    // The blanks around the name still find a wizard. Of two wizards named Alarms, the later row,
    // WIZ6, is the one opened.
    Run(QStringLiteral(" Alarms "), [&](Wizard& w) {
        EXPECT_EQ(w.PresentWizID, "WIZ6");
        EXPECT_EQ(w.windowTitle(), "Later Alarms");
        EXPECT_EQ(w.lstScreens->count(), 3);
    });
}

TEST_F(ConfigureWizard, AnUnknownWizardShowsNothingAndStillCloses) {
    Run(QStringLiteral("Nothing"), [&](Wizard& w) {
        EXPECT_EQ(w.lstScreens->count(), 0);
        // With no screens the button keeps its built-in caption, and Next does nothing, so only
        // Cancel closes.
        EXPECT_EQ(w.cmdNext->text(), "&Next  >");
        Click(w.cmdNext);
        EXPECT_TRUE(Slots(w).isEmpty());
        EXPECT_TRUE(w.isVisible());
        Click(w.cmdCancel);
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_EQ(refreshes, 0);
}

TEST_F(ConfigureWizard, EveryOpeningStartsAtScreenOne) {
    Run(QStringLiteral("Process"), [&](Wizard& w) { GoTo(w, 3); });
    Run(QStringLiteral("Process"), [&](Wizard& w) {
        // Each opening restarts at screen 1, whatever screen the previous opening was left on.
        EXPECT_EQ(w.CurrentScreen, 1);
        EXPECT_EQ(w.lstScreens->currentRow(), 0);
    });
}

// ---------------------------------------------------------------------------------------------
// Slots

TEST_F(ConfigureWizard, RelevantItemsArePackedFromTheTop) {
    Run(QStringLiteral("Process"), [&](Wizard& w) {
        GoTo(w, 2);
        EXPECT_EQ(Slots(w), QStringList({"1 Mode Mode:Combo", "2 Gain Gain:Text", "3 Span Span:Text",
                                         "4 Beep Beep:Check", "5 Trim Trim:Text",
                                         "6 Units Engineering_units:Text", "7 Lock Lock:Check"}));
        // Units "NA" shows the bare number; Span's units make "20 mA".
        EXPECT_EQ(w.Text[2]->text(), "10"); // units "NA"
        EXPECT_EQ(w.Text[3]->text(), "20 mA");
        EXPECT_EQ(w.Combo[1]->currentText(), "Auto");
        EXPECT_EQ(w.Combo[1]->count(), 3);
        EXPECT_TRUE(w.Check[4]->isChecked());
        EXPECT_EQ(w.Check[4]->text(), "Loud");
        EXPECT_FALSE(w.LabelId[1]->isVisible());

        // Off: Gain and Span drop out and every later item moves up two slots.
        w.Combo[1]->setFocus(Qt::MouseFocusReason);
        // Auto to Off removes two items, and the slots are repacked without gaps.
        QTest::keyClick(w.Combo[1], Qt::Key_Up);
        EXPECT_EQ(Slots(w), QStringList({"1 Mode Mode:Combo", "2 Beep Beep:Check", "3 Trim Trim:Text",
                                         "4 Units Engineering_units:Text", "5 Lock Lock:Check"}));
        // Repacking keeps the focus on the editor the user is working in.
        EXPECT_TRUE(w.Combo[1]->hasFocus());
        EXPECT_EQ(w.Check[2]->text(), "Loud");
    });
}

TEST_F(ConfigureWizard, AnEntryThatDropsAnItemLeavesNoStaleSlot) {
    Run(QStringLiteral("Process"), [&](Wizard& w) {
        GoTo(w, 2);
        FocusBox(w.Text[2]);
        w.Text[2]->selectAll();
        QTest::keyClicks(w.Text[2], QStringLiteral("0"));
        // Return applies the value, and with Gain at 0 the Span item is no longer relevant.
        QTest::keyClick(w.Text[2], Qt::Key_Return); // Gain 0: Span drops out
        EXPECT_EQ(Item("Gain").Value, 0);
        EXPECT_EQ(Slots(w),
                  QStringList({"1 Mode Mode:Combo", "2 Gain Gain:Text", "3 Beep Beep:Check",
                               "4 Trim Trim:Text", "5 Units Engineering_units:Text", "6 Lock Lock:Check"}));
        EXPECT_TRUE(w.Text[2]->hasFocus());
        // Beep's ticked state moved up with it into slot 3.
        EXPECT_TRUE(w.Check[3]->isChecked());
        // Slot 6 now holds Lock, with Lock's own caption and state, not the Units text box that
        // sat there before.
        EXPECT_EQ(w.Check[6]->text(), "Unlocked");
        EXPECT_FALSE(w.Check[6]->isChecked());

        // And back: Span returns in slot 3, everything below moves down again.
        w.Text[2]->selectAll();
        QTest::keyClicks(w.Text[2], QStringLiteral("5"));
        QTest::keyClick(w.Text[2], Qt::Key_Return);
        // Gain 5 brings Span back, so all seven slots show again.
        EXPECT_EQ(Slots(w).size(), 7);
        EXPECT_EQ(w.Text[3]->text(), "20 mA");
        EXPECT_TRUE(w.Text[2]->hasFocus());
    });
}

// NoOfItems bounds how many of a screen's item positions are read. With 0 no slots show. With 9
// over seven items the seven show. With 2 over three items only the first two show.
TEST_F(ConfigureWizard, TheItemCountDecidesWhichPositionsAreLookedAt) {
    Run(QStringLiteral("Extras"), [&](Wizard& w) {
        GoTo(w, 2); // NoOfItems 0
        EXPECT_EQ(w.lblDescription->text(), "No items");
        EXPECT_TRUE(Slots(w).isEmpty());
        GoTo(w, 3); // NoOfItems 9 over seven items
        EXPECT_EQ(Slots(w).size(), 7);
        GoTo(w, 4); // NoOfItems 2 over three items
        EXPECT_EQ(Slots(w), QStringList({"1 Gain Gain:Text", "2 Span Span:Text"}));
    });
}

TEST_F(ConfigureWizard, AKindInCapitalsGetsItsCaptionOnly) {
    Run(QStringLiteral("Process"), [&](Wizard& w) {
        GoTo(w, 3);
        // The capitalised kind shows its caption in slot 3 with no editor, hence nothing after the
        // colon.
        EXPECT_EQ(Slots(w), QStringList({"1 Aux type Aux_Option_Type:Text",
                                         "2 Scale max Scale_Range_Max:Text", "3 Caps Caps:"}));
    });
}

TEST_F(ConfigureWizard, AnExcludedCurrentOptionLeavesTheListWithoutSelection) {
    Item("Mode").Value = 2;
    Item("Mode").ScreenText = QStringLiteral("Manual");
    // Set before opening so the first drawing meets an excluded current option.
    Item("Beep").Value = 0; // "Manual" is offered only while Beep is not 0
    Run(QStringLiteral("Process"), [&](Wizard& w) {
        GoTo(w, 2);
        // Manual is filtered out of the three options, leaving two.
        ASSERT_EQ(w.Combo[1]->count(), 2);
        EXPECT_EQ(w.Combo[1]->itemText(1), "Auto");
        // Index -1: the stored value stays Manual but the list shows no choice, and drawing it
        // does not touch the recipe.
        EXPECT_EQ(w.Combo[1]->currentIndex(), -1);
        EXPECT_FALSE(w.Check[4]->isChecked());
    });
    EXPECT_FALSE(G.RecipeModified);
}

// Each case gives Aux_Option_Usage_B, whether the Aux item sits at position one of WIZ3 screen 3,
// and the expected Aux_Temp and Tree_Temp after that screen is drawn. Usage 1 at position one
// gives 1 and 0. Usage 0 at position one gives 1 and 1. With the Aux item at position two both
// keep their starting 0 and 5.
TEST_F(ConfigureWizard, TheAuxiliaryRuleRunsForTheFirstItemOnly) {
    struct Case {
        double usageB;
        bool atPositionOne;
        double auxTemp, treeTemp;
    };
    for (const Case& c : {Case{1, true, 1, 0}, Case{0, true, 1, 1}, Case{1, false, 0, 5}}) {
        // The trace label is usage*10 + position flag: 11, 1 and 10 for the three cases.
        SCOPED_TRACE(c.usageB * 10 + c.atPositionOne);
        Item("Aux_Option_Usage_B").Value = c.usageB;
        Item("Aux_Temp").Value = 0;
        Item("Tree_Temp").Value = 5;
        cls_WIZ_Screens* found = nullptr;
        for (cls_WIZ_Screens& r : *Drivers().WIZ_ScreensRows)
            if (r.WizardID == "WIZ3" && r.ScreenID == "3") found = &r;
        ASSERT_NE(found, nullptr);
        cls_WIZ_Screens& row = *found;
        // The screen row persists across iterations of the loaded driver, so the Aux item is
        // swapped between positions one and two only when it is not where this case wants it.
        if (c.atPositionOne != row.ItemOneParameterID.startsWith("Aux")) {
            std::swap(row.ItemOneParameterID, row.ItemTwoParameterID);
            std::swap(row.ItemOneText, row.ItemTwoText);
        }
        Run(QStringLiteral("Process"), [&](Wizard& w) { GoTo(w, 3); });
        EXPECT_EQ(Item("Aux_Temp").Value, c.auxTemp);
        EXPECT_EQ(Item("Tree_Temp").Value, c.treeTemp);
        // The rule writes the two values without marking the recipe modified.
        EXPECT_FALSE(G.RecipeModified);
    }
}

TEST_F(ConfigureWizard, HintsComeFromTheRunningWizardOnly) {
    Run(QStringLiteral("Process"), [&](Wizard& w) {
        GoTo(w, 2);
        FocusBox(w.Text[2]);
        EXPECT_EQ(w.Label8->text(), "Gain hint");
        // Shared is not on this screen: the next screen of this wizard that has it, not the
        // Extras wizard whose rows stand between.
        w.DisplayHint(QStringLiteral("Shared"));
        // The hint for an item not on this screen comes from a later screen of the Process wizard,
        // not from rows of another wizard that lie between.
        EXPECT_EQ(w.Label8->text(), "Shared hint of Process");
        // Opening the list is enough to show its item's hint.
        w.Combo[1]->showPopup();
        EXPECT_EQ(w.Label8->text(), "Mode hint");
        w.Combo[1]->hidePopup();
    });
}

// ---------------------------------------------------------------------------------------------
// Editors

TEST_F(ConfigureWizard, TheKeyFilterOfTheValueBoxes) {
    // Each case sets the range flags, puts `text` with a selection into one box and types one key.
    // Whether the key got through is judged by whether the text changed.
    struct Case {
        const char* what;
        int slot; // 2 Gain, 5 Trim (FixedDecimal), 6 the units
        bool rangeHasDecimal, isTemperatureRange;
        const char* text;
        int selStart, selLength;
        QChar key;
        bool passes;
    };
    // Rules traced by the cases. A point is refused in a temperature range without decimals,
    // unless the item is FixedDecimal. A second point is refused, even over a selected point. A
    // minus is refused once one is present, unless the selection covers it. The units box takes
    // any character.
    const Case cases[] = {
        {"point, temperature range without decimals", 2, false, true, "1", 1, 0, '.', false},
        {"point, temperature range with decimals", 2, true, true, "1", 1, 0, '.', true},
        {"point, linear range", 2, false, false, "1", 1, 0, '.', true},
        {"point, FixedDecimal item", 5, false, true, "1", 1, 0, '.', true},
        {"second point", 2, false, false, "1.5", 3, 0, '.', false},
        {"point over a selected point", 2, false, false, "1.5", 1, 1, '.', false},
        {"second minus", 2, false, false, "-5", 2, 0, '-', false},
        {"minus over a selection that holds the minus", 2, false, false, "-5", 0, 2, '-', true},
        {"minus after a digit", 2, false, false, "5", 1, 0, '-', true},
        {"digit", 2, false, false, "", 0, 0, '7', true},
        {"comma", 2, false, false, "1", 1, 0, ',', true},
        {"slash", 2, false, false, "1", 1, 0, '/', true},
        {"letter", 2, false, false, "1", 1, 0, 'a', false},
        {"plus", 2, false, false, "1", 1, 0, '+', false},
        {"blank", 2, false, false, "1", 1, 0, ' ', false},
        {"colon", 2, false, false, "1", 1, 0, ':', false},
        {"letter in the units", 6, false, true, "k", 1, 0, 'P', true},
        {"blank in the units", 6, false, true, "k", 1, 0, ' ', true},
    };
    Run(QStringLiteral("Process"), [&](Wizard& w) {
        GoTo(w, 2);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            G.RangeHasDecimal = c.rangeHasDecimal;
            G.IsTemperatureRange = c.isTemperatureRange;
            QLineEdit* box = w.Text[c.slot];
            FocusBox(box);
            // The box's own text is kept so each case leaves the item as it found it.
            const QString stored = box->text();
            box->setText(QString::fromLatin1(c.text));
            box->setSelection(c.selStart, c.selLength);
            // The character is sent as its key, so it goes through the widget's key filter like a
            // typed key.
            QTest::keyClick(box, c.key.toLatin1());
            // On failure the text is printed, to show what the box made of the key.
            EXPECT_EQ(box->text() != QString::fromLatin1(c.text), c.passes) << box->text().toStdString();
            box->setText(stored); // leave it as it was
            // Moving the focus to the list leaves the box, so the next FocusBox starts from a
            // fresh focus-in.
            w.lstScreens->setFocus(Qt::TabFocusReason);
        }
        // Backspace passes too.
        FocusBox(w.Text[2]);
        // Backspace is checked apart from the table because it is a key, not a character.
        w.Text[2]->setText(QStringLiteral("12"));
        QTest::keyClick(w.Text[2], Qt::Key_Backspace);
        EXPECT_EQ(w.Text[2]->text(), "1");
    });
}

// G.FixedDecimalEdit is set while the focused box belongs to a FixedDecimal item, here Trim, and
// cleared when focus moves to another box or off the boxes.
TEST_F(ConfigureWizard, FixedDecimalEditFollowsTheBoxThatHasTheFocus) {
    Run(QStringLiteral("Process"), [&](Wizard& w) {
        GoTo(w, 2);
        FocusBox(w.Text[5]); // Trim
        EXPECT_TRUE(G.FixedDecimalEdit);
        // Trim shows "0.5" on focus.
        EXPECT_EQ(w.Text[5]->text(), "0.5");
        FocusBox(w.Text[2]);
        EXPECT_FALSE(G.FixedDecimalEdit);
        w.lstScreens->setFocus(Qt::TabFocusReason);
        EXPECT_FALSE(G.FixedDecimalEdit);
    });
}

// Each of the seven text slots on Extras screen 5 is given every refused text and Return. The item
// value, the box text and the focus must all stay as they were, and the recipe unmodified.
TEST_F(ConfigureWizard, RefusedEntriesChangeNothingInAnySlot) {
    const QStringList refused{"", "   ", "-", ".", "1-2", "1/2", "5-", "1,000", "abc"};
    Run(QStringLiteral("Extras"), [&](Wizard& w) {
        GoTo(w, 5);
        ASSERT_EQ(Slots(w).size(), 7);
        for (int k = 1; k <= Wizard::SlotCount; ++k) {
            const QString id = w.LabelId[k]->text();
            const double before = Item(id).Value;
            for (const QString& text : refused) {
                SCOPED_TRACE(QStringLiteral("slot %1 '%2'").arg(k).arg(text).toStdString());
                FocusBox(w.Text[k]); // leaving the box before applies its number again
                // Cleared after FocusBox because leaving the previous box applies its number again
                // and marks the recipe.
                G.RecipeModified = false;
                const QString stored = w.Text[k]->text();
                w.Text[k]->setText(text);
                QTest::keyClick(w.Text[k], Qt::Key_Return);
                EXPECT_EQ(Item(id).Value, before);
                // A refused entry puts back the text the box held before it.
                EXPECT_EQ(w.Text[k]->text(), stored);
                EXPECT_TRUE(w.Text[k]->hasFocus());
                EXPECT_FALSE(G.RecipeModified);
            }
        }
    });
}

// EnteredNumberText is called directly. It returns the text to apply in the current locale, or
// nothing when the entry is refused.
TEST_F(ConfigureWizard, NumbersFollowTheUsersFormat) {
    struct Case {
        QLocale locale;
        const char* typed;
        const char* applied; // nullptr: refused
    };
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    // English: surrounding blanks are dropped, a comma is refused, and an exponent passes. German:
    // a point is taken as the decimal and given back as a comma, while a group separator or a lone
    // minus is refused.
    const Case cases[] = {
        {english, " 12.5 ", "12.5"},  {english, "1,5", nullptr}, {english, "-3", "-3"},
        {english, "5-", nullptr},     {german, "12.5", "12,5"},  {german, "12,5", "12,5"},
        {german, "1.000,5", nullptr}, {german, "-", nullptr},    {english, "1e2", "1e2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Holds the locale for this one case.
        Numbers::ScopedLocale locale(c.locale);
        const std::optional<QString> applied = Wizard::EnteredNumberText(QString::fromLatin1(c.typed));
        // With the value missing, value_or shows "(refused)" in the failure message.
        if (c.applied)
            EXPECT_EQ(applied.value_or(QStringLiteral("(refused)")), QString::fromLatin1(c.applied));
        else
            EXPECT_FALSE(applied.has_value()) << applied->toStdString();
    }
}

TEST_F(ConfigureWizard, EnterAppliesAndKeepsTheFocusAndLeavingAppliesAgain) {
    Run(QStringLiteral("Process"), [&](Wizard& w) {
        GoTo(w, 2);
        FocusBox(w.Text[3]);
        // With focus the box drops the units and shows the plain stored number.
        EXPECT_EQ(w.Text[3]->text(), "20"); // the bare stored text
        w.Text[3]->selectAll();
        QTest::keyClicks(w.Text[3], QStringLiteral("35"));
        QTest::keyClick(w.Text[3], Qt::Key_Return);
        EXPECT_EQ(Item("Span").Value, 35);
        EXPECT_TRUE(G.RecipeModified);
        EXPECT_TRUE(w.Text[3]->hasFocus());
        // After Return the box is drawn again with its units, while keeping the focus.
        EXPECT_EQ(w.Text[3]->text(), "35 mA");
        // Leaving "35 mA" refuses it silently.
        G.RecipeModified = false;
        // Leaving now parses "35 mA", which is refused without a message, so nothing changes.
        QTest::keyClick(w.Text[3], Qt::Key_Tab);
        EXPECT_FALSE(G.RecipeModified);
        EXPECT_EQ(Item("Span").Value, 35);

        // A plain number is applied again when the box is left, even unchanged.
        FocusBox(w.Text[2]);
        // Return applies even an unchanged number and marks the recipe.
        QTest::keyClick(w.Text[2], Qt::Key_Return);
        EXPECT_TRUE(G.RecipeModified);
        G.RecipeModified = false;
        QTest::keyClick(w.Text[2], Qt::Key_Tab);
        // Leaving applies the same value once more.
        EXPECT_TRUE(G.RecipeModified);
        EXPECT_EQ(Item("Gain").Value, 10);
    });
}

// The units box accepts any text, limited to 10 characters while it has focus; leaving it stores
// the text without marking the recipe.
TEST_F(ConfigureWizard, TheUnitsBoxTakesAnyTextOfTenCharacters) {
    Run(QStringLiteral("Process"), [&](Wizard& w) {
        GoTo(w, 2);
        QLineEdit* box = w.Text[6];
        FocusBox(box);
        EXPECT_EQ(box->maxLength(), 10);
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("kPa a.b-c/dEFG"));
        // keyClicks stops taking characters once 10 are in: "kPa a.b-c/" is the first ten of the
        // typed text.
        EXPECT_EQ(box->text(), "kPa a.b-c/");
        Click(w.Text[2]);
        // Out of focus the limit is 16 again, leaving room for whatever the box draws when not
        // being edited.
        EXPECT_EQ(box->maxLength(), 16);
        // Leaving stores the text in three places: the global units, Scale_Range_Max's units and
        // the Engineering_units item's screen text.
        EXPECT_EQ(G.EngineeringUnits, "kPa a.b-c/");
        EXPECT_EQ(Item("Scale_Range_Max").ParameterUnits, "kPa a.b-c/");
        EXPECT_EQ(Item("Engineering_units").ScreenText, "kPa a.b-c/");
        // The units text is stored without marking the recipe, unlike a number.
        EXPECT_FALSE(G.RecipeModified);

        // An empty text is stored too.
        FocusBox(box);
        // Clicking into the Gain box and leaving it applied Gain and marked the recipe, so the
        // flag is reset before the empty-text check.
        G.RecipeModified = false; // leaving the Gain box applied it
        box->clear();
        Click(w.Text[2]);
        EXPECT_EQ(G.EngineeringUnits, "");
        EXPECT_EQ(Item("Scale_Range_Max").ParameterUnits, "");
        EXPECT_FALSE(G.RecipeModified);
    });
}

TEST_F(ConfigureWizard, ListsAndCheckBoxesApplyTheUsersChoiceOnly) {
    Run(QStringLiteral("Process"), [&](Wizard& w) {
        GoTo(w, 2);
        // Drawing a screen only shows stored values and never writes them back.
        EXPECT_FALSE(G.RecipeModified); // the drawing applied nothing

        w.Combo[1]->setFocus(Qt::MouseFocusReason);
        // Down from Auto picks Manual; the value and the screen text are both written at once.
        QTest::keyClick(w.Combo[1], Qt::Key_Down); // Auto -> Manual
        EXPECT_EQ(Item("Mode").Value, 2);
        EXPECT_EQ(Item("Mode").ScreenText, "Manual");
        EXPECT_TRUE(w.Combo[1]->hasFocus());

        // Beep off: its option " Quiet " goes in as it stands, blanks and all.
        Tick(w.Check[4]);
        // The untick writes 0 and the option's text exactly as stored.
        EXPECT_EQ(Item("Beep").Value, 0);
        EXPECT_EQ(w.Check[4]->text(), " Quiet ");
        EXPECT_FALSE(w.Check[4]->isChecked());
        // A tick also shows that item's hint.
        EXPECT_EQ(w.Label8->text(), "Beep hint");
        // "Manual" is no longer offered.
        EXPECT_EQ(w.Combo[1]->count(), 2);

        // Lock has no option row for a tick: the box springs back.
        Tick(w.Check[7]);
        // With no option row for a ticked Lock, the value stays 0 and the box is redrawn unticked.
        EXPECT_EQ(Item("Lock").Value, 0);
        EXPECT_FALSE(w.Check[7]->isChecked());
        EXPECT_EQ(w.Check[7]->text(), "Unlocked");

        // Paging away and back draws the stored values and applies nothing.
        G.RecipeModified = false;
        GoTo(w, 3);
        GoTo(w, 2);
        EXPECT_FALSE(G.RecipeModified);
        EXPECT_EQ(Item("Mode").Value, 2);
        // Paging back redraws Mode with Manual filtered out while Beep is 0, so no choice shows,
        // yet the stored 2 stays.
        EXPECT_EQ(w.Combo[1]->currentIndex(), -1); // Manual is no longer offered
    });
}

TEST_F(ConfigureWizard, ACheckValueThatRoundsToAnythingButZeroShowsTicked) {
    // -3 rounds to -3, which is not 0, so the box shows ticked.
    Item("Beep").Value = -3;
    Run(QStringLiteral("Process"), [&](Wizard& w) {
        GoTo(w, 2);
        EXPECT_TRUE(w.Check[4]->isChecked());
    });
    // 0.4 rounds to 0, so the box shows unticked.
    Item("Beep").Value = 0.4;
    Run(QStringLiteral("Process"), [&](Wizard& w) {
        GoTo(w, 2);
        EXPECT_FALSE(w.Check[4]->isChecked());
    });
}

// Each way of leaving a page, whether Next or Previous, an access key, a list pick or Cancel,
// applies the number typed but not yet confirmed before it acts.
TEST_F(ConfigureWizard, AButtonOrScreenPickAppliesThePendingEntryFirst) {
    // Only the Previous caption gets real text, "<&Previous", so Alt+P becomes its access key.
    G.LanguageTexts.Clear();
    G.LanguageTexts.Add(QStringLiteral("<&Previous"), QStringLiteral("COMM9"));
    AddKeyTexts({"COMM2", "COMM5", "COMM10", "COMM13"});
    Run(QStringLiteral("Process"), [&](Wizard& w) {
        GoTo(w, 2);
        // Next by mouse.
        FocusBox(w.Text[2]);
        w.Text[2]->selectAll();
        QTest::keyClicks(w.Text[2], QStringLiteral("42"));
        // Clicking Next applies the typed 42 first, then pages.
        Click(w.cmdNext);
        EXPECT_EQ(Item("Gain").Value, 42);
        EXPECT_EQ(w.CurrentScreen, 3);

        // Previous by its access key.
        Click(w.cmdPrevious);
        FocusBox(w.Text[2]);
        w.Text[2]->selectAll();
        QTest::keyClicks(w.Text[2], QStringLiteral("43"));
        QTest::keyClick(w.Text[2], Qt::Key_P, Qt::AltModifier);
        // An access key clicks its button after a short animation.
        for (const QDeadlineTimer deadline = TestDeadline::Deadline();
             w.CurrentScreen != 1 && !deadline.hasExpired();)
            QTest::qWait(10);
        // The loop above waits until screen 1 is reached or the test deadline passes, whichever
        // comes first.
        EXPECT_EQ(Item("Gain").Value, 43);
        EXPECT_EQ(w.CurrentScreen, 1);

        // A screen picked in the list.
        GoTo(w, 2);
        FocusBox(w.Text[3]);
        w.Text[3]->selectAll();
        QTest::keyClicks(w.Text[3], QStringLiteral("44"));
        // A list pick applies the pending 44 before switching screens.
        GoTo(w, 3);
        EXPECT_EQ(Item("Span").Value, 44);

        // Cancel by mouse.
        GoTo(w, 2);
        FocusBox(w.Text[3]);
        w.Text[3]->selectAll();
        QTest::keyClicks(w.Text[3], QStringLiteral("45"));
        // Cancel applies the pending 45, then closes.
        Click(w.cmdCancel);
        EXPECT_FALSE(w.isVisible());
    });
    // Checked after close: Cancel kept the applied value.
    EXPECT_EQ(Item("Span").Value, 45);
}

TEST_F(ConfigureWizard, EscClosesAtOnceAndDropsTheEntryNotYetApplied) {
    Run(QStringLiteral("Process"), [&](Wizard& w) {
        GoTo(w, 2);
        FocusBox(w.Text[2]);
        w.Text[2]->selectAll();
        QTest::keyClicks(w.Text[2], QStringLiteral("77"));
        // Esc closes at once, discarding the typed 77 instead of applying it.
        QTest::keyClick(w.Text[2], Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible());
    });
    // Gain keeps its stored 10, nothing is marked and nothing is refreshed.
    EXPECT_EQ(Item("Gain").Value, 10);
    EXPECT_FALSE(G.RecipeModified);
    EXPECT_EQ(refreshes, 0);
}

TEST_F(ConfigureWizard, F1AndHelpOpenTheWizardPage) {
    Run(QStringLiteral("Process"), [&](Wizard& w) {
        GoTo(w, 2);
        FocusBox(w.Text[2]);
        // F1 from inside a text box opens help just as the Help button does.
        QTest::keyClick(w.Text[2], Qt::Key_F1);
        Click(w.cmdHelp);
    });
    // Both requests carry the same wizard page topic.
    EXPECT_EQ(helpTopics, QStringList({"WizardPage.html", "WizardPage.html"}));
}

} // namespace
