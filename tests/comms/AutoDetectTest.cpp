// Automatic detection against the simulated device on a line that answers with a little noise
// whatever the device itself does not answer, so that every try the device ignores ends after
// the read's silence interval rather than its time-out: the order of the tries (the wizard's
// label), what is stored on a result, and what is put back without one.
#include "comms/CommsState.h"
#include "comms/PortOwner.h"
#include "comms/modAutoDetect.h"
#include "core/modErrorHandling.h"
#include "platform/CommControl.h"
#include "state/Globals.h"
#include "support/CommsLine.h"
#include "support/FakeProgress.h"
#include "support/FramesSeen.h"
#include "support/KeyTexts.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace {

using Protocol = TestDevice::Protocol;

QString Modbus(int address, int row) {
    return QStringLiteral("Checking With Modbus: Address :%1 Settings: %2")
        .arg(address)
        .arg(QLatin1String(AutoDetectSettings[size_t(row - 1)]));
}

// Labels one a line, so a difference shows as text.
std::string Joined(const QStringList& labels) {
    return labels.join(QLatin1Char('\n')).toStdString();
}

class AutoDetect : public CommsLine {
protected:
    AutoDetect() {
        AddKeyTexts({"RR20", "RR21"});
        device.SetNoiseForUnanswered(QByteArray("~"));
        G.DeviceAddress = 17;
        G.CommBaudRate = 19200;
        G.CommParity = QStringLiteral("N");
        G.CommDataBits = 8;
        G.CommStopBits = 1;
        G.ProtocolName = QStringLiteral("before");
    }
    ~AutoDetect() override { delete progress; }

    // The labels of the first pass up to row lastRow of address lastAddress.
    static QStringList FirstPass(int lastAddress, int lastRow) {
        QStringList labels;
        for (int a = 1; a <= lastAddress; ++a)
            for (int row = 1; row <= (a == lastAddress ? lastRow : 21); ++row) labels << Modbus(a, row);
        return labels;
    }

    FakeProgress* progress = new FakeProgress;
    int touchesAtCancel = -1;
};

TEST_F(AutoDetect, FindsAModbusDeviceAtAddress3AnsweringOnlyAt9600EvenParity) {
    device.SetAddress(3);
    device.SetRequiredLine(Protocol::Modbus, TestDevice::RequiredLine{9600, 'E', 8, 10});
    Comm.AsciiDeviceDetected = true; // from an earlier detection

    CommsAutoDetect(progress);

    EXPECT_EQ(Joined(progress->commsSettingsTexts),
              Joined(FirstPass(3, 10) << "[RR21]9600,E,8,1 on Address 3"));
    EXPECT_EQ(G.DeviceAddress, 3);
    EXPECT_EQ(G.CommBaudRate, 9600);
    EXPECT_EQ(G.CommParity, QStringLiteral("E"));
    EXPECT_EQ(G.CommDataBits, 8);
    EXPECT_EQ(G.CommStopBits, 1);
    EXPECT_EQ(G.ProtocolName, QStringLiteral("Modbus RTU"));
    EXPECT_FALSE(Comm.AsciiDeviceDetected);
    EXPECT_EQ(Control()->Settings(), QStringLiteral("9600,E,8,1"));
    // The probe at row 2 of each address before it, the loop-back tests of rows 1 to 10 of address 3:
    // after the first without an echo each carries data of its own, and the last is echoed.
    const std::vector<QByteArray> frames = device.Frames();
    EXPECT_EQ(std::count(frames.begin(), frames.end(), QByteArray("L1??*")), 1);
    EXPECT_EQ(std::count(frames.begin(), frames.end(), QByteArray("L3??*")), 1);
    std::vector<QByteArray> loopBacks;
    for (const QByteArray& f : frames)
        if (f.size() == 8 && f.startsWith(QByteArray::fromHex("03080000"))) loopBacks.push_back(f);
    ASSERT_EQ(loopBacks.size(), 10u);
    for (size_t i = 0; i < loopBacks.size(); ++i) {
        const uint16_t data = uint16_t((uint8_t(loopBacks[i][4]) << 8) | uint8_t(loopBacks[i][5]));
        EXPECT_EQ(loopBacks[i], Request(3, 8, 0, data)) << i;
        for (size_t j = 0; j < i; ++j) EXPECT_NE(loopBacks[i], loopBacks[j]) << i << " and " << j;
    }
    EXPECT_EQ(frames.back(), loopBacks.back());
    EXPECT_TRUE(ReceivedText().isEmpty());
}

TEST_F(AutoDetect, FindsACharacterDeviceAtAddress12At4800BaudByTheProbe) {
    device.SetAddress(12);
    device.SetProtocol(Protocol::Ascii);
    device.SetRequiredLine(Protocol::Ascii, TestDevice::RequiredLine{4800, 'E', 7, 10});

    CommsAutoDetect(progress);

    EXPECT_EQ(Joined(progress->commsSettingsTexts),
              Joined(FirstPass(12, 1) << "[RR20]4800,E,7,1 on Address 12"));
    EXPECT_EQ(G.DeviceAddress, 12);
    EXPECT_EQ(G.CommBaudRate, 4800);
    EXPECT_EQ(G.CommParity, QStringLiteral("E"));
    EXPECT_EQ(G.CommDataBits, 7);
    EXPECT_EQ(G.CommStopBits, 1);
    EXPECT_EQ(G.ProtocolName, QStringLiteral("Tarkel ASCII"));
    EXPECT_TRUE(Comm.AsciiDeviceDetected);
    EXPECT_EQ(Control()->Settings(), QStringLiteral("4800,E,7,1"));
    ASSERT_FALSE(device.Frames().empty());
    EXPECT_EQ(device.Frames().back(), QByteArray("L12??*"));
}

TEST_F(AutoDetect, CancelEndsItBeforeTheNextTryAndPutsBackWhatItStartedWith) {
    Control()->SetSettings(QStringLiteral("9600,O,8,1"));
    device.SetAddress(200);
    // The wizard's Cancel after the third label.
    progress->onCommsSettings = [&](const QString&) {
        if (progress->commsSettingsTexts.size() == 3)
            QTimer::singleShot(0, [&] {
                G.AutoDetectAddress = 300;
                touchesAtCancel = progress->touches;
            });
    };

    CommsAutoDetect(progress);

    EXPECT_EQ(Joined(progress->commsSettingsTexts), Joined(FirstPass(1, 3)));
    EXPECT_EQ(progress->touches, touchesAtCancel);
    EXPECT_EQ(G.DeviceAddress, 17);
    EXPECT_EQ(Control()->Settings(), QStringLiteral("9600,O,8,1"));
    EXPECT_EQ(G.CommBaudRate, 19200);
    EXPECT_EQ(G.ProtocolName, QStringLiteral("before"));
}

// A device that takes any line settings (a USB device, a gateway) and echoes every loop-back 3 s
// late: each try's echo comes during a later try, which waits for a quiet line and asks with data
// of its own, so no echo is taken for a later try's and nothing is found or applied. Cancelled
// after the fifth label (the try under way then goes on).
TEST_F(AutoDetect, ALateEchoIsNeverTakenForALaterTrys) {
    device.SetNoiseForUnanswered({});
    device.SetFault(8, 0, TestDevice::Fault::Late(3000, TestDevice::Meanwhile::Answer));
    Control()->SetSettings(QStringLiteral("9600,O,8,1"));
    progress->onCommsSettings = [&](const QString&) {
        if (progress->commsSettingsTexts.size() == 5)
            QTimer::singleShot(0, [&] { G.AutoDetectAddress = 300; });
    };

    CommsAutoDetect(progress);

    EXPECT_EQ(Joined(progress->commsSettingsTexts), Joined(FirstPass(1, 5)));
    EXPECT_EQ(G.DeviceAddress, 17);
    EXPECT_EQ(Control()->Settings(), QStringLiteral("9600,O,8,1"));
    EXPECT_EQ(G.CommBaudRate, 19200);
    EXPECT_EQ(G.ProtocolName, QStringLiteral("before"));
    // The first try asks with data 0, each later one with data of its own.
    std::vector<QByteArray> loopBacks;
    for (const QByteArray& f : device.Frames())
        if (f.size() == 8 && f.startsWith(QByteArray::fromHex("01080000"))) loopBacks.push_back(f);
    ASSERT_GE(loopBacks.size(), 5u);
    EXPECT_EQ(loopBacks[0], Request(1, 8, 0, 0));
    for (size_t i = 1; i < loopBacks.size(); ++i)
        for (size_t j = 0; j < i; ++j) EXPECT_NE(loopBacks[i], loopBacks[j]) << i << " and " << j;
}

// The device goes away during the first try, while its loop-back waits for the echo (the adapter
// pulled out): every later try would fail the same way, so the detection ends there, says why on
// the wizard's settings label, and puts back what it started with.
TEST_F(AutoDetect, ADeviceThatWentAwayDuringATryEndsItWithTheCause) {
    AddKeyTexts({"PV424"});
    device.SetNoiseForUnanswered({});
    device.SetFaultForAll(TestDevice::Fault::Of(TestDevice::FaultKind::Silence));
    Control()->SetSettings(QStringLiteral("9600,O,8,1"));
    WhenFramesSeen(device, 1, [&] { device.Unplug(); });

    CommsAutoDetect(progress);

    EXPECT_EQ(Joined(progress->commsSettingsTexts), Joined(FirstPass(1, 1) << "[PV424]"));
    EXPECT_EQ(device.Frames(), std::vector<QByteArray>{Request(1, 8, 0, 0)});
    EXPECT_EQ(G.DeviceAddress, 17);
    EXPECT_EQ(Control()->Settings(), QStringLiteral("9600,O,8,1"));
    EXPECT_EQ(G.ProtocolName, QStringLiteral("before"));
}

TEST_F(AutoDetect, APortThatDoesNotOpenEndsItWithTheControlsErrorAndPutsBackWhatItStartedWith) {
    for (int n = 1; n <= 16; ++n) NoPortAt(n);
    EXPECT_THROW(CommsAutoDetect(progress), AppError);
    EXPECT_EQ(Joined(progress->commsSettingsTexts), Joined(FirstPass(1, 1)));
    EXPECT_EQ(G.DeviceAddress, 17);
    EXPECT_EQ(Control()->Settings(), QStringLiteral("19200,N,8,1"));
    EXPECT_EQ(G.ProtocolName, QStringLiteral("before"));
}

// Runs the whole first pass (about five minutes): run it by name with
// --gtest_also_run_disabled_tests.
TEST_F(AutoDetect, DISABLED_FindsACharacterDeviceAt9600BaudInTheSecondPass) {
    device.SetAddress(5);
    device.SetProtocol(Protocol::Ascii);
    device.SetRequiredLine(Protocol::Ascii, TestDevice::RequiredLine{9600, 'E', 7, 10});

    CommsAutoDetect(progress);

    QStringList expected = FirstPass(255, 21);
    for (int a = 1; a <= 5; ++a)
        for (int row = 22; row <= (a == 5 ? 24 : 25); ++row)
            expected << QStringLiteral("Checking With ASCII: Address :%1 Settings: %2")
                            .arg(a)
                            .arg(QLatin1String(AutoDetectSettings[size_t(row - 1)]));
    expected << "[RR21]9600,E,7,1 on Address 5";
    EXPECT_EQ(Joined(progress->commsSettingsTexts), Joined(expected));
    EXPECT_EQ(G.DeviceAddress, 5);
    EXPECT_EQ(G.CommBaudRate, 9600);
    EXPECT_TRUE(Comm.AsciiDeviceDetected);
}

} // namespace
