#pragma once
// The program-wide state: settings, driver and line settings, number-format state, the flags
// passed between windows and engines, and the shared communication tables. One instance, G;
// Globals::Reset() puts everything back to its start value (tests use it). The driver
// collections and the recipe are Drivers() (state/Drivers.h).

#include "core/LanguageTexts.h"
#include "state/LanguageText.h"

#include <QDomDocument>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

class coll_OPD_BaseParameter;
class coll_WIZ_Calibration;

struct Globals {
    Globals();

    // Puts every global back to its start value, the driver collections and the state that
    // registered a ResetWithGlobals too.
    static void Reset();

    // Debug switch: 1 shows the "Error In " boxes of the error traps. Start-up sets it to 0.
    int16_t ShowErrorBoxes = 0;

    // Interface texts of the current language.
    LanguageTextTable LanguageTexts;

    // Settings (rows 1, 5 to 7, 12, 15 and 16 of the sixteen CONFIG_GEN rows, in order) and
    // what derives from them. The rows that only the application's windows use are AppConfig
    // (app/AppSettings.h).
    QString LanguageName;
    QString WebSiteAddress;
    QString SplashImagePath;
    QString HeaderImagePath;
    int16_t DeviceAddress = 0;
    bool LoopBackBeforeTransfer = false;
    QString RecipeXmlRootName;
    QString HelpFilePath;

    // Screen class found at start-up: 2 for at least 1024 x 768, 1 for 800 x 600, else 0.
    int16_t ScreenSizeClass = 0;

    // The selected driver and the line settings. DriverDatabasePath: the documented path of the
    // database the driver loader read last (the expert-category names are saved into it).
    QString DeviceName;
    QString DriverDatabasePath;
    int16_t CommPortNumber = 0;
    int32_t CommBaudRate = 0;
    QString CommParity;
    int16_t CommDataBits = 0;
    float CommStopBits = 0;
    int16_t CommFlowControl = 0;
    QString ProtocolName;

    // Number-format state shared by the rules engine, the editors and the communication engine.
    bool RangeHasDecimal = false;
    bool IsTemperatureRange = false;
    QString InputRangeUnits;
    int16_t DecimalPointPosition = 0;
    QString EngineeringUnits;
    bool FixedDecimalEdit = false;

    // Flags passed between windows and engines.
    bool RecipeModified = false;
    QString RecipeFileName;
    QString RecipeComment;
    bool RecipeReadOK = false;
    bool CommErrorFlag = false;
    QString AutoOptionParameterName;
    bool AutoOptionYes = false;
    bool AutoOptionNo = false;
    bool AutoOptionYesToAll = false;

    // Recipe files.
    //  RecipeXmlDocument: the document the recipe-file reader loaded last (empty until then, and
    //    empty again after a file that does not read). The selection dialog's load and the New
    //    commands make it new and empty; nothing but the reader reads it.
    //  The file's path and comment are RecipeFileName and RecipeComment above.
    QDomDocument RecipeXmlDocument;

    // Loop counters of the running engines; a wizard's Cancel overwrites them.
    int32_t ReadRecipeIndex = 0;
    int32_t SendRecipeIndex = 0;
    int16_t AutoDetectAddress = 0;

    // Replaced and filled by the calibration and operator-display wizards each time their
    // windows load; the calibration wizard's unload sets CALB_ParametersRows to nothing
    // (nullptr). Both start empty.
    std::shared_ptr<coll_WIZ_Calibration> CALB_ParametersRows;
    std::shared_ptr<coll_OPD_BaseParameter> OPD_BaseParameterRows;
    // The driver's option-detect list, slots 0 to 10: the parameter identifiers (column 0)
    // and their values (column 1). The loader writes slot n from row n + 1 and never empties
    // the slots, so slots beyond a driver's rows keep an earlier driver's entries.
    static constexpr int OptionDetectSlots = 11;
    std::array<QString, OptionDetectSlots> OptionDetectIDs{};
    std::array<int16_t, OptionDetectSlots> OptionDetectValues{};

    // Communication state. ReceivedFrameHex: the reply of the last Modbus exchange, one byte a
    // slot in hexadecimal text (the request's bytes are SentFrameHex, in comms/CommsState.h).
    bool ModbusExchangeDone = false;
    std::array<QString, 200> ReceivedFrameHex{};
};

extern Globals G;

// Installs the debug box of the error traps: ShowErrorInBox shows "Error In " + label in a
// message box when ShowErrorBoxes is 1. The program and the tests' main install it at start.
void InstallErrorBoxes();

// State kept beside a floor above this one (a folder's own settings and flags): a static
// ResetWithGlobals made beside it has Globals::Reset() call reset, which puts that state back
// to its start value.
struct ResetWithGlobals {
    explicit ResetWithGlobals(void (*reset)());
};
