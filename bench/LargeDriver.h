#pragma once
// A large driver database for benchmarks: the tables of the fixture driver's schema
// (tests/fixtures/driver/Dev100_schema.sql) under the device name "Big100", filled with
// generated rows that every loader conversion accepts. Shared by the benchmarks that read drivers.
//
//   const LargeDriver& d = SharedLargeDriver();   // built once per run in a temporary folder
//   Db::Connection c(d.mdbPath);

#include <QString>
#include <QStringList>

struct LargeDriverSize {
    int parameters = 2000;     // _PAR_BaseParameter
    int optionRows = 6000;     // _DAT_BaseParameter
    int bitWiseWords = 200;    // _DAT_BitWise
    int knockOnRules = 500;    // _KNK_BaseParameter, each with its _KNK_KnockIF conditions
    int linkedRelations = 300; // _DAT_LinkedRelations
    int equations = 100;       // _DAT_ValueEquations
    int wizards = 20;          // _WIZ_Menu
    int screensPerWizard = 10; // _WIZ_Screens rows per wizard
    int categories = 40;       // _PAR_ExpertCategory
    int optionDetectRows = 11; // _OPT_OptionDetect
};

struct LargeDriver {
    QString appFolder;  // the application folder it lies in
    QString driverName; // "Big100_r01"
    QString deviceName; // "Big100"
    QString sqliteFile;
    QString mdbPath;   // the documented path the loader opens
    int totalRows = 0; // rows of the fifteen tables the loader reads
};

// Builds the driver into appFolder/Device_Database/English/__Big100_r01_Database/Big100_Driver.sqlite,
// replacing an earlier one.
LargeDriver BuildLargeDriver(const QString& appFolder, const LargeDriverSize& size = {});

// One driver of the default size, built on first use in a temporary folder that lasts the run.
const LargeDriver& SharedLargeDriver();

// The suffixes of the fifteen tables the driver loader reads, in its order.
const QStringList& LoaderTableSuffixes();
