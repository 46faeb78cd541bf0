#include "comms/modTportio.h"
#include "platform/MsgBox.h"
#include "platform/SerialDevice.h"
#include "state/Globals.h"
#include "support/PortRights.h"
#include "support/TempAppFolder.h"
#include "support/TestDevice.h"

#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray WithCrc(const QByteArray& bytes) {
    const uint16_t crc = TestDevice::Crc16(bytes);
    return bytes + char(crc & 0xFF) + char(crc >> 8);
}
QString Hex(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex().toUpper());
}

class PortLayer : public ::testing::Test {
protected:
    PortLayer() {
        G.CommBaudRate = 19200;
        G.LanguageTexts.Add(QStringLiteral("There is nothing to send"), QStringLiteral("COMM16"));
        device.LinkAsPort(1);
        device.SetRegister(0, 0x1234);
    }
    ~PortLayer() override { ClosePort(); }

    TempAppFolder app;
    TestDevice device{1};
    DialogResponder responder;
};

} // namespace

TEST_F(PortLayer, WritesTheFramePlusItsCrcAndRefusesWhatCannotBeSent) {
    ASSERT_TRUE(OpenPort(QStringLiteral("Com1:"), QStringLiteral("19200,N,8,1")));
    const struct {
        QString text;
        QByteArray line;  // the bytes on the line
        QByteArray reply; // what the device answers, before its CRC
    } cases[] = {
        {QStringLiteral("010300000001"), QByteArray::fromHex("010300000001840A"),
         QByteArray::fromHex("0103021234")},
        // A lone last digit is dropped; the CRC covers the whole bytes.
        {QStringLiteral("0103000000017"), QByteArray::fromHex("010300000001840A"),
         QByteArray::fromHex("0103021234")},
        {QStringLiteral("010800000000"), QByteArray::fromHex("010800000000E00B"),
         QByteArray::fromHex("010800000000")},
    };
    std::vector<QByteArray> expectedFrames;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Refused texts first: none of them may put a byte on the line.
        const PortWriteResult empty = SendPortString(QString());
        EXPECT_EQ(empty.Status, PortWriteStatus::NothingToSend);
        EXPECT_EQ(empty.Written, 0);
        const PortWriteResult notHex = WritePort(QStringLiteral("01G300000001"));
        EXPECT_EQ(notHex.Status, PortWriteStatus::NotHex);
        EXPECT_EQ(notHex.Written, 0);
        const PortWriteResult tooLong = WritePort(QString(256, u'0'));
        EXPECT_EQ(tooLong.Status, PortWriteStatus::TooLong);
        EXPECT_EQ(tooLong.Length, 256);
        EXPECT_EQ(tooLong.Written, 0);

        const PortWriteResult written = WritePort(c.text);
        EXPECT_EQ(written.Status, PortWriteStatus::Written);
        EXPECT_EQ(written.Written, 8);
        expectedFrames.push_back(c.line);
        ASSERT_TRUE(device.WaitForFrames(expectedFrames.size()));
        EXPECT_EQ(device.Frames(), expectedFrames);
        EXPECT_EQ(ReadPort(), Hex(WithCrc(c.reply)));
    }
    EXPECT_TRUE(responder.Records().empty()) << "the layer tells the user nothing itself";

    // The longest frame text that fits: 255 digits, 127 bytes and the CRC.
    EXPECT_EQ(WritePort(QString(255, u'7')).Written, 129);
    ASSERT_TRUE(device.WaitForFrames(expectedFrames.size() + 1));
    EXPECT_EQ(device.Frames().back(), WithCrc(QByteArray(127, '\x77')));
}

TEST_F(PortLayer, ReadEndsAfterTheSilenceLimitOrAt255BytesAndWaitsForALateFirstByte) {
    ASSERT_TRUE(OpenPort(QStringLiteral("COM1"), QStringLiteral("19200,N,8,1")));

    // A first byte that comes late but inside the total time is read.
    device.SetFault(0, TestDevice::Fault::Late(500));
    SendPortString(QStringLiteral("010300000001"));
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(ReadPort(), Hex(WithCrc(QByteArray::fromHex("0103021234"))));
    device.ClearFaults();

    // A pause longer than the silence limit ends the read; what follows is the next read's.
    device.Send(QByteArray::fromHex("0A0B0C"));
    t.restart();
    EXPECT_EQ(ReadPort(), QStringLiteral("0A0B0C"));
    EXPECT_LT(t.elapsed(), 2000) << "the read waited for its total time instead of ending at the pause";
    device.Send(QByteArray::fromHex("0D0E"));
    EXPECT_EQ(ReadPort(), QStringLiteral("0D0E"));

    // 255 bytes end a read.
    QByteArray many;
    for (int i = 0; i < 300; ++i) many.append(char(i));
    device.Send(many);
    EXPECT_EQ(ReadPort(), Hex(many.left(255)));
    EXPECT_EQ(ReadPort(), Hex(many.mid(255)));
}

TEST_F(PortLayer, ASilentLineGivesAnEmptyReplyAfterTheTotalTime) {
    device.SetFaultForAll(TestDevice::Fault::Of(TestDevice::FaultKind::Silence));
    ASSERT_TRUE(OpenPort(QStringLiteral("Com1:"), QStringLiteral("19200,N,8,1")));
    SendPortString(QStringLiteral("010300000001"));
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(ReadPort(), QString());
    EXPECT_GE(t.elapsed(), 2550);
}

TEST(PortLayerTimeouts, SilenceLimitFollowsTheConfiguredBaudRate) {
    const struct {
        int32_t baud;
        int interval;
    } cases[] = {{1200, 80}, {2400, 80}, {4799, 80}, {4800, 20}, {19200, 20}};
    for (const auto& c : cases) {
        const SerialTimeouts t = PortTimeoutsFor(c.baud);
        EXPECT_EQ(t, (SerialTimeouts{c.interval, 10, 10, 10, 30})) << c.baud;
    }
}

TEST_F(PortLayer, OpenAppliesTheSettingsAndReportsWhatCannotBeApplied) {
    // A pty runs 8 bits without parity whatever is asked; the layer's record keeps the request.
    // Opening again closes the port held before, so the port is not held against itself.
    const LineSettings applied[] = {
        {9600, 'E', 7, 10}, {9600, 'E', 8, 10}, {9600, 'N', 8, 10}, {4800, 'O', 8, 20}, {19200, 'E', 7, 10}};
    for (const LineSettings& s : applied) {
        ASSERT_TRUE(OpenPort(QStringLiteral("Com1:"), s.Text())) << s.Text().toStdString();
        EXPECT_EQ(device.LineBaudRate(), s.BaudRate);
        EXPECT_EQ(AppliedLineSettings(device.SlavePath()), s);
    }
    EXPECT_EQ(ClosePort(), 1);
    EXPECT_EQ(ClosePort(), 0);
    EXPECT_TRUE(responder.Records().empty());

    const struct {
        QString settings;
        PortOpenStatus status;
    } bad[] = {
        {QStringLiteral("19200,X,8,1"), PortOpenStatus::SettingsInvalid},
        {QStringLiteral("12345,N,8,1"), PortOpenStatus::SettingsRefused},
    };
    for (const auto& b : bad) {
        const PortOpenResult r = OpenPort(QStringLiteral("Com1:"), b.settings);
        EXPECT_FALSE(r);
        EXPECT_EQ(r.Status, b.status);
        EXPECT_EQ(r.Error, EINVAL);
        EXPECT_EQ(r.Settings, b.settings);
        EXPECT_NE(PortHandle(), -1); // the handle was had, then closed
        EXPECT_FALSE(SerialPortHeld(device.SlavePath())) << "a failed open must not keep the port";
    }

    // No such port, and a port held elsewhere.
    EXPECT_EQ(OpenPort(QStringLiteral("Com99:"), QStringLiteral("19200,N,8,1")).Status,
              PortOpenStatus::Unavailable);
    EXPECT_EQ(PortHandle(), -1);
    EXPECT_EQ(OpenPort(QStringLiteral("LPT1"), QStringLiteral("19200,N,8,1")).Status,
              PortOpenStatus::Unavailable);
    auto other = SerialDevice::Open(device.SlavePath());
    ASSERT_TRUE(other);
    EXPECT_EQ(OpenPort(QStringLiteral("Com1:"), QStringLiteral("19200,N,8,1")).Status,
              PortOpenStatus::Unavailable);
    EXPECT_TRUE(responder.Records().empty()) << "the layer tells the user nothing itself";
    const PortWriteResult notOpen = WritePort(QStringLiteral("010300000001"));
    EXPECT_EQ(notOpen.Status, PortWriteStatus::NotOpen); // nothing open: nothing written
    EXPECT_EQ(notOpen.Written, 0);
}

TEST_F(PortLayer, APortTheUserMayNotOpenSaysSo) {
    // The child drops its rights (root: becomes nobody; others: the pty is made unreadable).
    OpenAppFolderToEveryone(app);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            LoseRightsToPort(device.SlavePath());
            const PortOpenResult first = OpenPort(QStringLiteral("Com1:"), QStringLiteral("19200,N,8,1"));
            const PortOpenResult again = OpenPort(QStringLiteral("Com1:"), QStringLiteral("19200,N,8,1"));
            const bool told = !responder.Records().empty(); // the caller tells the user
            _exit(first.Status == PortOpenStatus::NoRights && again.Status == PortOpenStatus::NoRights &&
                          first.Path == ComPortDevice(1) && !told
                      ? 0
                      : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
