// Shows the main window's pages for a look under a real display, as opened, at the minimum size
// and maximised, and takes a screenshot of the screen for each (ImageMagick's import; a window
// manager such as openbox makes maximising work; neither is needed by the tests, so install them
// by hand: apt-get install imagemagick openbox):
//   Xvfb :71 -screen 0 1280x1024x24 &  DISPLAY=:71 openbox &
//   DISPLAY=:71 QT_QPA_PLATFORM=xcb SHOT_DIR=/tmp/shots parvane_tests
//       --gtest_also_run_disabled_tests --gtest_filter='*DISABLED_ShowViews*'
// The texts are the program's English ones; the driver is the fixture driver. SHOT_LOCALE=es_ES
// shows the dates and numbers as that locale writes them.
#include "comms/Delay.h"
#include "comms/DriverLoad.h"
#include "mainwindow/ExpertView.h"
#include "mainwindow/frmMain.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "support/FixtureDriver.h"
#include "support/LanguageTable.h"
#include "support/TempAppFolder.h"
#include "widgets/CellGrid.h"
#include "widgets/TabControl.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

void Shot(const QString& name) {
    for (int i = 0; i < 5; ++i) Delay(60);
    const QString dir = qEnvironmentVariable("SHOT_DIR", QStringLiteral("/tmp"));
    QDir().mkpath(dir);
    QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                 dir + QLatin1Char('/') + name + QStringLiteral(".png")});
}

QTreeWidgetItem* FirstLeaf(QTreeWidget* tree) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (IsParameterLeaf(*it)) return *it;
    return nullptr;
}

void ShowPages(frmMain* main, const QString& size) {
    main->mnuConWizard_Click();
    main->SSTabConfiguration->SetTab(0);
    Shot(QStringLiteral("wizards-summary-") + size);
    main->SSTabConfiguration->SetTab(1);
    Shot(QStringLiteral("wizards-grid-") + size);
    main->SSTabConfiguration->SetTab(0);
    main->mnuExpertView_Click();
    main->SSTabExpertView->SetTab(0);
    if (QTreeWidgetItem* top = main->trvExpert->topLevelItem(0)) {
        main->trvExpert->setCurrentItem(top);
        main->trvExpert_Click();
    }
    Shot(QStringLiteral("expert-parameters-") + size);
    main->SSTabExpertView->SetTab(1);
    if (QTreeWidgetItem* leaf = FirstLeaf(main->trvExpert)) {
        main->trvExpert->setCurrentItem(leaf);
        main->trvExpert_DblClick();
    }
    Shot(QStringLiteral("expert-watch-") + size);
    main->SSTabExpertView->SetTab(0);
    main->mnuDiagnostics_Click();
    Shot(QStringLiteral("diagnostics-") + size);
    main->mnuDeviceDrivers_Click();
    Shot(QStringLiteral("drivers-") + size);
    main->mnuCompleteContents_Click();
    Shot(QStringLiteral("contents-") + size);
}

} // namespace

TEST(ViewShotsHarness, DISABLED_ShowViews) {
    // SHOT_LOCALE (es_ES, de_DE) shows dates and numbers as that locale writes them.
    if (qEnvironmentVariableIsSet("SHOT_LOCALE"))
        QLocale::setDefault(QLocale(qEnvironmentVariable("SHOT_LOCALE")));
    TempAppFolder app;
    FixtureDriver::Build(app.Path());
    UseLanguage(QStringLiteral("English"));
    G.DeviceName = FixtureDriver::DeviceName;
    NewDriverCollections();
    ASSERT_TRUE(FillCollections(FixtureDriver::DriverName));
    frmMain* main = frmMain::Instance();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    ShowPages(main, QStringLiteral("opened"));
    main->resize(main->minimumSize()); // the smallest size, nearest the design size
    ShowPages(main, QStringLiteral("minimum"));
    main->showMaximized();
    ShowPages(main, QStringLiteral("maximised"));
    frmMain::Release();
}
