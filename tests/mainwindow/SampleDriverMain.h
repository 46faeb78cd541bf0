#pragma once
// For main-window tests over the sample driver: the driver in English loaded as Go loads it, the
// test device holding its defaults, and the main window shown and active (so that the focus
// follows clicks as it does for a user) on Expert View.

#include "mainwindow/frmMain.h"
#include "model/clsRecipe.h"
#include "rules/modBaseparam.h"
#include "rules/modRecalculatedValues.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "support/SampleDriver.h"
#include "support/SampleDriverStart.h"
#include "support/TestDevice.h"

#include <QString>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

inline frmMain* ShowMainOnSampleDriver(const QString& appFolder, TestDevice& device) {
    EXPECT_TRUE(LoadSampleDriver(appFolder));
    SampleDriver::AnswerDefaults(device);
    G.CommParity = QStringLiteral("None");
    ApplyRangeRules();
    ReCalculationValues();
    frmMain* main = frmMain::Instance();
    main->show();
    main->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(main));
    main->mnuExpertView->trigger();
    return main;
}

// The recipe item of the parameter.
inline clsRecipe& RecipeItem(const QString& id) {
    for (clsRecipe& item : *Drivers().CurrentRecipe)
        if (item.BaseParameterID == id) return item;
    throw std::runtime_error("no parameter " + id.toStdString());
}
