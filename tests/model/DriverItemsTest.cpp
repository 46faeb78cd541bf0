/*
 * Checks small helpers over driver rows: the settings text of a protocol row, and protocol names
 * matched without case but untrimmed. It also covers the Bit_Rate values, the last WARNING text of
 * the general rows, the exact calibration wizard name, and the hex text of a calibration reading.
 */
#include "model/modDriverItems.h"

#include <gtest/gtest.h>

TEST(DriverItems, SettingsTextOfAProtocolRow) {
    struct Case {
        int32_t baud;
        const char* parity;
        int16_t dataBits;
        int16_t stopBits;
        const char* text;
    };
    // Only the parity's first character is written, with its case kept. An empty parity leaves
    // nothing between its commas.
    const Case cases[] = {{9600, "Even", 8, 1, "9600,E,8,1"},
                          {19200, "even", 7, 2, "19200,e,7,2"},
                          {38400, "None", 8, 1, "38400,N,8,1"},
                          {115200, "Odd", 8, 1, "115200,O,8,1"},
                          {9600, "", 8, 1, "9600,,8,1"}};
    for (const Case& c : cases) {
        coll_PRO_Protocols rows;
        const cls_PRO_Protocols& row =
            rows.Add("1", 1, "MODBUS", c.baud, c.dataBits, c.parity, c.stopBits, 0, "0", -1);
        EXPECT_EQ(ProtocolSettingsText(row), c.text);
    }
}

TEST(DriverItems, ProtocolNames) {
    EXPECT_EQ(ProtocolKindOf("MODBUS"), ProtocolKind::Modbus);
    EXPECT_EQ(ProtocolKindOf("modbus"), ProtocolKind::Modbus);
    EXPECT_EQ(ProtocolKindOf("Ascii"), ProtocolKind::Ascii);
    EXPECT_EQ(ProtocolKindOf("MODBUS "), ProtocolKind::Unchanged);
    EXPECT_EQ(ProtocolKindOf(""), ProtocolKind::Unchanged);
}

TEST(DriverItems, BaudRatesWarningTextAndCalibrationWizard) {
    coll_DAT_Protocols protocols;
    // Only rows whose variable is exactly Bit_Rate count, so the 300 of bit_rate is left out. The
    // repeated 9600 is kept, in row order.
    for (auto [variable, value] : {std::pair{"Bit_Rate", "9600"},
                                   {"Parity", "E"},
                                   {"Bit_Rate", "115200"},
                                   {"bit_rate", "300"},
                                   {"Bit_Rate", "9600"}}) {
        const int32_t id = protocols.Count() + 1;
        protocols.Add(QString::number(id), id, variable, value, -1);
    }
    EXPECT_EQ(BaudRateValues(protocols), QStringList({"9600", "115200", "9600"}));

    coll_GEN_General general;
    EXPECT_FALSE(GeneralWarningText(general).has_value());
    general.Add("1", 1, "WARNING", "first", 0);
    general.Add("2", 2, "Other", "other", 0);
    // " warning " still counts despite its spaces and case, so the last matching row wins. Its
    // text comes back untrimmed, while an empty collection gives no value at all.
    general.Add("3", 3, " warning ", "  last  ", 0);
    EXPECT_EQ(GeneralWarningText(general), QStringLiteral("  last  "));

    EXPECT_TRUE(IsCalibrationWizard("WIZCalibration"));
    EXPECT_FALSE(IsCalibrationWizard("WIZCALIBRATION"));
    EXPECT_FALSE(IsCalibrationWizard("WIZCalibration "));
}

TEST(DriverItems, CalibrationStatusText) {
    struct Case {
        int32_t reading;
        const char* text;
    };
    // Readings show as upper-case hex with no leading zeros. Negative readings show their 16-bit
    // two's-complement form: -1 gives FFFF and -32768 gives 8000.
    const Case cases[] = {{0, "0"},        {10, "A"},    {255, "FF"},      {4096, "1000"},
                          {65535, "FFFF"}, {-1, "FFFF"}, {-32768, "8000"}, {-32767, "8001"}};
    for (const Case& c : cases) EXPECT_EQ(CalibrationStatusText(c.reading), c.text) << c.reading;
}
