// Shows the windows that the sample driver fills, in one language, for a look under a real
// display, and takes a screenshot of the screen for each (ImageMagick's import, installed by
// hand: apt-get install imagemagick):
//   Xvfb :72 -screen 0 1280x1024x24 &
//   DISPLAY=:72 QT_QPA_PLATFORM=xcb SHOT_DIR=/tmp/shots SHOT_LANGUAGE=German parvane_tests
//       --gtest_also_run_disabled_tests --gtest_filter='*DISABLED_ShowSampleDriver*'
// The windows: the expert view (parameters of a category, the watch grid), the wizard page (its
// summaries), the three configuration wizards screen by screen, the calibration wizard and the
// operator-display wizard. The texts are the program's in that language; the driver is the one
// that the build places in that language's folder.
#include "app/frmSelect.h"
#include "comms/Delay.h"
#include "comms/DriverLoad.h"
#include "mainwindow/ExpertView.h"
#include "mainwindow/frmMain.h"
#include "rules/modBaseparam.h"
#include "rules/modRecalculatedValues.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "support/LanguageTable.h"
#include "support/SampleDriver.h"
#include "support/SampleDriverStart.h"
#include "support/TempAppFolder.h"
#include "widgets/CellGrid.h"
#include "widgets/TabControl.h"
#include "wizards/frmCalibrationWizard.h"
#include "wizards/frmConfigureWizard.h"
#include "wizards/frmOperatorDisplay.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

QString g_language;

void Shot(const QString& name) {
    for (int i = 0; i < 5; ++i) Delay(60);
    const QString dir = qEnvironmentVariable("SHOT_DIR", QStringLiteral("/tmp"));
    QDir().mkpath(dir);
    QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                 dir + QLatin1Char('/') + g_language.toLower() +
                                                     QLatin1Char('-') + name + QStringLiteral(".png")});
}

// Runs `user` once the modal window that `open` shows is up, then closes it with Esc.
void WhileOpen(const std::function<void()>& open, const std::function<QWidget*()>& window,
               const std::function<void(QWidget*)>& user) {
    QTimer::singleShot(0, [&] {
        QWidget* w = window();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        user(w);
        if (w->isVisible())
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_Escape);
    });
    open();
}

} // namespace

TEST(SampleDriverShotsHarness, DISABLED_ShowSampleDriver) {
    g_language = qEnvironmentVariable("SHOT_LANGUAGE", QStringLiteral("English"));
    TempAppFolder app;
    ASSERT_TRUE(LoadSampleDriver(app.Path(), g_language));
    ApplyRangeRules();
    ReCalculationValues();

    frmMain* main = frmMain::Instance();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));

    main->mnuExpertView_Click();
    main->SSTabExpertView->SetTab(0);
    QTreeWidget* tree = main->trvExpert;
    tree->expandAll();
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = tree->topLevelItem(i);
        QTreeWidgetItem* node =
            top->childCount() > 0 && !IsParameterLeaf(top->child(0)) ? top->child(0) : top;
        tree->setCurrentItem(node);
        main->trvExpert_Click();
        Shot(QStringLiteral("expert-%1").arg(i + 1));
    }
    main->SSTabExpertView->SetTab(1);
    int watched = 0;
    for (QTreeWidgetItemIterator it(tree); *it && watched < 6; ++it)
        if (IsParameterLeaf(*it)) {
            tree->setCurrentItem(*it);
            main->trvExpert_DblClick();
            ++watched;
        }
    Shot(QStringLiteral("expert-watch"));
    main->SSTabExpertView->SetTab(0);

    main->mnuConWizard_Click();
    for (int tab = 0; tab < 3; ++tab) {
        main->SSTabConfiguration->SetTab(tab);
        Shot(QStringLiteral("wizards-tab%1").arg(tab));
    }
    main->SSTabConfiguration->SetTab(0);

    for (int i = 1; i <= Drivers().WIZ_MenuRows->Count(); ++i) {
        const cls_WIZ_Menu& menu = Drivers().WIZ_MenuRows->Item(i);
        if (menu.WizardID == QLatin1String("WIZCalibration")) continue;
        const int screens = menu.NumberOfScreens;
        WhileOpen([&] { frmConfigureWizard::OpenWizard(menu.WizardName); },
                  [] { return frmConfigureWizard::Instance(); },
                  [&](QWidget*) {
                      frmConfigureWizard* w = frmConfigureWizard::Instance();
                      for (int s = 1; s <= screens; ++s) {
                          Shot(QStringLiteral("config%1-screen%2").arg(i).arg(s));
                          if (s < screens) QTest::mouseClick(w->cmdNext, Qt::LeftButton);
                      }
                  });
    }
    WhileOpen([] { frmCalibrationWizard::OpenWizard(); }, [] { return frmCalibrationWizard::Instance(); },
              [](QWidget*) {
                  frmCalibrationWizard* w = frmCalibrationWizard::Instance();
                  for (int s = 0; s < w->lstCalibration->count(); ++s) {
                      w->lstCalibration->setCurrentRow(s);
                      Shot(QStringLiteral("calibration-screen%1").arg(s + 1));
                  }
              });
    WhileOpen([] { frmOperatorDisplay::OpenWizard(); }, [] { return frmOperatorDisplay::Instance(); },
              [](QWidget*) { Shot(QStringLiteral("operator-display")); });
    frmMain::Release();
    frmSelect::Unload();
}
