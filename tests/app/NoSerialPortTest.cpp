// Every window that talks to the device or sets its port, on a machine where no serial port
// opens: each says once, in one box, that no serial port could be opened, sends nothing, and names
// no port. Auto Update stops instead of asking again at every tick.
#include "app/frmSelect.h"
#include "comms/PortOwner.h"
#include "comms/modFile.h"
#include "commsui/frmProperties.h"
#include "commsui/frmTestConnection.h"
#include "mainwindow/MainWindowState.h"
#include "mainwindow/WatchGrid.h"
#include "mainwindow/frmMain.h"
#include "platform/CommControl.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "state/modDriverLoader.h"
#include "support/CommsLine.h"
#include "support/FixtureDriver.h"
#include "support/KeyTexts.h"
#include "support/RulesFixture.h"
#include "support/TestDeadline.h"
#include "widgets/CellGrid.h"
#include "widgets/TabControl.h"
#include "wizards/frmCalibrationWizard.h"
#include "wizards/frmOperatorDisplay.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

namespace {

class NoSerialPort;

// One window's use of the device: opens the window, does what the user does, checks what the
// window itself shows afterwards (while it is still open) and closes it.
struct Use {
    const char* name;
    std::function<void(NoSerialPort&)> run;
};

void PrintTo(const Use& use, std::ostream* os) {
    *os << use.name;
}

class NoSerialPort : public CommsLine, public ::testing::WithParamInterface<Use> {
protected:
    NoSerialPort() {
        AddTableTexts({"PV335", "PV336", "PV337", "PV338", "PV455", "PV339", "PV340", "PV341", "PV342",
                       "PV345", "PV346", "PV348", "PV349", "PV350", "PV351", "PV352", "PVOPD1"});
        AddAllKeyTexts();
        G.LanguageName = QStringLiteral("English");
        for (int n = 1; n <= 16; ++n) NoPortAt(n);
        FindCommPort(); // as the start-up does
    }
    ~NoSerialPort() override {
        frmCalibrationWizard::Unload();
        frmOperatorDisplay::Unload();
        frmTestConnection::Unload();
        frmProperties::Unload();
        frmMain::Release();
        frmSelect::Unload();
        QCoreApplication::processEvents();
        Control()->SetCommPort(1); // no longer the scan's number
    }

public:
    QStringList Prompts() const { return responder.MsgBoxPrompts(); }
    // The main window with the watch grid on the device status page holding the setpoint.
    frmMain* WatchSetpoint() {
        const clsRecipe& item = d.Parameter("Setpoint", 0);
        frmMain* main = frmMain::Instance();
        // On the watch tab, where Auto Update's ticks read.
        main->SSTabMain->SetTab(frmMain::PageExpert);
        main->SSTabExpertView->SetTab(1);
        main->mnuClear_Click();
        CellGrid* grid = main->flxDeviceStatus;
        grid->SetRows(3);
        grid->SetTextMatrix(2, 0, QString::number(item.ParameterAddress));
        grid->SetTextMatrix(2, 3, item.BaseParameterID);
        grid->SetTextMatrix(2, 4, "True");
        return main;
    }
    // The fixture driver with its calibration and operator-display tables, loaded as Go loads it.
    void LoadDriver() {
        FixtureDriver::Build(app.Path(), {QStringLiteral("variant_calibration")});
        G.DeviceName = FixtureDriver::DeviceName;
        frmSelect* select = frmSelect::Instance(); // its load makes the collections new
        NewDriverCollections();
        DriverLoader::Load(FixtureDriver::DriverName);
        select->cmbDrivers->clear();
        select->cmbDrivers->addItem(FixtureDriver::DriverName);
    }
    // Opens a modal window with open(); user acts in it and closes it.
    static void Modal(const std::function<void()>& open, const std::function<void()>& user) {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            user();
            ran = true;
        });
        open();
        EXPECT_TRUE(ran);
    }
    // Runs events until done holds, as long as the test has.
    static bool WaitUntil(const std::function<bool()>& done) {
        const QDeadlineTimer deadline = TestDeadline::Deadline();
        while (!done()) {
            if (deadline.hasExpired()) return false;
            QTest::qWait(10);
        }
        return true;
    }
    // Every text that a window, a box or the diagnostics log shows.
    QString EverythingShown() const {
        QStringList shown = responder.MsgBoxPrompts();
        shown << DiagnosticsLog()->toPlainText();
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible()) continue;
            shown << top->windowTitle();
            for (const QLabel* label : top->findChildren<QLabel*>())
                if (label->isVisible()) shown << label->text();
            for (const QTextEdit* edit : top->findChildren<QTextEdit*>())
                if (edit->isVisible()) shown << edit->toPlainText();
        }
        return shown.join(QLatin1Char('\n'));
    }

    RulesFixture d;
};

const Use kUses[] = {
    {"CalibrationWizardCalibrate",
     [](NoSerialPort& t) {
         t.LoadDriver();
         using W = frmCalibrationWizard;
         NoSerialPort::Modal(W::OpenWizard, [] {
             W* w = W::Instance();
             w->lstCalibration->setCurrentRow(1);
             QTest::mouseClick(w->cmdCalibrate, Qt::LeftButton);
             EXPECT_TRUE(NoSerialPort::WaitUntil([w] { return !w->RunInProgress(); }));
             EXPECT_TRUE(w->isVisible()); // not closed by an answer to a question about the cable
             EXPECT_TRUE(w->cmdCalibrate->isEnabled());
             QTest::keyClick(w, Qt::Key_Escape);
         });
     }},
    {"OperatorDisplaySend",
     [](NoSerialPort& t) {
         t.LoadDriver();
         using W = frmOperatorDisplay;
         NoSerialPort::Modal(W::OpenWizard, [] {
             W* w = W::Instance();
             QTest::mouseClick(w->cmdSend, Qt::LeftButton);
             EXPECT_TRUE(w->cmdSend->isEnabled());
             QTest::mouseClick(w->cmdOK, Qt::LeftButton);
         });
     }},
    {"CommunicationPropertiesOK",
     [](NoSerialPort& t) {
         t.LoadDriver();
         frmMain* main = frmMain::Instance();
         NoSerialPort::Modal([main] { main->mnuCommsProperties->trigger(); },
                             [] {
                                 frmProperties* d = frmProperties::Instance();
                                 EXPECT_EQ(d->cboPort->count(), 0);
                                 QTest::mouseClick(d->cmdOK, Qt::LeftButton);
                                 EXPECT_TRUE(d->isVisible()); // nothing to apply the settings to
                                 QTest::mouseClick(d->cmdCancel, Qt::LeftButton);
                             });
     }},
    {"TestConnectionLoopBack",
     [](NoSerialPort&) {
         frmTestConnection* w = frmTestConnection::Instance();
         w->show();
         QTest::mouseClick(w->cmdOperate, Qt::LeftButton);
         EXPECT_EQ(w->LogText(), "Diagnostics Started\r\n[PV375]\r\n");
     }},
    {"TestConnectionMessage",
     [](NoSerialPort&) {
         frmTestConnection* w = frmTestConnection::Instance();
         w->show();
         QTest::mouseClick(w->chkSendMessage, Qt::LeftButton, {}, QPoint(5, w->chkSendMessage->height() / 2));
         ASSERT_TRUE(w->chkSendMessage->isChecked());
         QTest::mouseClick(w->cmdOperate, Qt::LeftButton);
         EXPECT_EQ(w->LogText(), "Diagnostics Started\r\n[PV375]\r\n");
     }},
    {"WorkOnlineSend",
     [](NoSerialPort& t) {
         clsRecipe& item = t.d.Parameter("Setpoint", 0);
         frmMain* main = frmMain::Instance();
         main->mnuWorkOnline->trigger();
         CellGrid* grid = main->MSFlexExpertData;
         grid->SetRows(2);
         grid->SetTextMatrix(1, 0, QString::number(item.ParameterAddress));
         grid->SetTextMatrix(1, 3, "12");
         grid->SetTextMatrix(1, 4, item.BaseParameterID);
         main->SelectedRow = 1;
         main->PresentSendRow = 1;
         QTest::mouseClick(main->cmdSend, Qt::LeftButton);
         EXPECT_FALSE(main->DeviceBusy);
     }},
    {"WatchGridUpdate",
     [](NoSerialPort& t) {
         frmMain* main = t.WatchSetpoint();
         QTest::mouseClick(main->cmdUpdate, Qt::LeftButton);
         EXPECT_EQ(main->lblCurrentStatus->text(), "[PV375]");
         EXPECT_FALSE(main->DeviceBusy);
     }},
    {"WatchGridAutoUpdate",
     [](NoSerialPort& t) {
         frmMain* main = t.WatchSetpoint();
         main->cboTimePeriod->clear();
         main->cboTimePeriod->addItems({"1 min", "[DS12]"});
         QTest::mouseClick(main->cmdAutoUpdate, Qt::LeftButton);
         main->cboTimePeriod->setCurrentIndex(1);
         QTest::mouseClick(main->cmdAutoUpdate, Qt::LeftButton); // running, every 100 ms
         ASSERT_EQ(main->AutoUpdateState, frmMain::AutoUpdate::Running);
         ASSERT_TRUE(NoSerialPort::WaitUntil([&] { return !t.Prompts().isEmpty(); }));
         EXPECT_FALSE(main->tmrUpdate->isActive());
         EXPECT_EQ(main->AutoUpdateState, frmMain::AutoUpdate::Off);
         EXPECT_EQ(main->cmdAutoUpdate->text(), "[DS4]");
         EXPECT_EQ(main->lblCurrentStatus->text(), "[PV375]");
         QTest::qWait(250); // a running timer would have ticked again
     }},
};

TEST_P(NoSerialPort, SaysOnceThatNoPortOpensSendsNothingAndNamesNoPort) {
    ASSERT_TRUE(PortOwner::Instance()->NoPortFound());
    ASSERT_EQ(G.CommPortNumber, 17); // only the last number the scan tried
    GetParam().run(*this);
    EXPECT_EQ(responder.MsgBoxPrompts(), QStringList{KeyText("PV375")})
        << responder.MsgBoxPrompts().join(" | ").toStdString();
    const QString log = DiagnosticsLog()->toPlainText();
    EXPECT_FALSE(log.contains("Sent:")) << log.toStdString();
    EXPECT_FALSE(log.contains("STARTED")) << log.toStdString();
    const QString shown = EverythingShown();
    static const QRegularExpression portNamed(QStringLiteral("\\bcom ?[0-9]|port:? ?[0-9]"),
                                              QRegularExpression::CaseInsensitiveOption);
    EXPECT_FALSE(shown.contains(portNamed)) << shown.toStdString();
}

INSTANTIATE_TEST_SUITE_P(EachWindow, NoSerialPort, ::testing::ValuesIn(kUses),
                         [](const ::testing::TestParamInfo<Use>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
