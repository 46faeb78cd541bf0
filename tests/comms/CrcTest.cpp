/*
 * Checks the two ways of computing the Modbus CRC-16 against each other and against known values.
 * CRCgen reads CRCTable, which CRC16Setup fills, while the local BitwiseCrc works bit by bit
 * through UpdateCRC16. It also checks the hex text conversions in both directions, including texts
 * that must throw AppError without touching the buffer.
 */
#include "comms/modCRC.h"
#include "comms/modTCRC16.h"
#include "comms/modThex2dec.h"
#include "core/modErrorHandling.h"

#include <QByteArray>
#include <gtest/gtest.h>

namespace {
// The reference form starts at 0xFFFF, feeds each byte through UpdateCRC16 with the reflected
// polynomial 0xA001, and keeps the low 16 bits.
uint16_t BitwiseCrc(QByteArrayView bytes) {
    int32_t crc = 0xFFFF;
    for (const char c : bytes) UpdateCRC16(uint8_t(c), crc, 0xA001);
    return uint16_t(crc);
}
} // namespace

TEST(Crc16, BothFormsGiveTheModbusCrc) {
    // CRCgen relies on the filled table, so CRC16Setup runs before any case.
    CRC16Setup();
    const struct {
        QByteArray bytes;
        uint16_t crc;
    } cases[] = {
        {QByteArray(), 0xFFFF},
        {QByteArray("123456789"), 0x4B37},
        {QByteArray::fromHex("010300000001"), 0x0A84}, // 84 0A on the line
        {QByteArray::fromHex("010800000000"), 0x0BE0}, // E0 0B on the line
    };
    // Empty input gives back the start value 0xFFFF unchanged.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        EXPECT_EQ(CRCgen(c.bytes), c.crc);
        EXPECT_EQ(BitwiseCrc(c.bytes), c.crc);
    }
    // Every single byte and a run of all byte values agree between the two forms.
    QByteArray all;
    for (int b = 0; b < 256; ++b) {
        all.append(char(b));
        // ASSERT stops at the first byte where the forms differ and prints that byte's value.
        ASSERT_EQ(CRCgen(QByteArray(1, char(b))), BitwiseCrc(QByteArray(1, char(b)))) << b;
    }
    EXPECT_EQ(CRCgen(all), BitwiseCrc(all));
}

TEST(Crc16, TableIsEmptyUntilSetUpAndStableAfter) {
    // Zeroing first shows the table holds nothing until set up; a second setup must leave it
    // identical.
    CRCTable.fill(0);
    EXPECT_EQ(CRCTable[1], 0);
    CRC16Setup();
    const auto first = CRCTable;
    CRC16Setup();
    EXPECT_EQ(CRCTable, first);
    EXPECT_EQ(CRCTable[0], 0x0000);
    EXPECT_EQ(CRCTable[1], 0xC0C1);
    EXPECT_EQ(CRCTable[255], 0x4040);
    // For example, 0xFFFF shifted right 8 gives 255.
    EXPECT_EQ(ShiftRight8(0xFFFF), 255);
    EXPECT_EQ(ShiftRight8(0x8000), 128);
}

TEST(HexConversion, TextToBytesInPairs) {
    const struct {
        QString text;
        QByteArray bytes;
    } cases[] = {
        {QStringLiteral("0A1B"), QByteArray::fromHex("0A1B")},
        {QStringLiteral("ABC"), QByteArray::fromHex("AB")}, // a lone last digit is dropped
        {QString(), QByteArray()},
        {QStringLiteral("ff00a5"), QByteArray::fromHex("FF00A5")},
    };
    for (const auto& c : cases) {
        // Eight bytes is room enough for every case; n, the count stored, bounds the compare, so
        // "ABC" yields one byte.
        std::array<uint8_t, 8> buffer{};
        const uint8_t n = HexStringToBytes(c.text, buffer);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buffer.data()), n), c.bytes)
            << c.text.toStdString();
    }
}

TEST(HexConversion, RefusesNonHexAndOverlongTextsWithoutStoringAnything) {
    for (const QString& bad :
         {QStringLiteral("01G3"), QStringLiteral("01 03"), QStringLiteral("0x01"), QStringLiteral("0١")}) {
        // Prefilled with 7 so that any partial write would show.
        std::array<uint8_t, 4> buffer{7, 7, 7, 7};
        EXPECT_THROW(HexStringToBytes(bad, buffer), AppError) << bad.toStdString();
        EXPECT_EQ(buffer, (std::array<uint8_t, 4>{7, 7, 7, 7}));
    }
    // Three bytes do not fit a two-byte buffer.
    std::array<uint8_t, 2> small{};
    EXPECT_THROW(HexStringToBytes(QStringLiteral("010203"), small), AppError);
}

TEST(HexConversion, BytesToUpperCaseText) {
    const uint8_t bytes[] = {0x00, 0xFF, 0x5A};
    EXPECT_EQ(BytesToHexString(bytes, 3), QStringLiteral("00FF5A"));
    EXPECT_EQ(BytesToHexString(bytes, 0), QString());
}
