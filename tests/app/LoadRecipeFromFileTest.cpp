// The recipe-file start mode as Go runs it: the fixture driver loaded through FillCollections,
// then LoadRecipeFromFile with the open dialog answered, against real files on disk.
#include "app/AppSettings.h"
#include "app/frmSelect.h"
#include "app/frmWarning.h"
#include "comms/modFile.h"
#include "core/AppVersion.h"
#include "mainwindow/frmMain.h"
#include "model/DriverCollections.h"
#include "model/modRecipeFile.h"
#include "platform/MsgBox.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "support/FixtureDriver.h"
#include "support/KeyTexts.h"
#include "support/RulesFixture.h"
#include "support/TempAppFolder.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTextDocument>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Every field of every recipe item, Relavence last.
std::vector<QVariantList> Snapshot() {
    // Rows follow the order of CurrentRecipe, so a reordering also makes two snapshots differ.
    std::vector<QVariantList> rows;
    for (const clsRecipe& item : *Drivers().CurrentRecipe) {
        QVariantList row;
        for (int i = 0; i < int(clsRecipe::Columns.size()); ++i) row << item.ColumnValue(i);
        row << int(item.Relavence);
        rows.push_back(row);
    }
    return rows;
}

// The first item whose id matches exactly; with none, it throws, so a renamed fixture parameter
// fails the test instead of returning a wrong item.
clsRecipe& Param(const char* id) {
    for (clsRecipe& item : *Drivers().CurrentRecipe)
        if (item.BaseParameterID == QLatin1String(id)) return item;
    throw std::runtime_error(std::string("no parameter ") + id);
}

// Truncates or creates the file but no folders; SetUp has already made the recipe folder.
void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The element of a parameter in a recipe document.
QDomElement ElementOf(QDomDocument& doc, const QString& id) {
    // Only direct children of the root are searched, by exact, case-sensitive tag; a null element
    // comes back when none matches.
    for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (e.tagName() == id) return e;
    return {};
}

// Sets the text of a parameter element's child at a position.
void SetChild(QDomDocument& doc, const QString& id, int child, const QString& text) {
    // Positions count all child nodes. In these tests 0 is the address, 2 the word flag, 4 the
    // value, 5 the screen text, and 13 and 14 the maximum and minimum.
    QDomNode c = ElementOf(doc, id).childNodes().at(child);
    while (c.hasChildNodes()) c.removeChild(c.firstChild());
    c.appendChild(doc.createTextNode(text));
}

class LoadRecipeFromFile : public ::testing::Test {
protected:
    void SetUp() override {
        // Texts for these keys appear in the expectations as the key in brackets, for example
        // "[SEL10]" as the open dialog's title.
        AddKeyTexts({"SEL8", "SEL9", "SEL10", "SEL11", "ME35"});
        AddTableTexts({"PV358", "PV359", "PV360"});
        G.LanguageName = "English";
        G.DeviceName = FixtureDriver::DeviceName;
        // The trailing slash lets file names be appended directly; this is also the folder the
        // dialog is expected to start in.
        folder =
            app.Path() + "/Device_Database/English/__Dev100_r01_Database/__Dev100_Parvane/__Dev100_Recipes/";
        QDir().mkpath(folder);
    }
    void TearDown() override {
        // The windows are singletons, so each test unloads them to start the next with fresh ones.
        frmWarning::Unload();
        frmMain::Release();
        frmSelect::Unload();
    }

    // Builds the fixture driver and loads it into new collections, as Go does.
    void LoadDriver(const QString& extraSql = {}) {
        // extraSql is applied to the fixture database, for example to rename the parameter at a
        // given rowid.
        FixtureDriver::Build(app.Path(), {}, extraSql);
        NewDriverCollections();
        form = frmSelect::Instance();
        form->cmbDrivers->clear();
        // The spaces around the name check that the trimmed entry is what names the driver and its
        // folders.
        form->cmbDrivers->addItem(" " + FixtureDriver::DriverName + " ");
        form->FillCollections();
        // A failure ends only this helper; the caller goes on.
        ASSERT_TRUE(form->DriverLoaded);
    }

    // Writes the current recipe to a file, changed by edit, and returns its path.
    QString FileOfRecipe(const QString& name, const std::function<void(QDomDocument&)>& edit = {},
                         const QString& comment = {}) {
        // Built from the recipe in memory, so values changed through Param are what the file
        // holds; the root element is "Recipe".
        QDomDocument doc = RecipeFile::BuildDocument(*Drivers().CurrentRecipe, comment, "Recipe");
        if (edit) edit(doc);
        const QString path = folder + name;
        WriteAll(path, RecipeFile::DocumentBytes(doc));
        return path;
    }

    // Runs the reader with the open dialog answering path; returns the prompts of the boxes.
    QStringList Open(const QString& path) {
        // Clearing first makes the returned prompts this run's only; an empty answer stands for a
        // cancelled dialog.
        boxes.Clear();
        boxes.AnswerFile(path);
        frmSelect::Instance()->LoadRecipeFromFile();
        return boxes.MsgBoxPrompts();
    }

    TempAppFolder app;
    DialogResponder boxes;
    QString folder;
    frmSelect* form = nullptr;
};

TEST_F(LoadRecipeFromFile, RoundTripOfTheFixtureDriverGivesEveryFieldBack) {
    LoadDriver();
    // Values a user could have made, and texts that need care in XML.
    clsRecipe& range = Param("Input_Range");
    range.Value = 0;
    range.ScreenText = "Type J";
    range.ParameterName = "Range & <type>";
    Param("Setpoint_1").Value = -150;
    Param("Setpoint_1").ScreenText = "-15.0"; // its text stands for its value, one decimal
    Param("Setpoint_1").ParameterUnits = "   ";
    Param("Alarm_Enable").Relavence = 0;
    const QString comment = "two\nlines -- and a final hyphen-";
    const QString path = FileOfRecipe("round.xml", {}, comment);
    std::vector<QVariantList> expected = Snapshot();
    // Alarm_Enable was written with Relavence 0, yet is expected back as -1 like every other item.
    for (QVariantList& row : expected) row.back() = -1; // the reader marks every matched item relevant

    // Reloading the driver restores its own values, so whatever matches the snapshot afterwards
    // can only come from the file.
    LoadDriver();
    form->show();
    form->cmdGo->setEnabled(false);
    EXPECT_TRUE(Open(path).isEmpty());

    EXPECT_EQ(Snapshot(), expected);
    EXPECT_EQ(G.RecipeComment, comment);
    EXPECT_EQ(G.RecipeFileName, path);
    EXPECT_EQ(G.RecipeXmlDocument.documentElement().tagName(), "Recipe");
    ASSERT_FALSE(boxes.Records().empty());
    const DialogRecord& open = boxes.Records()[0];
    EXPECT_EQ(open.Kind, "Open");
    EXPECT_EQ(open.Title, "[SEL10]");
    EXPECT_EQ(open.Filter, "XML Files(*.xml)|*.xml");
    EXPECT_EQ(open.Default, folder); // the driver's own folder, named after the trimmed entry
    EXPECT_EQ(frmMain::Instance()->windowTitle(), "[ME35]  - round.xml");
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(frmMain::Instance()->isVisible());
    EXPECT_FALSE(frmWarning::IsLoaded());
    EXPECT_FALSE(form->cmdGo->isEnabled()); // Go enables its controls itself
}

TEST_F(LoadRecipeFromFile, CancelledOpenDialogEnablesGoAndChangesNothing) {
    LoadDriver();
    const auto before = Snapshot();
    G.RecipeComment = "held";
    form->cmdGo->setEnabled(false);
    // After a cancel the reader enables Go again and leaves the recipe, comment and file name as
    // they were.
    EXPECT_TRUE(Open("").isEmpty());
    EXPECT_TRUE(form->cmdGo->isEnabled());
    EXPECT_EQ(G.RecipeFileName, "");
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(G.RecipeComment, "held");
    EXPECT_FALSE(frmMain::Instance()->isVisible()); // loaded hidden by the dialog's load
}

TEST_F(LoadRecipeFromFile, TheNameMustEndInXmlInAnyLetterCase) {
    LoadDriver();
    const std::pair<const char*, bool> cases[] = {
        {"r.XML", true}, {"r.Xml", true}, {"r.bakxml", true}, {"r.xml.txt", false}, {"r.xm", false}};
    for (const auto& [name, loads] : cases) {
        SCOPED_TRACE(name);
        const auto before = Snapshot();
        ASSERT_GE(before.size(), 2u);
        const QString path =
            FileOfRecipe(name, [](QDomDocument& doc) { SetChild(doc, "Setpoint_1", 4, "77"); });
        const QStringList prompts = Open(path);
        EXPECT_EQ(G.RecipeFileName, path); // kept also when refused
        if (loads) {
            EXPECT_TRUE(prompts.isEmpty());
            EXPECT_EQ(Param("Setpoint_1").Value, 77);
        } else {
            ASSERT_EQ(prompts, QStringList{"[SEL8]"});
            EXPECT_EQ(boxes.Records().back().Buttons, vbExclamation);
            EXPECT_EQ(Snapshot(), before);
        }
        // Puts back the value from this round's first snapshot, so each round starts from the
        // driver's value.
        Param("Setpoint_1").Value = before[1][5].toDouble();
    }
}

TEST_F(LoadRecipeFromFile, WholeNumbersRoundHalfToEven) {
    LoadDriver();
    // Halves round to even: 12.5 gives 12, 13.5 gives 14, "99,5" with a comma reads as 99.5 and
    // gives 100, and -0.5 gives 0.
    const QString path = FileOfRecipe("halves.xml", [](QDomDocument& doc) {
        SetChild(doc, "Setpoint_1", 4, "12.5");
        SetChild(doc, "Input_Range", 4, "13.5");
        SetChild(doc, "Setpoint_1", 13, "99,5");
        SetChild(doc, "Setpoint_1", 14, "-0.5");
    });
    // ReadFile only reads; its items keep the file's rounded limits, while Open keeps the driver's
    // 9999 and -1999.
    const RecipeFile::Contents read = RecipeFile::ReadFile(path, *Drivers().CurrentRecipe);
    ASSERT_GE(read.Items.size(), 2u);
    EXPECT_EQ(read.Items[1].Fields.MaxValue, 100);
    EXPECT_EQ(read.Items[1].Fields.MinValue, 0);
    EXPECT_TRUE(Open(path).isEmpty());
    EXPECT_EQ(Param("Setpoint_1").Value, 12);
    EXPECT_EQ(Param("Input_Range").Value, 14);
    // The limits are the driver's, whatever the file says.
    EXPECT_EQ(Param("Setpoint_1").MaxValue, 9999);
    EXPECT_EQ(Param("Setpoint_1").MinValue, -1999);
}

TEST_F(LoadRecipeFromFile, AMissingParameterWarnsWithTheVersionAndKeepsItsDriverValues) {
    // The version is written as Major, a dot, then Minor and Revision run together, so 1, 2 and 3
    // give "1.23".
    const QString warning = "[SEL11] " + AppTitle() + " " + QString::number(AppVersion::Major) + "." +
                            QString::number(AppVersion::Minor) + QString::number(AppVersion::Revision) +
                            "\r\nPlease check parameters.";
    // Giving rowid 3 the id Alarm_Enable makes a missing element warn; giving it Option5_Type is
    // expected to pass without a box.
    const std::pair<const char*, bool> cases[] = {{"Alarm_Enable", true}, {"Option5_Type", false}};
    for (const auto& [id, warns] : cases) {
        SCOPED_TRACE(id);
        // The file is written from a driver whose third parameter has this id, minus its element,
        // then read into the same driver, so the recipe expects an element the file lacks.
        LoadDriver(
            QString("UPDATE \"Dev100_PAR_BaseParameter\" SET \"BaseParameterID\" = '%1' WHERE rowid = 3;")
                .arg(id));
        ASSERT_GE(Snapshot().size(), 3u);
        const QVariantList third = Snapshot()[2];
        Param("Input_Range").Value = 0;
        const QString path = FileOfRecipe(
            "missing.xml", [&](QDomDocument& doc) { doc.documentElement().removeChild(ElementOf(doc, id)); });
        LoadDriver(
            QString("UPDATE \"Dev100_PAR_BaseParameter\" SET \"BaseParameterID\" = '%1' WHERE rowid = 3;")
                .arg(id));
        const QStringList prompts = Open(path);
        if (warns) {
            ASSERT_EQ(prompts, QStringList{warning});
            EXPECT_EQ(boxes.Records().back().Buttons, vbExclamation);
        } else {
            EXPECT_TRUE(prompts.isEmpty());
        }
        ASSERT_GE(Snapshot().size(), 3u);
        EXPECT_EQ(Snapshot()[2], third);
        EXPECT_EQ(Param("Input_Range").Value, 0);
        EXPECT_TRUE(frmMain::Instance()->isVisible());
        // Released so the next round's check of visibility sees a new main window.
        frmMain::Release();
    }
}

TEST_F(LoadRecipeFromFile, AddressesAndWordFlagsOfAnotherDriverRevisionKeepTheDrivers) {
    LoadDriver();
    const QString path = FileOfRecipe("other.xml", [](QDomDocument& doc) {
        // The address 999 and the word flag 0 differ from the driver's 100 and -1; one exclamation
        // box lists both ids, the driver keeps both values, and the file's value 55 still loads.
        SetChild(doc, "Input_Range", 0, "999");
        SetChild(doc, "Setpoint_1", 2, "0");
        SetChild(doc, "Setpoint_1", 4, "55");
    });
    const QStringList prompts = Open(path);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].endsWith(":\r\nInput_Range\r\nSetpoint_1")) << prompts[0].toStdString();
    EXPECT_EQ(boxes.Records().back().Buttons, vbExclamation);
    EXPECT_EQ(Param("Input_Range").ParameterAddress, 100);
    EXPECT_EQ(Param("Setpoint_1").Word, -1);
    EXPECT_EQ(Param("Setpoint_1").Value, 55);
}

TEST_F(LoadRecipeFromFile, FilesThatDoNotReadLeaveEverythingAsItWas) {
    LoadDriver();
    const QString valid = FileOfRecipe("valid.xml");
    QFile f(valid);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Each case must fail to read: entity expansion, truncation, deep nesting, an element missing
    // its last four children, a value "2 50" that is no number, and an empty file.
    const std::pair<const char*, QByteArray> cases[] = {
        {"entities in a document type",
         "<!DOCTYPE Recipe [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>" +
             bytes.mid(bytes.indexOf("<Recipe>")).replace("<ScreenText>Type K<", "<ScreenText>&b;<")},
        {"truncated", bytes.left(bytes.size() - 40)},
        {"10 MB of well-formed nesting", QByteArray("<a>").repeated(10 * 1024 * 1024 / 7) +
                                             QByteArray("</a>").repeated(10 * 1024 * 1024 / 7)},
        {"too few children",
         QByteArray(bytes).replace("<HelpIndex>alarm</HelpIndex><ScreenHint></ScreenHint><DisplayType>CHECK</"
                                   "DisplayType><Relavence>-1</Relavence>",
                                   "")},
        {"a value that is no number", QByteArray(bytes).replace("<DefaultValue>250<", "<DefaultValue>2 50<")},
        {"an empty file", ""},
    };
    form->show();
    G.RecipeComment = "held";
    G.EngineeringUnits = "eu";
    G.ShowErrorBoxes = 1;
    const auto before = Snapshot();
    for (const auto& [what, content] : cases) {
        SCOPED_TRACE(what);
        const QString path = folder + "hostile.xml";
        WriteAll(path, content);
        const QStringList prompts = Open(path);
        ASSERT_EQ(prompts.size(), 2);
        EXPECT_TRUE(prompts[0].startsWith("[SEL9]\r\n") && prompts[0].contains(path))
            << prompts[0].toStdString();
        EXPECT_EQ(prompts[1], "Error In ErrorSelectLoadRecipeFromFile");
        ASSERT_GE(boxes.Records().size(), 2u);
        EXPECT_EQ(boxes.Records()[1].Buttons, vbOKOnly);
        // A failed read changes no item or global, leaves no document behind, and keeps the select
        // window open with the main window hidden.
        EXPECT_EQ(Snapshot(), before);
        EXPECT_EQ(G.RecipeComment, "held");
        EXPECT_EQ(G.EngineeringUnits, "eu");
        EXPECT_TRUE(G.RecipeXmlDocument.isNull());
        EXPECT_TRUE(form->isVisible());
        EXPECT_FALSE(frmMain::Instance()->isVisible()); // loaded hidden by the dialog's load
    }
    G.ShowErrorBoxes = 0;
    const QStringList prompts = Open(folder + "no such file.xml");
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].startsWith("[SEL9]\r\n" + folder + "no such file.xml could not be opened: "))
        << prompts[0].toStdString();
    EXPECT_TRUE(DiagnosticsLog()->toPlainText().contains("The recipe file was not loaded"));
}

TEST_F(LoadRecipeFromFile, APipeOrDeviceIsRefusedWithABoxNamingItAndWhy) {
    LoadDriver();
    const QString pipe = folder + "pipe.xml";
    // A FIFO and a link to /dev/zero: reading the first could block, and the second never ends.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString zero = folder + "zero.xml";
    ASSERT_TRUE(QFile::link("/dev/zero", zero));
    const auto before = Snapshot();
    for (const QString& path : {pipe, zero}) {
        const QStringList prompts = Open(path);
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_EQ(prompts[0], "[SEL9]\r\n" + path + " is not a regular file and is not read.");
        EXPECT_EQ(Snapshot(), before);
    }
}

TEST_F(LoadRecipeFromFile, EngineeringUnitsThatDoNotReadAreEmptiedAndTheRestLoads) {
    // Renaming rowid 2 to Engineering_units gives the recipe a units parameter whose screen text,
    // child 5, becomes G.EngineeringUnits.
    LoadDriver(
        "UPDATE \"Dev100_PAR_BaseParameter\" SET \"BaseParameterID\" = 'Engineering_units' WHERE rowid = 2;");
    Param("Input_Range").Value = 0;
    const QString good =
        FileOfRecipe("units.xml", [](QDomDocument& doc) { SetChild(doc, "Engineering_units", 5, "degC"); });
    EXPECT_TRUE(Open(good).isEmpty());
    EXPECT_EQ(G.EngineeringUnits, "degC");
    frmMain::Release();

    const QString bad = FileOfRecipe("bad units.xml", [](QDomDocument& doc) {
        // The element is renamed in capitals and its first child set to "x"; the units then come
        // back empty while Input_Range still loads from the file.
        ElementOf(doc, "Engineering_units").setTagName("ENGINEERING_UNITS");
        SetChild(doc, "ENGINEERING_UNITS", 0, "x");
    });
    LoadDriver(
        "UPDATE \"Dev100_PAR_BaseParameter\" SET \"BaseParameterID\" = 'Engineering_units' WHERE rowid = 2;");
    EXPECT_TRUE(Open(bad).isEmpty());
    EXPECT_EQ(Param("Engineering_units").ScreenText, "");
    EXPECT_EQ(G.EngineeringUnits, "");
    EXPECT_EQ(Param("Input_Range").Value, 0); // the other parameters still read
    EXPECT_TRUE(frmMain::Instance()->isVisible());
}

TEST_F(LoadRecipeFromFile, TheStartupWarningOpensInsteadOfTheMainWindow) {
    LoadDriver();
    Param("Setpoint_1").Value = 42;
    const QString path = FileOfRecipe("w.xml");
    LoadDriver();
    // With the startup warning on, the reader shows a non-modal frmWarning in place of the main
    // window, and the values still load.
    AppConfig.ShowStartupWarning = true;
    EXPECT_TRUE(Open(path).isEmpty());
    EXPECT_TRUE(frmWarning::Instance()->isVisible());
    EXPECT_FALSE(frmWarning::Instance()->isModal());
    EXPECT_FALSE(frmMain::Instance()->isVisible());
    EXPECT_EQ(Param("Setpoint_1").Value, 42);
}

TEST_F(LoadRecipeFromFile, AuxiliaryOptionRuleOfTheDeviceFamilies) {
    // Only these exact names apply the rule; a change of case, an extra digit or another device
    // turns it off.
    const std::pair<const char*, bool> cases[] = {{"Kv350", true},  {"ZEN4qq2", true}, {"RAL5q0H", true},
                                                  {"kv350", false}, {"KV350", false},  {"Kv3500", false},
                                                  {"Dev100", false}};
    for (const auto& [device, applies] : cases) {
        for (bool capitals : {false, true}) {
            SCOPED_TRACE(std::string(device) + (capitals ? " capitals" : ""));
            // The collections are renewed before RulesFixture adds its parameters.
            frmSelect::Instance(); // its load makes the collections new
            G.DeviceName = device;
            RulesFixture d;
            d.Parameter("Aux_Option_Type", 3);
            d.Parameter("Aux_Option_Type_B", 0);
            d.Parameter("Aux_Option_Usage_A", 0);
            d.Parameter("Aux_Option_Usage_B", 1);
            d.Parameter("Aux_Temp", 7);
            d.Parameter("Tree_Temp", 8);
            // With capitals, every parameter tag is written in upper case; the expected values do
            // not change, so tags match in any case.
            const QString path = FileOfRecipe("aux.xml", [&](QDomDocument& doc) {
                if (!capitals) return;
                for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull();
                     e = e.nextSiblingElement())
                    e.setTagName(e.tagName().toUpper());
            });
            EXPECT_TRUE(Open(path).isEmpty());
            // Where the rule applies, Aux_Temp and Tree_Temp end up 1 instead of the 7 and 8 in
            // the file.
            EXPECT_EQ(Param("Aux_Temp").Value, applies ? 1 : 7);
            EXPECT_EQ(Param("Tree_Temp").Value, applies ? 1 : 8);
            frmMain::Release();
        }
    }
}

} // namespace
