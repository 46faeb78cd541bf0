// Shows, for a look under a real display, what the user is told while the program works with the
// device, and takes a screenshot of the screen for each (ImageMagick's import, installed by hand:
// apt-get install imagemagick):
//   Xvfb :73 -screen 0 1280x1024x24 &
//   DISPLAY=:73 QT_QPA_PLATFORM=xcb SHOT_DIR=/tmp/shots SHOT_LANGUAGE=Spanish parvane_tests
//       --gtest_also_run_disabled_tests --gtest_filter='*DISABLED_ShowStatuses*'
// The pictures: the parameter grid after a click and two presses of Down (the highlight Send
// writes); the watch label while an update waits on a register the device never answers, and
// after it; the send and read wizards while they wait out a line that never falls silent, and
// when they have given up. The texts are the program's in that language, on the sample driver.
#include "SampleDriverMain.h"
#include "WatchRows.h"
#include "app/frmSelect.h"
#include "comms/Delay.h"
#include "comms/DeviceTransfer.h"
#include "commsui/frmReadRecipe.h"
#include "commsui/frmSendRecipe.h"
#include "mainwindow/ExpertView.h"
#include "mainwindow/frmMain.h"
#include "platform/CommControl.h"
#include "support/CommsLine.h"
#include "support/NoisyLine.h"
#include "support/OnceReady.h"
#include "widgets/CellGrid.h"
#include "widgets/TabControl.h"

#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

namespace {

class StatusShots : public CommsLine {
protected:
    void Shot(const QString& name) {
        for (int i = 0; i < 5; ++i) Delay(60);
        const QString dir = qEnvironmentVariable("SHOT_DIR", QStringLiteral("/tmp"));
        QDir().mkpath(dir);
        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                     dir + QLatin1Char('/') + language.toLower() +
                                                         QLatin1Char('-') + name + QStringLiteral(".png")});
    }
    QString language = qEnvironmentVariable("SHOT_LANGUAGE", QStringLiteral("English"));
};

TEST_F(StatusShots, DISABLED_ShowStatuses) {
    G.LanguageTexts = {};
    ASSERT_TRUE(LoadSampleDriver(app.Path(), language));
    SampleDriver::AnswerDefaults(device);
    ApplyRangeRules();
    ReCalculationValues();
    frmMain* main = frmMain::Instance();
    main->show();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    main->mnuExpertView->trigger();
    main->mnuWorkOnline->trigger();

    // The parameter grid: a click on Setpoint 1, Esc, and Down twice.
    QTreeWidget* tree = main->trvExpert;
    tree->expandAll();
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (ExpertNodeKey(*it) == QLatin1String("Control_Setpoints")) {
            tree->scrollToItem(*it);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(*it).center());
        }
    CellGrid* grid = main->MSFlexExpertData;
    grid->Sync();
    for (int r = 1; r < grid->Rows(); ++r)
        if (grid->TextMatrix(r, 4) == QLatin1String("Setpoint1"))
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(r, 1).center());
    QTest::keyClick(main->txtValue, Qt::Key_Escape);
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Down);
    Shot(QStringLiteral("keys-chose"));
    QTest::mouseClick(main->cmdSend, Qt::LeftButton);
    Shot(QStringLiteral("keys-sent"));

    // The watch grid: Setpoint 2's register never answers.
    main->SSTabExpertView->SetTab(1);
    AddWatchRow(main->flxDeviceStatus, RecipeItem(QStringLiteral("Setpoint1")));
    AddWatchRow(main->flxDeviceStatus, RecipeItem(QStringLiteral("Setpoint2")));
    device.SetFault(11, TestDevice::Fault::Of(TestDevice::FaultKind::Silence));
    device.ClearFrames();
    OnceReady(
        main, [&] { return device.Frames().size() >= 2; }, [&] { Shot(QStringLiteral("watch-updating")); });
    QTest::mouseClick(main->cmdUpdate, Qt::LeftButton);
    Shot(QStringLiteral("watch-ended"));
    device.ClearFaults();

    // The wizards on a line that never falls silent.
    Control()->SetSettings(QStringLiteral("1200,N,8,1"));
    G.CommBaudRate = 1200;
    G.LoopBackBeforeTransfer = true;
    for (const bool read : {false, true}) {
        const QString name = read ? QStringLiteral("read") : QStringLiteral("send");
        NoisyLine noise(device, std::chrono::microseconds(2000));
        QObject watch;
        OnceReady(
            &watch, [] { return TransferRunning(); }, [&] { Shot(name + QStringLiteral("-waiting")); });
        QTimer::singleShot(0, [&] {
            RecipeWizard* w = read ? static_cast<RecipeWizard*>(frmReadRecipe::Instance())
                                   : static_cast<RecipeWizard*>(frmSendRecipe::Instance());
            QTest::mouseClick(w->cmdNext, Qt::LeftButton);
            Shot(name + QStringLiteral("-ended"));
            w->cmdCancel_Click();
        });
        if (read)
            frmReadRecipe::Instance()->exec();
        else
            frmSendRecipe::Open();
    }
    frmMain::Release();
    frmSelect::Release();
}

} // namespace
