// The watch grid over the test device: Update's frames by the Word flag and the shown texts, the
// "DS13" box, Remove and Clear, and the Auto Update cycle with its intervals.
#include "views/WatchGrid.h"
#include "comms/modFile.h"
#include "mainwindow/frmMain.h"
#include "state/Globals.h"
#include "support/CommsLine.h"
#include "support/KeyTexts.h"
#include "support/RulesFixture.h"
#include "widgets/CellGrid.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Each test gets the main window from frmMain::Instance and hands it back through
// frmMain::Release, so no grid state carries over between tests.
class WatchGrid : public CommsLine {
protected:
    WatchGrid() {
        // Gives texts to the keys the window and T() look up in these tests.
        AddKeyTexts({"DS4", "DS6", "DS8", "DS10", "DS12", "DS13", "EXG1", "EXG2", "EXG5", "MAIN1", "MAIN2",
                     "MAIN3", "MAIN4", "RR17"});
        main = frmMain::Instance();
        // A cleared grid holds two rows, so the first watched row lands at row 2, the next at 3,
        // and so on.
        main->mnuClear_Click();
    }
    ~WatchGrid() override {
        frmMain::Release();
        // Handles events the release left queued before the next test starts.
        QCoreApplication::processEvents();
    }
    // Appends a row in the watch grid's column layout. Column 4's True or False is what Update
    // uses to pick the read: a register read with function 3 for True, a bit read with function 2
    // for False.
    void Watch(const clsRecipe& item) {
        CellGrid* grid = main->flxDeviceStatus;
        const int row = grid->Rows();
        grid->SetRows(row + 1);
        grid->SetTextMatrix(row, 0, QString::number(item.ParameterAddress));
        grid->SetTextMatrix(row, 1, item.ParameterName);
        grid->SetTextMatrix(row, 2, WatchShownText(item));
        grid->SetTextMatrix(row, 3, item.BaseParameterID);
        grid->SetTextMatrix(row, 4, item.Word != 0 ? "True" : "False");
    }
    static QString T(const char* key) { return G.LanguageTexts.Item(QLatin1String(key)); }

    RulesFixture d;
    frmMain* main = nullptr;
};

TEST_F(WatchGrid, UpdateReadsEachRowByItsWordFlag) {
    // With nothing watched yet, Update only shows the DS13 box.
    QTest::mouseClick(main->cmdUpdate, Qt::LeftButton);
    EXPECT_EQ(responder.MsgBoxPrompts(), QStringList({T("DS13")}));
    clsRecipe& reg = d.Parameter("Temp", 0);
    reg.ParameterAddress = 40001;
    reg.ParameterUnits = "C";
    clsRecipe& bit = d.Parameter("Relay", 0);
    bit.ParameterAddress = 7;
    // Word 0 turns this row into a bit, read with function 2 and shown as a plain "1".
    bit.Word = 0;
    bit.ParameterUnits = "NA";
    device.SetRegister(40001, 215);
    device.SetBit(7, true);
    Watch(reg);
    Watch(bit);
    Watch(reg); // twice: read twice
    // Cleared so the check below can show that Update leaves it false.
    G.RecipeModified = false;
    QTest::mouseClick(main->cmdUpdate, Qt::LeftButton);
    // A function 8 request comes first, then one read per watched row in row order; the repeated
    // row is read again.
    EXPECT_EQ(device.Frames(), std::vector<QByteArray>({Request(1, 8, 0, 0), Request(1, 3, 40001, 1),
                                                        Request(1, 2, 7, 1), Request(1, 3, 40001, 1)}));
    // The 215 from register 40001 is shown with its unit C appended.
    EXPECT_EQ(main->flxDeviceStatus->TextMatrix(2, 2), "215C");
    EXPECT_EQ(main->flxDeviceStatus->TextMatrix(3, 2), "1");
    EXPECT_FALSE(G.RecipeModified);
    EXPECT_TRUE(main->lblCurrentStatus->text().startsWith(T("MAIN2")));
    EXPECT_FALSE(main->DeviceBusy);

    // Remove the selected row; row 1 stays.
    main->flxDeviceStatus->SetRow(3);
    QTest::mouseClick(main->cmdRemove, Qt::LeftButton);
    EXPECT_EQ(main->flxDeviceStatus->Rows(), 4);
    main->flxDeviceStatus->SetRow(1);
    QTest::mouseClick(main->cmdRemove, Qt::LeftButton);
    EXPECT_EQ(main->flxDeviceStatus->Rows(), 4);
    main->mnuClear_Click();
    EXPECT_EQ(main->flxDeviceStatus->Rows(), 2);
    EXPECT_EQ(main->flxDeviceStatus->TextMatrix(0, 1), T("EXG5"));
}

// Each click moves the button one step through Off, Choosing, Running and back to Off.
TEST_F(WatchGrid, AutoUpdateCyclesOffChoosingRunning) {
    clsRecipe& reg = d.Parameter("Temp", 0);
    reg.ParameterAddress = 10;
    device.SetRegister(10, 1);
    Watch(reg);
    main->cboTimePeriod->clear(); // the periods as the window's load lists them
    main->cboTimePeriod->addItems({"1 min", T("DS12")});
    QTest::mouseClick(main->cmdAutoUpdate, Qt::LeftButton);
    EXPECT_EQ(main->AutoUpdateState, frmMain::AutoUpdate::Choosing);
    EXPECT_EQ(main->cmdAutoUpdate->text(), T("DS6"));
    EXPECT_EQ(main->cboTimePeriod->currentText(), "1 min");
    QTest::mouseClick(main->cmdAutoUpdate, Qt::LeftButton);
    EXPECT_EQ(main->AutoUpdateState, frmMain::AutoUpdate::Running);
    EXPECT_TRUE(main->tmrUpdate->isActive());
    // The "1 min" entry runs the timer every 45000 ms, not 60000.
    EXPECT_EQ(main->tmrUpdate->interval(), 45000);
    QTest::mouseClick(main->cmdAutoUpdate, Qt::LeftButton);
    EXPECT_EQ(main->AutoUpdateState, frmMain::AutoUpdate::Off);
    EXPECT_FALSE(main->tmrUpdate->isActive());
    EXPECT_EQ(main->cmdAutoUpdate->text(), T("DS4"));
    // A second cycle, with the DS12 entry chosen while Choosing, sets a 100 ms interval.
    QTest::mouseClick(main->cmdAutoUpdate, Qt::LeftButton);
    main->cboTimePeriod->setCurrentIndex(1);
    QTest::mouseClick(main->cmdAutoUpdate, Qt::LeftButton);
    EXPECT_EQ(main->tmrUpdate->interval(), 100);
    // Stops the timer that the last click left running.
    main->tmrUpdate->stop();
}

} // namespace
