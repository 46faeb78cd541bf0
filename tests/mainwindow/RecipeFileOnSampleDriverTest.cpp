// A recipe file opened over the sample driver as Go opens it, then shown and sent as a user would
// see and send it: the driver's read-only flags, communication categories and limits govern what
// the file gives, the user is told, and the expert grid, the configuration summary, its printout
// and the frames of Send Recipe all agree.
#include "app/frmSelect.h"
#include "comms/modSendRecipe.h"
#include "mainwindow/ExpertView.h"
#include "mainwindow/frmMain.h"
#include "model/modRecipeFile.h"
#include "printing/PdfFiles.h"
#include "printing/frmPageSetup.h"
#include "printing/frmRecipePrint.h"
#include "rules/modBaseparam.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "support/CommsLine.h"
#include "support/FakeProgress.h"
#include "support/SampleDriver.h"
#include "support/SampleDriverStart.h"
#include "widgets/CellGrid.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>
#include <memory>

namespace {

clsRecipe& Item(const char* id) {
    for (clsRecipe& item : *Drivers().CurrentRecipe)
        if (item.BaseParameterID == QLatin1String(id)) return item;
    throw std::runtime_error(std::string("no parameter ") + id);
}

// Sets the text of child `child` of the parameter's element.
void SetChild(QDomDocument& doc, const char* id, int child, const QString& text) {
    for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.tagName() != QLatin1String(id)) continue;
        QDomNode c = e.childNodes().at(child);
        while (c.hasChildNodes()) c.removeChild(c.firstChild());
        c.appendChild(doc.createTextNode(text));
        return;
    }
    FAIL() << "no element " << id;
}

// Text without its white space, as a printed line reads back.
QString Solid(QString text) {
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return text.normalized(QString::NormalizationForm_KC).remove(space);
}

class RecipeFileOnSampleDriver : public CommsLine {
protected:
    ~RecipeFileOnSampleDriver() override {
        frmRecipePrint::Release();
        frmPageSetup::Unload();
        frmMain::Release();
        frmSelect::Release();
        QCoreApplication::processEvents();
    }
    static QString T(const char* key) { return G.LanguageTexts.Item(QLatin1String(key)); }
    // The expert grid's setting column of a category, by parameter: the expert view opened and the
    // category clicked as a user does.
    static void ExpertSettings(const char* key, QMap<QString, QString>& shown) {
        frmMain* main = frmMain::Instance();
        ASSERT_TRUE(main->isVisible());
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
        main->mnuExpertView->trigger();
        QTreeWidget* tree = main->trvExpert;
        tree->expandAll();
        QTreeWidgetItem* category = nullptr;
        for (QTreeWidgetItemIterator it(tree); *it && !category; ++it)
            if (ExpertNodeKey(*it) == QLatin1String(key)) category = *it;
        ASSERT_TRUE(category);
        tree->scrollToItem(category);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(category).center());
        CellGrid* grid = main->MSFlexExpertData;
        for (int r = 1; r < grid->Rows(); ++r) shown[grid->TextMatrix(r, 4)] = grid->TextMatrix(r, 2);
    }
    // Writes doc as the file `name` in the driver's recipe folder and opens it as Go opens it: the
    // driver loaded afresh, the file read over it, the range rules.
    void OpenAsGoDoes(const QDomDocument& doc, const QString& name) {
        const QString folder =
            RecipeFile::RecipeFolder(G.LanguageName, SampleDriver::DriverName, SampleDriver::DeviceName);
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + name;
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(RecipeFile::DocumentBytes(doc));
        }
        ASSERT_TRUE(LoadSampleDriver(app.Path()));
        responder.AnswerFile(path);
        frmSelect::Instance()->LoadRecipeFromFile();
        ApplyRangeRules();
    }
};

} // namespace

// The file a user's session could have left, edited by hand: Process Value and Output 1 Type (read
// only in the driver) and the setpoint span (not transferred) made writable, Setpoint 1 at 5000
// beside its shown 100 with a maximum of 9999, the setpoint high limit at 20000 (the input range
// gives it 1370 at most; it is Setpoint 1's maximum, so Setpoint 1 is refused only once it is),
// and Setpoint 2 at 75 within its limits.
TEST_F(RecipeFileOnSampleDriver, TheDriversFlagsAndLimitsGovernWhatTheFileGives) {
    ASSERT_TRUE(LoadSampleDriver(app.Path()));
    SampleDriver::AnswerDefaults(device);
    G.CommParity = QStringLiteral("None");
    QDomDocument doc =
        RecipeFile::BuildDocument(*Drivers().CurrentRecipe, QString(), QStringLiteral("Recipe"));
    SetChild(doc, "Process_Value", 3, "0");
    SetChild(doc, "Process_Value", 4, "77");
    SetChild(doc, "Output1_Type", 3, "0");
    SetChild(doc, "Setpoint_Span", 3, "0");
    SetChild(doc, "Setpoint_Span", 12, "-1");
    SetChild(doc, "Setpoint1", 4, "5000");
    SetChild(doc, "Setpoint1", 13, "9999");
    SetChild(doc, "Setpoint_High", 4, "20000");
    SetChild(doc, "Setpoint_High", 5, "20000");
    SetChild(doc, "Setpoint2", 4, "75");
    SetChild(doc, "Setpoint2", 5, "75");
    ASSERT_NO_FATAL_FAILURE(OpenAsGoDoes(doc, QStringLiteral("edited.xml")));

    // The boxes name each parameter whose flags the driver kept, then each value not taken with
    // the limits it lay outside: Setpoint 1's maximum is the high limit that the driver keeps.
    EXPECT_EQ(responder.MsgBoxPrompts(),
              QStringList({T("PV360") + "\r\nSetpoint_Span\r\nOutput1_Type\r\nProcess_Value",
                           T("PV398") + "\r\nSetpoint 1 (Setpoint1) = 5000 (-200 .. 1370)"
                                        "\r\nSetpoint High Limit (Setpoint_High) = 20000 (-200 .. 1370)"}));
    EXPECT_EQ(Item("Process_Value").ReadOnly, -1);
    EXPECT_EQ(Item("Output1_Type").ReadOnly, -1);
    EXPECT_EQ(Item("Setpoint_Span").CommsCategory, 0);
    EXPECT_EQ(Item("Setpoint1").Value, 100);
    EXPECT_EQ(Item("Setpoint1").ScreenText, "100");
    EXPECT_EQ(Item("Setpoint1").MaxValue, 1370);
    EXPECT_EQ(Item("Setpoint_High").Value, 1370);
    EXPECT_EQ(Item("Setpoint_High").ScreenText, "1370");
    EXPECT_EQ(Item("Setpoint2").Value, 75);

    // The expert grid's setting column.
    frmMain* main = frmMain::Instance();
    QMap<QString, QString> shown;
    ASSERT_NO_FATAL_FAILURE(ExpertSettings("Control_Setpoints", shown));
    EXPECT_EQ(shown.value("Setpoint1"), "100 °C");
    EXPECT_EQ(shown.value("Setpoint2"), "75 °C");
    EXPECT_EQ(shown.value("Setpoint_High"), "1370 °C");

    // The configuration summary and its printout.
    main->mnuConWizard_Click();
    QTest::mouseClick(main->cmdShowSummary, Qt::LeftButton);
    ASSERT_TRUE(frmRecipePrint::IsLoaded());
    QMap<QString, QStringList> summary; // by the parameter's name: the row's four fields
    for (const CellGrid* g : {main->flxConfiguration, main->FlxSetUp})
        for (int r = 1; r < g->Rows(); ++r)
            summary[g->TextMatrix(r, 2).trimmed()] = {
                g->TextMatrix(r, 0).trimmed(), g->TextMatrix(r, 1).trimmed(), g->TextMatrix(r, 2).trimmed(),
                g->TextMatrix(r, 3).trimmed()};
    ASSERT_TRUE(summary.contains("Setpoint 1"));
    ASSERT_TRUE(summary.contains("Setpoint 2"));
    ASSERT_TRUE(summary.contains("Setpoint High Limit"));
    EXPECT_EQ(summary["Setpoint 1"][3], "100 °C");
    EXPECT_EQ(summary["Setpoint 2"][3], "75 °C");
    EXPECT_EQ(summary["Setpoint High Limit"][3], "1370 °C");
    PdfPrinter pdf;
    QTest::mouseClick(frmRecipePrint::Instance()->cmdPrint, Qt::LeftButton);
    ASSERT_TRUE(pdf.Printed());
    const QStringList printed = PdfLayoutText(pdf.File()).split(QLatin1Char('\n'));
    for (const char* name : {"Setpoint 1", "Setpoint 2", "Setpoint High Limit"}) {
        SCOPED_TRACE(name);
        const QString whole = Solid(summary[name].join(QString()));
        EXPECT_EQ(std::count_if(printed.begin(), printed.end(),
                                [&](const QString& l) { return Solid(l) == whole; }),
                  1);
    }

    // Send Recipe writes the driver's defaults but for Setpoint 2, and nothing read-only or not
    // transferred.
    device.ClearFrames();
    auto progress = std::make_unique<FakeProgress>();
    SendDeviceRecipe(progress.get());
    EXPECT_EQ(device.Frames(), SampleDriver::SendFrames({{"Setpoint2", 75}}));
    EXPECT_EQ(device.Register(10), 100);
    EXPECT_EQ(device.Register(11), 75);
    EXPECT_EQ(device.Register(12), 1370);
    EXPECT_EQ(device.Register(200), 0);
}

// A file saved by the program, then edited by hand so that two texts say other than their values:
// Setpoint 2 shows 99 while it holds 75, and the input range names the Pt100 range (whose numbers
// show a decimal) while its value is the driver's. Each shows its value as a read from the device
// would show it, in the item, the expert grid and the configuration summary; every other text
// stays as the program saved it.
TEST_F(RecipeFileOnSampleDriver, AFilesShownTextIsItsValue) {
    ASSERT_TRUE(LoadSampleDriver(app.Path()));
    G.CommParity = QStringLiteral("None");
    QMap<QString, QString> saved;
    for (const clsRecipe& item : *Drivers().CurrentRecipe) saved[item.BaseParameterID] = item.ScreenText;
    const QString range = saved.value("Universal_Input_Range");
    ASSERT_FALSE(range.contains(QLatin1Char('.')));
    QDomDocument doc =
        RecipeFile::BuildDocument(*Drivers().CurrentRecipe, QString(), QStringLiteral("Recipe"));
    SetChild(doc, "Setpoint2", 4, "75");
    SetChild(doc, "Setpoint2", 5, "99");
    SetChild(doc, "Universal_Input_Range", 5, "Pt100 -199.9..800.0 °C");
    ASSERT_NO_FATAL_FAILURE(OpenAsGoDoes(doc, QStringLiteral("texts.xml")));

    EXPECT_TRUE(responder.MsgBoxPrompts().isEmpty()) << responder.MsgBoxPrompts().join("|").toStdString();
    saved["Setpoint2"] = QStringLiteral("75");
    for (const clsRecipe& item : *Drivers().CurrentRecipe)
        EXPECT_EQ(item.ScreenText, saved.value(item.BaseParameterID)) << item.BaseParameterID.toStdString();
    EXPECT_EQ(Item("Setpoint2").Value, 75);
    EXPECT_FALSE(G.RangeHasDecimal);

    frmMain* main = frmMain::Instance();
    QMap<QString, QString> shown;
    ASSERT_NO_FATAL_FAILURE(ExpertSettings("Control_Setpoints", shown));
    EXPECT_EQ(shown.value("Setpoint2"), "75 °C");

    main->mnuConWizard_Click();
    QTest::mouseClick(main->cmdShowSummary, Qt::LeftButton);
    ASSERT_TRUE(frmRecipePrint::IsLoaded());
    QMap<QString, QString> summary;
    for (const CellGrid* g : {main->flxConfiguration, main->FlxSetUp})
        for (int r = 1; r < g->Rows(); ++r)
            summary[g->TextMatrix(r, 2).trimmed()] = g->TextMatrix(r, 3).trimmed();
    EXPECT_EQ(summary.value("Setpoint 2"), "75 °C");
    EXPECT_EQ(summary.value("Input Range"), range) << summary.keys().join("|").toStdString();
}
