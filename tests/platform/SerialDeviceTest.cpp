#include "platform/SerialDevice.h"
#include "comms/modTportio.h"
#include "support/TempAppFolder.h"
#include "support/TestDevice.h"

#include <QFile>
#include <QSerialPort>
#include <gtest/gtest.h>

TEST(LineSettingsText, ReadsBaudParityDataAndStopBits) {
    const struct {
        QString text;
        std::optional<LineSettings> settings;
    } cases[] = {
        {QStringLiteral("19200,E,8,1"), LineSettings{19200, 'E', 8, 10}},
        {QStringLiteral(" 9600 , n , 7 , 2 "), LineSettings{9600, 'N', 7, 20}},
        {QStringLiteral("4800,O,5,1.5"), LineSettings{4800, 'O', 5, 15}},
        {QStringLiteral("1200,M,8,1"), LineSettings{1200, 'M', 8, 10}},
        {QStringLiteral("19200,X,8,1"), std::nullopt},
        {QStringLiteral("19200,E,9,1"), std::nullopt},
        {QStringLiteral("19200,E,8,3"), std::nullopt},
        {QStringLiteral("19200,E,8"), std::nullopt},
        {QStringLiteral("fast,E,8,1"), std::nullopt},
        {QStringLiteral("-9600,E,8,1"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseLineSettings(c.text), c.settings) << c.text.toStdString();
        if (c.settings) {
            EXPECT_EQ(ParseLineSettings(c.settings->Text()), c.settings);
        }
    }
    EXPECT_EQ((LineSettings{19200, 'E', 7, 10}).Text(), QStringLiteral("19200,E,7,1"));
}

TEST(ComPorts, NamesAndOrder) {
    const struct {
        QString name;
        int number;
    } names[] = {{QStringLiteral("Com3:"), 3},     {QStringLiteral("COM3"), 3},
                 {QStringLiteral("com16"), 16},    {QStringLiteral("\\\\.\\COM12"), 12},
                 {QStringLiteral("COM0"), 0},      {QStringLiteral("COM"), 0},
                 {QStringLiteral("LPT1"), 0},      {QStringLiteral("Com3:x"), 0},
                 {QStringLiteral("/dev/ttyS0"), 0}};
    for (const auto& n : names) EXPECT_EQ(ComPortNumber(n.name), n.number) << n.name.toStdString();

    EXPECT_EQ(
        OrderSerialPortNames({QStringLiteral("ttyS1"), QStringLiteral("ttyACM0"), QStringLiteral("ttyUSB10"),
                              QStringLiteral("ttyUSB2"), QStringLiteral("ttyS0"), QStringLiteral("ttyAMA0")}),
        (QStringList{QStringLiteral("ttyUSB2"), QStringLiteral("ttyUSB10"), QStringLiteral("ttyACM0"),
                     QStringLiteral("ttyAMA0"), QStringLiteral("ttyS0"), QStringLiteral("ttyS1")}));
}

TEST(ComPorts, TheApplicationFoldersPortsComeFirst) {
    TempAppFolder app;
    TestDevice device;
    const QString com2 = device.LinkAsPort(2);
    EXPECT_EQ(ComPortPath(2), com2);
    EXPECT_TRUE(PortExists(2));
    // Letter case of the entry does not matter; a link to nothing is still that port.
    ASSERT_TRUE(QFile::link(device.SlavePath(), app.File(QStringLiteral("ports/com3"))));
    EXPECT_EQ(ComPortPath(3), app.File(QStringLiteral("ports/com3")));
    ASSERT_TRUE(QFile::link(app.File(QStringLiteral("nothing")), app.File(QStringLiteral("ports/COM4"))));
    EXPECT_EQ(ComPortPath(4), app.File(QStringLiteral("ports/COM4")));
    EXPECT_FALSE(PortExists(4));
    EXPECT_EQ(ComPortPath(0), QString());
    EXPECT_FALSE(PortExists(0));
}

// While the devices are held, COMn stays the device of its first look-up there, whichever way
// it was found and whatever changes meanwhile; once released, a look-up finds the device named
// now.
TEST(ComPorts, AHeldLookUpKeepsItsDeviceUntilReleased) {
    TempAppFolder app;
    TestDevice a, b;
    struct Released {
        ~Released() {
            ReleaseComPortDevices();
            SetAddedSystemSerialPorts({});
        }
    } released;
    // COM1 through the system's list (a simulated device listed first), COM2 through a link,
    // COM3 through a link that leads nowhere when it is first looked up.
    SetAddedSystemSerialPorts({a.SlavePath()});
    a.LinkAsPort(2);
    const QString nowhere = app.File(QStringLiteral("ports/none"));
    ASSERT_TRUE(QFile::link(nowhere, app.File(QStringLiteral("ports/COM3"))));
    EXPECT_EQ(ComPortPath(1), a.SlavePath());
    EXPECT_EQ(ComPortDevice(2), a.SlavePath());

    HoldComPortDevices();
    EXPECT_TRUE(ComPortDevicesHeld());
    EXPECT_EQ(ComPortDevice(1), a.SlavePath());
    EXPECT_EQ(ComPortDevice(2), a.SlavePath());
    EXPECT_EQ(ComPortDevice(3), nowhere);
    SetAddedSystemSerialPorts({b.SlavePath()});
    b.LinkAsPort(2);
    ASSERT_TRUE(QFile::remove(app.File(QStringLiteral("ports/COM3"))));
    b.LinkAsPort(3);
    b.LinkAsPort(4);
    for (int n : {1, 2}) EXPECT_EQ(ComPortDevice(n), a.SlavePath()) << n;
    EXPECT_EQ(ComPortDevice(3), nowhere);
    EXPECT_EQ(ComPortDevice(4), b.SlavePath()); // looked up for the first time: what it is now
    // The port layer opens the held device.
    const PortOpenResult opened = OpenPort(QStringLiteral("Com2:"), QStringLiteral("19200,N,8,1"));
    EXPECT_EQ(opened.Status, PortOpenStatus::Opened);
    EXPECT_EQ(opened.Path, a.SlavePath());
    ClosePort();

    ReleaseComPortDevices();
    EXPECT_FALSE(ComPortDevicesHeld());
    for (int n : {1, 2, 3}) EXPECT_EQ(ComPortDevice(n), b.SlavePath()) << n;
}

// The system's list is walked once and given again while the device folders stay as they were;
// a change there has it walked anew.
TEST(ComPorts, TheSystemsListIsKeptUntilAPortComesOrGoes) {
    TempAppFolder app;
    int walks = 0;
    QStringList ports{QStringLiteral("/dev/ttyUSB0")};
    int64_t changed = 1'000'000'000; // long ago
    struct Restored {
        SystemPortSource before;
        ~Restored() { SetSystemPortSource(before); }
    } restored{SetSystemPortSource({[&] {
                                        ++walks;
                                        return ports;
                                    },
                                    [&] { return std::vector<int64_t>{changed}; }})};

    for (int i = 0; i < 3; ++i) EXPECT_EQ(ComPortPath(1), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(ComPortPath(2), QString());
    EXPECT_EQ(walks, 1);

    // An adapter plugged in: the folders change, and the next look-up finds it.
    ports.prepend(QStringLiteral("/dev/ttyACM0"));
    const auto listed = [] { return SystemSerialPorts().join(' ').toStdString(); };
    EXPECT_EQ(listed(), "/dev/ttyUSB0"); // nothing changed yet
    changed += 1'000;
    EXPECT_EQ(listed(), "/dev/ttyACM0 /dev/ttyUSB0");
    EXPECT_EQ(ComPortPath(2), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(walks, 2);

    // Pulled out again.
    ports.removeFirst();
    changed += 1'000;
    EXPECT_EQ(ComPortPath(1), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(ComPortPath(2), QString());
    EXPECT_EQ(walks, 3);
}

TEST(SerialDeviceExclusive, OneHolderAtATimeAlsoAgainstAQSerialPort) {
    TestDevice device;
    const QString path = device.SlavePath();
    SerialOpenError error = SerialOpenError::None;
    {
        auto first = SerialDevice::Open(path);
        ASSERT_TRUE(first);
        EXPECT_TRUE(SerialPortHeld(path));
        EXPECT_FALSE(SerialDevice::Open(path, &error));
        EXPECT_EQ(error, SerialOpenError::Busy);
        EXPECT_TRUE(SerialPortHeld(path)) << "the refused opener must leave the holder's claim alone";
    }
    EXPECT_FALSE(SerialPortHeld(path));

    // The event-driven control over QSerialPort claims its handle the same way.
    QSerialPort control;
    control.setPortName(path);
    ASSERT_TRUE(control.open(QIODevice::ReadWrite)) << control.errorString().toStdString();
    ASSERT_TRUE(ClaimSerialHandle(int(control.handle())));
    EXPECT_FALSE(SerialDevice::Open(path, &error));
    EXPECT_EQ(error, SerialOpenError::Busy);
    control.close();
    auto layer = SerialDevice::Open(path);
    ASSERT_TRUE(layer);
    EXPECT_TRUE(SerialPortHeld(path)); // what the control checks before it opens

    // Not a terminal: no port.
    TempAppFolder app;
    QFile(app.File(QStringLiteral("plain"))).open(QIODevice::WriteOnly);
    EXPECT_FALSE(SerialDevice::Open(app.File(QStringLiteral("plain")), &error));
    EXPECT_EQ(error, SerialOpenError::NotFound);
}
