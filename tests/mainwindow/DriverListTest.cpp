// The main window's driver list page over driver folders of several languages in a temporary
// application folder.
#include "comms/modFile.h"
#include "mainwindow/frmMain.h"
#include "platform/Display.h"
#include "platform/MsgBox.h"
#include "state/Globals.h"
#include "support/KeyTexts.h"
#include "support/TempAppFolder.h"
#include "widgets/CellGrid.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <cmath>
#include <gtest/gtest.h>

namespace {

class DriverList : public ::testing::Test {
protected:
    DriverList() {
        AddKeyTexts({"EXG9", "EXG10", "EXG11", "EXG12", "DD1", "MP48", "MP49"});
        AddTableTexts({"PV353", "PV361"});
        G.LanguageName = QStringLiteral("French");
        DiagnosticsLog()->clear();
    }
    ~DriverList() override {
        frmMain::Release();
        QApplication::processEvents();
    }
    void Folder(const char* relative) {
        QDir().mkpath(app.File(QStringLiteral("Device_Database/") + relative));
    }
    QStringList Row(int r) {
        CellGrid* g = frmMain::Instance()->flxDrivers;
        return {g->TextMatrix(r, 0), g->TextMatrix(r, 1), g->TextMatrix(r, 2)};
    }
    TempAppFolder app;
    DialogResponder responder;
};

} // namespace

TEST_F(DriverList, ListsTheCurrentLanguageFirstThenTheOthersAndEndsWithAnEmptyRow) {
    Folder("French/__ZZ100_V10_Database");
    Folder("French/__ab200_V20_Database");
    Folder("French/Old"); // no driver folder: left out
    Folder("English/__AB_DX_V10_Database");
    Folder("English/__A_B_C_Database");
    Folder("Italian/__IT100_R01_DATABASE");
    Folder("German/__GE100_X_1_Database");
    QDir(app.File("Device_Database/Spanish")).removeRecursively(); // a missing language folder
    frmMain* w = frmMain::Instance();
    // The load of a window with only these texts stops before the page's captions and list.
    w->SetDriverPageCaptions();
    w->LoadViewDriverManagement();
    CellGrid* g = w->flxDrivers;

    EXPECT_EQ(g->Cols(), 4);
    EXPECT_EQ(g->TextMatrix(0, 0), KeyText("EXG9"));
    EXPECT_EQ(g->TextMatrix(0, 3), KeyText("EXG12"));
    ASSERT_EQ(g->Rows(), 8);
    EXPECT_EQ(Row(1), (QStringList{"ab200", "V20", "French"}));
    EXPECT_EQ(Row(2), (QStringList{"ZZ100", "V10", "French"}));
    EXPECT_EQ(Row(3), (QStringList{"A_B", "C", "English"}));
    EXPECT_EQ(Row(4), (QStringList{"AB_DX", "V10", "English"}));
    EXPECT_EQ(Row(5), (QStringList{"IT100", "R01", "Italian"}));
    EXPECT_EQ(Row(6), (QStringList{"GE100_X", "1", "German"}));
    EXPECT_EQ(Row(7), (QStringList{"", "", ""}));
    EXPECT_EQ(g->TextMatrix(7, 3), "");
    const QDateTime time = QFileInfo(app.File("Device_Database/French/__ab200_V20_Database")).lastModified();
    // The date with its four-digit year, as the log writes it, then the time: also where the
    // locale's short date has a two-digit year (Spanish: 17/12/26).
    EXPECT_EQ(g->TextMatrix(1, 3), LogDateText(time.date(), QLocale()) + QLatin1Char(' ') +
                                       QLocale().toString(time.time(), QLocale::ShortFormat));
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    w->LoadViewDriverManagement();
    QLocale::setDefault(before);
    const QDate day = time.date();
    EXPECT_TRUE(g->TextMatrix(1, 3).startsWith(
        QStringLiteral("%1/%2/%3 ").arg(day.day()).arg(day.month()).arg(day.year())))
        << g->TextMatrix(1, 3).toStdString();
    ASSERT_GE(w->DriverRowFolders.size(), 8);
    EXPECT_TRUE(w->DriverRowFolders[1].endsWith("/French/__ab200_V20_Database"));
    EXPECT_TRUE(w->DriverRowFolders[7].isEmpty());
    EXPECT_EQ(w->lblDeviceDrivers->text(), KeyText("DD1"));
    EXPECT_EQ(w->cmdAdd->text(), KeyText("MP48"));
    EXPECT_EQ(w->cmdDelete->text(), KeyText("MP49"));
    // The stray folder and the missing language are in the log; no box.
    const QString log = DiagnosticsLog()->toPlainText();
    EXPECT_TRUE(log.contains("Old")) << log.toStdString();
    EXPECT_TRUE(log.contains("Spanish")) << log.toStdString();
    EXPECT_TRUE(responder.Records().empty());

    // The same language in another letter case is listed once.
    G.LanguageName = QStringLiteral("english");
    w->LoadViewDriverManagement();
    EXPECT_EQ(g->Rows(), 8);
    EXPECT_EQ(Row(1), (QStringList{"A_B", "C", "english"}));
}

TEST_F(DriverList, ColumnWidthsFollowTheGridAndADragSelectsOneRow) {
    for (const char* d : {"French/__AA100_V10_Database", "French/__BB100_V10_Database",
                          "French/__CC100_V10_Database", "French/__DD100_V10_Database"})
        Folder(d);
    frmMain* w = frmMain::Instance();
    // The load of a window with only these texts stops before the page's captions and list.
    w->SetDriverPageCaptions();
    w->LoadViewDriverManagement();
    w->show();
    CellGrid* g = w->flxDrivers;
    const auto check = [&] {
        const int quarter = int(std::lround(g->ColumnRoom() / 4.0));
        EXPECT_EQ(g->ColWidth(0), quarter);
        EXPECT_EQ(g->ColWidth(2), quarter);
        EXPECT_EQ(g->ColWidth(3), quarter - 35);
        // The columns fit inside the grid's frame: no horizontal scroll bar.
        int pixels = 0;
        for (int c = 0; c < 4; ++c) pixels += g->columnWidth(c);
        EXPECT_LE(pixels, g->contentsRect().width());
    };
    check();
    w->resize(w->width() + 200, w->height());
    QApplication::processEvents();
    check();

    g->Sync();
    const QRect from = g->CellRect(2, 1), to = g->CellRect(4, 1);
    ASSERT_FALSE(from.isEmpty());
    QTest::mousePress(g->viewport(), Qt::LeftButton, {}, from.center());
    EXPECT_FALSE(g->Redraw());
    QTest::mouseMove(g->viewport(), to.center());
    QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, to.center());
    EXPECT_TRUE(g->Redraw());
    EXPECT_EQ(g->Row(), 2);
    EXPECT_EQ(g->RowSel(), 2);
}
