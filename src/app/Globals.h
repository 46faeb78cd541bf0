#pragma once
// The program-wide state: settings, driver and line settings, number-format state, the flags
// passed between windows and engines, and the shared communication tables. One instance, G;
// Globals::Reset() puts everything back to its start value (tests use it).

#include "app/LanguageTexts.h"

#include <QString>
#include <array>
#include <cstdint>

struct Globals {
    // Puts every global back to its start value.
    static void Reset();

    // Debug switch: 1 shows the "Error In " boxes of the error traps. Start-up sets it to 0.
    int16_t ShowErrorBoxes = 0;

    // Interface texts of the current language.
    LanguageTextTable LanguageTexts;

    // Settings (the sixteen CONFIG_GEN rows, in order) and what derives from them.
    QString LanguageName;
    bool ShowStartupWarning = false;
    QString ProxyServer;
    int16_t ProxyPort = 0;
    QString WebSiteAddress;
    QString SplashImagePath;
    QString HeaderImagePath;
    QString ConfigRow8;
    QString ConfigRow9;
    QString ConfigRow10;
    QString ConfigRow11;
    int16_t DeviceAddress = 0;
    bool UseProxy = false;
    QString ConfigRow14;
    bool LoopBackBeforeTransfer = false;
    QString RecipeXmlRootName;
    QString HelpFilePath;

    // Screen class found at start-up: 2 for at least 1024 x 768, 1 for 800 x 600, else 0.
    int16_t ScreenSizeClass = 0;

    // The selected driver and the line settings.
    QString DeviceName;
    int16_t CommPortNumber = 0;
    int32_t CommBaudRate = 0;
    QString CommParity;
    int16_t CommDataBits = 0;
    int16_t CommStopBits = 0;
    QString CommFlowControl;
    QString ProtocolName;

    // Number-format state shared by the rules engine, the editors and the communication engine.
    bool RangeHasDecimal = false;
    bool IsTemperatureRange = false;
    QString InputRangeUnits;
    int16_t DecimalPointPosition = 0;
    QString EngineeringUnits;
    bool FixedDecimalEdit = false;

    // Rules-engine state.
    bool InputRangeChanged = false;
    int16_t ParamIDIndex = 0;
    int16_t LinearParamIndex = 0;

    // Flags passed between windows and engines.
    bool RecipeModified = false;
    QString RecipeFileName;
    QString RecipeComment;
    bool CategoriesEdited = false;
    bool ReturnToSelect = false;
    bool StartWithDeviceRead = false;
    bool RecipeReadOK = false;
    bool CommErrorFlag = false;
    QString AutoOptionParameterName;
    bool AutoOptionYes = false;
    bool AutoOptionNo = false;
    bool AutoOptionYesToAll = false;

    // Loop counters of the running engines; a wizard's Cancel overwrites them.
    int32_t ReadRecipeIndex = 0;
    int32_t SendRecipeIndex = 0;
    int16_t AutoDetectAddress = 0;

    // Communication state.
    bool AsciiDeviceDetected = false;
    bool ModbusExchangeDone = false;
    std::array<QString, 200> SentFrameHex{};
    std::array<QString, 200> ReceivedFrameHex{};
};

extern Globals G;
