// Reading a driver into collections the test gives, without the globals: what is read, the
// path, the log lines, and a failure given back with what was read before it.
#include "model/DriverReader.h"
#include "model/modBitWiseRows.h"
#include "platform/Database.h"
#include "platform/MsgBox.h"
#include "state/Drivers.h"
#include "state/Globals.h"
#include "support/FixtureDriver.h"
#include "support/TempAppFolder.h"

#include <gtest/gtest.h>

namespace {

using namespace DriverLoader;

// Row counts of the fifteen collections of DriverData in a fixed order, so a whole load compares
// against one vector. The twelfth entry is CurrentRecipe.
std::vector<int> Counts(const DriverData& d) {
    return {int(d.PAR_ExpertCategoryRows->Count()), int(d.DAT_BaseParameterRows->Count()),
            int(d.DAT_BitWiseRows->Count()),        int(d.DAT_LinkedRelationsRows->Count()),
            int(d.DAT_ProtocolsRows->Count()),      int(d.DAT_ValueEquationsRows->Count()),
            int(d.GEN_GeneralRows->Count()),        int(d.KNK_ACTIONRows->Count()),
            int(d.KNK_BaseParameterRows->Count()),  int(d.KNK_KnockIFRows->Count()),
            int(d.PAR_BaseParameterRows->Count()),  int(d.CurrentRecipe->Count()),
            int(d.PRO_ProtocolsRows->Count()),      int(d.WIZ_MenuRows->Count()),
            int(d.WIZ_ScreensRows->Count())};
}

class DriverReader : public ::testing::Test {
protected:
    // The request names the fixture's driver and device in the given language. Its callback
    // appends each logged line to log, so tests see the warnings a load gives.
    DriverRequest Request(const QString& language = QStringLiteral("English")) {
        return {FixtureDriver::DriverName, FixtureDriver::DeviceName, language,
                [this](const QString& line) { log << line; }};
    }
    // The temporary application folder that FixtureDriver::Build writes the driver database into;
    // the expected database path is built from it.
    TempAppFolder app;
    QStringList log;
};

} // namespace

TEST_F(DriverReader, FillsTheGivenCollectionsAndLeavesTheGlobalsAlone) {
    // The SQL patch gives the second bit-wise row the ID 7, so the load should log exactly one
    // mismatch warning, for position 2.
    FixtureDriver::Build(app.Path(), {},
                         "UPDATE \"Dev100_DAT_BitWise\" SET \"BitWiseID\" = 7 WHERE rowid = 2;");
    DriverData data;
    // A stale entry in slot 5 shows that the load empties the option IDs before filling them.
    data.OptionDetectIDs[5] = QStringLiteral("left by an earlier driver");
    const DriverLoadResult result = LoadDriver(Request(), data);
    ASSERT_TRUE(result) << result.Error->Description.toStdString();
    EXPECT_EQ(result.DatabasePath,
              app.Path() +
                  QStringLiteral("\\Device_Database\\English\\__Dev100_r01_Database\\Dev100_Driver.mdb"));
    // Each of the fixture's fifteen tables holds three rows.
    EXPECT_EQ(Counts(data), std::vector<int>(15, 3));
    EXPECT_EQ(data.CurrentRecipe->Item(1).BaseParameterID,
              data.PAR_BaseParameterRows->Item(1).BaseParameterID);
    EXPECT_EQ(data.OptionDetectIDs[2], QStringLiteral("Setpoint_1"));
    EXPECT_EQ(data.OptionDetectIDs[5], QString()); // emptied first
    EXPECT_EQ(log, QStringList{BitWiseMismatchWarning({2, 7})});
    // No database connection may stay open once the load returns.
    EXPECT_EQ(Db::OpenConnectionCount(), 0);

    // Nothing of the program's state was read or written.
    EXPECT_EQ(Drivers().PAR_BaseParameterRows->Count(), 0);
    EXPECT_EQ(Drivers().CurrentRecipe->Count(), 0);
    EXPECT_EQ(G.DriverDatabasePath, QString());
    EXPECT_EQ(G.OptionDetectIDs[2], QString());
}

TEST_F(DriverReader, AFailureIsGivenBackWithWhatWasReadBeforeIt) {
    // Each case gives the fixture patches, the language, whether the result should carry a
    // database path, the counts left in data, and a part of the error description.
    const struct {
        const char* name;
        QStringList patches;
        QString language;
        bool pathKnown;
        std::vector<int> counts;
        QString description;
    } cases[] = {
        {"no such language folder",
         {},
         QStringLiteral("Deutsch"),
         true,
         std::vector<int>(15, 0),
         QStringLiteral("Could not find file")},
        {"a number out of range",
         {FixturePatch::NumberOutOfRange},
         QStringLiteral("English"),
         true,
         {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 1, 1, 0, 0, 0},
         QStringLiteral(
             "Overflow: column 1 (ParameterAddress) of row 2 of table 'Dev100_PAR_BaseParameter'")},
        {"a language name that leaves its folder",
         {},
         QStringLiteral(".."),
         false,
         std::vector<int>(15, 0),
         QStringLiteral("The language name \"..\" is refused")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureDriver::Build(app.Path(), c.patches);
        DriverData data;
        log.clear();
        const DriverLoadResult result = LoadDriver(Request(c.language), data);
        ASSERT_FALSE(result);
        EXPECT_TRUE(result.Error->Description.contains(c.description))
            << result.Error->Description.toStdString();
        // A refused language name fails before any path is made, so DatabasePath stays empty. The
        // other failures still report the path they used.
        EXPECT_EQ(result.DatabasePath.isEmpty(), !c.pathKnown);
        // For the out-of-range case the first ten tables are complete, PAR_BaseParameter and
        // CurrentRecipe hold one row each, and the last three are empty. Reading stopped at row 2
        // of PAR_BaseParameter.
        EXPECT_EQ(Counts(data), c.counts);
        // A failed load logs nothing, not even warnings about rows read before the failure.
        EXPECT_TRUE(log.isEmpty()) << "no warnings after a load that failed";
        EXPECT_EQ(Db::OpenConnectionCount(), 0);
    }
}
