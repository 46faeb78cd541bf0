// What the user does in the read and send wizards and the selection dialog while a wait on the
// device runs: Settings pressed during Auto Detect opens the communication properties only once
// the detection has ended (the detection goes on meanwhile and the wizard says why Settings
// waits), and Go pressed while a cancelled read still waits for its last reply starts only once
// that read has ended: a template start gets the template's values, a new read from the device
// gets a wizard of its own. No modal window opens inside a wait.
#include "app/AppSettings.h"
#include "app/frmSelect.h"
#include "app/frmWarning.h"
#include "comms/DeviceTransfer.h"
#include "comms/modFile.h"
#include "commsui/frmProperties.h"
#include "commsui/frmReadRecipe.h"
#include "commsui/frmSendRecipe.h"
#include "mainwindow/frmMain.h"
#include "platform/MsgBoxWatch.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "support/CommsLine.h"
#include "support/FixtureDriver.h"
#include "support/FramesSeen.h"
#include "support/LanguageTable.h"
#include "support/ModalWatcher.h"
#include "support/OnceReady.h"
#include "support/TestDeadline.h"
#include "support/WaitSteps.h"
#include "widgets/DeviceQueue.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Fault = TestDevice::Fault;

using WaitSteps::Patience;

QString Text(const char* key) {
    return G.LanguageTexts.Item(QLatin1String(key));
}

// Calls seen the first time, after armed() holds, that one of the windows shows.
class FirstShow : public QObject {
public:
    FirstShow(QStringList names, std::function<bool()> armed, std::function<void()> seen)
        : m_names(std::move(names)), m_armed(std::move(armed)), m_seen(std::move(seen)) {
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!m_done && event->type() == QEvent::Show && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow() && m_names.contains(watched->objectName()) &&
            m_armed()) {
            m_done = true;
            m_seen();
        }
        return false;
    }

private:
    QStringList m_names;
    std::function<bool()> m_armed;
    std::function<void()> m_seen;
    bool m_done = false;
};

class WizardWaitActs : public CommsLine {
protected:
    WizardWaitActs() {
        UseLanguage(QStringLiteral("English"));
        G.DeviceName = FixtureDriver::DeviceName;
        G.CommPortNumber = 1;
        G.CommParity = QStringLiteral("None");
        G.ProtocolName = Text("COMM11");
        AppConfig.ShowStartupWarning = false;
        FixtureDriver::Build(app.Path());
        NewDriverCollections();
        frmSelect* select = frmSelect::Instance();
        select->cmbDrivers->clear();
        select->cmbDrivers->addItem(FixtureDriver::DriverName);
        select->FillCollections();
        EXPECT_TRUE(select->DriverLoaded);
        device.SetRegister(100, 1);  // Type K
        device.SetRegister(2, 1010); // Setpoint 1 (the template's is 250)
        device.SetBit(40, true);
    }
    ~WizardWaitActs() override {
        frmReadRecipe::Unload();
        frmSendRecipe::Unload();
        frmProperties::Unload();
        frmMain::Release();
        frmSelect::Unload();
        QCoreApplication::processEvents();
    }

    static void Click(QAbstractButton* button) {
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Runs action once, in the first event the program handles when ready() holds.
    void When(std::function<bool()> ready, std::function<void()> action) {
        OnceReady(&m_polls, std::move(ready), std::move(action), 2);
    }

    WaitSteps::OpenedInAWait inAWait;

private:
    QObject m_polls;
    WaitSteps::ModalGuard m_guard;
};

struct WizardRoad {
    const char* Name;
    RecipeWizard* (*Instance)();
    bool (*Loaded)();
};

class SettingsDuringAutoDetect : public WizardWaitActs, public ::testing::WithParamInterface<WizardRoad> {};

// Settings pressed in the detection's first wait: Settings goes off and the description says that
// the properties wait for the device; the detection goes on to its end (it finds the device), and
// only then the properties open, as pressed. Nothing opens inside the wait.
TEST_P(SettingsDuringAutoDetect, OpensThePropertiesOnceTheDetectionHasEnded) {
    const WizardRoad& road = GetParam();
    // A device that takes its time: the detection waits for each reply.
    device.SetPacing(true);
    device.SetLag(30);
    bool propertiesInATransfer = true;
    bool propertiesOpened = false;
    QString detectedAtProperties = QStringLiteral("properties not opened");
    When(
        [] {
            QWidget* modal = QApplication::activeModalWidget();
            return modal && modal->isVisible() && modal->objectName() == QLatin1String("frmProperties");
        },
        [&] {
            propertiesOpened = true;
            propertiesInATransfer = TransferRunning();
            detectedAtProperties = road.Instance()->lblCommsSettings->text();
            static_cast<QDialog*>(QApplication::activeModalWidget())->reject();
        });
    QString descriptionWhileKept;
    bool settingsOnWhileKept = true;
    QString descriptionAfter;
    bool settingsOnAfter = false;
    bool detectionEnded = false;
    QPointer<RecipeWizard> wizard = road.Instance();
    QTimer::singleShot(0, [&] {
        RecipeWizard* w = wizard;
        w->cheUsePrevious->setChecked(false);
        Click(w->cmdNext); // screen 2
        const QString screenTwo = w->lblReadRecipeDescription->text();
        WhenFramesSeen(device, 1, [&, w] {
            Click(w->cmdSettings);
            descriptionWhileKept = w->lblReadRecipeDescription->text();
            settingsOnWhileKept = w->cmdSettings->isEnabled();
        });
        Click(w->cmdAutoDetect); // the whole detection
        detectionEnded = true;
        EXPECT_TRUE(QTest::qWaitFor([&] { return propertiesOpened; }, Patience()));
        descriptionAfter = w->lblReadRecipeDescription->text();
        settingsOnAfter = w->cmdSettings->isEnabled();
        EXPECT_EQ(descriptionAfter.toStdString(), screenTwo.toStdString());
        w->cmdCancel_Click();
    });
    wizard->exec();

    EXPECT_TRUE(detectionEnded);
    EXPECT_EQ(inAWait.Seen.join(", ").toStdString(), "");
    EXPECT_EQ(descriptionWhileKept.toStdString(), Text("BUSY5").toStdString());
    EXPECT_FALSE(settingsOnWhileKept);
    EXPECT_TRUE(propertiesOpened);
    EXPECT_FALSE(propertiesInATransfer);
    // The detection found the device before the properties opened.
    EXPECT_TRUE(detectedAtProperties.contains(QStringLiteral("on Address 1")))
        << detectedAtProperties.toStdString();
    EXPECT_TRUE(settingsOnAfter);
    EXPECT_FALSE(road.Loaded());
}

INSTANTIATE_TEST_SUITE_P(
    WizardWaitActs, SettingsDuringAutoDetect,
    ::testing::Values(WizardRoad{"frmReadRecipe",
                                 [] { return static_cast<RecipeWizard*>(frmReadRecipe::Instance()); },
                                 [] { return frmReadRecipe::IsLoaded(); }},
                      WizardRoad{"frmSendRecipe",
                                 [] { return static_cast<RecipeWizard*>(frmSendRecipe::Instance()); },
                                 [] { return frmSendRecipe::IsLoaded(); }}),
    [](const ::testing::TestParamInfo<WizardRoad>& info) { return std::string(info.param.Name); });

struct StartMode {
    const char* Name;
    QRadioButton* frmSelect::*Option;
};

class GoDuringACancelledRead : public WizardWaitActs, public ::testing::WithParamInterface<StartMode> {};

// A read from the device started from the selection dialog, cancelled while Setpoint 1's reply is
// owed (the device answers it late): the selection dialog is back at once. Another start mode and
// Go pressed there wait, with the choices off and the load line saying so, until the read has
// ended; then the start runs as pressed: a template holds the template's Setpoint 1 (250, not the
// device's 1010), and a new read from the device opens its wizard, reads and opens the main window.
TEST_P(GoDuringACancelledRead, StartsOnceTheReadHasEnded) {
    // The start-up warning comes between Go and the start: the read runs from its OK, with the
    // selection dialog's choices free again.
    AppConfig.ShowStartupWarning = true;
    G.LoopBackBeforeTransfer = false;
    Fault late = Fault::Late(400);
    late.Times = 1;
    device.SetFault(2, late);
    frmSelect* select = frmSelect::Instance();
    select->show();
    select->optConnectedDevice->setChecked(true);
    bool secondWizardShown = false;
    QString loadLineAtGo;
    bool goOnWhileKept = true;
    bool readEndedBeforeStart = false;
    size_t framesAtGo = 0;
    // The first wizard: Next, and Esc in the wait for Setpoint 1's reply; then the second start.
    When([] { return frmReadRecipe::IsLoaded() && frmReadRecipe::Instance()->isVisible(); },
         [&] {
             QPointer<frmReadRecipe> first = frmReadRecipe::Instance();
             WhenFramesSeen(device, 2, [&, first] {
                 QTest::keyClick(first, Qt::Key_Escape);
                 EXPECT_TRUE(select->isVisible());
                 framesAtGo = device.Frames().size();
                 QRadioButton* mode = select->*GetParam().Option;
                 ASSERT_TRUE(mode->isVisible() && mode->isEnabled());
                 QTest::mouseClick(mode, Qt::LeftButton, {}, QPoint(5, mode->height() / 2));
                 ASSERT_TRUE(mode->isChecked());
                 Click(select->cmdGo);
                 loadLineAtGo = select->lblLoad->text();
                 goOnWhileKept = select->cmdGo->isEnabled();
                 // The second wizard, when the start mode makes one.
                 When(
                     [first] {
                         return frmReadRecipe::IsLoaded() && frmReadRecipe::Instance() != first &&
                                frmReadRecipe::Instance()->isVisible() && !TransferRunning();
                     },
                     [&] {
                         secondWizardShown = true;
                         frmReadRecipe* second = frmReadRecipe::Instance();
                         Click(second->cmdNext);
                         Click(second->cmdNext); // Finish
                     });
             });
             Click(first->cmdNext);
         });
    DiagnosticsLog()->clear();
    // The second start shows its first window (the main window, or the second read wizard).
    const FirstShow started(
        {QStringLiteral("frmMain"), QStringLiteral("frmReadRecipe")}, [&] { return framesAtGo > 0; },
        [&] {
            readEndedBeforeStart = !TransferRunning() && DiagnosticsLog()->toPlainText().contains(
                                                             QStringLiteral("Read Recipe Operation ENDED"));
        });
    // The second start's warning, once Go has run.
    When([&] { return framesAtGo > 0 && frmWarning::IsLoaded() && frmWarning::Instance()->isVisible(); },
         [] { Click(frmWarning::Instance()->cmdOK); });
    Click(select->cmdGo);
    ASSERT_TRUE(frmWarning::IsLoaded());
    Click(frmWarning::Instance()->cmdOK); // the first read's wizard runs inside
    EXPECT_TRUE(
        QTest::qWaitFor([] { return frmMain::IsLoaded() && frmMain::Instance()->isVisible(); }, Patience()));

    EXPECT_EQ(inAWait.Seen.join(", ").toStdString(), "");
    EXPECT_EQ(loadLineAtGo.toStdString(), Text("BUSY2").toStdString());
    EXPECT_FALSE(goOnWhileKept);
    EXPECT_TRUE(readEndedBeforeStart);
    const bool fromTheDevice = GetParam().Option == &frmSelect::optConnectedDevice;
    EXPECT_EQ(secondWizardShown, fromTheDevice);
    EXPECT_FALSE(select->isVisible());
    double setpoint = -1;
    for (const clsRecipe& item : *Drivers().CurrentRecipe)
        if (item.BaseParameterID == QLatin1String("Setpoint_1")) setpoint = item.Value;
    EXPECT_EQ(setpoint, fromTheDevice ? 1010 : 250);
    // The cancelled read asked for nothing after the request under way (Setpoint 1's, register 2).
    if (!fromTheDevice) {
        const std::vector<QByteArray> frames = device.Frames();
        ASSERT_GE(frames.size(), framesAtGo);
        for (size_t i = framesAtGo; i < frames.size(); ++i)
            EXPECT_TRUE(frames[i].size() == 8 && frames[i][2] == 0 && frames[i][3] == 2) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(WizardWaitActs, GoDuringACancelledRead,
                         ::testing::Values(StartMode{"Template", &frmSelect::optTemplate},
                                           StartMode{"ConnectedDevice", &frmSelect::optConnectedDevice}),
                         [](const ::testing::TestParamInfo<StartMode>& info) {
                             return std::string(info.param.Name);
                         });

// For a look under a real display (Xvfb): the wizard whose Settings waits, and the selection dialog
// whose Go waits, saved as pictures in SHOT_DIR (default /tmp), in each of the five languages.
//   DISPLAY=:67 QT_QPA_PLATFORM=xcb parvane_tests --gtest_also_run_disabled_tests
//       --gtest_filter='*DISABLED_ShowWaitingTexts*'
TEST_F(WizardWaitActs, DISABLED_ShowWaitingTexts) {
    const QString dir =
        qEnvironmentVariableIsSet("SHOT_DIR") ? qEnvironmentVariable("SHOT_DIR") : QStringLiteral("/tmp");
    for (const char* language : {"English", "French", "German", "Italian", "Spanish"}) {
        G.LanguageTexts = {};
        UseLanguage(QLatin1String(language));
        G.LanguageName = QStringLiteral("English"); // the fixture driver's folder
        {
            frmSendRecipe* w = frmSendRecipe::Instance();
            w->cheUsePrevious->setChecked(false);
            w->show();
            w->cmdNext_Click(); // screen 2
            const DeviceTransfer held;
            Click(w->cmdSettings);
            QTest::qWait(300);
            w->grab().save(dir + QStringLiteral("/settings-waits-%1.png").arg(QLatin1String(language)));
            frmSendRecipe::Unload();
        }
        {
            frmSelect* select = frmSelect::Instance();
            select->show();
            const DeviceTransfer held;
            Click(select->cmdGo);
            QTest::qWait(300);
            select->grab().save(dir + QStringLiteral("/go-waits-%1.png").arg(QLatin1String(language)));
            frmSelect::Unload();
        }
    }
}

} // namespace
