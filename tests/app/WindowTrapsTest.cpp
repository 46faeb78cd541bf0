// The program's other windows: every command (menu item, button) ends a failure in a trap of its
// own, so the window goes on and the last guard sees nothing. (The message tool and the test
// window, whose handlers carry no trap by design, are left out.)
#include "app/SelectLanguage.h"
#include "app/frmAbout.h"
#include "app/frmHTTPTest.h"
#include "app/frmOptionScreen.h"
#include "app/frmSelect.h"
#include "app/frmWarning.h"
#include "commsui/frmAutoOption.h"
#include "commsui/frmProperties.h"
#include "commsui/frmReadRecipe.h"
#include "commsui/frmSendRecipe.h"
#include "commsui/frmTarkel.h"
#include "commsui/frmTestConnection.h"
#include "mainwindow/frmSaveComments.h"
#include "platform/EndProgram.h"
#include "platform/MsgBox.h"
#include "printing/frmPageSetup.h"
#include "printing/frmPreview.h"
#include "printing/frmRecipePrint.h"
#include "printing/frmSearch.h"
#include "state/Globals.h"
#include "support/HandlerTraps.h"
#include "support/KeyTexts.h"
#include "support/TempAppFolder.h"
#include "widgets/FormInstance.h"
#include "wizards/frmCalibrationWizard.h"
#include "wizards/frmConfigureWizard.h"
#include "wizards/frmOperatorDisplay.h"

#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

class WindowTraps : public ::testing::Test {
protected:
    void SetUp() override {
        AddAllKeyTexts();
        G.LanguageName = QStringLiteral("English");
        m_end = SetEndProgramHandler([this] { ++ended; });
    }
    void TearDown() override {
        SetEndProgramHandler(m_end);
        QApplication::processEvents();
    }

    TempAppFolder app;
    DialogResponder boxes;
    TrapLog log;
    int ended = 0;

private:
    std::function<void()> m_end;
};

template <class W> QWidget* Loaded() {
    W* w = W::Instance();
    w->show();
    return w;
}

TEST_F(WindowTraps, EveryCommandOfEveryWindowHasItsTrap) {
    struct Case {
        const char* window;
        std::function<QWidget*()> open;
        QStringList noTrap;                     // commands whose failure passes to the caller by design
        QHash<QString, QString> ownLabels = {}; // the traps whose labels do not name their command
    };
    const Case cases[] = {
        {"frmSelect", &Loaded<frmSelect>, {}},
        {"SelectLanguage", &Loaded<SelectLanguage>, {}},
        {"frmAbout", &Loaded<frmAbout>, {}},
        {"frmHTTPTest", &Loaded<frmHTTPTest>, {}},
        {"frmOptionScreen", &Loaded<frmOptionScreen>, {}},
        {"frmWarning", &Loaded<frmWarning>, {}},
        {"frmSaveComments", &Loaded<frmSaveComments>, {}},
        {"frmAutoOption", &Loaded<frmAutoOption>, {}},
        {"frmProperties", &Loaded<frmProperties>, {}},
        {"frmTarkel",
         &Loaded<frmTarkel>,
         {"mnuParRep", "mnuHCD"}, // these two carry no command
         {{"mnuHCTS", "ErrCTSHoldingClickHandler"},
          {"mnuHDSR", "ErrDSRHoldingClickHandler"},
          {"Command1", "ErrCheckDeviceClickHandler"},
          {"Command2", "ErrTestStringsClickHandler"}}},
        {"frmTestConnection", &Loaded<frmTestConnection>, {}},
        // The read wizard's Auto Detect reports its own failures.
        {"frmReadRecipe", &Loaded<frmReadRecipe>, {"cmdAutoDetect"}},
        {"frmSendRecipe", &Loaded<frmSendRecipe>, {}},
        {"frmCalibrationWizard", &Loaded<frmCalibrationWizard>, {}},
        {"frmConfigureWizard", &Loaded<frmConfigureWizard>, {}},
        {"frmOperatorDisplay", &Loaded<frmOperatorDisplay>, {}},
        {"frmSearch", &Loaded<frmSearch>, {}},
        {"frmPageSetup", &Loaded<frmPageSetup>, {}},
        {"frmRecipePrint", &Loaded<frmRecipePrint>, {}},
        {"frmPreview", &Loaded<frmPreview>, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        QWidget* w = c.open();
        EXPECT_EQ(
            CommandsWithoutTrap(w, QStringLiteral("Err"), c.noTrap, c.ownLabels).join(", ").toStdString(),
            "");
        EXPECT_FALSE(TrapLog::Escaped());
        EXPECT_EQ(ended, 0);
        ReleaseAllForms();
        QApplication::processEvents();
    }
}

} // namespace
